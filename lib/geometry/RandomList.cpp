// RandomList: flags over the paged store's codes; every read resets the
// passing codes so that none is left behind for the next caller.
#include "lib/geometry/RandomList.h"

// Wraps a paged store as a list, turning the store's result code, where 0 means success, into 1
// for success and 0 for failure. Reads copy an item into the caller's buffer and then reset the
// store's error, whereas the item methods hand back the store's own pointer and leave the error
// state alone.
RandomList::RandomList(unsigned itemSize, unsigned limit, int indexed) : store_(itemSize, limit, indexed) {}

RandomList::~RandomList() {
    if (store_.Count() > 0) Clear();
    // Clear has already freed and nulled the buffer if there were items; an empty list still needs
    // this delete.
    delete[] scratch_;
}

int RandomList::Append(const void* item) { return store_.Insert(item, VirStore::PlaceEnd) == 0 ? 1 : 0; }

int RandomList::DeleteCurrent() { return store_.DeleteCurrent() == 0 ? 1 : 0; }

int RandomList::Delete(int number) {
    // Checked before the cast, which would turn -1 into the largest unsigned value.
    if (number < 1) return 0;
    return store_.Delete(static_cast<unsigned>(number)) == 0 ? 1 : 0;
}

int RandomList::Update(const void* item) { return store_.Update(item) == 0 ? 1 : 0; }

int RandomList::ReadCode(void* buffer, unsigned code) {
    if (!buffer) return 0;
    const int result = store_.Read(buffer, code);
    // The result is saved first, so callers learn of a failed read from the 0 returned and not
    // from Error().
    store_.ResetError();
    return result == 0 ? 1 : 0;
}

int RandomList::ReadCurrent(void* buffer) { return ReadCode(buffer, VirStore::CodeCurrent); }
int RandomList::ReadNext(void* buffer) { return ReadCode(buffer, VirStore::CodeNext); }
int RandomList::ReadPrevious(void* buffer) { return ReadCode(buffer, VirStore::CodePrevious); }

int RandomList::Read(void* buffer, int number) {
    if (!buffer) return 0;
    // By position, not by read code: item numbers 65101-65103 would
    // otherwise be taken for the current, next and previous codes.
    const int code = number >= 1 ? store_.ReadAtPosition(buffer, static_cast<unsigned>(number - 1))
                                 : VirStore::IndexOutOfRange;
    store_.ResetError();
    return code == 0 ? 1 : 0;
}

void* RandomList::CurrentItem() { return store_.Locate(VirStore::CodeCurrent); }
void* RandomList::NextItem() { return store_.Locate(VirStore::CodeNext); }
void* RandomList::PreviousItem() { return store_.Locate(VirStore::CodePrevious); }

void* RandomList::Item(int number) {
    if (number < 1) return nullptr;
    return store_.LocateAtPosition(static_cast<unsigned>(number - 1));
}

int RandomList::Position() const {
    const int p = store_.Position();
    // Positions below 1 are folded into 0, leaving 0 or a 1-based item number.
    return p < 1 ? 0 : p;
}

int RandomList::Rewind() { return store_.Rewind() == 0 ? 1 : 0; }

void RandomList::Clear() {
    if (store_.Count() > 0) {
        store_.Clear();
        delete[] scratch_;
        scratch_ = nullptr;
    }
}

int RandomList::ResetError() {
    store_.ResetError();
    // Returns the error code that remains after the reset, not the 1/0 result used elsewhere.
    return store_.Error();
}

// ImpGlist: inserts by item number and the index report.
#include "lib/geometry/ImpGlist.h"

#include <cstdio>

int ImpGlist::InsertAt(const void* item, int number) {
    if (number < 1 || number > Count() + 1) {
        // Out-of-range numbers are refused, not taken as read codes.
        store_.ResetError();
        return VirStore::IndexOutOfRange;
    }
    return store_.InsertAtPosition(item, static_cast<unsigned>(number - 1));
}

void ImpGlist::PrintError() const {
    VirStoreState snapshot = store_.State();
    if (snapshot.CheckIndex() == VirStore::MemoryLockFail) std::printf("ERROR = [%s]\n", store_.ErrorText());
}

// RandomList: the list class of the library, a list of fixed-size items with
// a current position, 1-based item numbers and 1/0 results, on a VirStore.
#pragma once

#include "lib/geometry/VirStore.h"

class RandomList {
public:
    RandomList(unsigned itemSize, unsigned limit, int indexed);
    virtual ~RandomList();
    RandomList(const RandomList&) = delete;
    RandomList& operator=(const RandomList&) = delete;

    int Append(const void* item);
    int DeleteCurrent();
    int Delete(int number);
    int Update(const void* item);
    int ReadCurrent(void* buffer);
    int ReadNext(void* buffer);
    int ReadPrevious(void* buffer);
    int Read(void* buffer, int number);
    void* CurrentItem();
    void* NextItem();
    void* PreviousItem();
    void* Item(int number);
    int Count() const { return store_.Count(); }
    int Position() const;
    int SetPosition(int number) { return store_.SetPosition(number); }
    int Rewind();
    void Clear();
    int ResetError();
    int Error() const { return store_.Error(); }
    const char* ErrorText() const { return store_.ErrorText(); }

protected:
    VirStore store_;
    // Scratch buffer of the typed lists that need one; no operation here sets it.
    unsigned char* scratch_ = nullptr;

private:
    int ReadCode(void* buffer, unsigned code);
};

// IntLst: backward search and checked access.
#include "lib/geometry/IntLst.h"

// Searches the integers from the last item backwards, moving the list's current position, and
// reports a failed read as not found.
int IntLst::FindLast(std::int32_t value) {
    int n = Count();
    if (n == 0) return 0;
    SetPosition(n);
    std::int32_t v = 0;
    if (!ReadCurrent(&v)) return 0;
    while (true) {
        if (v == value) return n;
        if (--n == 0 || !ReadPrevious(&v)) return 0;
    }
}

std::int32_t IntLst::Get(int number) {
    if (number < 1 || number > Count()) return 0;
    std::int32_t v = 0;
    // A stored 0 cannot be told from a failed read.
    return Read(&v, number) ? v : 0;
}

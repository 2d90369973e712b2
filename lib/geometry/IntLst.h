// IntLst: an ImpGlist of 32-bit integers.
#pragma once

#include <cstdint>

#include "lib/geometry/ImpGlist.h"

class IntLst : public ImpGlist {
public:
    IntLst() : ImpGlist(sizeof(std::int32_t)) {}
    ~IntLst() override = default;

    // Number of the last item equal to value; 0 when none is.
    int FindLast(std::int32_t value);
    // Value of item n (1 to Count()), which becomes current; 0 otherwise.
    std::int32_t Get(int number);
};

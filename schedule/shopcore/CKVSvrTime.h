// The model clock of shop scheduling. Every "now" of ShopCore and
// ShopPlanner is read here, never from the system clock directly, so a host
// (or a test) can run the model at any time it sets.
#pragma once

#include <cstdint>

#include "platform/core/CTime.h"

class CKVSvrTime {
public:
    CKVSvrTime();
    ~CKVSvrTime();
    CKVSvrTime& operator=(const CKVSvrTime&);

    // The start time plus the whole seconds elapsed on the tick counter since
    // the start tick. The elapsed milliseconds are an unsigned 32-bit
    // difference, so one wrap of the counter (about 49.7 days) is harmless.
    static CTime GetTickCount();
    // Makes t the current model time from now on.
    static void SetServerTime(const CTime& t);
};

// Test support: a clean model per test, a pinned time zone and a frozen
// model clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/core/CTime.h"
#include "platform/core/Process.h"
#include "schedule/shopcore/CKVAsyFile.h"
#include "schedule/shopcore/CKVMachineList.h"
#include "schedule/shopcore/CKVMaterialGroupList.h"
#include "schedule/shopcore/CKVPartList.h"
#include "schedule/shopcore/CKVSheetList.h"
#include "schedule/shopcore/CKVSuperGroupList.h"
#include "schedule/shopcore/CKVSvrTime.h"
#include "schedule/shopcore/CKVTaskList.h"
#include "schedule/shopcore/CKVWorkCenterList.h"

namespace shoptest {

// A zone without daylight saving and one with it (changes on the last
// Sundays of March and October, as in central Europe).
inline const char* const kZoneFixed = "JST-9";
inline const char* const kZoneDst = "CET-1CEST,M3.5.0,M10.5.0/3";

inline void PinZone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
}

// Local time in the pinned zone.
inline CTime At(int y, int mo, int d, int h, int mi = 0, int s = 0) { return CTime(y, mo, d, h, mi, s); }

inline std::string Show(const CTime& t) { return t.Format("%Y-%m-%d %H:%M:%S").str(); }

// Releases every singleton the model keeps, in an order where nothing
// refers to freed objects while it is released.
inline void ReleaseModel() {
    CKVSuperGroupList::Release();
    CKVSchedulePartList::Release();
    CKVLocalPartList::Release();
    CKVServerPartList::Release();
    CKVSheetList::Release();
    CKVWorkCenterList::Instance()->ReleaseDummyMachine();
    CKVWorkCenterList::Instance()->ReleaseDummyWC();
    CKVWorkCenterList::Release();
    CKVMachineList::Release();  // deletes the machines and their reservations
    CKVTaskList::Release();
    CKVMaterialGroupList::Release();
}

// Each test starts from an empty model, a zone and a frozen clock.
class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        PinZone(kZoneFixed);
        plat::SetTickSource([] { return 1000u; });
        CKVSvrTime::SetServerTime(At(2024, 3, 4, 6));  // Monday 06:00
    }
    void TearDown() override {
        ReleaseModel();
        plat::SetTickSource({});
    }
};

}  // namespace shoptest

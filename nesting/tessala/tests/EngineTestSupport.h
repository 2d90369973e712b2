// In-process helpers for the engine tests: a clean engine per test and the
// code of a fatal error raised by a call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/interface/Settings.h"
#include "nesting/tessala/nest/NestDriver.h"

namespace tsltest {

// The error number that `call` ended with, or -1 when it returned.
inline int32_t ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const tsl::EngineAbort& a) {
        return a.code;
    }
    return -1;
}

// Each test starts and ends with an empty pool and a reset engine.
class CleanEngine : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        tsl::FreeHeapList();
        tsl::ResetEngine();
        tsl::ResetSettings();
        tsl::ResetInputStore();
        tsl::ResetNestModules();
        tsl::SetPoolSystemAllocator({});
    }
};

}  // namespace tsltest

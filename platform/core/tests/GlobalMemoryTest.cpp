// Global memory blocks.
#include "platform/core/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/Process.h"

namespace win {
namespace {

// Exercises the Win32 global memory calls: a block is allocated, locked to get its address, grown
// and freed. After growing, the address has to be fetched again with a new lock, while the handle
// itself stays valid until it is freed.
TEST(GlobalMemory, GrowKeepsContentsAndZeroesTheGrowth) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    std::memset(p, 0xAB, 16);
    EXPECT_FALSE(GlobalUnlock(h));  // no locks left

    HGLOBAL same = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_EQ(same, h);  // the handle survives a move
    EXPECT_EQ(GlobalSize(h), 1u << 20);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(p[15], 0xAB);
    EXPECT_EQ(p[16], 0);
    EXPECT_EQ(p[(1 << 20) - 1], 0);
    // The block now has two locks, so the first unlock below reports true and the second false.
    GlobalLock(h);
    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, NullHandlesAndRefusedSizes) {
    SetLastError(0);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    // A fixed block of zero bytes still has to give a handle that can be locked.
    HGLOBAL zero = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(zero, nullptr);
    EXPECT_NE(GlobalLock(zero), nullptr);
    GlobalFree(zero);
}

}  // namespace
}  // namespace win

// The Esc poll and key posts of a module without the window layer: each
// thread's key-downs wait in the front until a poll takes them.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win/front/KeyPollFront.h"

namespace {

constexpr int kEsc = 27;

// Takes whatever the calling thread still has pending.
void DrainKeyDowns() {
    while (plat::TakePendingKeyDown(-1)) {
    }
}

TEST(KeyPollFront, APollTakesTheKeysUpToTheOneItLooksFor) {
    DrainKeyDowns();
    EXPECT_FALSE(plat::TakePendingKeyDown(kEsc));  // nothing posted yet
    for (const int key : {65, kEsc, 66, kEsc, 67}) ASSERT_TRUE(plat::PostKeyDown(key));
    EXPECT_TRUE(plat::TakePendingKeyDown(kEsc));   // behind 65, which goes with it
    EXPECT_TRUE(plat::TakePendingKeyDown(kEsc));   // the second, behind 66
    EXPECT_FALSE(plat::TakePendingKeyDown(kEsc));  // 67 was taken looking
    EXPECT_FALSE(plat::TakePendingKeyDown(67));
    // A key no poll looks for is dropped by the next poll.
    ASSERT_TRUE(plat::PostKeyDown(66));
    EXPECT_FALSE(plat::TakePendingKeyDown(kEsc));
    EXPECT_FALSE(plat::TakePendingKeyDown(66));
}

TEST(KeyPollFront, EachThreadPollsOnlyTheKeysPostedToIt) {
    DrainKeyDowns();
    ASSERT_TRUE(plat::PostKeyDown(kEsc));
    bool otherSaw = true, otherOwn = false;
    std::thread other([&] {
        otherSaw = plat::TakePendingKeyDown(kEsc);
        otherOwn = plat::PostKeyDown(kEsc) && plat::TakePendingKeyDown(kEsc);
    });
    other.join();
    EXPECT_FALSE(otherSaw);
    EXPECT_TRUE(otherOwn);
    EXPECT_TRUE(plat::TakePendingKeyDown(kEsc));
}

TEST(KeyPollFront, AFullListRefusesTheNextKeyUntilAPollEmptiesIt) {
    DrainKeyDowns();
    for (std::size_t i = 0; i < plat::kMaxPendingKeyDowns; ++i) ASSERT_TRUE(plat::PostKeyDown(65)) << i;
    EXPECT_FALSE(plat::PostKeyDown(kEsc));
    EXPECT_FALSE(plat::TakePendingKeyDown(kEsc));  // the refused Esc is not there
    EXPECT_TRUE(plat::PostKeyDown(kEsc));
    EXPECT_TRUE(plat::TakePendingKeyDown(kEsc));
}

}  // namespace

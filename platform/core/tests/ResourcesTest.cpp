// String tables and the resource registry.
#include "platform/core/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/CString.h"

namespace plat {
namespace {

// Id 7001 is also in the library's table with other text, so the string that comes back shows
// which module answered. Id 102 is there to tell an empty entry from a missing one.
const StringEntry kProgramStrings[] = {
    {101, "Plianta Warning"},
    {102, ""},
    {7001, "program copy"},
};
// The registrars stand at namespace scope, so they are constructed before main and the tests find
// both tables in place.
const StringTableRegistrar kProgramReg("", kProgramStrings);

const StringEntry kLibStrings[] = {
    {652, "Internal check failed at %s"},
    {7001, "library copy"},
};
const StringTableRegistrar kLibReg("Tessala.dll", kLibStrings);

TEST(Resources, LoadStringCutsToTheBuffer) {
    win::HMODULE program = win::GetModuleHandle(nullptr);
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // The text has 15 characters; a buffer of 8 keeps 7 and the terminator. The fill with x shows
    // that the call wrote that terminator itself.
    EXPECT_EQ(win::LoadString(program, 101, buf, 8), 7);
    EXPECT_STREQ(buf, "Plianta");
    // With room for one character only the terminator fits, so the count is 0.
    EXPECT_EQ(win::LoadString(program, 101, buf, 1), 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(win::LoadString(program, 101, buf, 0), 0);
    char big[64];
    EXPECT_EQ(win::LoadString(program, 101, big, sizeof big), 15);
    EXPECT_STREQ(big, "Plianta Warning");
    // A missing id gives 0 and an empty string; an empty entry is found but empty.
    EXPECT_EQ(win::LoadString(program, 9999, big, sizeof big), 0);
    EXPECT_STREQ(big, "");
    bool found = false;
    EXPECT_EQ(win::LoadString(program, 102, &found), "");
    EXPECT_TRUE(found);
    win::LoadString(program, 9999, &found);
    EXPECT_FALSE(found);
}

TEST(Resources, ModulesKeepTheirOwnTables) {
    // The table was registered as Tessala.dll; the name without its extension finds the same
    // module.
    win::HMODULE lib = win::GetModuleHandle("Tessala");
    ASSERT_NE(lib, nullptr);  // known by its registration alone
    EXPECT_EQ(win::LoadString(lib, 652), "Internal check failed at %s");
    EXPECT_EQ(win::LoadString(lib, 101), "");  // the program's, not the library's
    EXPECT_EQ(win::LoadString(lib, 7001), "library copy");
    EXPECT_EQ(win::LoadString(win::GetModuleHandle(nullptr), 7001), "program copy");
}

TEST(Resources, CStringLoadStringSearchesTheCurrentModuleFirst) {
    CString s;
    SetResourceModule(win::GetModuleHandle("Tessala.dll"));
    EXPECT_TRUE(s.LoadString(7001));
    EXPECT_EQ(s, "library copy");
    EXPECT_TRUE(s.LoadString(101));  // found further down the chain
    EXPECT_EQ(s, "Plianta Warning");
    // The resource module is state shared by the whole process. Putting it back makes 7001 resolve
    // to the program's copy and keeps later tests unaffected.
    SetResourceModule(nullptr);
    EXPECT_TRUE(s.LoadString(7001));
    EXPECT_EQ(s, "program copy");
    // The string still held the program's copy, so this shows that a failed load clears it.
    EXPECT_FALSE(s.LoadString(424242));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(Resources, OtherKindsAndUnregistering) {
    static const int menuTemplate = 5;
    {
        ResourceRegistrar reg("ReportDesigner", ResourceKind::Menu, 200, &menuTemplate);
        win::HMODULE m = win::GetModuleHandle("ReportDesigner.dll");
        // The registry hands back the registered pointer itself, so addresses are compared, not
        // values.
        EXPECT_EQ(FindResource(m, ResourceKind::Menu, 200), &menuTemplate);
        // The kind is part of the key: the same id under another kind is not found.
        EXPECT_EQ(FindResource(m, ResourceKind::Dialog, 200), nullptr);
        EXPECT_EQ(FindResourceAnywhere(ResourceKind::Menu, 200), &menuTemplate);
    }
    // The registrar went out of scope with the block above, and its destructor withdrew the entry.
    EXPECT_EQ(FindResourceAnywhere(ResourceKind::Menu, 200), nullptr);
}

}  // namespace
}  // namespace plat

// Loading libraries by Windows name.
#include "platform/core/Module.h"

#include <gtest/gtest.h>

#include <string>

namespace plat {
namespace {

// Covers turning Windows library names into Linux file names, and the load, look-up and unload
// calls that take such names. Folder and suffix are dropped and "lib" and ".so" put around the
// rest, while a finished Linux name stays as it is. Loads are counted, so each one needs its own
// free, and a handle whose count has run out is refused.
TEST(Module, NamesMapToLinuxFiles) {
    EXPECT_EQ(LibraryFileName("Tessala.dll"), "libTessala.so");
    EXPECT_EQ(LibraryFileName("Tessala.DLL"), "libTessala.so");
    EXPECT_EQ(LibraryFileName("Tessala"), "libTessala.so");
    EXPECT_EQ(LibraryFileName("libTessala.so"), "libTessala.so");
    EXPECT_EQ(LibraryFileName("c:\\app\\GcodeLexerHelper.dll"), "libGcodeLexerHelper.so");
    EXPECT_EQ(ModuleKey("Tessala.dll"), ModuleKey("libTESSALA.so"));
}

TEST(Module, LoadsBesideTheProgramAndFindsSymbols) {
    win::HMODULE h = win::LoadLibrary("CoreTestModule.dll");
    ASSERT_NE(h, nullptr) << LastModuleError();
    auto add = GetProc<int (*)(int, int)>(h, "CoreTestAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(win::GetProcAddress(h, "NoSuchSymbol"), nullptr);
    EXPECT_EQ(win::GetProcAddress(h, nullptr), nullptr);

    // A second load is the same module, counted: no second initialisation.
    win::HMODULE again = win::LoadLibrary("coretestmodule");
    EXPECT_EQ(again, h);
    EXPECT_EQ(*GetProc<int*>(h, "coreTestLoads"), 1);
    EXPECT_EQ(win::GetModuleHandle("CoreTestModule.dll"), h);

    char path[512];
    const unsigned n = win::GetModuleFileName(h, path, sizeof path);
    EXPECT_GT(n, 0u);
    EXPECT_NE(std::string(path).find("libCoreTestModule.so"), std::string::npos);

    // Two loads were made, so the first free lowers the count from 2 to 1 and the second unloads
    // the module; a third has nothing left to release.
    EXPECT_TRUE(win::FreeLibrary(again));
    EXPECT_TRUE(win::FreeLibrary(h));
    EXPECT_FALSE(win::FreeLibrary(h));  // already unloaded
    EXPECT_EQ(win::GetProcAddress(h, "CoreTestAdd"), nullptr);
}

TEST(Module, MissingLibrariesSayWhatWasTried) {
    EXPECT_EQ(win::LoadLibrary("NoSuchLibrary.dll"), nullptr);
    EXPECT_NE(LastModuleError().find("libNoSuchLibrary.so"), std::string::npos);
    EXPECT_EQ(win::LoadLibrary(""), nullptr);
    EXPECT_EQ(win::GetModuleHandle("NoSuchLibrary.dll"), nullptr);
}

TEST(Module, ProgramHandle) {
    win::HMODULE self = win::GetModuleHandle(nullptr);
    ASSERT_NE(self, nullptr);
    char path[512];
    EXPECT_GT(win::GetModuleFileName(self, path, sizeof path), 0u);
    char tiny[4];
    // Four bytes hold 3 characters of the path and the NUL; the result is the length after the
    // cut, not the full length.
    EXPECT_EQ(win::GetModuleFileName(self, tiny, sizeof tiny), 3u);
    EXPECT_EQ(tiny[3], '\0');
    EXPECT_FALSE(win::FreeLibrary(self));
}

}  // namespace
}  // namespace plat

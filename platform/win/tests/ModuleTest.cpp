// Extension and resource-only libraries: each links its own copy of the
// platform, yet the tables the resource library registers are found by its
// handle and through the current resource module from the program and from
// the extension that loaded it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Resources.h"
#include "platform/win/Afx.h"

using namespace win;

namespace {

const plat::StringEntry kProgramStrings[] = {{7001, "from the program"}, {7003, "from the program"}};
const plat::StringTableRegistrar kProgramReg("", kProgramStrings);

// Both libraries live in a folder of their own, so the resource library is
// found only by looking beside the extension that asks for it.
const std::string kExtension = std::string(EXT_DIR) + "/WinTestExtension.dll";

struct Extension {
    HMODULE handle = LoadLibrary(kExtension);
    template <class F>
    F Get(const char* name) {
        return plat::GetProc<F>(handle, name);
    }
    ~Extension() {
        if (handle) FreeLibrary(handle);
    }
};

// The extension, once loaded, stays (the class library's code pins it), and
// with it its resource library: the tests that need them absent come first.
TEST(ExtensionLibrary, ABareNameIsNotLookedForInTheCurrentFolder) {
    // Neither beside the program nor on the library path: only the current
    // folder holds it.
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(EXT_DIR);
    EXPECT_EQ(AfxLoadLibrary("WinTestResources.dll"), nullptr);
    std::filesystem::current_path(saved);
}

TEST(ExtensionLibrary, FreeingTheResourceLibraryDropsItsTables) {
    HINSTANCE rc = AfxLoadLibrary((std::string(EXT_DIR) + "/WinTestResources.dll").c_str());
    ASSERT_NE(rc, nullptr) << plat::LastModuleError();
    EXPECT_EQ(LoadString(rc, 7002), "This will end your session!");
    AFX_EXTENSION_MODULE state;
    ASSERT_TRUE(AfxInitExtensionModule(state, rc));
    AfxSetResourceHandle(rc);
    EXPECT_EQ(plat::FindStringAnywhere(7001), std::string("from the resource library"));
    // Ending the record while it is the resource module leaves no handle to
    // tables about to go.
    AfxTermExtensionModule(state);
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    EXPECT_TRUE(AfxFreeLibrary(rc));
    // The handle stays a valid record; its tables are gone.
    EXPECT_EQ(LoadString(rc, 7002), "");
    EXPECT_EQ(plat::FindStringAnywhere(7002), nullptr);
    EXPECT_EQ(plat::FindStringAnywhere(7001), std::string("from the program"));
    EXPECT_FALSE(AfxInitExtensionModule(state, nullptr));
}

TEST(ExtensionLibrary, LoadsItsResourceLibraryAndSharesItsTables) {
    EXPECT_EQ(plat::ThisModule(), GetModuleHandle(nullptr));
    Extension ext;
    ASSERT_NE(ext.handle, nullptr) << plat::LastModuleError();
    // Its own handle, told from its own code while it was being loaded, is
    // the one the program's loader gave back.
    EXPECT_EQ(ext.Get<void* (*)()>("ExtSelf")(), ext.handle);
    HINSTANCE rc = static_cast<HINSTANCE>(ext.Get<void* (*)()>("ExtResources")());
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(GetModuleHandle("WinTestResources"), rc);
    EXPECT_EQ(LoadString(rc, 7001), "from the resource library");
    EXPECT_EQ(LoadString(GetModuleHandle(nullptr), 7002), "");

    // Inside the extension's scope its lookups find the resource library
    // first, although the program has a string of the same id.
    char buf[64];
    auto loadString = ext.Get<int (*)(unsigned, char*, int, int)>("ExtLoadString");
    EXPECT_EQ(loadString(7001, buf, sizeof buf, 1), 25);
    EXPECT_STREQ(buf, "from the resource library");
    // Outside a scope a library's own tables come before the program's.
    EXPECT_EQ(loadString(7003, buf, sizeof buf, 0), 18);
    EXPECT_STREQ(buf, "from the extension");
    EXPECT_EQ(loadString(7001, buf, sizeof buf, 0), 16);
    EXPECT_STREQ(buf, "from the program");
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);  // the scope restored it
    EXPECT_EQ(ext.Get<int (*)(unsigned)>("ExtDialogItems")(6001), 2);
    EXPECT_EQ(ext.Get<int (*)(unsigned)>("ExtDialogItems")(6999), -1);
    unsigned topLeft = 0;
    EXPECT_EQ(ext.Get<int (*)(unsigned, unsigned*)>("ExtBitmapSize")(6002, &topLeft), 302);
    EXPECT_EQ(topLeft, RGB(255, 255, 255));  // bottom-up rows: the white pixel is on top
    // The program's own template lookups see the library's bitmap by handle.
    EXPECT_NE(FindBitmapTemplate(rc, MAKEINTRESOURCE(6002)), nullptr);

    // A resource handle set by the program is the one the extension sees.
    AfxSetResourceHandle(rc);
    EXPECT_EQ(ext.Get<void* (*)()>("ExtCurrentResourceHandle")(), rc);
    std::string shown;
    SetMessageBoxHook([&](HWND, const std::string& text, const std::string&, UINT) {
        shown = text;
        return IDOK;
    });
    AfxMessageBox(7002, MB_OKCANCEL);
    EXPECT_EQ(shown, "This will end your session!");
    AfxMessageBox(7001);
    EXPECT_EQ(shown, "from the resource library");
    AfxSetResourceHandle(nullptr);
    AfxMessageBox(7001);
    EXPECT_EQ(shown, "from the program");
    SetMessageBoxHook(nullptr);
}

}  // namespace

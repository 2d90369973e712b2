// The capture against a fake automation application announced in the
// running-object table under "Inventor.Application".
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exchange/inventor/Inventor.h"
#include "platform/com/Com.h"
#include "platform/com/Registry.h"

namespace {

using namespace win;

constexpr IID kApplication = {0x70109AA0, 0x63C1, 0x11D2, {0xB7, 0x8B, 0x00, 0x60, 0xB0, 0xEC, 0x02, 0x0B}};
constexpr IID kPartDocument = {0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID kSheetMetal = {0x0562B816, 0xF05F, 0x4293, {0xAF, 0x39, 0xD2, 0xF6, 0x40, 0xE4, 0x27, 0x40}};
// An arbitrary class id; it only has to be the same in the registry entry and in
// RegisterActiveObject.
constexpr CLSID kAppClass = {0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x77, 0x77, 0x88, 0x88}};

// An automation object: the interfaces it answers and a handler per member.
struct Fake final : IDispatch {
    // The count starts at one for the owner and never deletes anything, since the fakes are plain
    // members of an Application on the test's stack.
    int refs = 1;
    std::vector<IID> iids;
    std::map<DISPID, std::function<HRESULT(WORD, DISPPARAMS*, VARIANT*)>> members;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // The two base interfaces are always answered. Leaving an id out of `iids` is how a case
        // makes a document that is no part or a definition that is not sheet metal.
        bool ok = riid == IID_IUnknown || riid == IID_IDispatch;
        for (const IID& i : iids) ok = ok || riid == i;
        if (!ok) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }  // owned by the test
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        auto it = members.find(id);
        // Clearing `members` therefore makes every later call fail, which is how the tests imitate
        // an application that has gone.
        if (it == members.end()) return DISP_E_MEMBERNOTFOUND;
        return it->second(flags, params, result);
    }
};

auto ObjectOf(Fake* f) {
    return [f](WORD, DISPPARAMS*, VARIANT* r) {
        // A null object stands for a property whose call fails, not for one that succeeds with
        // nothing in it.
        if (!f) return E_FAIL;
        r->vt = VT_DISPATCH;
        // The variant carries a reference of its own, which the capture gives back with
        // VariantClear.
        f->AddRef();
        r->pdispVal = f;
        return S_OK;
    };
}

struct Application {
    bool hasDocument = true, isPart = true, isSheetMetal = true, exportFails = false;
    Fake app, doc, definition, exporter, settings;
    std::vector<LONG> settingHistory;  // every value the setting was given
    // Any value other than the export's 11272 would do; the tests expect to find it again
    // afterwards.
    LONG setting = 7;
    std::vector<std::string> exportArgs;

    // Call this after setting the flags, as the first three are read here; exportFails is read
    // only when the export runs. The handlers hold pointers into this object, so it must not be
    // copied or moved afterwards.
    void Build() {
        app.iids = {kApplication};
        app.members[50331905] = ObjectOf(hasDocument ? &doc : nullptr);
        if (isPart) doc.iids = {kPartDocument};
        doc.members[50332203] = ObjectOf(&settings);
        doc.members[50332162] = [](WORD, DISPPARAMS*, VARIANT* r) {
            r->vt = VT_BSTR;
            r->bstrVal = plat::com::AllocBstr(std::string_view("D:\\parts\\Bracket.ipt"));
            return S_OK;
        };
        doc.members[83886338] = ObjectOf(&definition);
        if (isSheetMetal) definition.iids = {kSheetMetal};
        definition.members[67113273] = ObjectOf(&exporter);
        settings.members[50346241] = [this](WORD flags, DISPPARAMS* p, VARIANT* r) {
            // One member serves both reading and writing, told apart by the flags. Only writes
            // enter the history.
            if (flags & DISPATCH_PROPERTYPUT) {
                setting = p->rgvarg[0].lVal;
                settingHistory.push_back(setting);
                return S_OK;
            }
            r->vt = VT_I4;
            r->lVal = setting;
            return S_OK;
        };
        exporter.members[6401] = [this](WORD, DISPPARAMS* p, VARIANT*) {
            // Arguments arrive last first, so index 1 holds the options and index 0 the path;
            // exportArgs is stored in call order.
            exportArgs = {plat::com::Utf8(p->rgvarg[1].bstrVal), plat::com::Utf8(p->rgvarg[0].bstrVal)};
            // Checked inside the export, because afterwards the setting has already been put back.
            EXPECT_EQ(setting, 11272);
            return exportFails ? E_FAIL : S_OK;
        };
    }
};

class CaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitialize(nullptr);
        // With this entry the program name resolves to a class even when no object is announced,
        // so NothingRunning gets as far as the running-object table.
        ASSERT_TRUE(plat::com::RegSetText("Inventor.Application\\CLSID", "", plat::com::GuidText(kAppClass)));
    }
};

// Relies on no application reference being kept from an earlier capture in the same process; the
// other test ends by having its reference dropped.
TEST_F(CaptureTest, NothingRunning) {
    char buffer[260] = "untouched";
    EXPECT_EQ(Inventor_Capture(0, buffer), 1);
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(CaptureTest, ExportsTheFlatPattern) {
    ::setenv("TEMP", "/tmp/first;/tmp/second", 1);
    struct Case {
        const char* what;
        bool hasDocument, isPart, isSheetMetal, exportFails;
        int result;
        bool setsSetting;
    } cases[] = {
        {"sheet-metal part", true, true, true, false, 0, true},
        {"no document", false, true, true, false, 1, false},
        {"not a part", true, false, true, false, 1, false},
        {"not sheet metal", true, true, false, false, 1, false},
        {"failing export", true, true, true, true, 1, true},
    };
    for (const Case& c : cases) {
        Application a;
        a.hasDocument = c.hasDocument, a.isPart = c.isPart, a.isSheetMetal = c.isSheetMetal;
        a.exportFails = c.exportFails;
        a.Build();
        DWORD cookie = 0;
        ASSERT_EQ(RegisterActiveObject(&a.app, kAppClass, 0, &cookie), S_OK);
        char buffer[260] = "";
        EXPECT_EQ(Inventor_Capture(0, buffer), c.result) << c.what;
        // This also holds for the cases that fail before the setting is ever written.
        EXPECT_EQ(a.setting, 7) << c.what;  // put back on every path
        if (c.setsSetting) {
            // Exactly two writes: the switch to 11272 and the return to 7. The failing export
            // shares these checks, its path being in the buffer before the export is tried.
            EXPECT_EQ(a.settingHistory, (std::vector<LONG>{11272, 7})) << c.what;
            EXPECT_STREQ(buffer, "/tmp/first/Bracket.dxf") << c.what;
            ASSERT_EQ(a.exportArgs.size(), 2u);
            EXPECT_EQ(a.exportArgs[0],
                      "FLAT PATTERN DXF?AcadVersion=2000&TangentLayer=IV_TANGENT&OuterProfileLayer=PROGP&"
                      "InteriorProfilesLayer=LASER&FeatureProfilesLayer=PROGI");
            EXPECT_EQ(a.exportArgs[1], "/tmp/first/Bracket.dxf");
        } else {
            EXPECT_TRUE(a.settingHistory.empty()) << c.what;
        }
        // Revoked first, so that the next capture cannot find the object in the table and has to
        // fall back on the kept reference.
        RevokeActiveObject(cookie, nullptr);
        // The kept reference answers no more: it is dropped on its first failing call.
        a.app.members.clear();
        // Must run while `a` is alive: the kept reference points into it, and this call is what
        // lets go of it before the next case.
        EXPECT_EQ(Inventor_Capture(0, buffer), 1);
    }
    // A folder too long for a path: 1 and the buffer untouched.
    ::setenv("TEMP", ("/tmp/" + std::string(250, 'd')).c_str(), 1);
    // The folder has 5 + 250 = 255 characters and "/Bracket.dxf" adds 12, which makes 267, over
    // the 259 allowed. The length is checked after the setting was switched, so this path tests
    // the restoring too.
    Application a;
    a.Build();
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(&a.app, kAppClass, 0, &cookie), S_OK);
    char buffer[260] = "untouched";
    EXPECT_EQ(Inventor_Capture(0, buffer), 1);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(a.setting, 7);
    RevokeActiveObject(cookie, nullptr);
    a.app.members.clear();
    // Called only for its effect: it drops the kept reference before `a` is destroyed.
    Inventor_Capture(0, buffer);
}

}  // namespace

// PatternFeed as its host meets it: registered in a private class registry,
// created by class id through COM-lite, driven through IPatEnum.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "exchange/patternfeed/PatEnum.h"
#include "exchange/patternfeed/tests/SptBuilder.h"
#include "platform/com/Com.h"
#include "platform/com/Registry.h"

namespace {

using namespace win;
using patternfeed::CLSID_PatEnum;
using patternfeed::IID_IPatEnum;
using patternfeed::IPatEnum;
using patternfeed::PatternElement;
using sptbuild::File;
using sptbuild::Make;

constexpr const char* kClassKey = "CLSID\\{6cf3d443-7dea-4c9c-89d9-bc5611e090f5}";

// The library is loaded and registered once for the suite, and its handle and entry points are
// shared through static members. Create depends on that registration, so a test that removes it
// has to put it back.
class PatEnumTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitialize(nullptr);
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test.
        // RTLD_LOCAL keeps the library's symbols out of global lookup, which is why the entry
        // points are fetched with dlsym.
        lib = ::dlopen(PATTERNFEED_LIB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << ::dlerror();
        reg = reinterpret_cast<HRESULT (*)()>(::dlsym(lib, "DllRegisterServer"));
        unreg = reinterpret_cast<HRESULT (*)()>(::dlsym(lib, "DllUnregisterServer"));
        canUnload = reinterpret_cast<HRESULT (*)()>(::dlsym(lib, "DllCanUnloadNow"));
        getClass = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(::dlsym(lib, "DllGetClassObject"));
        ASSERT_TRUE(reg && unreg && canUnload && getClass);
        ASSERT_EQ(reg(), S_OK);
    }

    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned. An existing file of the same name is overwritten.
    static std::string Write(const std::string& name, const std::string& bytes) {
        const auto path = std::filesystem::current_path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // The caller owns the one reference returned and must release it; a failed creation is
    // recorded but does not stop the test.
    static IPatEnum* Create() {
        IPatEnum* e = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_PatEnum, nullptr, CLSCTX_INPROC_SERVER, IID_IPatEnum,
                                   reinterpret_cast<void**>(&e)),
                  S_OK);
        return e;
    }

    static HRESULT Open(IPatEnum* e, const std::string& path) {
        const std::u16string wide = plat::com::Utf16(path);
        return e->Open(wide.c_str());
    }

    // The text must match exactly, trailing blank included. The ASSERT leaves only this helper, so
    // the calling test goes on after a failure.
    static void ExpectError(const char* text) {
        const plat::com::ErrorTexts err = plat::com::TakeError();
        ASSERT_TRUE(err.present);
        EXPECT_EQ(err.description, text);
        EXPECT_EQ(err.source, "PatternFeed");
        EXPECT_TRUE(err.guid == IID_IPatEnum);
        EXPECT_TRUE(err.helpFile.empty());
        EXPECT_EQ(err.helpContext, 0u);
    }

    static inline void* lib = nullptr;
    static inline HRESULT (*reg)() = nullptr;
    static inline HRESULT (*unreg)() = nullptr;
    static inline HRESULT (*canUnload)() = nullptr;
    static inline HRESULT (*getClass)(REFCLSID, REFIID, void**) = nullptr;
};

TEST_F(PatEnumTest, RegistrationRows) {
    // A missing value becomes an empty string, so the comparison fails cleanly instead of reading
    // an empty optional.
    EXPECT_EQ(plat::com::RegText(kClassKey).value_or(""), "PatEnum");
    EXPECT_EQ(plat::com::RegText(kClassKey, "AppId").value_or(""), "{6cf3d443-7dea-4c9c-89d9-bc5611e090f5}");
    char real[PATH_MAX];
    // The registered path is compared with the resolved one, so a relative or symlinked
    // PATTERNFEED_LIB still matches.
    ASSERT_NE(::realpath(PATTERNFEED_LIB, real), nullptr);
    EXPECT_EQ(plat::com::RegText(std::string(kClassKey) + "\\InprocServer32").value_or(""), real);
    EXPECT_EQ(plat::com::RegText(std::string(kClassKey) + "\\InprocServer32", "ThreadingModel").value_or(""),
              "Apartment");
}

TEST_F(PatEnumTest, ElementsInBatches) {
    // A circle, a line, an arc and a rectangle: 3 + 4 elements.
    const std::string path = Write("seven.spt", File({Make(1, 1, 2, {3}), Make(4, 1, 1, {2, 3}),
                                                      Make(5, 0, 0, {2, 0.5f, 1.25f}), Make(14, 0, 0, {10, 4, 0})}));
    IPatEnum* e = Create();
    ASSERT_NE(e, nullptr);
    std::int32_t count = -1;
    EXPECT_EQ(e->GetCount(&count), E_FAIL);
    ExpectError("file no open, should first OPEN *.spt file ");
    ASSERT_EQ(Open(e, path), S_OK);
    ASSERT_EQ(e->GetCount(&count), S_OK);
    EXPECT_EQ(count, 7);

    PatternElement el[5]{};
    std::int32_t got = -1;
    ASSERT_EQ(e->Next(5, el, &got), S_OK);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(el[0].kind, patternfeed::kElementCircle);
    // Two pairs are four doubles: the centre (1, 2), the radius 3 and a zero that fills the second
    // pair.
    EXPECT_EQ(el[0].pairCount, 2);
    EXPECT_EQ(el[0].coords[2], 3.0);
    EXPECT_EQ(el[0].coords[3], 0.0);
    EXPECT_EQ(el[1].kind, patternfeed::kElementLine);
    // The record holds a start and an offset, the element two end points: (1, 1) plus (2, 3) gives
    // (3, 4).
    EXPECT_EQ(el[1].coords[2], 3.0);
    EXPECT_EQ(el[1].coords[3], 4.0);
    ASSERT_EQ(el[2].kind, patternfeed::kElementArc);
    ASSERT_EQ(el[2].pairCount, 4);
    // Eight doubles: centre, start point, end point, start angle and sweep, in that order.
    const double* a = el[2].coords;
    // The end is the start turned by the sweep about the centre.
    const double sx = a[2] - a[0], sy = a[3] - a[1], c = std::cos(a[7]), s = std::sin(a[7]);
    EXPECT_NEAR(a[0] + sx * c - sy * s, a[4], 1e-6);
    EXPECT_NEAR(a[1] + sx * s + sy * c, a[5], 1e-6);
    EXPECT_NEAR(a[6], 0.5, 1e-7);
    // The 10 by 4 rectangle is centred on the origin, so its first side starts at (-5, -2).
    EXPECT_EQ(el[3].coords[0], -5.0);
    EXPECT_EQ(el[3].coords[1], -2.0);
    // Each delivered element has its own coords block, which the caller frees; this must happen
    // before el is filled again, or the pointers are lost.
    for (auto& x : el) CoTaskMemFree(x.coords);

    ASSERT_EQ(e->Next(5, el, &got), S_FALSE);  // 5 asked, 2 left
    EXPECT_EQ(got, 2);
    CoTaskMemFree(el[0].coords);
    CoTaskMemFree(el[1].coords);
    EXPECT_EQ(e->Next(5, el, &got), S_FALSE);
    EXPECT_EQ(got, 0);
    // Asking for nothing succeeds even at the end of the list, and the null pointers are then
    // accepted.
    EXPECT_EQ(e->Next(0, nullptr, nullptr), S_OK);

    // Skip and Reset move the cursor, never outside the elements.
    struct Step {
        std::int32_t skip;
        // Skip answers 1 when the move stays among the seven elements. It answers 0 when the move
        // would leave them, and the following Next then starts from the first element, the circle.
        // INT32_MAX is included because adding it to a positive cursor in 32 bits would overflow.
        HRESULT result;
        int nextKind;  // of the element Next gives afterwards
    } steps[] = {{2, 1, patternfeed::kElementLine}, {100, 0, patternfeed::kElementCircle}, {-50, 0, patternfeed::kElementCircle},
                 {INT32_MIN, 0, patternfeed::kElementCircle}, {INT32_MAX, 0, patternfeed::kElementCircle}};
    for (const Step& st : steps) {
        // Each step starts from the same cursor, whatever the step before it did.
        e->Reset();
        e->Next(1, el, nullptr);  // cursor on element 0
        CoTaskMemFree(el[0].coords);
        EXPECT_EQ(e->Skip(st.skip), st.result) << st.skip;
        ASSERT_EQ(e->Next(1, el, &got), S_OK) << st.skip;
        EXPECT_EQ(el[0].kind, st.nextKind) << st.skip;
        CoTaskMemFree(el[0].coords);
    }

    // A second file replaces the first; a refused one leaves nothing open.
    ASSERT_EQ(Open(e, Write("empty.spt", File({}, 1))), S_OK);
    // An open file without elements differs from no open file: GetCount succeeds with 0 and Next
    // gives S_FALSE, not E_FAIL.
    ASSERT_EQ(e->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(e->Next(3, el, &got), S_FALSE);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(Open(e, Write("bad.spt", File({Make(1, 0, 0, {1})}, 53))), E_FAIL);
    ExpectError("file open error!");
    // The empty file was open until the refused Open, so this failure shows that it was dropped
    // and not kept as a fallback.
    EXPECT_EQ(e->GetCount(&count), E_FAIL);
    EXPECT_EQ(e->Next(1, el, &got), E_FAIL);
    ExpectError("file no open, should first OPEN *.spt file ");
    EXPECT_EQ(Open(e, "/no/such.spt"), E_FAIL);
    ASSERT_EQ(Open(e, path), S_OK);
    EXPECT_EQ(e->Close(), S_OK);
    EXPECT_EQ(e->GetCount(&count), E_FAIL);
    // Close may be repeated; with nothing open it still returns S_OK.
    EXPECT_EQ(e->Close(), S_OK);

    ISupportErrorInfo* sei = nullptr;
    ASSERT_EQ(e->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&sei)), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IPatEnum), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    sei->Release();
    // Zero shows that the reference handed out through ISupportErrorInfo was fully given back.
    EXPECT_EQ(e->Release(), 0u);
}

// An outer object that counts the references its inner object hands it.
struct Outer final : IUnknown {
    IUnknown* inner = nullptr;
    // The count starts at 1 for the test itself. The object lives on the stack, so Release only
    // counts and never deletes.
    int refs = 1;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        // Other interfaces come from the inner object's own IUnknown. That one must answer by
        // itself, since passing the request back here would recurse without end.
        return inner->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

TEST_F(PatEnumTest, AggregationAndUnloading) {
    Outer outer;
    void* p = nullptr;
    // With an outer object, creation may ask only for IUnknown, because the outer needs the
    // inner's non-delegating one to control its lifetime.
    EXPECT_EQ(CoCreateInstance(CLSID_PatEnum, &outer, CLSCTX_INPROC_SERVER, IID_IPatEnum, &p), E_INVALIDARG);
    ASSERT_EQ(CoCreateInstance(CLSID_PatEnum, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    // Creation leaves no reference on the outer object; a lasting one would form a cycle that
    // keeps both alive.
    EXPECT_EQ(outer.refs, 1);
    IPatEnum* e = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IPatEnum, reinterpret_cast<void**>(&e)), S_OK);
    EXPECT_EQ(outer.refs, 2);  // counted on the outer object
    e->AddRef();
    EXPECT_EQ(outer.refs, 3);
    IUnknown* back = nullptr;
    ASSERT_EQ(e->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, &outer);  // the delegating IUnknown is the outer one
    // The count is 4 here: the initial 1, two through e and one through back. The three releases
    // bring it back to 1.
    back->Release();
    e->Release();
    e->Release();
    EXPECT_EQ(outer.refs, 1);
    EXPECT_EQ(canUnload(), S_FALSE);  // the inner object lives
    // This is the inner object's own count, apart from outer.refs, so zero here ends its life.
    EXPECT_EQ(outer.inner->Release(), 0u);

    IClassFactory* cf = nullptr;
    // An interface id passed as the class id names no class, so no factory is made and cf stays
    // null.
    EXPECT_EQ(getClass(IID_IPatEnum, IID_IClassFactory, reinterpret_cast<void**>(&cf)), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClass(CLSID_PatEnum, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    // A living factory alone is enough to keep the library loaded.
    EXPECT_EQ(canUnload(), S_FALSE);
    EXPECT_EQ(cf->LockServer(TRUE), S_OK);
    cf->Release();
    // This also needs the other tests to have released their objects, since they share the one
    // loaded library.
    EXPECT_EQ(canUnload(), S_OK);  // whatever LockServer was told
}

TEST_F(PatEnumTest, UnregistrationRemovesTheClass) {
    EXPECT_EQ(unreg(), S_FALSE);  // two rows share each key: the second delete fails
    EXPECT_FALSE(plat::com::RegKeyExists(kClassKey));
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_PatEnum, nullptr, CLSCTX_INPROC_SERVER, IID_IPatEnum, &p), REGDB_E_CLASSNOTREG);
    // Suite set-up does not run again between tests, so the class is registered again here for
    // tests that may follow in another order.
    EXPECT_EQ(reg(), S_OK);
}

}  // namespace

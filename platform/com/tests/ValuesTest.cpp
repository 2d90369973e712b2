// Strings, variants, safe arrays, error information, GUID texts and the
// class registry file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <thread>

#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "platform/core/tests/TempRoot.h"

namespace {

using namespace win;
using plat::com::AllocBstr;
using plat::com::Utf8;

// Each value is built through its API, read back and then freed, so ownership is checked along
// with content. The VARIANT builders and Number feed one conversion table, whose loop clears every
// source it holds. Error information is tested as state that belongs to a thread. The registry
// tests mix the plat::com helpers with the Win32-style calls, since both work on the same keys.
TEST(Bstr, KeepsLengthEmbeddedNulAndNullVersusEmpty) {
    const char16_t text[] = {u'a', 0, u'\u00e9', char16_t(0xD83D), char16_t(0xDE00)};
    BSTR s = SysAllocStringLen(text, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(SysStringByteLen(s), 10u);
    EXPECT_EQ(s[5], 0);  // terminated after the counted characters
    EXPECT_EQ(s[1], 0);
    SysFreeString(s);

    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(empty);
    SysFreeString(nullptr);

    // The e is spelled \x65 because a plain e would be read as one more digit of the hex escape
    // before it. The last four bytes become a surrogate pair in UTF-16 and must join again on the
    // way back.
    EXPECT_EQ(Utf8(plat::com::Utf16("Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80")), "Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80");
    EXPECT_EQ(plat::com::Utf16("\xFF"), std::u16string(u"\uFFFD"));  // invalid byte
}

// One row of the conversion table. The row owns from, including the text of a VT_BSTR, until the
// loop clears it.
struct Change {
    VARIANT from;
    VARTYPE to;
    HRESULT hr;
    double value;  // the numeric result when hr is S_OK
};

VARIANT I4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}
VARIANT R8(double v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
}
// The returned variant owns a new BSTR, so whoever receives it must call VariantClear.
VARIANT Text(const char* t) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = AllocBstr(std::string_view(t));
    return x;
}

// Reads the member that vt selects. Any other type gives NAN, which equals nothing, so an
// unexpected result type fails the comparison. A true VT_BOOL reads as -1, not 1.
double Number(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_DATE: return v.date;
    case VT_BOOL: return v.boolVal;
    default: return NAN;
    }
}

TEST(Variant, ChangeTypeConvertsInTheCLocaleAndRefusesWhatDoesNotFit) {
    std::vector<Change> cases = {
        {Text("0"), VT_I4, S_OK, 0},
        {Text(" 42 "), VT_I2, S_OK, 42},
        {Text("2.5"), VT_R4, S_OK, 2.5},
        {Text("1,5"), VT_R8, DISP_E_TYPEMISMATCH, 0},  // never a localised comma
        {Text("abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {Text(""), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {Text("True"), VT_BOOL, S_OK, -1},
        {I4(70000), VT_I2, DISP_E_OVERFLOW, 0},
        {I4(5), VT_BOOL, S_OK, -1},
        {R8(2.5), VT_I4, S_OK, 3},    // half away from zero
        {R8(-2.5), VT_I4, S_OK, -3},
        {R8(1e300), VT_R4, DISP_E_OVERFLOW, 0},
        {R8(36526.5), VT_DATE, S_OK, 36526.5},
    };
    for (auto& c : cases) {
        VARIANT out;
        // The output starts as VT_EMPTY so that a refused conversion can be recognised by finding
        // it still empty.
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.hr) << "to vt " << c.to;
        if (c.hr == S_OK) {
            EXPECT_EQ(out.vt, c.to);
            EXPECT_DOUBLE_EQ(Number(out), c.value);
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY);  // untouched on failure
        }
        VariantClear(&out);
        VariantClear(&c.from);
    }
    // VT_NULL has no numeric value and is refused, unlike a conversion to 0. The output stays
    // empty and serves the next conversion.
    VARIANT n;
    VariantInit(&n);
    n.vt = VT_NULL;
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantChangeType(&out, &n, 0, VT_I4), DISP_E_TYPEMISMATCH);
    VARIANT r = R8(0.1);
    ASSERT_EQ(VariantChangeType(&out, &r, 0, VT_BSTR), S_OK);
    // 0.1 has no exact binary form; 17 significant digits are enough to get the same double back.
    EXPECT_EQ(Utf8(out.bstrVal), "0.10000000000000001");
    VariantClear(&out);
}

TEST(Variant, CopyIsDeepForTextsAndArrays) {
    VARIANT a;
    VariantInit(&a);
    a.vt = VT_ARRAY | VT_BSTR;
    // The lower bound is 1 and the count 2, so the valid indices are 1 and 2, and 3 is the first
    // one past the end.
    a.parray = SafeArrayCreateVector(VT_BSTR, 1, 2);
    LONG i = 1;
    BSTR x = AllocBstr(std::string_view("x"));
    ASSERT_EQ(SafeArrayPutElement(a.parray, &i, x), S_OK);
    // The array keeps its own copy of the text, so the caller still has to free the one it passed
    // in.
    SysFreeString(x);
    i = 3;
    EXPECT_EQ(SafeArrayPutElement(a.parray, &i, nullptr), DISP_E_BADINDEX);
    LONG lb = 0, ub = 0;
    SafeArrayGetLBound(a.parray, 1, &lb);
    SafeArrayGetUBound(a.parray, 1, &ub);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 2);

    VARIANT b;
    VariantInit(&b);
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    VariantClear(&a);  // b must not share anything with a
    i = 1;
    BSTR got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(b.parray, &i, &got), S_OK);
    EXPECT_EQ(Utf8(got), "x");
    // SafeArrayGetElement hands out a copy too, freed apart from the array in b.
    SysFreeString(got);
    VariantClear(&b);

    SAFEARRAY* locked = SafeArrayCreateVector(VT_I4, 0, 1);
    void* data = nullptr;
    // Access locks the array until SafeArrayUnaccessData. The refused destroy must leave it whole,
    // as the same array is destroyed after the unlock.
    SafeArrayAccessData(locked, &data);
    EXPECT_EQ(SafeArrayDestroy(locked), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(locked);
    EXPECT_EQ(SafeArrayDestroy(locked), S_OK);
    EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 1), nullptr);  // only I4, R8 and BSTR elements
}

TEST(ErrorInfo, IsPerThreadAndTakenOnce) {
    plat::com::SetError(GUID_NULL, "JobStore", "no such table: x");
    // The other thread is joined before this one takes its error, so the check runs while that
    // error is still pending.
    std::thread other([] { EXPECT_FALSE(plat::com::TakeError().present); });
    other.join();
    auto e = plat::com::TakeError();
    ASSERT_TRUE(e.present);
    EXPECT_EQ(e.source, "JobStore");
    EXPECT_EQ(e.description, "no such table: x");
    EXPECT_FALSE(plat::com::TakeError().present);
    IErrorInfo* info = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
}

TEST(Guid, TextRoundTripAndProgIdLookup) {
    const GUID g = {0x1DCDEE12, 0x1666, 0x4A9E, {0xAC, 0x00, 0xD8, 0xEE, 0x68, 0x1C, 0xEE, 0x72}};
    EXPECT_EQ(plat::com::GuidText(g), "{1DCDEE12-1666-4A9E-AC00-D8EE681CEE72}");
    GUID back{};
    ASSERT_TRUE(plat::com::ParseGuid("{1dcdee12-1666-4a9e-ac00-d8ee681cee72}", back));
    EXPECT_EQ(back, g);
    // The third text has the 38 characters of a valid one but no braces, so a length check alone
    // would let it through. The others are one digit short, have a wrong separator or hold a G.
    for (const char* bad : {"", "{1DCDEE12-1666-4A9E-AC00-D8EE681CEE7}", "1DCDEE12-1666-4A9E-AC00-D8EE681CEE72xx",
                            "{1DCDEE12x1666-4A9E-AC00-D8EE681CEE72}", "{1DCDEE12-1666-4A9E-AC00-D8EE681CEE7G}"})
        EXPECT_FALSE(plat::com::ParseGuid(bad, back)) << bad;
}

class Registry : public plat::test::TempRoot {};

TEST_F(Registry, KeysMatchWithoutCaseAndDeletesOfMissingKeysFail) {
    ASSERT_TRUE(plat::com::RegSetText("CLSID\\{X}\\LocalServer32", "", "/opt/a \"b\"\\c"));
    // This spelling reaches the key made above instead of adding a second one, so the listing
    // below has one entry, in the case first used.
    ASSERT_TRUE(plat::com::RegSetText("clsid\\{x}", "AppID", "{Y}"));
    EXPECT_EQ(plat::com::RegText("Clsid\\{X}\\localserver32").value_or("?"), "/opt/a \"b\"\\c");
    EXPECT_EQ(plat::com::RegText("CLSID\\{X}", "appid").value_or("?"), "{Y}");
    EXPECT_EQ(plat::com::RegSubkeys("CLSID"), std::vector<std::string>{"{X}"});

    struct stat st;
    ASSERT_EQ(::stat(plat::com::ClassRegistryFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "CLSID\\{missing}", &key), ERROR_REG_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "CLSID\\{missing}"), ERROR_REG_FILE_NOT_FOUND);
    // RegDeleteKey takes only a key without subkeys; RegDeleteTree removes the key with everything
    // below it.
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "CLSID\\{X}"), ERROR_REG_ACCESS_DENIED);  // has a subkey
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\{X}"), 0);
    EXPECT_FALSE(plat::com::RegKeyExists("CLSID\\{X}\\LocalServer32"));

    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Korven.Test\\CLSID", &key), 0);
    const char v[] = "{Z}";
    // sizeof v counts the terminating zero, so 4 bytes are stored. The null name here and the
    // empty name in the query both mean the key's default value.
    EXPECT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(v), sizeof v), 0);
    char buf[8];
    DWORD size = sizeof buf, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), 0);
    EXPECT_STREQ(buf, "{Z}");
    // The size is capacity on entry and length on return, so it is set again before each call; 2
    // bytes cannot hold the 4 stored.
    size = 2;
    EXPECT_EQ(RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_REG_MORE_DATA);
    RegCloseKey(key);
    CLSID c;
    EXPECT_EQ(CLSIDFromProgID(u"Korven.Test", &c), CO_E_CLASSSTRING);  // "{Z}" is no GUID
    EXPECT_EQ(CLSIDFromProgID(u"Korven.Nothing", &c), CO_E_CLASSSTRING);
}

// Four threads write 20 keys each under distinct names, t_i, so 80 must remain. A writer that
// saved over another's change from a stale copy would lower the count.
TEST_F(Registry, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 20; ++i)
                plat::com::RegSetText("K\\" + std::to_string(t) + "_" + std::to_string(i), "", "v");
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(plat::com::RegSubkeys("K").size(), 80u);
}

}  // namespace

/*
 * Walks a chain of automation properties from the application to the active document, its
 * sheet-metal definition and that definition's exporter, then calls the exporter with a path built
 * from the document's own file name. One integer setting is read, switched for the export and
 * written back afterwards. A step that fails before the switch ends the capture at once, and Held
 * gives back the interfaces got so far. gApplication is what outlives a call: Attach renews it
 * from the running-object table, and Capture drops it when the first property call on it fails.
 */
#include "exchange/inventor/Inventor.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/Com.h"
#include "platform/core/Paths.h"

namespace {

using namespace win;

// {70109AA0-63C1-11D2-B78B-0060B0EC020B}
constexpr IID kApplication = {0x70109AA0, 0x63C1, 0x11D2, {0xB7, 0x8B, 0x00, 0x60, 0xB0, 0xEC, 0x02, 0x0B}};
// {29F0D463-C114-11D2-B77F-0060B0F159EF}
constexpr IID kPartDocument = {0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
// {0562B816-F05F-4293-AF39-D2F640E42740}
constexpr IID kSheetMetalDefinition = {0x0562B816, 0xF05F, 0x4293,
                                       {0xAF, 0x39, 0xD2, 0xF6, 0x40, 0xE4, 0x27, 0x40}};

constexpr DISPID kActiveDocument = 50331905, kComponentDefinition = 83886338, kExporter = 67113273;
constexpr DISPID kSettingsObject = 50332203, kIntegerSetting = 50346241, kFullFileName = 50332162;
constexpr DISPID kSaveAsDxf = 6401;
constexpr LONG kExportSetting = 11272;
constexpr const char* kOptions =
    "FLAT PATTERN DXF?AcadVersion=2000&TangentLayer=IV_TANGENT&OuterProfileLayer=PROGP&"
    "InteriorProfilesLayer=LASER&FeatureProfilesLayer=PROGI";

// The application reference kept between calls.
IDispatch* gApplication = nullptr;

template <class T>
struct Held {
    // Owns one reference, released at scope end, so each early return in Capture needs no cleanup
    // of its own. Pass a Held by reference: a copy would release the same pointer a second time.
    T* p = nullptr;
    ~Held() {
        if (p) p->Release();
    }
};

HRESULT Get(IDispatch* on, DISPID id, VARIANT& result) {
    // Initialised first so that the result is a valid empty variant even when the call fails.
    // After a success the caller owns it and must clear it.
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return on->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
}

// An object property as an IDispatch asked for `iid` (IID_IDispatch when
// only the object itself is needed).
bool GetObject(IDispatch* on, DISPID id, const IID& iid, Held<IDispatch>& out, HRESULT* call = nullptr) {
    VARIANT v;
    const HRESULT hr = Get(on, id, v);
    if (call) *call = hr;
    if (FAILED(hr)) return false;
    bool ok = false;
    // Both tags keep their pointer in the same union slot, so punkVal reads either.
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
        ok = SUCCEEDED(v.punkVal->QueryInterface(iid, reinterpret_cast<void**>(&out.p))) && out.p;
    // `out` got its own reference from QueryInterface; this drops only the one the property
    // returned.
    VariantClear(&v);
    return ok;
}

bool Attach() {
    CLSID clsid;
    IUnknown* running = nullptr;
    IDispatch* app = nullptr;
    if (SUCCEEDED(CLSIDFromProgID(u"Inventor.Application", &clsid)) &&
        SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running) {
        const HRESULT hr = running->QueryInterface(kApplication, reinterpret_cast<void**>(&app));
        running->Release();
        if (SUCCEEDED(hr) && app) {
            // The old reference goes only once a new one is in hand, so a failed lookup leaves it
            // usable.
            if (gApplication) gApplication->Release();
            gApplication = app;
            return true;
        }
    }
    // A reference from an earlier call still counts here, although its application may have ended;
    // Capture learns that from its first property call.
    return gApplication != nullptr;
}

// The first entry of the platform's temporary folder setting.
std::string TempFolder() {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            std::string s(v);
            // Without a separator find_first_of gives npos and the whole value stays;
            // "/tmp/first;/tmp/second" becomes "/tmp/first".
            s = s.substr(0, s.find_first_of(";,"));
            return plat::MapPath(s).string();
        }
    }
    return "/tmp";
}

std::string FileTitle(const std::string& full) {
    // Both slash kinds count, because the name may be a Windows path: "D:\parts\Bracket.ipt" gives
    // "Bracket.ipt" and then "Bracket".
    const std::size_t slash = full.find_last_of("/\\");
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int Capture(char* buffer) {
    if (!Attach()) return 1;
    Held<IDispatch> doc, part, definition, sheetMetal, exporter, settings;
    HRESULT call = S_OK;
    if (!GetObject(gApplication, kActiveDocument, IID_IDispatch, doc, &call)) {
        // A call that succeeds but yields no object leaves `call` at a success code, so the
        // reference is kept.
        if (FAILED(call)) {  // the application has gone: attach afresh next time
            gApplication->Release();
            gApplication = nullptr;
        }
        return 1;
    }
    // This query and the next one are the type checks: a document that is no part, or a part that
    // is not sheet metal, ends here with no setting touched.
    if (FAILED(doc.p->QueryInterface(kPartDocument, reinterpret_cast<void**>(&part.p))) || !part.p) return 1;
    if (!GetObject(part.p, kComponentDefinition, kSheetMetalDefinition, sheetMetal)) return 1;
    if (!GetObject(sheetMetal.p, kExporter, IID_IDispatch, exporter)) return 1;
    if (!GetObject(doc.p, kSettingsObject, IID_IDispatch, settings)) return 1;
    VARIANT saved;
    if (FAILED(Get(settings.p, kIntegerSetting, saved))) return 1;
    auto put = [&](const VARIANT& value) {
        // A shallow copy that is never cleared: `saved` keeps ownership of its content, so it must
        // be cleared only after the last put. A property put needs its value named
        // DISPID_PROPERTYPUT.
        VARIANT arg = value;
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&arg, &named, 1, 1};
        return settings.p->Invoke(kIntegerSetting, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                                  nullptr);
    };
    VARIANT setting;
    VariantInit(&setting);
    setting.vt = VT_I4;
    setting.lVal = kExportSetting;
    int result = 1;
    if (SUCCEEDED(put(setting))) {
        VARIANT name;
        if (SUCCEEDED(Get(doc.p, kFullFileName, name)) && name.vt == VT_BSTR) {
            const std::string path = TempFolder() + "/" + FileTitle(plat::com::Utf8(name.bstrVal)) + ".dxf";
            // 259 characters and the terminator fill the 260 of `buffer`. The path is copied
            // before the export runs, so a failing export returns 1 with the path already written,
            // while a path too long leaves the buffer as it was.
            if (path.size() <= 259) {
                std::memcpy(buffer, path.c_str(), path.size() + 1);
                VARIANT args[2];
                args[0].vt = VT_BSTR;  // arguments go in reverse order
                args[0].bstrVal = plat::com::AllocBstr(path);
                args[1].vt = VT_BSTR;
                args[1].bstrVal = plat::com::AllocBstr(std::string_view(kOptions));
                DISPPARAMS params{args, nullptr, 2, 0};
                if (SUCCEEDED(exporter.p->Invoke(kSaveAsDxf, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                                 nullptr)))
                    result = 0;
                // The caller of Invoke keeps ownership of the arguments, so both strings are freed
                // whether or not the export succeeded.
                VariantClear(&args[0]);
                VariantClear(&args[1]);
            }
        }
        VariantClear(&name);
    }
    put(saved);  // the user's setting comes back on every path
    VariantClear(&saved);
    return result;
}

}  // namespace

extern "C" {

int Inventor_Capture(int, char* buffer) {
    if (!buffer) return 1;
    return Capture(buffer);
}

// A library with automation support but no class of its own.
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID, REFIID, void** ppv) {
    if (ppv) *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_OK; }
__attribute__((visibility("default"))) HRESULT DllRegisterServer() { return S_OK; }

}  // extern "C"

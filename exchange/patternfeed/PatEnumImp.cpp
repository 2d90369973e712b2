// The PatEnum object, its class factory and the module's entry points.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "exchange/patternfeed/PatEnum.h"
#include "exchange/patternfeed/PatternExpansion.h"
#include "exchange/patternfeed/SptFile.h"
#include "platform/com/Com.h"
#include "platform/com/Registry.h"

namespace patternfeed {
namespace {

using namespace win;

// Counts what keeps the library loaded: one for each live PatEnumImp that has references, and one
// for each reference to a class object. DllCanUnloadNow reads it.
std::atomic<LONG> gModuleCount{0};
// Set when the library is loaded (a plain array: the loader's constructor
// may run before the file's C++ objects are made).
char gModulePath[PATH_MAX] = {};

__attribute__((constructor)) void RecordModule() {
    // Asks the loader which file holds this very function, which gives the library's own path and
    // not the host's. An empty path marks failure, and DllRegisterServer then refuses to register.
    Dl_info dl{};
    if (!::dladdr(reinterpret_cast<void*>(&RecordModule), &dl) || !dl.dli_fname ||
        !::realpath(dl.dli_fname, gModulePath))
        gModulePath[0] = '\0';
}

constexpr const char* kNotOpen = "file no open, should first OPEN *.spt file ";

// Leaves the text as COM error information and returns E_FAIL, so a method can report and return
// in one statement.
HRESULT Fail(const char* text) {
    plat::com::SetError(IID_IPatEnum, "PatternFeed", text);
    return E_FAIL;
}

// An element's kind from its record type (1, 4 or 5).
std::int32_t ElementKind(const DrawnRecord& e) {
    return e.type == 1 ? kElementCircle : e.type == 4 ? kElementLine : kElementArc;
}

// The element's doubles, made from the list's floats when it is handed out.
void FillCoords(const DrawnRecord& e, std::int32_t kind, double* d) {
    const double x = e.x, y = e.y;
    switch (kind) {
        case kElementLine:
            d[0] = x, d[1] = y, d[2] = x + static_cast<double>(e.v0), d[3] = y + static_cast<double>(e.v1);
            break;
        case kElementCircle:
            d[0] = x, d[1] = y, d[2] = e.v0, d[3] = 0;
            break;
        default: {
            const double r = e.v0;
            // Added as floats, and the cosines and sines below are also taken in float before they
            // are widened, so the points carry float precision.
            const float end = e.v1 + e.v2;
            d[0] = x, d[1] = y;
            d[2] = x + r * static_cast<double>(std::cos(e.v1));
            d[3] = y + r * static_cast<double>(std::sin(e.v1));
            d[4] = x + r * static_cast<double>(std::cos(end));
            d[5] = y + r * static_cast<double>(std::sin(end));
            d[6] = e.v1, d[7] = e.v2;
            break;
        }
    }
}

class PatEnumImp;

// The object's own IUnknown, which is not delegated.
class InnerUnknown final : public IUnknown {
public:
    explicit InnerUnknown(PatEnumImp* self) : self_(self) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

private:
    PatEnumImp* self_;
};

class PatEnumImp final : public IPatEnum, public ISupportErrorInfo {
public:
    // With a null outer the object acts as its own outer, so the forwarding methods below need no
    // test for aggregation.
    explicit PatEnumImp(IUnknown* outer) : inner_(this), outer_(outer ? outer : &inner_) {}
    ~PatEnumImp() { Drop(); }

    IUnknown* Inner() { return &inner_; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return outer_->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return outer_->AddRef(); }
    ULONG Release() override { return outer_->Release(); }

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == IID_IPatEnum ? S_OK : S_FALSE; }

    HRESULT Open(const OLECHAR* path) override {
        // The old elements go first, so after a failed Open nothing is open, whatever was there
        // before.
        Drop();
        std::string narrow;
        try {
            if (path) narrow = plat::com::Utf8(std::u16string_view(path));
        } catch (const std::bad_alloc&) {
            return Fail("memory allocate error");
        }
        if (!path) return Fail("file open error!");
        try {
            PatternList list;
            if (!ReadSptFile(narrow, list) || !ExpandPatterns(list)) return Fail("file open error!");
            DrawnList elements = list.TakeDrawn();
            // GetCount reports a signed 32-bit number, so a longer list is refused here and the
            // cast there can't overflow.
            if (elements.size() > static_cast<std::size_t>(INT32_MAX)) return Fail("file open error!");
            elements_ = std::move(elements);
            // Set last, once the list is in place. A file without elements still counts as open
            // and gives a count of 0.
            open_ = true;
        } catch (const std::bad_alloc&) {
            Drop();
            return Fail("memory allocate error");
        }
        return S_OK;
    }

    HRESULT Close() override {
        Drop();
        return S_OK;
    }

    HRESULT GetCount(std::int32_t* count) override {
        if (!open_) return Fail(kNotOpen);
        if (!count) return E_POINTER;
        *count = static_cast<std::int32_t>(elements_.size());
        return S_OK;
    }

    HRESULT Next(std::int32_t n, PatternElement* out, std::int32_t* delivered) override {
        if (!open_) return Fail(kNotOpen);
        if (n > 0 && !out) return E_POINTER;
        std::int32_t done = 0;
        HRESULT hr = S_OK;
        const auto size = static_cast<std::int64_t>(elements_.size());
        while (done < n) {
            // The cursor is the index of the element handed out last, with -1 before the first, so
            // the next one is always at cursor_ + 1. At the end it stays on the last element.
            if (cursor_ + 1 >= size) break;
            const DrawnRecord& e = elements_[static_cast<std::size_t>(cursor_ + 1)];
            const std::int32_t kind = ElementKind(e);
            // An arc needs four pairs for centre, start point, end point and angles. The other
            // kinds fit in two.
            const int pairs = kind == kElementArc ? 4 : 2;
            auto* block = static_cast<double*>(CoTaskMemAlloc(sizeof(double) * 2 * pairs));
            if (!block) {
                hr = E_OUTOFMEMORY;  // the element stays next; nothing half-filled
                break;
            }
            ++cursor_;
            FillCoords(e, kind, block);
            out[done] = {kind, pairs, block};
            ++done;
        }
        // Written before the error return too, because the blocks handed out so far already belong
        // to the caller, who must know how many to free.
        if (delivered) *delivered = done;
        if (FAILED(hr)) return hr;
        // With five elements, asking for three twice gives 3 with S_OK and then 2 with S_FALSE.
        // Asking for none or fewer is S_OK.
        return done == n || n <= 0 ? S_OK : S_FALSE;
    }

    HRESULT Skip(std::int32_t step) override {
        // Added in 64 bits, so a large step can't overflow. With five elements and the cursor at
        // 1, a step of 3 gives 4 and returns 1, though Next then finds nothing more. A step of 4
        // gives 5, which wraps to -1 and returns 0.
        std::int64_t c = cursor_ + static_cast<std::int64_t>(step);
        if (c < -1) c = -1;  // never before the first element
        if (c >= static_cast<std::int64_t>(elements_.size())) c = -1;
        cursor_ = c;
        return cursor_ != -1 ? 1 : 0;
    }

    HRESULT Reset() override {
        cursor_ = -1;
        return S_OK;
    }

    // Starts at zero: the first reference comes from the QueryInterface call in CreateInstance. It
    // is public because InnerUnknown does the counting.
    std::atomic<LONG> refs{0};

private:
    // Returns to the state of a new object. The list, the flag and the cursor change together here
    // so that the cursor can't point into a list that is gone.
    void Drop() {
        elements_.clear();
        open_ = false;
        cursor_ = -1;
    }

    InnerUnknown inner_;
    // Holding a reference would tie the two objects in a circle, as an outer object holds its
    // inner one, and neither would be freed.
    IUnknown* outer_;  // not held
    std::int64_t cursor_ = -1;
    bool open_ = false;
    DrawnList elements_;
};

HRESULT InnerUnknown::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IUnknown* itf = nullptr;
    // IUnknown yields this inner object and not a base of PatEnumImp, whose IUnknown methods would
    // lead an aggregating host back to itself.
    if (riid == IID_IUnknown) itf = this;
    else if (riid == IID_IPatEnum) itf = static_cast<IPatEnum*>(self_);
    else if (riid == IID_ISupportErrorInfo) itf = static_cast<ISupportErrorInfo*>(self_);
    else return E_NOINTERFACE;
    // Called through the pointer that is handed out, so an aggregated object counts IPatEnum
    // references on its outer object and IUnknown references here.
    itf->AddRef();
    *ppv = itf;
    return S_OK;
}

ULONG InnerUnknown::AddRef() {
    // The module count rises only as the object gets its first reference, to match the single
    // decrement when the last one goes.
    if (self_->refs.load() == 0) ++gModuleCount;
    return static_cast<ULONG>(++self_->refs);
}

ULONG InnerUnknown::Release() {
    // Kept in a local because the delete below also destroys this InnerUnknown, which is a member
    // of the object.
    const LONG n = --self_->refs;
    if (n == 0) {
        --gModuleCount;
        delete self_;
    }
    return static_cast<ULONG>(n);
}

class PatEnumClassObject final : public IClassFactory {
public:
    explicit PatEnumClassObject(const CLSID& clsid) : clsid_(clsid) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_IClassFactory)) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override {
        // Every reference counts towards the module, not just the first, and Release takes each
        // one back, so the library stays loaded while a host holds the class object.
        ++gModuleCount;
        return ++refs_;
    }
    ULONG Release() override {
        --gModuleCount;
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // An aggregating host must ask for IUnknown, since only that gives it the inner object
        // through which it controls the lifetime.
        if (outer && !(riid == IID_IUnknown)) return E_INVALIDARG;
        if (!(clsid_ == CLSID_PatEnum)) return E_FAIL;
        auto* object = new (std::nothrow) PatEnumImp(outer);
        if (!object) return E_OUTOFMEMORY;
        const HRESULT hr = object->Inner()->QueryInterface(riid, ppv);
        // A failed query has taken no reference, so Release would never run. The object is deleted
        // directly, and the module count was never raised for it.
        if (FAILED(hr)) delete object;
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ULONG refs_ = 0;
    CLSID clsid_;
};

struct Row {
    const char* key;
    const char* name;  // null: the default value
    const char* value; // null: the module path
};
constexpr const char* kClassKey = "CLSID\\{6cf3d443-7dea-4c9c-89d9-bc5611e090f5}";
constexpr const char* kServerKey = "CLSID\\{6cf3d443-7dea-4c9c-89d9-bc5611e090f5}\\InprocServer32";
// The class key comes before its subkey. DllUnregisterServer walks the table backwards and so
// deletes the subkey before its parent.
const Row kRows[] = {
    {kClassKey, nullptr, "PatEnum"},
    {kClassKey, "AppId", "{6cf3d443-7dea-4c9c-89d9-bc5611e090f5}"},
    {kServerKey, nullptr, nullptr},
    {kServerKey, "ThreadingModel", "Apartment"},
};

}  // namespace
}  // namespace patternfeed

using namespace patternfeed;

extern "C" {

__attribute__((visibility("default"))) win::HRESULT DllGetClassObject(win::REFCLSID clsid, win::REFIID riid,
                                                                      void** ppv) {
    if (!ppv) return win::E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_PatEnum)) return win::CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) PatEnumClassObject(clsid);
    if (!factory) return win::E_OUTOFMEMORY;
    const win::HRESULT hr = factory->QueryInterface(riid, ppv);
    // A new factory has no references until the query succeeds, so on failure it has to be deleted
    // here.
    if (FAILED(hr)) delete factory;
    return hr;
}

__attribute__((visibility("default"))) win::HRESULT DllCanUnloadNow() {
    return gModuleCount.load() != 0 ? win::S_FALSE : win::S_OK;
}

__attribute__((visibility("default"))) win::HRESULT DllUnregisterServer() {
    win::HRESULT hr = win::S_OK;
    plat::com::RegistryBatch batch;
    // The index is signed so that the loop can end below zero.
    for (int i = static_cast<int>(std::size(kRows)) - 1; i >= 0; --i)
        if (win::RegDeleteKey(win::HKEY_CLASSES_ROOT, kRows[i].key) != win::ERROR_SUCCESS_REG) hr = win::S_FALSE;
    return batch.Commit() ? hr : win::REGDB_E_WRITEREGDB;
}

__attribute__((visibility("default"))) win::HRESULT DllRegisterServer() {
    if (gModulePath[0] == '\0') return win::E_FAIL;
    plat::com::RegistryBatch batch;  // readers see the class whole or not at all
    for (const Row& row : kRows) {
        win::HKEY key = nullptr;
        bool ok = win::RegCreateKey(win::HKEY_CLASSES_ROOT, row.key, &key) == win::ERROR_SUCCESS_REG;
        if (ok) {
            // The server row has no fixed value, so it gets the path recorded when the library was
            // loaded.
            const std::string value = row.value ? row.value : std::string(gModulePath);
            // The size passed includes the terminating zero, as REG_SZ data requires.
            ok = win::RegSetValueEx(key, row.name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                                    static_cast<win::DWORD>(value.size() + 1)) == win::ERROR_SUCCESS_REG;
            win::RegCloseKey(key);
        }
        if (!ok) {
            DllUnregisterServer();
            return win::E_FAIL;
        }
    }
    return batch.Commit() ? win::S_OK : win::REGDB_E_WRITEREGDB;
}

}  // extern "C"

// JobStore: the job database server. Twenty-one classes (the data source and
// twenty typed record sets) served out of process; -RegServer and
// -UnregServer write and remove their keys.
#include <atomic>
#include <functional>
#include <new>
#include <vector>

#include "jobdb/jobstore/DataSource.h"
#include "jobdb/jobstore/JobStore.h"
#include "jobdb/jobstore/RecordSet.h"
#include "platform/com/LocalServer.h"
#include "platform/com/Marshal.h"
#include "platform/com/Registry.h"
#include "platform/core/Paths.h"

namespace jobstore {
namespace {

using namespace win;

// Offers the job database's classes to COM clients as a local server. main gives LocalServerMain
// four callbacks: two write or remove the registry keys, two announce or withdraw the class
// factories. A client's creation request runs through Factory::CreateInstance into a Creator,
// which makes a CDBDataSource or a TypedRecordSet. Registration and class objects both work from
// kJobStoreCoclasses, and the list from Creators() must keep that table's order, because factory i
// is registered under the class id in row i.
inline constexpr GUID kAppId = {0x31C6FDF3, 0xD194, 0x47C0, {0xB4, 0x8A, 0xB1, 0x0E, 0xCC, 0xC4, 0x0D, 0xCF}};
inline constexpr GUID kLibId = {0xF006DD65, 0xAD7F, 0x4B68, {0x8E, 0x04, 0xEF, 0xBE, 0x6A, 0x0B, 0x55, 0xBE}};
constexpr const char* kAppName = "RUZOdeviz";

// The identity wrapper: a record set without generated properties then derives straight from
// RecordSetBase.
template <class B>
using NoProperties = B;

// Props is a layer put on top of RecordSetBase<Itf>. Its property bodies call GetProperty and
// PutProperty of the base, so one base implements every typed interface.
template <class Itf, template <class> class Props>
class TypedRecordSet final : public Props<RecordSetBase<Itf>> {
public:
    explicit TypedRecordSet(const IID& iid, bool lenient = false) : Props<RecordSetBase<Itf>>(iid) {
        // The base depends on template parameters, so its member is found only through this->.
        this->lenientGetters_ = lenient;
    }
};

using Creator = std::function<IUnknown*()>;

// One class factory per class; aggregation cannot cross processes.
class Factory final : public IClassFactory {
public:
    explicit Factory(Creator create) : create_(std::move(create)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    // Only objects made by a Creator come through here, and a record set among them starts with a
    // count of 0.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Checked after *ppv is nulled, so a refused caller is left with no stale pointer.
        if (outer) return CLASS_E_NOAGGREGATION;
        IUnknown* o = create_();
        if (!o) return E_OUTOFMEMORY;
        // Holds the new object during the query. For a record set the count goes 0, 1, then 2 if
        // riid is known, and back to 1 for the client. If riid is unknown, Release takes it from 1
        // to 0 and the object deletes itself.
        o->AddRef();
        const HRESULT hr = o->QueryInterface(riid, ppv);
        o->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        // Raises or lowers the same process count that each living record set holds, so a client
        // can keep the server up while it owns no object.
        if (lock) ModuleLock();
        else ModuleUnlock();
        return S_OK;
    }

private:
    ~Factory() = default;
    std::atomic<ULONG> refs_{1};  // creations of every connection's thread take it
    Creator create_;
};

// Gives back a recipe, not an object: every call of the returned function makes one more record
// set.
template <class Itf, template <class> class Props>
Creator RecordSetOf(const IID& iid, bool lenient = false) {
    // The id is captured by reference, and the record set keeps a reference too. Pass only ids
    // that live as long as the process, such as the IID_ constants, never a temporary.
    return [&iid, lenient]() -> IUnknown* {
        auto* rs = new (std::nothrow) TypedRecordSet<Itf, Props>(iid, lenient);
        // The cast to Itf picks one of several IUnknown bases; a direct conversion would be
        // ambiguous.
        return rs ? static_cast<Itf*>(rs) : nullptr;
    };
}

// The class factories in the order of the class table.
std::vector<Creator> Creators() {
    return {
        [] { return static_cast<IUnknown*>(static_cast<IDBDataSource*>(new (std::nothrow) CDBDataSource())); },
        RecordSetOf<ICustomerRS, ICustomerRS_Properties>(IID_ICustomerRS),
        RecordSetOf<IOrderRS, IOrderRS_Properties>(IID_IOrderRS),
        RecordSetOf<IOrderDetailRS, IOrderDetailRS_Properties>(IID_IOrderDetailRS),
        RecordSetOf<IOrderJoinRS, IOrderJoinRS_Properties>(IID_IOrderJoinRS),
        RecordSetOf<IPartRS, IPartRS_Properties>(IID_IPartRS),
        RecordSetOf<IPartInvRS, IPartInvRS_Properties>(IID_IPartInvRS),
        RecordSetOf<IOperationRS, IOperationRS_Properties>(IID_IOperationRS),
        // A quote field the query lacks reads as null or 0.
        RecordSetOf<IQuoteAssemblyRS, IQuoteAssemblyRS_Properties>(IID_IQuoteAssemblyRS, true),
        RecordSetOf<IJobRS, IJobRS_Properties>(IID_IJobRS),
        RecordSetOf<IJobDetailRS, IJobDetailRS_Properties>(IID_IJobDetailRS),
        RecordSetOf<ISheetRS, ISheetRS_Properties>(IID_ISheetRS),
        RecordSetOf<ISheetDetailRS, ISheetDetailRS_Properties>(IID_ISheetDetailRS),
        RecordSetOf<IJobJoinRS, IJobJoinRS_Properties>(IID_IJobJoinRS),
        RecordSetOf<IJobShtPrtJoinRS, IJobShtPrtJoinRS_Properties>(IID_IJobShtPrtJoinRS),
        RecordSetOf<IJobDetailAndShtJoin, IJobDetailAndShtJoin_Properties>(IID_IJobDetailAndShtJoin),
        RecordSetOf<IShtJoinRS, IShtJoinRS_Properties>(IID_IShtJoinRS),
        RecordSetOf<IMaterialRS, IMaterialRS_Properties>(IID_IMaterialRS),
        RecordSetOf<IMaterialTypeRS, IMaterialTypeRS_Properties>(IID_IMaterialTypeRS),
        RecordSetOf<IMaterialGroupRS, IMaterialGroupRS_Properties>(IID_IMaterialGroupRS),
        RecordSetOf<IGradeBookMatRS, NoProperties>(IID_IGradeBookMatRS),
    };
}

// Filled by RegisterClassObjects, one cookie for each factory COM accepted, and emptied by
// RevokeClassObjects.
std::vector<DWORD> gCookies;

// Drops a trailing ".1" to get the version-independent id: "Shop.Thing.1" gives "Shop.Thing",
// while "Shop.Thing.2" comes back unchanged. The size test keeps substr from leaving an empty
// text.
std::string ProgIdBase(const std::string& versioned) {
    return versioned.size() > 2 && versioned.compare(versioned.size() - 2, 2, ".1") == 0
               ? versioned.substr(0, versioned.size() - 2)
               : versioned;
}

// Registration and removal both build their keys here, so a change applies to both alike.
plat::com::ClassKeys KeysOf(const plat::com::CoclassInfo& c) {
    // The data source is registered under a display name that differs from its name in the table;
    // RegisterServer's comparison with "OrderRS" uses the table's name.
    const std::string name = c.name == std::string("DBDataSource") ? "ADODataSource" : c.name;
    return {c.clsid, name + " Class", c.progId, ProgIdBase(c.progId)};
}

std::string Lib() { return plat::com::GuidText(kLibId); }

// Each step runs only while ok holds, so the first failed write ends the work and is answered with
// REGDB_E_WRITEREGDB.
HRESULT RegisterServer(const std::string& program) {
    using plat::com::RegSetText;
    const std::string app = plat::com::GuidText(kAppId);
    bool ok = RegSetText("AppID\\" + app, "", kAppName) &&
              RegSetText(std::string("AppID\\") + kAppName + ".EXE", "AppID", app);
    for (const auto& c : kJobStoreCoclasses) {
        if (!ok) break;
        const plat::com::ClassKeys keys = KeysOf(c);
        // Writes the class's own keys first; the TypeLib entry is then added below the same CLSID
        // key.
        ok = SUCCEEDED(plat::com::RegisterLocalServerClass(keys, program, kAppId));
        const std::string key = "CLSID\\" + plat::com::GuidText(c.clsid);
        ok = ok && RegSetText(key + "\\TypeLib", "", Lib());
        if (ok && std::string(c.name) == "OrderRS") ok = RegSetText(key + "\\Programmable", "", "");
    }
    // The type library as metadata: there is no type library file to load.
    ok = ok && RegSetText("TypeLib\\" + Lib() + "\\1.0", "", "JobStore 1.0 Type Library") &&
         RegSetText("TypeLib\\" + Lib() + "\\1.0\\0\\linux64", "", program) &&
         RegSetText("TypeLib\\" + Lib() + "\\1.0\\FLAGS", "", "0") &&
         RegSetText("TypeLib\\" + Lib() + "\\1.0\\HELPDIR", "", plat::ExecutableFolder().string()) &&
         RegSetText("TypeLib\\" + Lib() + "\\1.0\\1033", "", "JobStore 1.0 Type Library");
    if (!ok) return REGDB_E_WRITEREGDB;
    // Reached only after all keys above were written. The proxy library is expected in the folder
    // of the executable.
    return plat::com::RegisterProxyStubLibrary(kJobStoreInterfaces,
                                               (plat::ExecutableFolder() / "libJobStorePS.so").string());
}

// Results of the single removals are not looked at, so a key that is already gone does not stop
// the rest.
HRESULT UnregisterServer() {
    for (const auto& c : kJobStoreCoclasses) plat::com::UnregisterClass(KeysOf(c));
    plat::com::RegDeleteTreeAt("TypeLib\\" + Lib());
    plat::com::UnregisterProxyStubLibrary(kJobStoreInterfaces);
    // The AppID key stays; its name and the program's AppID entry go.
    plat::com::RegDeleteTreeAt(std::string("AppID\\") + kAppName + ".EXE");
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_CLASSES_ROOT, ("AppID\\" + plat::com::GuidText(kAppId)).c_str(), &key) == 0) {
        // An empty value name means the key's default value, where RegisterServer put kAppName.
        RegDeleteValue(key, "");
        RegCloseKey(key);
    }
    return S_OK;
}

// Stops at the first refusal; cookies gained until then stay in gCookies, where RevokeClassObjects
// finds them.
HRESULT RegisterClassObjects() {
    const auto creators = Creators();
    for (std::size_t i = 0; i < creators.size(); ++i) {
        auto* f = new Factory(creators[i]);
        DWORD cookie = 0;
        const HRESULT hr = CoRegisterClassObject(kJobStoreCoclasses[i].clsid, f, CLSCTX_LOCAL_SERVER,
                                                 REGCLS_MULTIPLEUSE, &cookie);
        // The factory starts with a count of 1 for this function. COM took its own reference when
        // registering, so this gives up ours; after a failed registration it deletes the factory.
        f->Release();
        if (FAILED(hr)) return hr;
        gCookies.push_back(cookie);
    }
    return S_OK;
}

void RevokeClassObjects() {
    for (DWORD c : gCookies) CoRevokeClassObject(c);
    // Clearing makes a second call harmless, as no cookie is revoked twice.
    gCookies.clear();
}

// Guards the table's length only. When adding a class, extend Creators() at the same position as
// well.
static_assert(std::size(kJobStoreCoclasses) == 21, "the data source and twenty record sets");

}  // namespace
}  // namespace jobstore

// The callbacks are only stored here; LocalServerMain gets the command line along with them.
int main(int argc, char** argv) {
    plat::com::LocalServerInfo info;
    info.appId = jobstore::kAppId;
    info.registerServer = jobstore::RegisterServer;
    info.unregisterServer = jobstore::UnregisterServer;
    info.registerClassObjects = jobstore::RegisterClassObjects;
    info.revokeClassObjects = jobstore::RevokeClassObjects;
    return plat::com::LocalServerMain(argc, argv, info);
}

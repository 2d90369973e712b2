// The data source: configuration, opening, statements and transactions.
#include "jobdb/jobstore/DataSource.h"

#include <mutex>
#include <set>

#include "jobdb/jobstore/ServerModule.h"

namespace jobstore {

using namespace win;

namespace {

// The live data sources of this server, for AssociateWithDB. Each
// connection's calls run on a thread of their own: the set is shared.
std::set<CDBDataSource*>& Live() {
    // Built at the first call, so it exists before the first data source registers, whatever the
    // order of static initialization. Callers must hold gLiveMutex while they use the returned
    // set.
    static std::set<CDBDataSource*> live;
    return live;
}
std::mutex gLiveMutex;

// Counted in UTF-16 units, so a character outside the basic plane takes two; exactly 256 is still
// accepted.
constexpr std::size_t kMaxDataSource = 256;  // the text the configuration keeps

}  // namespace

CDBDataSource::CDBDataSource() {
    {
        // The inner block frees the mutex before ModuleLock, so the two are not held together.
        std::lock_guard<std::mutex> lock(gLiveMutex);
        Live().insert(this);
    }
    ModuleLock();
}

CDBDataSource::~CDBDataSource() {
    {
        // Removed before the members are destroyed, so Resolve cannot find an object that is
        // already being torn down.
        std::lock_guard<std::mutex> lock(gLiveMutex);
        Live().erase(this);
    }
    ModuleUnlock();
}

// Finds the object of this class behind an interface pointer, or null if p is null or belongs to
// something else. The result carries no reference of its own, so the caller's reference on p must
// keep the object alive.
CDBDataSource* CDBDataSource::Resolve(IUnknown* p) {
    if (!p) return nullptr;
    IUnknown* identity = nullptr;
    // COM promises one fixed IUnknown pointer per object, so asking for it allows a comparison by
    // address whichever interface p was.
    if (FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
    CDBDataSource* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        // The cast goes through IDBDataSource, the same way QueryInterface answers for
        // IID_IUnknown. A cast through ISupportErrorInfo would give another address and the
        // comparison would fail.
        for (CDBDataSource* d : Live())
            if (static_cast<IUnknown*>(static_cast<IDBDataSource*>(d)) == identity) found = d;
    }
    identity->Release();
    return found;
}

HRESULT CDBDataSource::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDBDataSource) {
        *ppv = static_cast<IDBDataSource*>(this);
    } else if (riid == IID_ISupportErrorInfo) {
        *ppv = static_cast<ISupportErrorInfo*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CDBDataSource::AddRef() { return ++refs_; }

ULONG CDBDataSource::Release() {
    // The count is kept in a local, since refs_ is gone once the object has been deleted.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT CDBDataSource::InterfaceSupportsErrorInfo(REFIID riid) { return riid == IID_IDBDataSource ? S_OK : S_FALSE; }

HRESULT CDBDataSource::Missing(const char* what) { return Failure(std::string("the data source ") + what); }

HRESULT CDBDataSource::ConfigureConnectString(BSTR source, LONG lProvide, LONG lDBType) {
    return Contained([&] { return Configure(source, lProvide, lDBType); });
}

// Fills a local Config and assigns it at the very end, so a rejected call leaves the earlier
// configuration in force.
HRESULT CDBDataSource::Configure(BSTR source, LONG lProvide, LONG lDBType) {
    const std::u16string text(plat::com::View(source));
    if (text.size() > kMaxDataSource)
        return Failure("the data source is longer than 256 characters; the configuration is unchanged",
                       E_INVALIDARG);
    Config c;
    c.set = true;
    // A lDBType of 1 picks back-end 1 with text as a file path, whatever lProvide says. With
    // another lDBType the back-end is 0, and lProvide 1 means that text describes a server, else
    // it is a file path.
    if (lDBType == 1) {
        c.backEnd = 1;
        c.path = text;
    } else {
        c.backEnd = 0;
        if (lProvide == 1) {
            c.server = true;
            std::string error;
            if (!CDataBaseAdapter::ParseServer(text, c.spec, error)) return Failure(error, E_INVALIDARG);
        } else {
            c.path = text;
        }
    }
    if (!c.server && c.path.find(u'\0') != std::u16string::npos)
        return Failure("a database file name cannot hold a NUL character", E_INVALIDARG);
    // A new configuration takes effect at the next Open after Close.
    config_ = c;
    return S_OK;
}

HRESULT CDBDataSource::Open() {
    return Contained([&] { return OpenNow(); });
}

// Opens what config_ describes, reusing the adapter where the back-end number is the same and
// building a new one where it differs.
HRESULT CDBDataSource::OpenNow() {
    if (!config_.set || (!config_.server && config_.path.empty())) {
        opened_ = false;
        return Missing("has no connection configured");
    }
    // An open source is left alone even if Configure has run since; Close has to come first.
    if (opened_ && adapter_ && adapter_->IsOpen()) return S_OK;
    // The back-end is the configuration's: a source opened for the server never
    // changes another source's objects.
    if (!adapter_ || adapter_->BackEnd() != config_.backEnd) adapter_ = std::make_unique<CDataBaseAdapter>(config_.backEnd);
    else adapter_->Close();
    // Clears the thread's error object, so that a message found after a failure does not stem from
    // an earlier call.
    SetErrorInfo(0, nullptr);
    const int ok = config_.server ? adapter_->OpenServer(config_.spec) : adapter_->OpenFile(config_.path);
    opened_ = ok != 0;
    return opened_ ? S_OK : E_FAIL;  // RowLink left the database's message
}

// S_FALSE means that there was no adapter to close. The adapter itself is kept for the next Open.
HRESULT CDBDataSource::Close() {
    if (!adapter_) return S_FALSE;
    adapter_->Close();
    opened_ = false;
    return S_OK;
}

HRESULT CDBDataSource::Execute(BSTR sql) {
    if (!config_.set) return Missing("has no connection configured");
    // Opens on demand; a source that is already open returns from this at once.
    if (FAILED(Open())) return E_FAIL;
    return Contained([&] {
        const std::u16string text(plat::com::View(sql));
        return adapter_->Execute(text.c_str()) ? S_OK : E_FAIL;
    });
}

HRESULT CDBDataSource::ReleaseADOInterface() { return S_OK; }

// Unlike Execute, the transaction calls do not open the source. The output is set to 0 before the
// checks, so it is defined on each failure after the null test.
HRESULT CDBDataSource::BeginTransaction(LONG* lBegin) {
    if (!lBegin) return E_POINTER;
    *lBegin = 0;
    if (!config_.set) return Missing("has no connection configured");
    if (!adapter_ || !opened_) return Missing("was never opened");
    *lBegin = adapter_->BeginTrans();
    return *lBegin ? S_OK : E_FAIL;
}

HRESULT CDBDataSource::CommitTransaction(LONG* lCommit) {
    if (!lCommit) return E_POINTER;
    *lCommit = 0;
    if (!config_.set) return Missing("has no connection configured");
    if (!adapter_ || !opened_) return Missing("was never opened");
    *lCommit = adapter_->CommitTrans();
    // Only the exact value 1 is success here, while BeginTransaction accepts any value but 0.
    return *lCommit == 1 ? S_OK : E_FAIL;
}

HRESULT CDBDataSource::RollbackTransaction(LONG* lRollback) {
    if (!lRollback) return E_POINTER;
    *lRollback = 0;
    if (!config_.set) return Missing("has no connection configured");
    if (!adapter_ || !opened_) return Missing("was never opened");
    *lRollback = adapter_->RollbackTrans();
    return *lRollback == 1 ? S_OK : E_FAIL;
}

// Asks the adapter and not opened_. Before the first Open there is no adapter, and the answer is 0
// with S_FALSE.
HRESULT CDBDataSource::IsOpen(LONG* pOpened) {
    if (!pOpened) return E_POINTER;
    *pOpened = 0;
    if (!adapter_) return S_FALSE;
    *pOpened = adapter_->IsOpen();
    return S_OK;
}

}  // namespace jobstore

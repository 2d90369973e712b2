// CDBDataSource: one connection to a job database, configured with a data
// source text, a provider choice and a back-end choice, opened on demand.
#pragma once

#include <memory>
#include <string>

#include "jobdb/jobstore/JobStore.h"
#include "jobdb/rowlink/RowLink.h"

namespace jobstore {

class CDBDataSource final : public IDBDataSource, public win::ISupportErrorInfo {
public:
    CDBDataSource();

    win::HRESULT QueryInterface(win::REFIID riid, void** ppv) override;
    win::ULONG AddRef() override;
    win::ULONG Release() override;
    win::HRESULT InterfaceSupportsErrorInfo(win::REFIID riid) override;

    win::HRESULT Open() override;
    win::HRESULT Close() override;
    win::HRESULT Execute(win::BSTR bstrExec) override;
    win::HRESULT ReleaseADOInterface() override;
    win::HRESULT ConfigureConnectString(win::BSTR strDataSource, win::LONG lProvide, win::LONG lDBType) override;
    win::HRESULT BeginTransaction(win::LONG* lBegin) override;
    win::HRESULT CommitTransaction(win::LONG* lCommit) override;
    win::HRESULT RollbackTransaction(win::LONG* lRollback) override;
    win::HRESULT IsOpen(win::LONG* pOpened) override;

    // The data source of this server behind an interface pointer a client
    // passed in, or null when it is none of this server's.
    static CDBDataSource* Resolve(win::IUnknown* p);
    // The adapter, once the source was opened at least once.
    CDataBaseAdapter* Adapter() const { return adapter_.get(); }

private:
    ~CDBDataSource();
    // What ConfigureConnectString kept: never a text built from pieces.
    struct Config {
        bool set = false;
        int backEnd = 1;      // 0 ADO, 1 DAO: a property of this source alone
        bool server = false;  // a PostgreSQL server, else a database file
        std::u16string path;
        CServerSpec spec;
    };
    win::HRESULT Missing(const char* what);
    win::HRESULT Configure(win::BSTR source, win::LONG lProvide, win::LONG lDBType);
    win::HRESULT OpenNow();

    win::ULONG refs_ = 0;
    Config config_;
    std::unique_ptr<CDataBaseAdapter> adapter_;
    bool opened_ = false;
};

}  // namespace jobstore

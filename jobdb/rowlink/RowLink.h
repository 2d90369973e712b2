// RowLink: one database connection (CDataBaseAdapter) and the record sets
// opened on it (CRecordSetAdapter) for JobStore, over two back-ends chosen by
// the process-wide switch m_DBType when an adapter is made: 1 (the value at
// load) the file back-end that stands for DAO, 0 the one that stands for ADO.
// Database files ("quillor.sch", "Material.mdb" ...) are SQLite 3 files; ADO
// with the server provider is PostgreSQL.
//
// Results are read whole when a record set opens (the full count is known at
// once, no lock is kept between calls), within the bounds of WIN.INI
// [JobStore] (MaxResultRows, MaxResultMB, MaxQuerySeconds): a result over one
// fails that Open alone. Names match without regard to case, and a field that
// two joined tables both have is named "Table.Field". Writes of a
// single-table result become INSERT, UPDATE and DELETE statements with every
// value bound and every name one of the result's own columns; a keyed row is
// changed or deleted only while it still holds what was read (another user's
// change since is never overwritten). Every failure returns the failure
// result and leaves error information (source "JobStore", the database's
// message) on the calling thread; no exception leaves an adapter.
#pragma once

#include <memory>
#include <string>

#include "platform/com/Com.h"

#define ROWLINK_API __attribute__((visibility("default")))

namespace rowlink::detail {
class Database;
class RecordSet;
}  // namespace rowlink::detail

// One error to report: the HRESULT and an error object made from the texts.
class ROWLINK_API CAdapterErrorInfo {
public:
    CAdapterErrorInfo(win::HRESULT hr, const win::GUID& guid, const char16_t* source, const char16_t* description,
                      const char16_t* helpFile, win::DWORD helpContext);
    ~CAdapterErrorInfo();
    CAdapterErrorInfo(const CAdapterErrorInfo& other);
    CAdapterErrorInfo& operator=(const CAdapterErrorInfo& other);
    // Makes the error object the calling thread's error information.
    void Report() const;
    win::HRESULT Result() const { return m_hr; }
    win::IErrorInfo* ErrorInfo() const { return m_pErrorInfo; }

private:
    win::HRESULT m_hr;
    win::IErrorInfo* m_pErrorInfo;  // counted
};

// A PostgreSQL server as a structured setting (no connection text is built
// from pieces): host (a name, an address or a socket folder), port, database,
// user and SSL mode; the password comes from libpq's own password file.
struct ROWLINK_API CServerSpec {
    std::string host, port, dbname, user, sslmode;
};

class ROWLINK_API CDataBaseAdapter {
public:
    // 0 ADO, 1 DAO (the value at load); read when an adapter is made. An
    // adapter keeps its back-end; a value other than 0 or 1 at the time of a
    // call makes the call do nothing (transactions answer -1).
    static win::LONG m_DBType;

    CDataBaseAdapter();
    explicit CDataBaseAdapter(int backEnd);  // 0 ADO, otherwise DAO, whatever m_DBType says
    ~CDataBaseAdapter();
    CDataBaseAdapter(const CDataBaseAdapter& other);             // shares the back-end object
    CDataBaseAdapter& operator=(const CDataBaseAdapter& other);  // shares the back-end object

    // DAO: the path of a database file. ADO: "Provider='...';Data Source='...';"
    // with the Jet provider (a database file) or 'sqloledb' (a PostgreSQL server
    // given as host[:port][/dbname] or as host=, port=, dbname=, user=, sslmode=).
    int Open(std::u16string connection);
    // The same from a structured setting: a database file, or a server (ADO only).
    int OpenFile(const std::u16string& path);
    int OpenServer(const CServerSpec& server);
    // "host[:port][/dbname]" or "host=... port=... dbname=... user=... sslmode=..."
    // (no other words); false with the reason.
    static bool ParseServer(const std::u16string& text, CServerSpec& server, std::string& error);
    void Close();
    int IsOpen();
    int Execute(const char16_t* sql);
    win::LONG BeginTrans();   // ADO: the new nesting level; DAO: 1; 0 on failure
    win::LONG CommitTrans();  // 1, or 0 on failure
    win::LONG RollbackTrans();

    int BackEnd() const;  // 0 ADO, 1 DAO
    std::shared_ptr<rowlink::detail::Database> Shared() const { return m_db; }

private:
    std::shared_ptr<rowlink::detail::Database> m_db;
};

class ROWLINK_API CRecordSetAdapter {
public:
    explicit CRecordSetAdapter(CDataBaseAdapter* database);
    ~CRecordSetAdapter();
    CRecordSetAdapter(const CRecordSetAdapter& other);
    CRecordSetAdapter& operator=(const CRecordSetAdapter& other);

    int Open(std::u16string sql);  // an open record set is closed first
    void Close();
    int IsOpen();
    int IsConnectionOpen();
    int IsBOF();
    int IsEOF();
    void MoveFirst();
    void MoveNext();
    void MovePrev();
    void MoveLast();
    win::ULONG GetRecordCount();
    win::LONG GetFieldCount();
    int OpenSchema(int schema, std::u16string text);  // ADO: 20 tables, 4 columns
    int Requery();
    int AddNew();
    int Delete();
    void Edit();
    int Update();
    win::LONG BeginTrans();   // ADO: the nesting level; DAO: 0, nothing done
    win::LONG CommitTrans();  // ADO: S_OK or the failure; DAO: 0
    win::LONG RollbackTrans();
    // key: VT_I4 index or VT_BSTR name; other keys do nothing. The value gets
    // the field's type (VT_NULL for no value); the caller owns it.
    void GetFieldValue(win::VARIANT key, win::VARIANT* value);
    void SetFieldValue(win::VARIANT key, win::VARIANT value);

    // S_OK when the last operation succeeded, else the failure it reported.
    win::HRESULT LastResult() const;

private:
    // Runs one operation; an exception is the operation's failure.
    template <class R, class F>
    R Guarded(R failed, F&& f) noexcept;
    std::shared_ptr<rowlink::detail::RecordSet> m_rs;
};

// One query of the material database through the job database server: the
// data source and the material record set are made for it and released at
// its end, as every query of GradeBook does.
#pragma once

#include <string>

#include "jobdb/jobstore/JobStore.h"
#include "platform/com/Com.h"
#include "platform/core/CString.h"

namespace gradebook {

// What the last failed step of a query of this thread was, with the
// server's text ("" when none failed since the last Forget).
const std::string& LastDbFailure();
void ForgetDbFailure();

class DbQuery {
public:
    DbQuery(const CString& databasePath, const char* sql);
    ~DbQuery();
    DbQuery(const DbQuery&) = delete;
    DbQuery& operator=(const DbQuery&) = delete;

    // False when the objects could not be made or the query failed: no rows.
    bool Ok() const { return ok_; }
    // Opens the next query on the same record set, without closing it.
    bool Reopen(const char* sql);

    bool AtRow();  // a row is current
    void MoveFirst();
    void MoveNext();
    long RecordCount();

    std::string Text(const char* field);
    float Single(const char* field);
    long Long(const char* field);

    bool AddNew();
    bool Edit();
    bool SetText(const char* field, const std::string& value);
    bool SetSingle(const char* field, float value);
    bool Update();
    bool Delete();

private:
    bool Get(const char* field, win::VARIANT& out, win::VARTYPE vt);
    // Notes a failed step (with the server's text) and answers false.
    static bool Failed(const char* step, win::HRESULT hr);
    bool Set(const char* field, const win::VARIANT& value);

    plat::com::ComPtr<jobstore::IDBDataSource> source_;
    plat::com::ComPtr<jobstore::IGradeBookMatRS> records_;
    bool ok_ = false;
};

}  // namespace gradebook

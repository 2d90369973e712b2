// RowLink on a database made from the schema script, the same cases on the
// file back-end (SQLite) and on a throwaway PostgreSQL server.
#include <gtest/gtest.h>

#include <future>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "jobdb/rowlink/RowLink.h"
#include "jobdb/rowlink/detail/Backend.h"
#include "jobdb/rowlink/tests/PgServer.h"
#include "jobdb/schema/Schema.h"
#include "platform/core/Ascii.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"

namespace {

using namespace win;
namespace fs = std::filesystem;

VARIANT Name(const char* n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = plat::com::AllocBstr(std::string_view(n));
    return v;
}

// A VARIANT argument that frees itself after the call.
struct Arg {
    VARIANT v;
    explicit Arg(const char* text) : v(Name(text)) {}
    explicit Arg(LONG i) {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
    }
    Arg(VARTYPE vt, double d) {
        VariantInit(&v);
        v.vt = vt;
        if (vt == VT_R4) v.fltVal = float(d);
        else if (vt == VT_DATE) v.date = d;
        else if (vt == VT_R8) v.dblVal = d;
        else if (vt == VT_I2) v.iVal = SHORT(d);
        else if (vt == VT_BOOL) v.boolVal = d ? VARIANT_TRUE : VARIANT_FALSE;
    }
    static Arg Null() {
        Arg a(LONG(0));
        a.v.vt = VT_NULL;
        return a;
    }
    ~Arg() { VariantClear(&v); }
};

std::string Described() { return plat::com::TakeError().description; }

class RowLink : public ::testing::TestWithParam<const char*> {
protected:
    bool Server() const { return std::string(GetParam()) == "server"; }

    void SetUp() override {
        CDataBaseAdapter::m_DBType = 1;
        if (Server()) {
            auto& pg = rowlink::test::PgServer::Instance();
            if (pg.Host().empty()) GTEST_SKIP() << pg.Error();
            const std::string name = pg.NewDatabase();
            ASSERT_FALSE(name.empty());
            db_ = std::make_unique<CDataBaseAdapter>(0);
            server_ = "host=" + pg.Host() + " user=postgres dbname=" + name;
            ASSERT_EQ(db_->Open(plat::com::Utf16("Provider='sqloledb';Data Source='" + server_ + "';")),
                      1)
                << Described();
            for (const auto& s : jobdb::schema::Statements(jobdb::schema::ScheduleScript()))
                ASSERT_EQ(db_->Execute(plat::com::Utf16(s).c_str()), 1) << s << ": " << Described();
        } else {
            std::string tmpl = (fs::temp_directory_path() / "rowlink-XXXXXX").string();
            ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
            dir_ = tmpl;
            file_ = dir_ / "quillor.sch";
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(file_.c_str(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, jobdb::schema::ScheduleScript(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
            db_ = std::make_unique<CDataBaseAdapter>();
            ASSERT_EQ(db_->Open(plat::com::Utf16(file_.string())), 1) << Described();
        }
    }
    void TearDown() override {
        db_.reset();
        CDataBaseAdapter::m_DBType = 1;
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    int Exec(const char* sql) { return db_->Execute(plat::com::Utf16(sql).c_str()); }

    // Another data source on the same database (null when it cannot open).
    std::unique_ptr<CDataBaseAdapter> OpenAnother() const {
        auto db = Server() ? std::make_unique<CDataBaseAdapter>(0) : std::make_unique<CDataBaseAdapter>();
        const std::string source =
            Server() ? "Provider='sqloledb';Data Source='" + server_ + "';" : file_.string();
        if (db->Open(plat::com::Utf16(source)) != 1) return nullptr;
        return db;
    }
    static std::u16string U(const char* s) { return plat::com::Utf16(s); }

    // The value of a field of the current row (caller clears it).
    static VARIANT Get(CRecordSetAdapter& rs, const char* field) {
        VARIANT out;
        VariantInit(&out);
        Arg key(field);
        rs.GetFieldValue(key.v, &out);
        return out;
    }
    static void Set(CRecordSetAdapter& rs, const char* field, const Arg& value) {
        Arg key(field);
        rs.SetFieldValue(key.v, value.v);
    }

    std::unique_ptr<CDataBaseAdapter> db_;
    fs::path dir_, file_;
    std::string server_;
};

TEST_P(RowLink, TypesRoundTripAndTextsConvertIntoNumbers) {
    CRecordSetAdapter rs(db_.get());
    ASSERT_EQ(rs.Open(U("SELECT * FROM [Order Detail]")), 1) << Described();
    EXPECT_EQ(rs.IsBOF(), 1);
    EXPECT_EQ(rs.IsEOF(), 1);  // no rows: both
    ASSERT_EQ(rs.AddNew(), 1);
    Set(rs, "OrderID", Arg(LONG(7)));
    Set(rs, "QtyDue", Arg("0"));  // a text "0" goes into a SMALLINT
    Set(rs, "IsFiller", Arg(LONG(1)));
    Set(rs, "IsNested", Arg(VT_BOOL, 0));
    Set(rs, "DateDue", Arg(VT_DATE, 36526.5));
    Set(rs, "JobID", Arg::Null());
    ASSERT_EQ(rs.Update(), 1) << Described();
    EXPECT_EQ(rs.GetRecordCount(), 1u);

    Set(rs, "QtyDue", Arg("twelve"));  // cannot convert: refused, nothing changes
    EXPECT_EQ(rs.LastResult(), E_FAIL);
    auto e = plat::com::TakeError();
    EXPECT_EQ(e.source, "JobStore");
    EXPECT_NE(plat::LowerAscii(e.description).find("qtydue"), std::string::npos) << e.description;

    CRecordSetAdapter part(db_.get());
    ASSERT_EQ(part.Open(U("SELECT [PartID], [Rotation_Angle], [est_hrs], [PartNumber] FROM [Part]")), 1);
    ASSERT_EQ(part.AddNew(), 1);
    Set(part, "Rotation_Angle", Arg(VT_R4, 45.5));
    Set(part, "est_hrs", Arg(VT_R8, 0.1));
    const char16_t odd[] = {u'\u00c4', u'x', 0};
    Arg text("");
    SysFreeString(text.v.bstrVal);
    text.v.bstrVal = SysAllocString(odd);
    Set(part, "PartNumber", text);
    ASSERT_EQ(part.Update(), 1) << Described();

    ASSERT_EQ(rs.Open(U("SELECT * FROM [Order Detail]")), 1);  // an open record set is closed first
    ASSERT_EQ(rs.IsEOF(), 0);
    struct Expect {
        const char* field;
        VARTYPE vt;
        double value;
    };
    for (const Expect& x : {Expect{"OrderID", VT_I4, 7}, Expect{"QtyDue", VT_I2, 0}, Expect{"IsFiller", VT_BOOL, -1},
                            Expect{"isnested", VT_BOOL, 0}, Expect{"DateDue", VT_DATE, 36526.5},
                            Expect{"JobID", VT_NULL, 0}}) {
        VARIANT v = Get(rs, x.field);
        EXPECT_EQ(v.vt, x.vt) << x.field;
        if (v.vt == VT_I4) { EXPECT_EQ(v.lVal, x.value); }
        if (v.vt == VT_I2) { EXPECT_EQ(v.iVal, x.value); }
        if (v.vt == VT_BOOL) { EXPECT_EQ(v.boolVal, x.value) << x.field; }
        if (v.vt == VT_DATE) { EXPECT_EQ(v.date, x.value); }
        VariantClear(&v);
    }
    ASSERT_EQ(part.Open(U("SELECT * FROM [Part]")), 1);
    VARIANT angle = Get(part, "Rotation_Angle"), hrs = Get(part, "est_hrs"), num = Get(part, "PartNumber");
    EXPECT_EQ(angle.vt, VT_R4);
    EXPECT_EQ(angle.fltVal, 45.5f);
    EXPECT_EQ(hrs.vt, VT_R8);
    EXPECT_EQ(hrs.dblVal, 0.1);
    EXPECT_EQ(plat::com::View(num.bstrVal), std::u16string_view(odd));
    VariantClear(&num);

    // Keys that are neither an index nor a name leave the value alone.
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_I4;
    out.lVal = 99;
    Arg badKey(VT_I2, 0);
    part.GetFieldValue(badKey.v, &out);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 99);
    Arg first(LONG(0));
    part.GetFieldValue(first.v, &out);
    EXPECT_EQ(out.vt, VT_I4);  // PartID by index
}

TEST_P(RowLink, JoinsNameSharedFieldsByTableAndAreReadOnly) {
    ASSERT_EQ(Exec("INSERT INTO [Customer] ([CustomerID], [CustomerName]) VALUES (1, 'Acme')"), 1) << Described();
    ASSERT_EQ(Exec("INSERT INTO [Order] ([OrderID], [CustomerID]) VALUES (10, 1)"), 1);
    ASSERT_EQ(Exec("INSERT INTO [Order Detail] ([OrderID], [PartID], [QtyDue]) VALUES (10, 5, 3)"), 1);
    CRecordSetAdapter rs(db_.get());
    ASSERT_EQ(rs.Open(U("SELECT * FROM ([Customer] INNER JOIN [Order] ON [Customer].[CustomerID] = "
                        "[Order].[CustomerID]) INNER JOIN [Order Detail] ON [Order].[OrderID] = "
                        "[Order Detail].[OrderID]")),
              1)
        << Described();
    for (const char* field : {"Customer.CustomerID", "Order.CustomerID", "Order.OrderID", "Order Detail.OrderID",
                              "PartID", "CustomerName"}) {
        VARIANT v = Get(rs, field);
        EXPECT_NE(v.vt, VT_EMPTY) << field << ": " << Described();
        VariantClear(&v);
    }
    VARIANT od = Get(rs, "order detail.orderid");
    EXPECT_EQ(od.lVal, 10);
    EXPECT_EQ(rs.AddNew(), 0);  // a join cannot be written
    EXPECT_EQ(plat::com::TakeError().source, "JobStore");
}

TEST_P(RowLink, AddEditDeleteAndAWriteThatMatchesNoRowFails) {
    CRecordSetAdapter rs(db_.get());
    ASSERT_EQ(rs.Open(U("SELECT * FROM [Customer]")), 1);
    for (const char* name : {"Acme", "Brill", "Corvo"}) {
        ASSERT_EQ(rs.AddNew(), 1);
        Set(rs, "CustomerName", Arg(name));
        ASSERT_EQ(rs.Update(), 1) << Described();
        VARIANT id = Get(rs, "CustomerID");  // the counter the database gave
        EXPECT_EQ(id.vt, VT_I4);
        EXPECT_GT(id.lVal, 0);
    }
    ASSERT_EQ(rs.Open(U("SELECT * FROM [Customer] ORDER BY [CustomerName]")), 1);
    EXPECT_EQ(rs.GetRecordCount(), 3u);
    EXPECT_EQ(rs.GetFieldCount(), 2);
    rs.MoveNext();
    rs.Edit();
    Set(rs, "CustomerName", Arg("Brill & Sons"));
    ASSERT_EQ(rs.Update(), 1) << Described();
    rs.MoveNext();
    ASSERT_EQ(rs.Delete(), 1) << Described();
    EXPECT_EQ(rs.GetRecordCount(), 2u);
    rs.MoveNext();
    EXPECT_EQ(rs.IsEOF(), 1);
    rs.MoveNext();
    EXPECT_EQ(rs.LastResult(), E_FAIL);  // past the end

    ASSERT_EQ(rs.Open(U("SELECT [CustomerName] FROM [Customer] ORDER BY [CustomerName]")), 1);
    std::vector<std::string> names;
    while (!rs.IsEOF()) {
        VARIANT v = Get(rs, "CustomerName");
        names.push_back(plat::com::Utf8(v.bstrVal));
        VariantClear(&v);
        rs.MoveNext();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Acme", "Brill & Sons"}));

    // Without the key in the result the row is found by the values read; a
    // row changed behind the record set's back is not found, and that fails.
    rs.MoveFirst();
    ASSERT_EQ(Exec("UPDATE [Customer] SET [CustomerName] = 'Moved' WHERE [CustomerName] = 'Acme'"), 1);
    rs.Edit();
    Set(rs, "CustomerName", Arg("Again"));
    EXPECT_EQ(rs.Update(), 0);
    EXPECT_NE(Described().find("no longer"), std::string::npos);
}

TEST_P(RowLink, NestedTransactionsAreSavepoints) {
    EXPECT_EQ(db_->BeginTrans(), Server() ? 1 : 1);
    ASSERT_EQ(Exec("INSERT INTO [Operation] ([Description]) VALUES ('outer')"), 1);
    EXPECT_EQ(db_->BeginTrans(), Server() ? 2 : 1);  // ADO reports the level, DAO 1
    ASSERT_EQ(Exec("INSERT INTO [Operation] ([Description]) VALUES ('inner')"), 1);
    EXPECT_EQ(db_->RollbackTrans(), 1);
    EXPECT_EQ(db_->CommitTrans(), 1);
    EXPECT_EQ(db_->CommitTrans(), 0);  // nothing open
    CRecordSetAdapter rs(db_.get());
    ASSERT_EQ(rs.Open(U("SELECT [Description] FROM [Operation]")), 1);
    ASSERT_EQ(rs.GetRecordCount(), 1u);
    VARIANT v = Get(rs, "Description");
    EXPECT_EQ(plat::com::Utf8(v.bstrVal), "outer");
    VariantClear(&v);
    // Record-set transactions: the connection's under ADO, nothing under DAO.
    EXPECT_EQ(rs.BeginTrans(), Server() ? 1 : 0);
    EXPECT_EQ(rs.RollbackTrans(), Server() ? S_OK : 0);
}

TEST_P(RowLink, QuotesSemicolonsAndSqlWordsAreStoredLiterally) {
    CRecordSetAdapter rs(db_.get());
    ASSERT_EQ(rs.Open(U("SELECT * FROM [Customer]")), 1);
    const char* evil = "O'Brien\"; DROP TABLE [Customer]; -- ]";
    ASSERT_EQ(rs.AddNew(), 1);
    Set(rs, "CustomerName", Arg(evil));
    Set(rs, "CustomerName; DROP TABLE [Customer]", Arg("x"));  // no such column
    EXPECT_EQ(rs.LastResult(), E_FAIL);
    ASSERT_EQ(rs.Update(), 1) << Described();
    ASSERT_EQ(rs.Open(U("SELECT * FROM [Customer]")), 1);
    ASSERT_EQ(rs.GetRecordCount(), 1u);
    VARIANT v = Get(rs, "CustomerName");
    EXPECT_EQ(plat::com::Utf8(v.bstrVal), evil);
    VariantClear(&v);
}

// A backslash-escaped quote of the server's E'..' literal ends nothing: the
// brackets after it are the literal's text, as the server reads them.
TEST_P(RowLink, AServerLiteralWithAnEscapedQuoteReachesTheServerAsWritten) {
    if (!Server()) GTEST_SKIP() << "E'..' literals are the server's";
    CRecordSetAdapter rs(db_.get());
    ASSERT_EQ(rs.Open(U("SELECT E'a\\'[b]' AS [V], E'\\\\' AS [W], 'c''[d]' AS [X]")), 1) << Described();
    for (const auto& [field, want] : {std::pair{"V", "a'[b]"}, std::pair{"W", "\\"}, std::pair{"X", "c'[d]"}}) {
        VARIANT v = Get(rs, field);
        ASSERT_EQ(v.vt, VT_BSTR) << field;
        EXPECT_EQ(plat::com::Utf8(v.bstrVal), want) << field;
        VariantClear(&v);
    }
}

TEST_P(RowLink, FailuresCarryTheDatabasesMessage) {
    CRecordSetAdapter rs(db_.get());
    EXPECT_EQ(rs.Open(U("SELECT * FROM [No Such Table]")), 0);
    auto e = plat::com::TakeError();
    EXPECT_EQ(e.source, "JobStore");
    EXPECT_NE(e.description.find(Server() ? "does not exist" : "no such table"), std::string::npos) << e.description;
    EXPECT_EQ(Exec("DELETE FROM [Customer]; DROP TABLE [Customer]"), 0);  // one statement per call
    EXPECT_TRUE(plat::com::TakeError().present);
    EXPECT_EQ(rs.Open(U("SELECT * FROM [Customer]")), 1);  // still there
    EXPECT_EQ(rs.OpenSchema(20, u""), Server() ? 1 : 0);   // the table list, under ADO only
}

// A stale copy of a keyed row silently overwrote another user's change.
TEST_P(RowLink, AStaleCopyOfAKeyedRowIsNeitherWrittenNorDeleted) {
    ASSERT_EQ(Exec("INSERT INTO [Customer] ([CustomerID], [CustomerName]) VALUES (1, 'Acme')"), 1) << Described();
    ASSERT_EQ(Exec("INSERT INTO [Part] ([PartID], [PartNumber], [Rotation_Angle]) VALUES (4, 'P-4', 0.1)"), 1)
        << Described();
    CRecordSetAdapter first(db_.get()), second(db_.get()), part(db_.get());
    ASSERT_EQ(first.Open(U("SELECT * FROM [Customer] WHERE [CustomerID] = 1")), 1);
    ASSERT_EQ(second.Open(U("SELECT * FROM [Customer] WHERE [CustomerID] = 1")), 1);
    first.Edit();
    Set(first, "CustomerName", Arg("Acme (by the first)"));
    ASSERT_EQ(first.Update(), 1) << Described();
    first.Edit();  // its own change is what it read now
    Set(first, "CustomerName", Arg("Acme Ltd (by the first)"));
    ASSERT_EQ(first.Update(), 1) << Described();

    second.Edit();
    Set(second, "CustomerName", Arg("Acme (by the second, from a stale copy)"));
    EXPECT_EQ(second.Update(), 0);
    EXPECT_EQ(second.LastResult(), E_FAIL);
    auto e = plat::com::TakeError();
    EXPECT_EQ(e.source, "JobStore");
    EXPECT_NE(e.description.find("changed by another user"), std::string::npos) << e.description;
    EXPECT_EQ(second.Delete(), 0);  // nor deleted
    EXPECT_NE(Described().find("changed by another user"), std::string::npos);

    CRecordSetAdapter check(db_.get());
    ASSERT_EQ(check.Open(U("SELECT [CustomerName] FROM [Customer] WHERE [CustomerID] = 1")), 1);
    ASSERT_EQ(check.GetRecordCount(), 1u);
    VARIANT v = Get(check, "CustomerName");
    EXPECT_EQ(plat::com::Utf8(v.bstrVal), "Acme Ltd (by the first)");
    VariantClear(&v);

    // Read again, the change goes through; a single stored from SQL (0.1 is
    // no float) is the same value as read, so its row is not taken as changed.
    ASSERT_EQ(second.Requery(), 1);
    second.Edit();
    Set(second, "CustomerName", Arg("Acme Group"));
    EXPECT_EQ(second.Update(), 1) << Described();
    ASSERT_EQ(part.Open(U("SELECT * FROM [Part] WHERE [PartID] = 4")), 1);
    part.Edit();
    Set(part, "PartNumber", Arg("P-4b"));
    EXPECT_EQ(part.Update(), 1) << Described();
    ASSERT_EQ(part.Delete(), 1) << Described();
    // Inside the caller's transaction the check is a savepoint of it.
    ASSERT_EQ(db_->BeginTrans(), 1);
    second.Edit();
    Set(second, "CustomerName", Arg("Acme Holding"));
    EXPECT_EQ(second.Update(), 1) << Described();
    EXPECT_EQ(db_->RollbackTrans(), 1);
    ASSERT_EQ(check.Requery(), 1);
    v = Get(check, "CustomerName");
    EXPECT_EQ(plat::com::Utf8(v.bstrVal), "Acme Group");
    VariantClear(&v);
}

// A result was read whole with no bound, and one query could take
// the server's memory; a result over the bound fails that call alone.
TEST_P(RowLink, AResultOverItsBoundFailsAndTheConnectionGoesOn) {
    struct Case {
        rowlink::detail::Limits limits;
        const char* sql;
        const char* setting;
    };
    rowlink::detail::Limits rows, bytes, time;
    rows.rows = 100;
    bytes.bytes = 1 << 20;
    time.seconds = 1;
    const std::string pad = Server() ? "lpad(x::text, 200, '0')" : "printf('%0200d', x)";
    const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
    const std::string over = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 101) SELECT x FROM c";
    const std::string wide = endless + "SELECT x, " + pad + " AS pad FROM c";
    const std::string count = endless + "SELECT count(*) FROM c";
    for (const Case& c : {Case{rows, over.c_str(), "MaxResultRows"}, Case{bytes, wide.c_str(), "MaxResultMB"},
                          Case{time, count.c_str(), Server() ? "statement timeout" : "MaxQuerySeconds"}}) {
        std::string error;
        std::unique_ptr<rowlink::detail::Connection> conn;
        if (Server()) {
            rowlink::detail::ServerSpec spec;
            ASSERT_TRUE(rowlink::detail::ParseServerSpec(server_, spec, error));
            conn = rowlink::detail::OpenPostgres(spec, c.limits, error);
        } else {
            conn = rowlink::detail::OpenSqlite(file_.string(), c.limits, error);
        }
        ASSERT_TRUE(conn) << error;
        rowlink::detail::Result r;
        EXPECT_FALSE(conn->Run(c.sql, {}, {}, &r, error)) << c.sql;
        EXPECT_NE(error.find(c.setting), std::string::npos) << error;
        EXPECT_TRUE(r.rows.empty());
        ASSERT_TRUE(conn->Run("SELECT 1 AS one", {}, {}, &r, error)) << error;  // the connection goes on
        EXPECT_EQ(r.rows.size(), 1u);
    }
    // Under the bound all rows come.
    rowlink::detail::Result r;
    std::string error;
    auto conn = Server() ? nullptr : rowlink::detail::OpenSqlite(file_.string(), rows, error);
    if (conn) {
        const std::string just = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100) SELECT x FROM c";
        ASSERT_TRUE(conn->Run(just, {}, {}, &r, error)) << error;
        EXPECT_EQ(r.rows.size(), 100u);
    }
}

// Each client's calls run on a thread of their own in the server. A write
// meeting a row another client's transaction had locked failed after 50 ms
// on the server ("canceling statement due to lock timeout"), so clients
// saving one row at once on a busy machine had saves refused. It waits for
// the other's transaction to end, within the statement's time.
TEST_P(RowLink, AWriteWaitsForARowAnotherClientHoldsAndGoesThrough) {
    ASSERT_EQ(Exec("INSERT INTO [Customer] ([CustomerID], [CustomerName]) VALUES (1, 'Acme')"), 1) << Described();
    std::promise<void> locked;
    std::string otherFailure;
    std::thread other([&] {
        auto db = OpenAnother();
        if (!db || db->BeginTrans() != 1 ||
            db->Execute(U("UPDATE [Customer] SET [CustomerName] = 'by the other' WHERE [CustomerID] = 1").c_str()) != 1) {
            otherFailure = Described();
            locked.set_value();
            return;
        }
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (db->CommitTrans() != 1) otherFailure = Described();
    });
    locked.get_future().wait();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Exec("UPDATE [Customer] SET [CustomerName] = 'by this one' WHERE [CustomerID] = 1"), 1) << Described();
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300)) << "it waited for the other";
    other.join();
    EXPECT_EQ(otherFailure, "");
    CRecordSetAdapter check(db_.get());
    ASSERT_EQ(check.Open(U("SELECT [CustomerName] FROM [Customer] WHERE [CustomerID] = 1")), 1);
    VARIANT v = Get(check, "CustomerName");
    EXPECT_EQ(plat::com::Utf8(v.bstrVal), "by this one");
    VariantClear(&v);
}

// Waiting is what another client's lock gets. A row that another data source
// of the same client (the same thread) has locked would be waited for until
// the statement's time with nothing able to end the wait: that write fails
// at once, saying so, and goes through once the transaction has ended.
TEST_P(RowLink, AWriteBehindARowTheSameClientsOtherTransactionHoldsFailsAtOnce) {
    if (!Server()) GTEST_SKIP() << "the file's own test covers its write lock";
    ASSERT_EQ(Exec("INSERT INTO [Customer] ([CustomerID], [CustomerName]) VALUES (1, 'Acme'), (2, 'Brand')"), 1)
        << Described();
    auto second = OpenAnother();
    ASSERT_TRUE(second);
    ASSERT_EQ(db_->BeginTrans(), 1) << Described();
    ASSERT_EQ(Exec("UPDATE [Customer] SET [CustomerName] = 'first' WHERE [CustomerID] = 1"), 1) << Described();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(second->Execute(U("UPDATE [Customer] SET [CustomerName] = 'second' WHERE [CustomerID] = 1").c_str()), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_NE(Described().find("another data source of this client"), std::string::npos);
    EXPECT_EQ(second->Execute(U("UPDATE [Customer] SET [CustomerName] = 'second' WHERE [CustomerID] = 2").c_str()), 1)
        << "a row nobody holds: " << Described();
    ASSERT_EQ(db_->CommitTrans(), 1) << Described();
    EXPECT_EQ(second->Execute(U("UPDATE [Customer] SET [CustomerName] = 'second' WHERE [CustomerID] = 1").c_str()), 1)
        << Described();
    // With no transaction of its thread open, the connection waits again.
    std::promise<void> locked;
    std::thread other([&] {
        auto db = OpenAnother();
        const bool ok = db && db->BeginTrans() == 1 &&
                        db->Execute(U("UPDATE [Customer] SET [CustomerName] = 'other' WHERE [CustomerID] = 1").c_str()) == 1;
        locked.set_value();
        if (!ok) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        db->CommitTrans();
    });
    locked.get_future().wait();
    EXPECT_EQ(second->Execute(U("UPDATE [Customer] SET [CustomerName] = 'again' WHERE [CustomerID] = 1").c_str()), 1)
        << Described();
    other.join();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RowLink, ::testing::Values("file", "server"),
                         [](const auto& info) { return std::string(info.param); });

// ---- The file back-end alone

class RowLinkFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "rowlink-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "a.db").c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t (x INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    void TearDown() override {
        CDataBaseAdapter::m_DBType = 1;
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(RowLinkFile, OpenNeverCreatesAndRefusesJetFiles) {
    CDataBaseAdapter db;
    EXPECT_EQ(db.Open(plat::com::Utf16((dir_ / "missing.mdb").string())), 0);
    EXPECT_FALSE(fs::exists(dir_ / "missing.mdb"));
    std::ofstream(dir_ / "old.mdb", std::ios::binary) << std::string("\0\1\0\0Standard Jet DB\0", 20) << std::string(100, '\0');
    EXPECT_EQ(db.Open(plat::com::Utf16((dir_ / "old.mdb").string())), 0);
    EXPECT_NE(plat::com::TakeError().description.find("mdbtools"), std::string::npos);
    // ADO with the Jet provider opens a file too.
    CDataBaseAdapter::m_DBType = 0;
    CDataBaseAdapter ado;
    EXPECT_EQ(ado.BackEnd(), 0);
    EXPECT_EQ(ado.Open(plat::com::Utf16("Provider='Microsoft.Jet.OLEDB.4.0';Data Source='" + (dir_ / "a.db").string() +
                                        "';")),
              1)
        << plat::com::TakeError().description;
    CDataBaseAdapter::m_DBType = 1;
    EXPECT_EQ(ado.BackEnd(), 0);  // an adapter keeps its back-end
}

TEST_F(RowLinkFile, AttachAndExtensionsAreRefused) {
    CDataBaseAdapter db;
    ASSERT_EQ(db.Open(plat::com::Utf16((dir_ / "a.db").string())), 1);
    const std::string attach = "ATTACH DATABASE '" + (dir_ / "b.db").string() + "' AS b";
    EXPECT_EQ(db.Execute(plat::com::Utf16(attach).c_str()), 0);
    EXPECT_FALSE(fs::exists(dir_ / "b.db"));
    EXPECT_EQ(db.Execute(u"SELECT load_extension('x')"), 0);
}

// Every client's data source is a connection of its own, each on a thread of
// its own: a write meeting another connection's write lock failed at once
// with "database is locked", and a checked edit, begun as a reader, could
// never take the lock while another wrote. A lock is waited for while the
// statement may run, and only then refused, with a text that says so.
TEST_F(RowLinkFile, AWriterWaitsForAnothersLockWithinTheStatementsTime) {
    const char* was = std::getenv("KORVEN_ROOT");
    const std::string saved = was ? was : "";
    ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
    ASSERT_TRUE(win::WriteProfileString("JobStore", "MaxQuerySeconds", "1"));
    CDataBaseAdapter db;
    ASSERT_EQ(db.Open(plat::com::Utf16((dir_ / "a.db").string())), 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "a.db").c_str(), &other), SQLITE_OK);
    // Held a while, then given back: the write waits and goes through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(db.Execute(u"INSERT INTO t VALUES (2)"), 1) << Described();
    release.join();
    // Held past the statement's time: refused, nothing written, and said why.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO t VALUES (3)", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(db.Execute(u"INSERT INTO t VALUES (4)"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    const std::string e = Described();
    EXPECT_NE(e.find("locked by another writer"), std::string::npos) << e;
    EXPECT_NE(e.find("MaxQuerySeconds"), std::string::npos) << e;
    EXPECT_EQ(db.BeginTrans(), 0);  // a transaction takes the write lock at its start
    EXPECT_NE(Described().find("locked"), std::string::npos);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    CRecordSetAdapter rs(&db);
    ASSERT_EQ(rs.Open(u"SELECT x FROM t ORDER BY x"), 1);
    EXPECT_EQ(rs.GetRecordCount(), 2u);  // 1 and 2
    if (was) ::setenv("KORVEN_ROOT", saved.c_str(), 1);
    else ::unsetenv("KORVEN_ROOT");
}

// A client's calls run on one thread: a write through one of its data
// sources while another of its own holds a transaction on the file would
// wait for itself. It fails at once, saying so, and goes through once the
// transaction has ended.
TEST_F(RowLinkFile, AWriteBehindTheSameClientsOwnTransactionFailsAtOnce) {
    CDataBaseAdapter first, second;
    ASSERT_EQ(first.Open(plat::com::Utf16((dir_ / "a.db").string())), 1);
    ASSERT_EQ(second.Open(plat::com::Utf16((dir_ / "a.db").string())), 1);
    ASSERT_EQ(first.BeginTrans(), 1) << Described();
    ASSERT_EQ(first.Execute(u"INSERT INTO t VALUES (1)"), 1) << Described();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Execute(u"INSERT INTO t VALUES (2)"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_NE(Described().find("another data source of this client"), std::string::npos);
    CRecordSetAdapter rs(&second);
    EXPECT_EQ(rs.Open(u"SELECT x FROM t"), 1) << "reading does not wait";
    CDataBaseAdapter third;
    EXPECT_EQ(third.Open(plat::com::Utf16((dir_ / "a.db").string())), 1) << "opening does not wait: " << Described();
    EXPECT_EQ(first.CommitTrans(), 1) << Described();
    EXPECT_EQ(second.Execute(u"INSERT INTO t VALUES (2)"), 1) << Described();
    ASSERT_EQ(rs.Open(u"SELECT x FROM t"), 1);
    EXPECT_EQ(rs.GetRecordCount(), 2u);
}

// Clients writing at once, each on a thread with a connection of its own, as
// the server runs them: inserts, checked edits of a row of their own and of
// one row they share, and checked deletes. Every write is served; only a
// stale copy of the shared row is refused, as such.
TEST_F(RowLinkFile, ConcurrentWritersAreAllServed) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "a.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE k (id INTEGER PRIMARY KEY, v INTEGER); "
                           "INSERT INTO k VALUES (0, 0), (1, 0), (2, 0), (3, 0), (4, 0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    constexpr int kWriters = 4, kRounds = 60;
    std::vector<std::vector<std::string>> failures(kWriters);
    std::vector<int> stale(kWriters, 0);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            auto& bad = failures[std::size_t(w)];
            CDataBaseAdapter db;
            if (db.Open(plat::com::Utf16((dir_ / "a.db").string())) != 1) return bad.push_back("open: " + Described());
            const std::u16string own = u"SELECT * FROM k WHERE id = " + plat::com::Utf16(std::to_string(w + 1));
            CRecordSetAdapter mine(&db), shared(&db), added(&db);
            if (mine.Open(own.c_str()) != 1 || added.Open(u"SELECT * FROM k WHERE id < 0") != 1)
                return bad.push_back("open rs: " + Described());
            for (int i = 0; i < kRounds; ++i) {
                mine.Edit();
                mine.SetFieldValue(Arg("v").v, Arg(LONG(i)).v);
                if (mine.Update() != 1) bad.push_back("own edit: " + Described());
                added.AddNew();
                added.SetFieldValue(Arg("id").v, Arg(LONG(1000 * (w + 1) + i)).v);
                added.SetFieldValue(Arg("v").v, Arg(LONG(i)).v);
                if (added.Update() != 1) bad.push_back("insert: " + Described());
                if (i % 3 == 2 && added.Delete() != 1) bad.push_back("delete: " + Described());
                if (shared.Open(u"SELECT * FROM k WHERE id = 0") != 1) {
                    bad.push_back("read: " + Described());
                    continue;
                }
                shared.Edit();
                shared.SetFieldValue(Arg("v").v, Arg(LONG(1000 * (w + 1) + i)).v);
                if (shared.Update() != 1) {
                    const std::string e = Described();
                    if (e.find("changed by another user") != std::string::npos) ++stale[std::size_t(w)];
                    else bad.push_back("shared edit: " + e);
                }
            }
        });
    for (auto& t : writers) t.join();
    for (int w = 0; w < kWriters; ++w)
        EXPECT_TRUE(failures[std::size_t(w)].empty())
            << "writer " << w << ": " << failures[std::size_t(w)].size() << " failed, first: "
            << failures[std::size_t(w)].front();
    ASSERT_EQ(sqlite3_open((dir_ / "a.db").c_str(), &raw), SQLITE_OK);
    auto count = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &st, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    EXPECT_EQ(count("SELECT count(*) FROM k WHERE id >= 1000"), kWriters * (kRounds - kRounds / 3));
    EXPECT_EQ(count("SELECT count(*) FROM k WHERE id BETWEEN 1 AND 4 AND v = 59"), kWriters);
    const int last = count("SELECT v FROM k WHERE id = 0");
    EXPECT_TRUE(last / 1000 >= 1 && last / 1000 <= kWriters && last % 1000 < kRounds) << last;
    sqlite3_close(raw);
}

// Opening the file dropped SQLite's lock on it (a stream on the file
// was closed beside the connection), so an outside reader deleted the log the
// connection went on writing, and what it wrote then was lost at a crash.
TEST_F(RowLinkFile, AnOutsideReaderNeverTakesTheLogFromAnOpenConnection) {
    if (plat::FindProgram("sqlite3").empty()) GTEST_SKIP() << "the sqlite3 program is not installed";
    const fs::path file = dir_ / "a.db";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    int up[2], down[2];
    ASSERT_EQ(::pipe(up), 0);
    ASSERT_EQ(::pipe(down), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The server's side: two connections to the file, as two clients' data
        // sources, writing before and after the outside read; then it dies.
        CDataBaseAdapter first, second;
        char c = 0;
        const bool ok = first.Open(plat::com::Utf16(file.string())) == 1 &&
                        second.Open(plat::com::Utf16(file.string())) == 1 &&
                        first.Execute(u"INSERT INTO t VALUES (1)") == 1;
        if (::write(up[1], ok ? "1" : "0", 1) != 1 || ::read(down[0], &c, 1) != 1) ::_exit(1);
        const bool ok2 = second.Execute(u"INSERT INTO t VALUES (2)") == 1;
        if (::write(up[1], ok2 ? "1" : "0", 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    EXPECT_EQ(plat::WaitProgram(plat::StartProgram({"sqlite3", "-cmd", ".timeout 5000", file.string(), "SELECT count(*) FROM t"})), 0);
    EXPECT_TRUE(fs::exists(file.string() + "-wal")) << "the outside reader took the log away";
    ASSERT_EQ(::write(down[1], "g", 1), 1);
    ASSERT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (int fd : {up[0], up[1], down[0], down[1]}) ::close(fd);
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2) << "rows written and acknowledged were lost";
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

// A statement that runs past MaxQuerySeconds is stopped; a write stopped so
// ends the transaction it was in, and the adapter says so instead of
// counting a level that is gone.
TEST_F(RowLinkFile, AStatementStoppedInItsTimeFailsAndEndsItsTransaction) {
    const char* was = std::getenv("KORVEN_ROOT");
    const std::string saved = was ? was : "";
    ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
    ASSERT_TRUE(win::WriteProfileString("JobStore", "MaxQuerySeconds", "1"));
    CDataBaseAdapter db;
    ASSERT_EQ(db.Open(plat::com::Utf16((dir_ / "a.db").string())), 1);
    ASSERT_EQ(db.BeginTrans(), 1);
    ASSERT_EQ(db.Execute(u"INSERT INTO t VALUES (1)"), 1);
    EXPECT_EQ(db.Execute(u"INSERT INTO t WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                         u"SELECT x FROM c WHERE x < 0"),
              0);
    const std::string e = Described();
    EXPECT_NE(e.find("MaxQuerySeconds"), std::string::npos) << e;
    EXPECT_NE(e.find("rolled back"), std::string::npos) << e;
    EXPECT_EQ(db.CommitTrans(), 0);
    EXPECT_NE(Described().find("no transaction"), std::string::npos);
    ASSERT_EQ(db.BeginTrans(), 1);
    ASSERT_EQ(db.Execute(u"INSERT INTO t VALUES (2)"), 1);
    EXPECT_EQ(db.CommitTrans(), 1);
    CRecordSetAdapter rs(&db);
    ASSERT_EQ(rs.Open(u"SELECT x FROM t"), 1);
    EXPECT_EQ(rs.GetRecordCount(), 1u);  // the first insert went with its transaction
    if (was) ::setenv("KORVEN_ROOT", saved.c_str(), 1);
    else ::unsetenv("KORVEN_ROOT");
}

TEST_F(RowLinkFile, UnknownSwitchValueDoesNothing) {
    CDataBaseAdapter db;
    CDataBaseAdapter::m_DBType = 5;
    EXPECT_EQ(db.CommitTrans(), -1);
    EXPECT_EQ(db.RollbackTrans(), -1);
    EXPECT_EQ(db.Open(plat::com::Utf16((dir_ / "a.db").string())), 0);
    CDataBaseAdapter::m_DBType = 1;
    CDataBaseAdapter copy;
    copy = db;  // shares the back-end object
    ASSERT_EQ(db.Open(plat::com::Utf16((dir_ / "a.db").string())), 1);
    EXPECT_EQ(copy.IsOpen(), 1);
}

TEST(RowLinkDates, OleDatesAndCalendarTexts) {
    struct Case {
        double ole;
        const char* text;
    };
    for (const Case& c : {Case{36526.5, "2000-01-01 12:00:00.000000"}, Case{0, "1899-12-30 00:00:00.000000"},
                          Case{-1.25, "1899-12-29 06:00:00.000000"}, Case{2.999999999999, "1900-01-02 00:00:00.000000"}}) {
        EXPECT_EQ(rowlink::detail::DateText(c.ole), c.text);
        double back = 0;
        ASSERT_TRUE(rowlink::detail::ParseDateText(c.text, back));
        EXPECT_NEAR(back, c.ole, 1e-9);
    }
    double d;
    EXPECT_FALSE(rowlink::detail::ParseDateText("2000-13-01", d));
    EXPECT_TRUE(rowlink::detail::ParseDateText("2000-01-01T06:00:00", d));
    EXPECT_DOUBLE_EQ(d, 36526.25);
}

TEST(RowLinkDialect, ServerRewriteKeepsLiteralsAndFoldsNames) {
    EXPECT_EQ(rowlink::detail::RewriteForServer("SELECT [Order Detail].[PartID] FROM [Order Detail] WHERE x = '[a]'"),
              "SELECT \"order detail\".\"partid\" FROM \"order detail\" WHERE x = '[a]'");
    EXPECT_EQ(rowlink::detail::RewriteForServer("CREATE TABLE [T] ([ID] INTEGER PRIMARY KEY, [F] YESNO, [D] DOUBLE)"),
              "CREATE TABLE \"t\" (\"id\" integer generated by default as identity PRIMARY KEY, \"f\" yesno, "
              "\"d\" double precision)");
    EXPECT_EQ(rowlink::detail::RewriteForServer("SELECT 'it''s [x] single' AS yesno"),
              "SELECT 'it''s [x] single' AS yesno");
}


// Only '...' literals were kept, so brackets inside an E'..\'..'
// literal, a dollar-quoted text or a comment with an apostrophe were rewritten.
TEST(RowLinkDialect, ServerRewriteReadsTheTextAsTheServersLexerDoes) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {
             Case{"SELECT E'it\\'s [x]' AS [A]", "SELECT E'it\\'s [x]' AS \"a\""},
             Case{"SELECT e'\\\\' AS [A], '[b]' AS [B]", "SELECT e'\\\\' AS \"a\", '[b]' AS \"b\""},
             Case{"SELECT $$it's [x]$$, $tag$ $$ [y] $tag$ FROM [T]", "SELECT $$it's [x]$$, $tag$ $$ [y] $tag$ FROM \"t\""},
             Case{"SELECT [A] -- it's [x]\nFROM [T]", "SELECT \"a\" -- it's [x]\nFROM \"t\""},
             Case{"SELECT /* it's /* [x] */ [y] */ [A]", "SELECT /* it's /* [x] */ [y] */ \"a\""},
             Case{"SELECT \"Say \"\"Hi\"\"\" FROM [T]", "SELECT \"say \"\"hi\"\"\" FROM \"t\""},
             Case{"SELECT [x] FROM [T] WHERE [y] = $1", "SELECT \"x\" FROM \"t\" WHERE \"y\" = $1"},
             Case{"SELECT name' FROM [T]", "SELECT name' FROM [T]"},  // one literal to the end
             Case{"SELECT U&'d\\0061t[a]' AS [Z], X'1F' AS [W]", "SELECT U&'d\\0061t[a]' AS \"z\", X'1F' AS \"w\""},
             Case{"-- it's a comment\nCREATE TABLE [T] ([F] YESNO, [G] SINGLE)",
                  "-- it's a comment\nCREATE TABLE \"t\" (\"f\" yesno, \"g\" real)"},
             Case{"CREATE TABLE [T] ([F] VARCHAR(9) DEFAULT 'single double')",
                  "CREATE TABLE \"t\" (\"f\" VARCHAR(9) DEFAULT 'single double')"},
         })
        EXPECT_EQ(rowlink::detail::RewriteForServer(c.in), c.out) << c.in;
}
}  // namespace

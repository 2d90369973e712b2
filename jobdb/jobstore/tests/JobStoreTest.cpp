// JobStore driven as its clients drive it, out of process, on a job database
// made from the schema script: every typed property from the interface
// table, the joins, GradeBook's sequence, the failures, on SQLite and on a
// throwaway PostgreSQL server.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "jobdb/jobstore/JobStore.h"
#include "jobdb/rowlink/tests/PgServer.h"
#include "jobdb/schema/Schema.h"
#include "platform/com/Com.h"
#include "platform/com/Marshal.h"
#include "platform/com/Registry.h"
#include "platform/core/Ascii.h"
#include "platform/core/Crt.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;
using namespace win;
using namespace jobstore;
using plat::com::ComPtr;

// Directory that holds the JobStore program. The tests start it from here and later compare the
// registered LocalServer32 path with it.
const std::string kBin = JOBSTORE_BIN_DIR;

// The string is allocated, so whoever calls this must free it with SysFreeString, directly or
// through an owner such as Bstr or a cleared VARIANT.
BSTR B(const std::string& s) { return plat::com::AllocBstr(std::string_view(s)); }

// Owns a BSTR for the length of a scope. Calls receive b as an in-argument and the destructor
// frees it, so the object has to outlive the call it is passed to.
struct Bstr {
    BSTR b;
    explicit Bstr(const std::string& s) : b(B(s)) {}
    ~Bstr() { SysFreeString(b); }
};

// The VARIANT owns its string through VT_BSTR, so the caller ends it with VariantClear. The tests
// use it for field names as well as for values.
VARIANT Text(const std::string& s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = B(s);
    return v;
}

// Declared ahead of its definition because the next function already calls it.
const plat::com::CoclassInfo* Coclass(const char* name);
win::IID IID_ICustomerRSEvents() { return Coclass("CustomerRS")->eventsIid; }

// Finds a class by its plain name and gives a pointer into the table itself, so nothing has to be
// freed. An unknown name gives null, and callers dereference the result at once, so the name must
// be one from the table.
const plat::com::CoclassInfo* Coclass(const char* name) {
    for (const auto& c : kJobStoreCoclasses)
        if (std::string(c.name) == name) return &c;
    return nullptr;
}

// Each test runs once per parameter, "file" for SQLite and "server" for PostgreSQL. SetUp builds a
// fresh root directory and a fresh database every time, so no test sees rows left by another.
class JobStore : public ::testing::TestWithParam<const char*> {
protected:
    bool Server() const { return std::string(GetParam()) == "server"; }

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template must be a writable string,
        // and t holds the real directory name afterwards. The environment is set before COM starts
        // and before the program is launched, because a child process takes its environment at
        // launch.
        std::string t = (fs::temp_directory_path() / "jobstore-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        root_ = t;
        ::setenv("KORVEN_ROOT", t.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
        ::setenv("KORVEN_COM_IDLE_MS", "500", 1);
        CoInitialize(nullptr);
        // Registration has to finish before the first CoCreateInstance, which asks for a local
        // server by class id. Waiting for exit code 0 also shows that the switch itself worked.
        ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-RegServer"})), 0);
        if (Server()) {
            auto& pg = rowlink::test::PgServer::Instance();
            // Without a usable PostgreSQL server the test is skipped with the reason. The skip
            // returns from SetUp, and TearDown still runs with ds_ empty.
            if (pg.Host().empty()) GTEST_SKIP() << pg.Error();
            const std::string db = pg.NewDatabase();
            ASSERT_FALSE(db.empty());
            source_ = "host=" + pg.Host() + " user=postgres dbname=" + db;
            // The new database has no tables, so the data source is opened first and the schema
            // goes through its Execute one statement at a time. A failure then names the statement
            // that caused it.
            ds_ = NewSource();
            for (const auto& s : jobdb::schema::Statements(jobdb::schema::ScheduleScript())) {
                Bstr sql(s);
                ASSERT_EQ(ds_->Execute(sql.b), S_OK) << s << plat::com::TakeError().description;
            }
        } else {
            // On SQLite the file and its schema are made directly, before any data source opens
            // it. The connection used for this is closed first, so the server process starts with
            // the file to itself.
            file_ = root_ / "quillor.sch";
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, jobdb::schema::ScheduleScript(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
            source_ = file_.string();
            ds_ = NewSource();
        }
    }
    void TearDown() override {
        // The data source proxy must be released while COM is still initialised. Record sets local
        // to a test body are already gone by now, since the body ends before TearDown starts.
        ds_.Reset();
        CoUninitialize();
        std::error_code ec;
        // The error_code form does not throw, so a directory that cannot be removed fails no test.
        fs::remove_all(root_, ec);
    }

    // Makes one more independent connection to the same database, as a second client would. It
    // uses EXPECT because ASSERT cannot return from a function with a result; a failed creation
    // gives back an empty pointer.
    ComPtr<IDBDataSource> NewSource() {
        ComPtr<IDBDataSource> ds;
        EXPECT_EQ(CoCreateInstance(Coclass("DBDataSource")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                                   ds.PutVoid()),
                  S_OK);
        if (!ds) return ds;
        Bstr src(source_);
        // The two numbers select the back-end and are opposites: 1, 0 for the server and 0, 1 for
        // the file.
        EXPECT_EQ(ds->ConfigureConnectString(src.b, Server() ? 1 : 0, Server() ? 0 : 1), S_OK);
        EXPECT_EQ(ds->Open(), S_OK) << plat::com::TakeError().description;
        return ds;
    }

    // A record set of a class, associated with the data source, as its typed interface.
    template <class I>
    ComPtr<I> RecordSet(const char* coclass, const IID& iid) {
        // The object is asked for by its typed interface id from the start. It is tied to ds_
        // here, so a test that needs another connection must create its record set itself or call
        // AssociateWithDB again.
        ComPtr<I> rs;
        EXPECT_EQ(CoCreateInstance(Coclass(coclass)->clsid, nullptr, CLSCTX_LOCAL_SERVER, iid, rs.PutVoid()), S_OK);
        if (rs) { EXPECT_EQ(rs->AssociateWithDB(ds_.Get()), S_OK); }
        return rs;
    }

    // Reads one stored value back past the server: SQLite directly, or
    // through a second data source on the server back-end.
    std::string Stored(const std::string& table, const std::string& field) {
        // Opens the file read-only on a connection of its own, so what it sees has really been
        // written and does not come from the record set's own copy of the row.
        if (!Server()) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* st = nullptr;
            // This value stays when the statement cannot be prepared or the table is empty, which
            // keeps those cases apart from a stored NULL, reported as "<null>".
            std::string out = "<none>";
            // The highest rowid is taken as the row just added. The brackets are needed for names
            // with spaces, such as Order Detail, and for Order, which is an SQL keyword.
            const std::string sql = "SELECT [" + field + "] FROM [" + table + "] ORDER BY rowid DESC LIMIT 1";
            // The step runs only if the prepare succeeded. SQLite turns numbers into text here,
            // and that text belongs to the statement, so it is copied into out before the finalize
            // below.
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                out = sqlite3_column_type(st, 0) == SQLITE_NULL ? "<null>"
                                                                : reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
            sqlite3_close(db);
            return out;
        }
        // No row is read on the server back-end. This fixed marker is not a value to compare, so
        // callers test Server() before they use the result.
        return "<server>";
    }

    // file_ is set on the SQLite back-end alone. source_ is kept so that NewSource can open
    // further connections with the same text after SetUp.
    fs::path root_, file_;
    std::string source_;
    ComPtr<IDBDataSource> ds_;
};

// The table each writable class stands on.
const std::map<std::string, std::string> kTables = {
    {"ICustomerRS", "Customer"},     {"IOrderRS", "Order"},           {"IOrderDetailRS", "Order Detail"},
    {"IPartRS", "Part"},             {"IPartInvRS", "Part Inventory"}, {"IOperationRS", "Operation"},
    {"IJobRS", "Job"},               {"IJobDetailRS", "Job Detail"},   {"ISheetRS", "Sheet"},
    {"ISheetDetailRS", "Sheet Detail"}, {"IMaterialRS", "Material"},   {"IMaterialTypeRS", "Material Type"},
    {"IMaterialGroupRS", "Material Group"},
};

// What a property method stands for: the column it reads or writes, and the kind word that picks
// the VARIANT member and the test value.
struct Prop {
    std::string field, kind;
};

// Splits the note at its first bar: "PartID|long" gives field "PartID" and kind "long". Without a
// bar the whole note is the field and the kind is empty; a null note gives two empty strings.
Prop PropOf(const plat::com::MethodInfo& m) {
    const std::string note = m.note ? m.note : "";
    const std::size_t bar = note.find('|');
    return {note.substr(0, bar), bar == std::string::npos ? "" : note.substr(bar + 1)};
}

// The value a test puts into a property of a kind, in stub form, and what
// reads back (flags read -1 whatever non-zero was put).
void PutValue(const std::string& kind, int seed, VARIANT& a) {
    // Only the union member is filled and vt stays VT_EMPTY. VariantClear would therefore not free
    // the text, which is why the caller cleans up with ClearArgs, which is given the method.
    VariantInit(&a);
    // The quote, semicolon and dashes would break a statement that had the value pasted into it,
    // so a clean round trip shows the text is carried as data. Seed 7 gives v'7; --.
    if (kind == "text") a.bstrVal = B("v'" + std::to_string(seed) + "; --");
    else if (kind == "long") a.lVal = 40000 + seed;
    else if (kind == "short") a.iVal = SHORT(-300 - seed);
    else if (kind == "flag") a.lVal = seed % 2 ? 1 : -1;
    else if (kind == "double") a.dblVal = 1250.0 + seed;
    else if (kind == "single") a.fltVal = seed % 2 ? 45.5f : 90.0f;
    else if (kind == "date") a.date = 36526.5;
}

// The counterpart of PutValue: the same kind and seed must describe the same value, so the two
// change together. For seed 7, double gives "1257" and single "45.5"; for seed 8, single gives
// "90".
std::string Expected(const std::string& kind, int seed) {
    if (kind == "text") return "v'" + std::to_string(seed) + "; --";
    if (kind == "long") return std::to_string(40000 + seed);
    if (kind == "short") return std::to_string(-300 - seed);
    if (kind == "flag") return "-1";
    if (kind == "double") return std::to_string(1250 + seed);
    if (kind == "single") return seed % 2 ? "45.5" : "90";
    return "36526.5";
}

// Reads the member that belongs to the kind and prints it as Expected does. Nine significant
// digits identify a float and seventeen a double, so a value that is off by the last bit does not
// pass unnoticed.
std::string Got(const std::string& kind, const VARIANT& a) {
    if (kind == "text") return plat::com::Utf8(a.bstrVal);
    if (kind == "long" || kind == "flag") return std::to_string(a.lVal);
    if (kind == "short" || kind == "shortflag") return std::to_string(a.iVal);
    if (kind == "single") return plat::FormatC("%.9g", double(a.fltVal));
    if (kind == "date") return plat::FormatC("%.17g", a.date);
    return plat::FormatC("%.17g", a.dblVal);
}

// SQLite may write a real as "1257.0" where Expected says "1257". Parsing and printing both sides
// the same way turns each into "1257"; the other kinds are compared as they stand.
std::string Normalise(const std::string& kind, const std::string& stored) {
    if (kind == "double" || kind == "single" || kind == "date") {
        double d = 0;
        plat::ParseDouble(stored, d);
        return plat::FormatC("%.9g", d);
    }
    return stored;
}

TEST_P(JobStore, EveryTypedPropertyOfEveryWritableClassRoundTrips) {
    // Counts the comparisons made, so that the check at the end can tell a real pass from loops
    // that matched nothing.
    int checked = 0;
    for (const auto& c : kJobStoreCoclasses) {
        const auto* entry = plat::com::FindInterface(*c.defaultInterface);
        ASSERT_NE(entry, nullptr) << c.name;
        // The default interface's name decides whether a class takes part. Those without an entry
        // in kTables, such as the joins, are passed over.
        const auto table = kTables.find(entry->info->name);
        if (table == kTables.end()) continue;
        SCOPED_TRACE(c.name);
        // The object is requested by its own interface id but held as IDBRecordSet. That works
        // because Open, AddNew, Update and the other common methods are called by slot, so the
        // typed interfaces must keep those slots in the same places.
        ComPtr<IDBRecordSet> rs;  // used only through the typed interface's slots
        ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_LOCAL_SERVER, *c.defaultInterface, rs.PutVoid()), S_OK);
        ASSERT_EQ(rs->AssociateWithDB(ds_.Get()), S_OK);
        Bstr sql("SELECT * FROM [" + table->second + "]");
        ASSERT_EQ(rs->Open(sql.b), S_OK) << plat::com::TakeError().description;
        ASSERT_EQ(rs->AddNew(), S_OK);
        const auto& info = *entry->info;
        std::map<std::string, int> seeds;
        for (int i = 0; i < info.methodCount; ++i) {
            const auto& m = info.methods[i];
            // Searching backwards from position 0 can match only at the start of the name, so this
            // is a prefix test.
            if (std::string(m.name).rfind("put_", 0) != 0) continue;
            const Prop p = PropOf(m);
            VARIANT a;
            PutValue(p.kind, i, a);
            // The call is made from the method table, so a setter added to a class is tested
            // without a new line here. The method's index serves as its seed and gives
            // neighbouring long, short and double columns different values.
            EXPECT_EQ(plat::com::InvokeByTable(rs.Get(), *entry, m, &a), S_OK) << m.name;
            plat::com::ClearArgs(m, &a);
            // Getters have other indices than setters, so the seed is remembered by field. The key
            // is in lower case because the two notes may spell the column differently.
            seeds[plat::LowerAscii(p.field)] = i;
        }
        // The setters fill the pending new row; this writes it to the table, and the direct read
        // below depends on it.
        ASSERT_EQ(rs->Update(), S_OK) << plat::com::TakeError().description;
        // Stored as put, read with SQLite directly.
        for (int i = 0; i < info.methodCount; ++i) {
            const auto& m = info.methods[i];
            // The index is the same as in the first loop, so Expected(kind, i) describes just what
            // this setter was given. The server back-end is left out because Stored reads nothing
            // there.
            if (std::string(m.name).rfind("put_", 0) != 0 || Server()) continue;
            const Prop p = PropOf(m);
            EXPECT_EQ(Normalise(p.kind, Stored(table->second, p.field)), Normalise(p.kind, Expected(p.kind, i)))
                << m.name;
            ++checked;
        }
        // Read back through the getters after reopening.
        ASSERT_EQ(rs->Open(sql.b), S_OK);
        ASSERT_EQ(rs->IsEOF(), S_FALSE);
        for (int i = 0; i < info.methodCount; ++i) {
            const auto& m = info.methods[i];
            if (std::string(m.name).rfind("get_", 0) != 0) continue;
            const Prop p = PropOf(m);
            VARIANT a;
            VariantInit(&a);
            EXPECT_EQ(plat::com::InvokeByTable(rs.Get(), *entry, m, &a), S_OK) << m.name;
            auto seed = seeds.find(plat::LowerAscii(p.field));
            // A getter whose field was set must return that value. One without a setter has no
            // known value; if it is a long, it must at least be above zero.
            if (seed != seeds.end()) {
                EXPECT_EQ(Got(p.kind, a), Expected(p.kind, seed->second)) << m.name;
                ++checked;
            } else if (p.kind == "long") {
                EXPECT_GT(a.lVal, 0) << m.name << ": a counter the database gave";
            }
            plat::com::ClearArgs(m, &a);
        }
        EXPECT_EQ(rs->Close(), S_OK);
    }
    // On SQLite a property with both accessors is counted twice, once as stored and once as read
    // back. The server skips the first check, hence the lower floor.
    EXPECT_GT(checked, Server() ? 40 : 80);
}

TEST_P(JobStore, JoinsReadQualifiedFieldsAndNullGettersGiveZero) {
    for (const char* sql :
         {"INSERT INTO [Customer] ([CustomerID], [CustomerName]) VALUES (1, 'Acme')",
          "INSERT INTO [Order] ([OrderID], [CustomerID]) VALUES (10, 1)",
          "INSERT INTO [Material Type] ([MaterialTypeID], [Material Name], [Thickness]) VALUES (3, 'Steel 2', 2.0)",
          "INSERT INTO [Part] ([PartID], [PartNumber], [MaterialTypeID], [AllowPartRotate], [Rotation_Angle]) "
          "VALUES (5, 'P-5', 3, -1, 90.0)",
          "INSERT INTO [Order Detail] ([SubOrderID], [OrderID], [PartID], [QtyDue], [IsNested], [DateDue]) "
          "VALUES (7, 10, 5, 4, -1, 36526.5)"}) {
        Bstr s(sql);
        ASSERT_EQ(ds_->Execute(s.b), S_OK) << sql << plat::com::TakeError().description;
    }
    auto join = RecordSet<IOrderJoinRS>("OrderJoinRS", IID_IOrderJoinRS);
    // OrderID, PartID, CustomerID and MaterialTypeID each occur in two of the joined tables, so a
    // getter has to name its column with the table in front.
    Bstr q("SELECT * FROM (([Customer] INNER JOIN [Order] ON [Customer].[CustomerID] = [Order].[CustomerID]) "
           "INNER JOIN [Order Detail] ON [Order].[OrderID] = [Order Detail].[OrderID]) INNER JOIN ([Part] INNER "
           "JOIN [Material Type] ON [Part].[MaterialTypeID] = [Material Type].[MaterialTypeID]) ON "
           "[Order Detail].[PartID] = [Part].[PartID]");
    ASSERT_EQ(join->Open(q.b), S_OK) << plat::com::TakeError().description;
    LONG l = 0;
    SHORT sh = 0;
    float f = 0;
    double d = 0;
    EXPECT_EQ(join->get_PartID(&l), S_OK);
    EXPECT_EQ(l, 5);
    EXPECT_EQ(join->get_OrderID(&l), S_OK);
    EXPECT_EQ(l, 10);
    EXPECT_EQ(join->get_MatTypeID(&l), S_OK);
    EXPECT_EQ(l, 3);
    // AllowPartRotate comes back as a LONG while IsNested below comes as a SHORT. Both hold -1 for
    // true.
    EXPECT_EQ(join->get_PrtRotate(&l), S_OK);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(join->get_IsNested(&sh), S_OK);
    EXPECT_EQ(sh, -1);
    EXPECT_EQ(join->get_RotateAngle(&f), S_OK);
    EXPECT_EQ(f, 90.0f);
    EXPECT_EQ(join->get_DateDue(&d), S_OK);
    EXPECT_EQ(d, 36526.5);
    BSTR name = nullptr;
    EXPECT_EQ(join->get_MatName(&name), S_OK);
    EXPECT_EQ(plat::com::Utf8(name), "Steel 2");
    SysFreeString(name);
    // The variable starts at a value that cannot be right, so a getter that returned S_OK without
    // writing would be caught.
    l = 99;
    EXPECT_EQ(join->get_JobID(&l), S_OK);  // NULL: S_OK and zero
    EXPECT_EQ(l, 0);
    EXPECT_EQ(join->get_UseComCut(&l), S_OK);
    EXPECT_EQ(l, 0);

    // A field the query lacks, or no current row: E_FAIL naming the field.
    Bstr narrow("SELECT [CustomerName] FROM [Customer]");
    ASSERT_EQ(join->Open(narrow.b), S_OK);  // a new query without Close
    EXPECT_EQ(join->get_PartNumber(&name), E_FAIL);
    EXPECT_NE(plat::com::TakeError().description.find("PartNumber"), std::string::npos);
    // The query gave one customer, so this step moves past the last row. The next getter then
    // fails although its column is in the query.
    join->MoveNext();
    EXPECT_EQ(join->get_CustomerName(&name), E_FAIL);

    // Quote assemblies read the current row; a field the query lacks is null.
    auto quote = RecordSet<IQuoteAssemblyRS>("QuoteAssemblyRS", IID_IQuoteAssemblyRS);
    ASSERT_EQ(quote->Open(narrow.b), S_OK);
    EXPECT_EQ(quote->get_CustomerName(&name), S_OK);
    EXPECT_EQ(plat::com::Utf8(name), "Acme");
    SysFreeString(name);
    // Unlike the join class above, this one answers S_OK for a column the query lacks. The text
    // must become null and the number 0; d still holds 36526.5 from before, so the zero must have
    // been written.
    EXPECT_EQ(quote->get_WoNo(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(quote->get_Width(&d), S_OK);
    EXPECT_EQ(d, 0.0);
}

// The rows are linked through job 2, sheet 8 and part 5. The quantities differ on purpose, 4
// sheets and 6 parts, so a getter that read the other table's column would show.
TEST_P(JobStore, JobAndSheetJoinsReadTheirQualifiedFields) {
    for (const char* sql :
         {"INSERT INTO [Job] ([JobID], [PathJobFile], [IsJobComplete], [IsJobMarkedDelete], [JobType]) "
          "VALUES (2, 'j.job', -1, 0, 3)",
          "INSERT INTO [Sheet] ([SheetID], [PathSheetFile], [PathNCFile]) VALUES (8, 's.sht', 's.nc')",
          "INSERT INTO [Job Detail] ([JobID], [SheetID], [MaterialID], [QtySheet]) VALUES (2, 8, 1, 4)",
          "INSERT INTO [Part] ([PartID], [PathPartFile], [wo_no], [OperationID]) VALUES (5, 'p.prt', 'W1', 40000)",
          "INSERT INTO [Sheet Detail] ([SheetID], [PartID], [QtyPart]) VALUES (8, 5, 6)",
          "INSERT INTO [Order Detail] ([OrderID], [PartID], [JobID], [IsNested]) VALUES (10, 5, 2, 0)"}) {
        Bstr s(sql);
        ASSERT_EQ(ds_->Execute(s.b), S_OK) << sql << plat::com::TakeError().description;
    }
    auto sp = RecordSet<IJobShtPrtJoinRS>("JobShtPrtJoinRS", IID_IJobShtPrtJoinRS);
    // Job Detail, Sheet and Sheet Detail all have a SheetID, and PartID is in both Sheet Detail
    // and Part. The getters must still pick one column without an ambiguity error.
    Bstr q("SELECT * FROM (([Job Detail] INNER JOIN [Sheet] ON [Job Detail].[SheetID] = [Sheet].[SheetID]) "
           "INNER JOIN [Sheet Detail] ON [Sheet].[SheetID] = [Sheet Detail].[SheetID]) INNER JOIN [Part] ON "
           "[Sheet Detail].[PartID] = [Part].[PartID] WHERE [Job Detail].[JobID] = 2");
    ASSERT_EQ(sp->Open(q.b), S_OK) << plat::com::TakeError().description;
    LONG l = 0;
    SHORT sh = 0;
    BSTR text = nullptr;
    EXPECT_EQ(sp->get_SheetID(&l), S_OK);  // "Job Detail.SheetID"
    EXPECT_EQ(l, 8);
    EXPECT_EQ(sp->get_PartID(&l), S_OK);  // "Part.PartID"
    EXPECT_EQ(l, 5);
    EXPECT_EQ(sp->get_QtyPart(&sh), S_OK);
    EXPECT_EQ(sh, 6);
    EXPECT_EQ(sp->get_PathPartFile(&text), S_OK);
    EXPECT_EQ(plat::com::Utf8(text), "p.prt");
    SysFreeString(text);

    auto sheet = RecordSet<IJobDetailAndShtJoin>("JobDetailAndShtJoin", IID_IJobDetailAndShtJoin);
    Bstr q2("SELECT * FROM [Job Detail] INNER JOIN [Sheet] ON [Job Detail].[SheetID] = [Sheet].[SheetID]");
    ASSERT_EQ(sheet->Open(q2.b), S_OK);
    EXPECT_EQ(sheet->get_PathNcFile(&text), S_OK);  // the sheet's "PathNCFile", names without case
    EXPECT_EQ(plat::com::Utf8(text), "s.nc");
    SysFreeString(text);

    auto jj = RecordSet<IJobJoinRS>("JobJoinRS", IID_IJobJoinRS);
    Bstr q4("SELECT * FROM ([Job] INNER JOIN [Order Detail] ON [Job].[JobID] = [Order Detail].[JobID]) INNER JOIN "
            "[Part] ON [Order Detail].[PartID] = [Part].[PartID]");
    ASSERT_EQ(jj->Open(q4.b), S_OK) << plat::com::TakeError().description;
    EXPECT_EQ(jj->get_JobID(&l), S_OK);  // "Job.JobID"
    EXPECT_EQ(l, 2);
    EXPECT_EQ(jj->get_OrderID(&l), S_OK);  // "Order Detail.OrderID"
    EXPECT_EQ(l, 10);
    // 40000 is too large for a signed 16-bit number, so this shows that the operation id travels
    // as a full LONG.
    EXPECT_EQ(jj->get_OperationID(&l), S_OK);
    EXPECT_EQ(l, 40000);
    EXPECT_EQ(jj->get_IsNested(&sh), S_OK);
    // The variable still holds 6 from the part quantity above, so the zero must come from the
    // getter.
    EXPECT_EQ(sh, 0);
    EXPECT_EQ(jj->get_CompleteJob(&l), S_OK);
    EXPECT_EQ(l, -1);

    auto sj = RecordSet<IShtJoinRS>("ShtJoinRS", IID_IShtJoinRS);
    // The two detail tables are joined directly on SheetID, without the Sheet table; both
    // quantities can be read from that.
    Bstr q5("SELECT * FROM [Job Detail] INNER JOIN [Sheet Detail] ON [Job Detail].[SheetID] = [Sheet Detail].[SheetID]");
    ASSERT_EQ(sj->Open(q5.b), S_OK);
    EXPECT_EQ(sj->get_QtySheet(&sh), S_OK);
    EXPECT_EQ(sh, 4);
    EXPECT_EQ(sj->get_QtyPart(&sh), S_OK);
    EXPECT_EQ(sh, 6);

    // The plain job class must agree with the join above on the completion flag, and it reads the
    // delete mark from the same row, stored as 0.
    auto job = RecordSet<IJobRS>("JobRS", IID_IJobRS);
    Bstr q3("SELECT * FROM [Job]");
    ASSERT_EQ(job->Open(q3.b), S_OK);
    EXPECT_EQ(job->get_CompleteJob(&l), S_OK);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(job->get_JobMarkedDel(&l), S_OK);
    EXPECT_EQ(l, 0);
}

TEST_P(JobStore, InterfacesErrorInformationAndTheBaseOperations) {
    auto rs = RecordSet<ICustomerRS>("CustomerRS", IID_ICustomerRS);
    ComPtr<IUnknown> base;
    // A typed class does not answer for the base interface id, even though it offers the base
    // methods in its own slots. Clients have to ask for the typed interface.
    EXPECT_EQ(rs->QueryInterface(IID_IDBRecordSet, base.PutVoid()), E_NOINTERFACE);
    ComPtr<IConnectionPointContainer> cpc;
    EXPECT_EQ(rs->QueryInterface(jobstore::IID_IConnectionPointContainer, cpc.PutVoid()), S_OK);
    ComPtr<IUnknown> cp;
    // The container exists, but it has no connection point for the event interface, so cp is
    // expected to stay empty. The aggregation check below relies on that.
    EXPECT_EQ(cpc->FindConnectionPoint(IID_ICustomerRSEvents(), cp.Put()), win::MakeHr(0x80040200u));  // none
    ComPtr<win::ISupportErrorInfo> sei;
    ASSERT_EQ(rs->QueryInterface(win::IID_ISupportErrorInfo, sei.PutVoid()), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_ICustomerRS), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IDBRecordSet), S_FALSE);
    ComPtr<win::ISupportErrorInfo> dsei;
    ASSERT_EQ(ds_->QueryInterface(win::IID_ISupportErrorInfo, dsei.PutVoid()), S_OK);
    EXPECT_EQ(dsei->InterfaceSupportsErrorInfo(IID_IDBDataSource), S_OK);
    // Aggregation cannot cross processes.
    ComPtr<IUnknown> agg;
    // A non-null outer object is what asks for aggregation. As cp is normally empty, the data
    // source takes that part, and IUnknown is requested because COM demands it when aggregating.
    EXPECT_EQ(CoCreateInstance(Coclass("CustomerRS")->clsid, cp.Get() ? cp.Get() : ds_.Get(), CLSCTX_LOCAL_SERVER,
                               IID_IUnknown, agg.PutVoid()),
              CLASS_E_NOAGGREGATION);

    // Before Open: Close and IsOpen answer S_FALSE, the rest fail with a reason.
    EXPECT_EQ(rs->Close(), S_FALSE);
    EXPECT_EQ(rs->IsOpen(), S_FALSE);
    EXPECT_EQ(rs->MoveNext(), E_FAIL);
    EXPECT_EQ(plat::com::TakeError().source, "JobStore");

    // A statement the database rejects must come back as an error with a text, and the same record
    // set must still open a good query afterwards.
    Bstr bad("SELECT * FROM [No Such Table]");
    EXPECT_EQ(rs->Open(bad.b), E_FAIL);
    auto e = plat::com::TakeError();
    EXPECT_EQ(e.source, "JobStore");
    EXPECT_FALSE(e.description.empty());

    Bstr all("SELECT * FROM [Customer]");
    ASSERT_EQ(rs->Open(all.b), S_OK);
    EXPECT_EQ(rs->IsBOF(), S_OK);
    EXPECT_EQ(rs->IsEOF(), S_OK);  // empty: both
    EXPECT_EQ(rs->Update(), E_FAIL);  // no AddNew or Edit
    ASSERT_EQ(rs->AddNew(), S_OK);
    // The name contains a quote and a whole SQL statement. It has to come back unchanged, with the
    // table still there to read it from.
    Bstr name("O'Brien; DROP TABLE [Customer]");
    EXPECT_EQ(rs->put_CustomerName(name.b), S_OK);
    VARIANT key = Text("CustomerName; DROP TABLE [Customer]"), value = Text("x");
    // A key is matched against the columns, so text added after a real column name makes it
    // unknown. The failure leaves the pending new row intact, and the Update below still succeeds.
    EXPECT_EQ(rs->SetFieldValue(key, value), E_FAIL);  // not a column
    VariantClear(&key);
    VariantClear(&value);
    ASSERT_EQ(rs->Update(), S_OK);
    ASSERT_EQ(rs->Open(all.b), S_OK);
    LONG count = 0;
    EXPECT_EQ(rs->GetRecordCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    BSTR got = nullptr;
    EXPECT_EQ(rs->get_CustomerName(&got), S_OK);
    EXPECT_EQ(plat::com::View(got), plat::com::View(name.b));
    SysFreeString(got);
    VARIANT byIndex;
    VariantInit(&byIndex);
    VARIANT zero;
    VariantInit(&zero);
    zero.vt = VT_I4;
    // A VT_I4 key picks the field by position, starting at 0, where a text key picks it by name.
    // The first customer column is an integer, hence the type check.
    EXPECT_EQ(rs->GetFieldValue(zero, &byIndex), S_OK);
    EXPECT_EQ(byIndex.vt, VT_I4);

    // Transactions of the data source; a data source never configured fails.
    LONG level = 0;
    EXPECT_EQ(ds_->BeginTransaction(&level), S_OK);
    // The first transaction is level 1 on both back-ends.
    EXPECT_EQ(level, Server() ? 1 : 1);
    EXPECT_EQ(ds_->RollbackTransaction(&level), S_OK);
    ComPtr<IDBDataSource> bare;
    ASSERT_EQ(CoCreateInstance(Coclass("DBDataSource")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                               bare.PutVoid()),
              S_OK);
    // Starts at 5 so that the zero must have been written, even though the call answers S_FALSE.
    LONG open = 5;
    EXPECT_EQ(bare->IsOpen(&open), S_FALSE);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(bare->Open(), E_FAIL);
    EXPECT_EQ(bare->BeginTransaction(&level), E_FAIL);
    Bstr longText(std::string(300, 'x'));
    EXPECT_EQ(bare->ConfigureConnectString(longText.b, 0, 1), E_INVALIDARG);
    EXPECT_EQ(bare->ReleaseADOInterface(), S_OK);
    // The helper ties the record set to ds_, and the next line ties it to the source that was
    // never opened. The later association counts. It is accepted as such, and the failure comes
    // only at Open.
    auto orphan = RecordSet<IJobRS>("JobRS", IID_IJobRS);
    EXPECT_EQ(orphan->AssociateWithDB(bare.Get()), S_OK);
    EXPECT_EQ(orphan->Open(all.b), E_FAIL);  // its data source was never opened
    EXPECT_NE(plat::com::TakeError().description.find("never opened"), std::string::npos);
}

// IsOpen answers in two parts: the result tells whether there is a connection object at all, the
// out value whether it is connected. A closed source gives S_OK and 0, where one never configured
// gives S_FALSE and 0.
TEST_P(JobStore, DataSourceStates) {
    LONG open = 0;
    EXPECT_EQ(ds_->Open(), S_OK);  // already open: S_OK again
    EXPECT_EQ(ds_->IsOpen(&open), S_OK);
    EXPECT_NE(open, 0);
    EXPECT_EQ(ds_->Close(), S_OK);
    EXPECT_EQ(ds_->IsOpen(&open), S_OK);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(ds_->Open(), S_OK);  // connects again
    // A record set on it: Close then IsOpen, and Open after Close on the same connection.
    auto rs = RecordSet<IOperationRS>("OperationRS", IID_IOperationRS);
    Bstr ins("INSERT INTO [Operation] ([Description]) VALUES ('Laser')");
    // Running a statement here also shows that the connection made by the second Open is usable.
    ASSERT_EQ(ds_->Execute(ins.b), S_OK);
    Bstr all("SELECT * FROM [Operation]");
    ASSERT_EQ(rs->Open(all.b), S_OK);
    EXPECT_EQ(rs->IsBOF(), S_FALSE);
    VARIANT first, byName, key = Text("OperationID");
    VariantInit(&first);
    VariantInit(&byName);
    VARIANT zero;
    VariantInit(&zero);
    zero.vt = VT_I4;
    EXPECT_EQ(rs->GetFieldValue(zero, &first), S_OK);
    EXPECT_EQ(rs->GetFieldValue(key, &byName), S_OK);
    // SELECT * returns columns in schema order and OperationID comes first, so position 0 and the
    // name must reach the same value.
    EXPECT_EQ(first.lVal, byName.lVal);
    VariantClear(&key);
    EXPECT_EQ(rs->Close(), S_OK);
    EXPECT_EQ(rs->IsOpen(), S_FALSE);
    ASSERT_EQ(rs->Open(all.b), S_OK);
    EXPECT_EQ(rs->IsOpen(), S_OK);

    // A failed Open keeps the adapter: IsOpen answers S_OK and 0.
    ComPtr<IDBDataSource> bad;
    ASSERT_EQ(CoCreateInstance(Coclass("DBDataSource")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                               bad.PutVoid()),
              S_OK);
    // Each back-end gets a place that does not exist: a socket directory for the server, a file in
    // the test root for SQLite.
    Bstr missing(Server() ? "host=/nonexistent user=postgres" : (root_ / "missing.sch").string());
    ASSERT_EQ(bad->ConfigureConnectString(missing.b, Server() ? 1 : 0, Server() ? 0 : 1), S_OK);
    EXPECT_EQ(bad->Open(), E_FAIL);
    EXPECT_EQ(plat::com::TakeError().source, "JobStore");
    EXPECT_EQ(bad->IsOpen(&open), S_OK);
    EXPECT_EQ(open, 0);
    // SQLite creates a missing file by default, so a mistyped path could otherwise look like an
    // empty database. The failed Open must leave nothing behind.
    EXPECT_FALSE(fs::exists(root_ / "missing.sch"));
    Bstr password("host=/tmp password=secret");
    EXPECT_EQ(bad->ConfigureConnectString(password.b, 1, 0), E_INVALIDARG);  // no password in the text
}

// Covers the calls whose effect depends on the back-end: both answer S_OK, but the out value or
// the row count differs.
TEST_P(JobStore, SchemaRequeryAndRecordSetTransactions) {
    auto rs = RecordSet<IMaterialGroupRS>("MaterialGroupRS", IID_IMaterialGroupRS);
    LONG ok = -1;
    Bstr none("");
    EXPECT_EQ(rs->OpenSchema(20, none.b, &ok), S_OK);
    EXPECT_EQ(ok, Server() ? 1 : 0);  // the table list under ADO; DAO has none
    Bstr all("SELECT * FROM [Material Group]");
    ASSERT_EQ(rs->Open(all.b), S_OK);
    Bstr ins("INSERT INTO [Material Group] ([MaterialGroupName]) VALUES ('Steel')");
    ASSERT_EQ(ds_->Execute(ins.b), S_OK);
    LONG count = -1;
    rs->GetRecordCount(&count);
    EXPECT_EQ(count, 0);  // read whole at Open
    // The row was inserted through the data source after the record set had read its rows. Requery
    // runs the same query again, and the count goes from 0 to 1.
    EXPECT_EQ(rs->Requery(), S_OK);
    rs->GetRecordCount(&count);
    EXPECT_EQ(count, 1);
    // Record-set transactions act on the connection under ADO, do nothing under DAO.
    EXPECT_EQ(rs->BeginTrans(), S_OK);
    ASSERT_EQ(rs->AddNew(), S_OK);
    Bstr name("Alu");
    EXPECT_EQ(rs->put_MatGrpName(name.b), S_OK);
    ASSERT_EQ(rs->Update(), S_OK);
    EXPECT_EQ(rs->Rollback(), S_OK);
    ASSERT_EQ(rs->Requery(), S_OK);
    rs->GetRecordCount(&count);
    // Steel was committed before and Alu was added after BeginTrans. The server rolls Alu back and
    // leaves 1 row; on SQLite the calls change nothing, so both rows remain.
    EXPECT_EQ(count, Server() ? 1 : 2);
}

// Two clients editing one keyed row: the second, from its stale
// copy, silently overwrote the first one's change.
TEST_P(JobStore, TwoClientsOneKeyedRowTheStaleUpdateIsRefused) {
    Bstr ins("INSERT INTO [Customer] ([CustomerID], [CustomerName]) VALUES (1, 'Acme')");
    ASSERT_EQ(ds_->Execute(ins.b), S_OK);
    ComPtr<IDBDataSource> second = NewSource();  // the second client's own connection
    auto a = RecordSet<ICustomerRS>("CustomerRS", IID_ICustomerRS);
    // RecordSet would tie the object to ds_, which client A uses, so B's is created by hand and
    // associated with the second connection.
    ComPtr<ICustomerRS> b;
    ASSERT_EQ(CoCreateInstance(Coclass("CustomerRS")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_ICustomerRS,
                               b.PutVoid()),
              S_OK);
    ASSERT_EQ(b->AssociateWithDB(second.Get()), S_OK);
    Bstr one("SELECT * FROM [Customer] WHERE [CustomerID] = 1");
    ASSERT_EQ(a->Open(one.b), S_OK);
    ASSERT_EQ(b->Open(one.b), S_OK);
    Bstr byA("changed by A"), byB("changed by B from a stale row");
    ASSERT_EQ(a->Edit(), S_OK);
    ASSERT_EQ(a->put_CustomerName(byA.b), S_OK);
    ASSERT_EQ(a->Update(), S_OK) << plat::com::TakeError().description;
    ASSERT_EQ(b->Edit(), S_OK);
    ASSERT_EQ(b->put_CustomerName(byB.b), S_OK);
    EXPECT_EQ(b->Update(), E_FAIL);
    const auto e = plat::com::TakeError();
    EXPECT_EQ(e.source, "JobStore");
    EXPECT_NE(e.description.find("changed by another user"), std::string::npos) << e.description;
    // A fresh record set reads the row from the database, independent of the copies that A and B
    // hold.
    auto check = RecordSet<ICustomerRS>("CustomerRS", IID_ICustomerRS);
    ASSERT_EQ(check->Open(one.b), S_OK);
    BSTR got = nullptr;
    ASSERT_EQ(check->get_CustomerName(&got), S_OK);
    EXPECT_EQ(plat::com::Utf8(got), "changed by A");  // the first writer's change stays
    SysFreeString(got);
    if (!Server()) {
        EXPECT_EQ(Stored("Customer", "CustomerName"), "changed by A");
    }
    // Read again, B's change goes through.
    ASSERT_EQ(b->Requery(), S_OK);
    ASSERT_EQ(b->Edit(), S_OK);
    ASSERT_EQ(b->put_CustomerName(byB.b), S_OK);
    EXPECT_EQ(b->Update(), S_OK) << plat::com::TakeError().description;
}

// One client's query ended the server for every client (its result
// was read whole with no bound, and running out of memory was not caught).
TEST_P(JobStore, AQueryOverItsBoundFailsForItsCallerAloneAndTheServerGoesOn) {
    // The other client: a record set open before and used after.
    Bstr ins("INSERT INTO [Customer] ([CustomerName]) VALUES ('Acme')");
    ASSERT_EQ(ds_->Execute(ins.b), S_OK);
    auto kept = RecordSet<ICustomerRS>("CustomerRS", IID_ICustomerRS);
    Bstr all("SELECT * FROM [Customer]");
    ASSERT_EQ(kept->Open(all.b), S_OK);
    // The settings are written before NewSource is called, because the bounds are meant for the
    // connection opened after them.
    ASSERT_TRUE(win::WriteProfileString("JobStore", "MaxResultRows", "20000"));
    ASSERT_TRUE(win::WriteProfileString("JobStore", "MaxResultMB", "4"));
    ASSERT_TRUE(win::WriteProfileString("JobStore", "MaxQuerySeconds", "2"));
    ComPtr<IDBDataSource> caller = NewSource();  // opened under the bounds
    ComPtr<ICustomerRS> rs;
    ASSERT_EQ(CoCreateInstance(Coclass("CustomerRS")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_ICustomerRS,
                               rs.PutVoid()),
              S_OK);
    ASSERT_EQ(rs->AssociateWithDB(caller.Get()), S_OK);
    // The rows are 200 characters wide so that the size bound is met before the row bound: 20000
    // rows hold 4,000,000 characters of text alone. With a much shorter pad MaxResultRows would
    // stop the query first. The two databases need different functions for the padding.
    const std::string pad = Server() ? "lpad(x::text, 200, '0')" : "printf('%0200d', x)";
    // The recursion has no stop condition, so a query built on it has to be ended by a bound.
    const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
    struct Case {
        std::string sql, says;
    };
    // One query for each bound. The first gives 20001 rows, one more than allowed. The last would
    // return a single count, so neither rows nor size can stop it and the time limit must; on the
    // server the message comes from PostgreSQL's statement timeout.
    const Case cases[] = {
        {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20001) SELECT x AS CustomerID FROM c",
         "MaxResultRows"},
        {endless + "SELECT x AS CustomerID, " + pad + " AS CustomerName FROM c", "MaxResultMB"},  // the runaway query
        {endless + "SELECT count(*) FROM c", Server() ? "statement timeout" : "MaxQuerySeconds"},
    };
    for (const Case& c : cases) {
        // The same record set is used for all cases, so each also shows that the failure before it
        // left the object usable.
        Bstr sql(c.sql);
        EXPECT_EQ(rs->Open(sql.b), E_FAIL) << c.sql;
        const auto e = plat::com::TakeError();
        EXPECT_EQ(e.source, "JobStore");
        EXPECT_NE(e.description.find(c.says), std::string::npos) << e.description;
        // The caller's connection goes on, and so do the other client's objects.
        ASSERT_EQ(rs->Open(all.b), S_OK) << plat::com::TakeError().description;
        ASSERT_EQ(kept->MoveFirst(), S_OK) << "the server ended";
        BSTR got = nullptr;
        ASSERT_EQ(kept->get_CustomerName(&got), S_OK);
        EXPECT_EQ(plat::com::Utf8(got), "Acme");
        SysFreeString(got);
    }
    // The other client must be able to write as well as read after the three failures.
    ASSERT_EQ(kept->AddNew(), S_OK);
    Bstr name("Brill");
    ASSERT_EQ(kept->put_CustomerName(name.b), S_OK);
    EXPECT_EQ(kept->Update(), S_OK) << plat::com::TakeError().description;
    // Under the bound every row comes.
    Bstr fits("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) SELECT x AS "
              "CustomerID FROM c");
    ASSERT_EQ(rs->Open(fits.b), S_OK) << plat::com::TakeError().description;
    LONG count = 0;
    EXPECT_EQ(rs->GetRecordCount(&count), S_OK);
    EXPECT_EQ(count, 20000);
}

// The parameter doubles as the end of the test name, so results appear as /file and /server.
INSTANTIATE_TEST_SUITE_P(BackEnds, JobStore, ::testing::Values("file", "server"),
                         [](const auto& info) { return std::string(info.param); });

// GradeBook's sequence on its material database.
TEST(JobStoreGradeBook, MaterialDatabaseSequence) {
    std::string t = (fs::temp_directory_path() / "jobstore-gb-XXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    ::setenv("KORVEN_ROOT", t.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
    ::setenv("KORVEN_COM_IDLE_MS", "500", 1);
    CoInitialize(nullptr);
    ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-RegServer"})), 0);
    fs::create_directories(fs::path(t) / "c" / "Materials");
    // The file lies under the root in a directory named c. The client below opens it as
    // c:\Materials\Material.mdb, so both spellings must lead to the same place. Despite the
    // extension it is an SQLite database here.
    const fs::path mdb = fs::path(t) / "c" / "Materials" / "Material.mdb";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(mdb.c_str(), &db), SQLITE_OK);
    // The declared column types matter: VARCHAR, SINGLE and INTEGER must come back as VT_BSTR,
    // VT_R4 and VT_I4. TB_RAWMA stays empty for the end-of-rows check.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE TB_MATRL (MTLmtlk VARCHAR(50), MTLjismtlx VARCHAR(50), MTLtnsx SINGLE, "
                           "MTLkestrox INTEGER, MTLgrvx INTEGER);"
                           "INSERT INTO TB_MATRL VALUES ('SPCC', 'JIS', 28.5, 1, 0), ('SUS', 'JIS2', 52.0, 2, 0);"
                           "CREATE TABLE TB_RAWMA (RAWcrmk VARCHAR(50), RAWmtlx VARCHAR(50), RAWthnx SINGLE);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        // The inner block makes the two COM pointers go out of scope before CoUninitialize below.
        CLSID dsClsid, rsClsid;
        // One name carries the version suffix and the other does not, so both forms of ProgID are
        // resolved.
        ASSERT_EQ(CLSIDFromProgID(u"RUZOdeviz.ADODataSource.1", &dsClsid), S_OK);
        ASSERT_EQ(CLSIDFromProgID(u"RUZOdeviz.GradeBookMatRS", &rsClsid), S_OK);
        ComPtr<IDBDataSource> ds;
        ComPtr<IGradeBookMatRS> rs;
        ASSERT_EQ(CoCreateInstance(dsClsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource, ds.PutVoid()), S_OK);
        ASSERT_EQ(CoCreateInstance(rsClsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IGradeBookMatRS, rs.PutVoid()), S_OK);
        Bstr path("c:\\Materials\\Material.mdb");
        ASSERT_EQ(ds->ConfigureConnectString(path.b, 0, 1), S_OK);
        ASSERT_EQ(ds->Open(), S_OK) << plat::com::TakeError().description;
        ASSERT_EQ(rs->AssociateWithDB(ds.Get()), S_OK);
        for (const char* q : {"select * from [TB_MATRL]", "select * from TB_MATRL"}) {
            Bstr sql(q);
            ASSERT_EQ(rs->Open(sql.b), S_OK);  // the second without Close
            std::vector<std::string> names;
            rs->MoveFirst();
            // S_OK and S_FALSE are both success codes, so the loop compares with S_FALSE outright.
            // An error would end it too, and the list of names below would then come out short.
            while (rs->IsEOF() == S_FALSE) {
                VARIANT k = Text("MTLmtlk"), v;
                VariantInit(&v);
                EXPECT_EQ(rs->GetFieldValue(k, &v), S_OK);
                EXPECT_EQ(v.vt, VT_BSTR);
                names.push_back(plat::com::Utf8(v.bstrVal));
                VariantClear(&v);
                VariantClear(&k);
                VARIANT t1 = Text("MTLtnsx"), t2 = Text("MTLkestrox");
                // v held a string before and was cleared for that reason. The numbers read from
                // here on own no memory, so initialising it again is enough.
                VariantInit(&v);
                rs->GetFieldValue(t1, &v);
                EXPECT_EQ(v.vt, VT_R4);
                VariantInit(&v);
                rs->GetFieldValue(t2, &v);
                EXPECT_EQ(v.vt, VT_I4);
                VariantClear(&t1);
                VariantClear(&t2);
                rs->MoveNext();
            }
            EXPECT_EQ(names, (std::vector<std::string>{"SPCC", "SUS"}));
        }
        LONG count = 0;
        ASSERT_EQ(rs->GetRecordCount(&count), S_OK);
        EXPECT_EQ(count, 2);
        // Add a row: numbers as VT_R4 and as the texts "0", "1", "2".
        ASSERT_EQ(rs->AddNew(), S_OK);
        VARIANT k1 = Text("MTLmtlk"), v1 = Text("AL"), k2 = Text("MTLkestrox"), v2 = Text("2"), k3 = Text("MTLtnsx"),
                v3;
        VariantInit(&v3);
        v3.vt = VT_R4;
        v3.fltVal = 12.5f;
        EXPECT_EQ(rs->SetFieldValue(k1, v1), S_OK);
        EXPECT_EQ(rs->SetFieldValue(k2, v2), S_OK);
        // The text "2" goes into an INTEGER column and the VT_R4 into a SINGLE one, so conversion
        // from text is part of what Update must manage.
        EXPECT_EQ(rs->SetFieldValue(k3, v3), S_OK);
        ASSERT_EQ(rs->Update(), S_OK) << plat::com::TakeError().description;
        rs->MoveFirst();
        ASSERT_EQ(rs->Edit(), S_OK);
        VARIANT v4 = Text("SPCC-2");
        // The table declares no primary key, so the edit, like the delete below, has to find its
        // row without one.
        EXPECT_EQ(rs->SetFieldValue(k1, v4), S_OK);
        ASSERT_EQ(rs->Update(), S_OK);
        rs->MoveNext();
        // The rows go from SPCC, SUS to SPCC, SUS, AL, then SPCC-2, SUS, AL. MoveNext stands on
        // SUS, and deleting it leaves two.
        ASSERT_EQ(rs->Delete(), S_OK);
        // v3 is missing from the list because it holds a float, which owns nothing.
        for (VARIANT* v : {&k1, &v1, &k2, &v2, &k3, &v4}) VariantClear(v);
        Bstr raw("select * from [TB_RAWMA]");
        ASSERT_EQ(rs->Open(raw.b), S_OK);  // the next query without Close
        EXPECT_EQ(rs->IsEOF(), S_OK);
        Bstr again("select * from TB_MATRL");
        ASSERT_EQ(rs->Open(again.b), S_OK);
        ASSERT_EQ(rs->GetRecordCount(&count), S_OK);
        EXPECT_EQ(count, 2);  // SPCC-2 and AL
    }
    CoUninitialize();
    std::error_code ec;
    fs::remove_all(t, ec);
}

}  // namespace

namespace {

// Works on registry content alone and creates no COM object. It registers with "/regserver" where
// the other tests use "-RegServer", so both switch marks and a different letter case are covered.
TEST(JobStoreRegistration, SwitchesWriteAndRemoveTheirKeys) {
    std::string t = (fs::temp_directory_path() / "jobstore-reg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    ::setenv("KORVEN_ROOT", t.c_str(), 1);
    ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "/regserver"})), 0);
    using plat::com::RegKeyExists;
    using plat::com::RegText;
    const std::string app = "{31C6FDF3-D194-47C0-B48A-B10ECCC40DCF}";
    // The application is entered in two directions: its id leads to the name, and the program's
    // file name leads back to the id.
    EXPECT_EQ(RegText("AppID\\" + app).value_or(""), "RUZOdeviz");
    EXPECT_EQ(RegText("AppID\\RUZOdeviz.EXE", "AppID").value_or(""), app);
    struct Key {
        const char* progId;
        const char* clsid;
    };
    // The sample spans both ProgID prefixes. For each class the plain name must lead to the class
    // id and, through CurVer, to the name ending in .1; the class key must then lead to the
    // application, the type library and the program.
    for (const Key& k : {Key{"RUZOdeviz.ADODataSource", "{1DCDEE12-1666-4A9E-AC00-D8EE681CEE72}"},
                         Key{"RUZOdeviz.OrderRS", "{71D88953-925A-4B97-89D6-81E05A83D12A}"},
                         Key{"JobStore.QuoteAssemblyRS", "{CC3C3578-9ADA-4621-97EE-B95E70BD6EDC}"},
                         Key{"RUZOdeviz.GradeBookMatRS", "{BBCA3CA8-E5D4-49BD-9A03-F6D7F37E8EDC}"}}) {
        EXPECT_EQ(RegText(std::string(k.progId) + "\\CLSID").value_or(""), k.clsid) << k.progId;
        EXPECT_EQ(RegText(std::string(k.progId) + "\\CurVer").value_or(""), std::string(k.progId) + ".1");
        const std::string key = std::string("CLSID\\") + k.clsid;
        EXPECT_EQ(RegText(key, "AppID").value_or(""), app);
        EXPECT_EQ(RegText(key + "\\TypeLib").value_or(""), "{F006DD65-AD7F-4B68-8E04-EFBE6A0B55BE}");
        // The server writes its resolved path, so the expected one is made canonical too;
        // otherwise a symbolic link in the build directory would make them differ.
        EXPECT_EQ(RegText(key + "\\LocalServer32").value_or(""), fs::canonical(kBin + "/JobStore").string());
    }
    EXPECT_EQ(RegText("CLSID\\{1DCDEE12-1666-4A9E-AC00-D8EE681CEE72}").value_or(""), "ADODataSource Class");
    EXPECT_TRUE(RegKeyExists("CLSID\\{71D88953-925A-4B97-89D6-81E05A83D12A}\\Programmable"));
    // Not every class is marked Programmable, so one without the key is checked beside one that
    // has it.
    EXPECT_FALSE(RegKeyExists("CLSID\\{FBBE76CB-681A-4CA3-A986-F78D28A2711B}\\Programmable"));
    EXPECT_EQ(RegText("TypeLib\\{F006DD65-AD7F-4B68-8E04-EFBE6A0B55BE}\\1.0").value_or(""),
              "JobStore 1.0 Type Library");
    EXPECT_TRUE(RegKeyExists("Interface\\{E1AB4A06-3477-49BE-8BBE-FDA0AA74FA6A}\\ProxyStubClsid32"));
    // The count is exact, so adding a class to the server means changing it here.
    EXPECT_EQ(plat::com::RegSubkeys("CLSID").size(), 21u + 1u);  // the classes and the proxy/stub library

    ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-UnregServer"})), 0);
    EXPECT_TRUE(RegKeyExists("AppID\\" + app));  // kept
    // Unregistering leaves the application key itself but takes away its default text, while the
    // entry under the program's file name goes completely.
    EXPECT_FALSE(RegText("AppID\\" + app).has_value());
    EXPECT_FALSE(RegKeyExists("AppID\\RUZOdeviz.EXE"));
    EXPECT_TRUE(plat::com::RegSubkeys("CLSID").empty());
    EXPECT_TRUE(plat::com::RegSubkeys("Interface").empty());
    EXPECT_FALSE(RegKeyExists("RUZOdeviz.OrderRS.1"));
    EXPECT_FALSE(RegKeyExists("TypeLib\\{F006DD65-AD7F-4B68-8E04-EFBE6A0B55BE}"));
    // "RegServer" without a switch mark runs the server instead (and it ends idle).
    ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
    ::setenv("KORVEN_COM_IDLE_MS", "200", 1);
    // The wait returns only when the server quits by itself, which the short idle time set just
    // above allows. The check that follows shows that this run registered nothing.
    EXPECT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "RegServer"})), 0);
    EXPECT_FALSE(RegKeyExists("AppID\\RUZOdeviz.EXE"));
    std::error_code ec;
    fs::remove_all(t, ec);
}

}  // namespace

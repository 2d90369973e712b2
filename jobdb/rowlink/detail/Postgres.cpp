// The server back-end: PostgreSQL through libpq. Every value travels as a
// bound parameter; the extended protocol takes one statement per call.
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "jobdb/rowlink/detail/Backend.h"
#include "platform/core/Ascii.h"
#include "platform/core/Crt.h"

namespace rowlink::detail {
namespace {

using namespace win;

// Type OIDs of the built-in types the schema uses.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700,
              kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;

// For a domain the server reports the base type, so a yesno column arrives here as VT_I2 and is
// corrected in Run from its declared type. An 8-byte integer is announced as VT_I4, though Read
// widens a value that does not fit. Unlisted types are handed on as text.
VARTYPE TypeOfOid(Oid t) {
    switch (t) {
    case kBool: return VT_BOOL;
    case kInt2: return VT_I2;
    case kInt4:
    case kInt8: return VT_I4;
    case kFloat4: return VT_R4;
    case kFloat8:
    case kNumeric: return VT_R8;
    case kDate:
    case kTimestamp:
    case kTimestampTz: return VT_DATE;
    default: return VT_BSTR;
    }
}

// Prefers the result's own message and falls back to the connection's, without the line break that
// libpq puts at the end. The text is never empty, so a failure always has something to report.
std::string Message(PGconn* c, PGresult* r = nullptr) {
    std::string m = r ? PQresultErrorMessage(r) : PQerrorMessage(c);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m.empty() ? "the database server failed" : m;
}

// How long a statement waits for a lock another session holds when a
// connection of the same client thread holds a transaction open: that lock
// may be its own, and the wait could only end with the statement's time.
constexpr int kOwnLockWaitMs = 50;

// The server connections of this process, each with the thread that last ran
// a statement on it and whether it holds a transaction open. A client's calls
// all run on one thread, so a statement waits for another session's lock only
// while no other connection of its thread holds one.
class Sessions {
public:
    struct Entry {
        // Serves only as a key for comparison; the registry never reads through it.
        const void* who;
        std::thread::id thread;
        bool inTransaction;
    };
    static Sessions& Instance() {
        static Sessions s;
        return s;
    }
    // Marks who as used by this thread; whether another connection of the
    // thread holds a transaction open.
    bool Use(const void* who) {
        std::lock_guard<std::mutex> lock(m_);
        const auto self = std::this_thread::get_id();
        // The connection's own transaction does not count, since a session does not wait for its
        // own locks. What counts is an open transaction on another connection last used by this
        // thread: the thread cannot commit it while it is blocked here.
        bool behindOwn = false;
        for (auto& e : entries_) {
            if (e.who == who) e.thread = self;
            else if (e.thread == self && e.inTransaction) behindOwn = true;
        }
        return behindOwn;
    }
    void Note(const void* who, bool inTransaction) {
        std::lock_guard<std::mutex> lock(m_);
        // The thread recorded for the connection stays as it is; only Use moves a connection to
        // another thread.
        for (auto& e : entries_)
            if (e.who == who) e.inTransaction = inTransaction;
    }
    void Add(const void* who) {
        std::lock_guard<std::mutex> lock(m_);
        entries_.push_back({who, std::this_thread::get_id(), false});
    }
    void Remove(const void* who) {
        std::lock_guard<std::mutex> lock(m_);
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.who == who; }),
                       entries_.end());
    }

private:
    // Guards entries_, which connections running on different threads read and change.
    std::mutex m_;
    std::vector<Entry> entries_;
};

// Each statement passes through Run, which turns the values into texts, fits the lock wait, sends,
// reads the rows under the limits and converts them at the end. The session state kept here (lock
// wait, open transaction) is brought up to date around each statement, and Sessions shares the
// transaction state with the other connections of the process.
class Postgres final : public Connection {
public:
    // The connection starts with lock_timeout at the statement's time.
    Postgres(PGconn* c, const Limits& limits) : conn_(c), limits_(limits), lockWaitMs_(LockWaitMs(limits)) {
        Sessions::Instance().Add(this);
    }
    ~Postgres() override {
        // Ends the session first, so the entry is marked as without a transaction before it is
        // taken out of the registry.
        Close();
        Sessions::Instance().Remove(this);
    }
    // Also used by OpenPostgres for the session's starting lock_timeout, so lockWaitMs_ is right
    // from the first statement on: 60 seconds give 60000.
    static int LockWaitMs(const Limits& limits) { return limits.seconds * 1000; }
    // A lost connection counts as closed although conn_ is still set and must still be finished.
    bool IsOpen() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    bool InTransaction() const override {
        // A failed transaction counts as open, since it lasts until it is rolled back. The unknown
        // state means a broken connection, where no transaction is left.
        return conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE && PQtransactionStatus(conn_) != PQTRANS_UNKNOWN;
    }
    void Close() override {
        if (conn_) PQfinish(conn_);
        // With the pointer cleared, a second Close has nothing to finish and Run answers that the
        // database is not open.
        conn_ = nullptr;
        // A closed session holds no locks, so other connections of this thread may wait for the
        // full time again.
        Sessions::Instance().Note(this, false);
    }

    bool Run(const std::string& sql, const std::vector<const VARIANT*>& values, const std::vector<VARTYPE>& types,
             Result* out, std::string& error) override {
        if (!conn_) {
            error = "the database is not open";
            return false;
        }
        // Sized once and never grown, so the pointers that ptrs takes into these strings stay
        // valid until the statement is sent.
        std::vector<std::string> texts(values.size());
        std::vector<const char*> ptrs(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            bool isNull = false;
            // Values beyond the end of types count as VT_EMPTY, which lets callers pass an empty
            // list. A value that cannot be sent ends the call before anything reaches the server.
            if (!Text(*values[i], i < types.size() ? types[i] : VARTYPE(VT_EMPTY), texts[i], isNull, error)) return false;
            // A null pointer is how libpq takes an SQL NULL; an empty text stays an empty text.
            ptrs[i] = isNull ? nullptr : texts[i].c_str();
        }
        // This and the lock wait send commands of their own, so they must come before the
        // statement: a connection handles one command at a time, and a CREATE TABLE needs the
        // domains to exist already.
        EnsureYesNo(sql);
        const bool behindOwn = FitLockWait();
        // A destructor does this so that each return below, failures included, records whether the
        // statement began or ended a transaction.
        struct NoteAtEnd {
            Postgres* p;
            ~NoteAtEnd() { p->NoteTransaction(); }
        } noteAtEnd{this};
        // Rows come one at a time, so that a result over the bound is
        // stopped on the server instead of being read whole first.
        if (!PQsendQueryParams(conn_, sql.c_str(), int(values.size()), nullptr, ptrs.data(), nullptr, nullptr, 0)) {
            error = Message(conn_);
            return false;
        }
        // Must come directly after the send and before the first PQgetResult. Each row then
        // arrives as a result of its own, followed by an empty one that ends the set.
        PQsetSingleRowMode(conn_);
        // Rows stay as texts until the statement is finished, because Origin asks the server on
        // this same connection and cannot do so while rows are still arriving. An unset entry is
        // an SQL NULL.
        std::vector<std::vector<std::optional<std::string>>> received;
        std::vector<Column> columns;
        std::vector<std::pair<Oid, int>> origins;
        std::size_t bytes = 0;
        Held held;
        std::string failure, bound;
        bool described = false;
        // Runs until libpq returns null, also after a failure or a passed bound; otherwise the
        // next statement on this connection would be refused.
        while (PGresult* r = PQgetResult(conn_)) {
            const ExecStatusType s = PQresultStatus(r);
            if (s == PGRES_SINGLE_TUPLE || s == PGRES_TUPLES_OK) {
                // The first result describes the columns even when it has no row, so an empty
                // table still yields its column list.
                if (out && !described) {
                    described = true;
                    const int n = PQnfields(r);
                    for (int c = 0; c < n; ++c) {
                        Column col;
                        col.name = PQfname(r, c);
                        col.vt = TypeOfOid(PQftype(r, c));
                        columns.push_back(std::move(col));
                        // Kept by number because the names need a query of their own, and r is
                        // gone by then.
                        origins.emplace_back(PQftable(r, c), PQftablecol(r, c));
                    }
                }
                // After a bound or an error the remaining results are only read and dropped.
                if (out && bound.empty() && failure.empty()) {
                    const int n = PQnfields(r);
                    for (int i = 0; i < PQntuples(r) && bound.empty(); ++i) {
                        // Tested before the row is added, so a result of exactly the allowed size
                        // passes: with a bound of 1000000, row 1000001 fails.
                        if (received.size() >= limits_.rows) {
                            bound = RowBoundText(limits_);
                            break;
                        }
                        std::vector<std::optional<std::string>> row(static_cast<std::size_t>(n));
                        std::size_t rowBytes = sizeof row + 16;  // the row's own block
                        for (int c = 0; c < n; ++c) {
                            // Counts both the converted value and the text it comes from, as the
                            // two exist side by side for a while.
                            rowBytes += sizeof(VARIANT) + sizeof(row[0]);
                            if (PQgetisnull(r, i, c)) continue;
                            row[std::size_t(c)].emplace(PQgetvalue(r, i, c), std::size_t(PQgetlength(r, i, c)));
                            // Doubling the UTF-8 length gives an upper bound for UTF-16, where one
                            // byte yields at most one 2-byte unit: "abc" counts 2 * 3 + 6 = 12.
                            rowBytes += 2 * std::size_t(PQgetlength(r, i, c)) + 6;
                        }
                        bytes += rowBytes;
                        // The result's own bound is tested first, so a row over it takes nothing
                        // from the process total. A row is stored only once its bytes have been
                        // taken.
                        if (bytes > limits_.bytes) bound = ByteBoundText(limits_);
                        else if (!held.Take(rowBytes, limits_.total)) bound = TotalBoundText(limits_);
                        else received.push_back(std::move(row));
                    }
                    if (!bound.empty()) {
                        // The memory and the share of the process total are given back at once,
                        // before the rest of the results is drained, so other clients can use
                        // them.
                        received.clear();
                        received.shrink_to_fit();
                        held.Release();
                        Cancel();  // the rest is not wanted
                    }
                }
            } else if (s != PGRES_COMMAND_OK && failure.empty()) {
                // 55P03 is the SQLSTATE for a lock that was not available in time. The field is
                // null when libpq itself raised the error, as for a lost connection.
                const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                if (state && std::strcmp(state, "55P03") == 0) failure = LockedText(behindOwn);
                else failure = Message(conn_, r);
            }
            PQclear(r);
        }
        if (!bound.empty() || !failure.empty()) {
            // A passed bound goes first, because the cancelled statement then usually reports an
            // error too, and that one would hide the reason.
            error = !bound.empty() ? bound : failure;
            return false;
        }
        if (out) {
            out->columns = std::move(columns);
            out->rows.clear();
            for (std::size_t c = 0; c < out->columns.size(); ++c) {
                Column& col = out->columns[c];
                const Oid table = origins[c].first;
                const int attr = origins[c].second;
                // An expression has no origin table. System columns such as ctid have negative
                // numbers and are treated like expressions, so neither becomes a column that can
                // be written.
                if (table != InvalidOid && attr > 0) {
                    std::string type;
                    Origin(table, attr, col.table, col.origin, type);
                    if (type == "yesno") col.vt = VT_BOOL;  // stored -1/0, as in the database files
                    if (type == "datetime") col.vt = VT_DATE;  // stored as the OLE date
                }
            }
            // The share moves to the result together with its rows and is given back when the
            // result ends. Assigning it also releases what out held before.
            out->held = std::move(held);
            out->rows.reserve(received.size());
            for (auto& t : received) {
                std::vector<Var> row(t.size());
                for (std::size_t c = 0; c < t.size(); ++c) {
                    VARIANT& v = row[c].get();
                    if (!t[c]) v.vt = VT_NULL;
                    else Read(t[c]->c_str(), out->columns[c].vt, v);
                }
                // The texts of a row are freed as soon as it is converted, so the two forms of the
                // whole result do not stay in memory together.
                t.clear();
                out->rows.push_back(std::move(row));
            }
        }
        return true;
    }

    // A missing table makes to_regclass give null, so the answer is an empty list and not an
    // error. quote_ident keeps the name's case, so it must be spelled as stored. The columns come
    // in the order of the table.
    bool PrimaryKey(const std::string& table, std::vector<std::string>& columns, std::string& error) override {
        return TextColumn(*this,
                          "SELECT a.attname::text FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                          "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = "
                          "to_regclass(quote_ident($1)) ORDER BY a.attnum",
                          table, columns, error);
    }

    std::string Quote(const std::string& id) const override { return QuoteIdentifier(id); }
    std::string Placeholder(int i) const override { return "$" + std::to_string(i); }
    // ctid is the place of a row version and changes when the row is updated, so one read earlier
    // is good only while the row has not changed.
    std::string RowIdentity() const override { return "ctid"; }
    std::string NullSafeEquals() const override { return "IS NOT DISTINCT FROM"; }
    std::string LockRows() const override { return " FOR UPDATE"; }
    // A plain BEGIN locks no rows; the rows about to be written are locked by the SELECT that
    // carries LockRows.
    std::string BeginWrite() const override { return "BEGIN"; }
    std::string Rewrite(const std::string& sql) const override { return RewriteForServer(sql); }

    bool Tables(Result& out, std::string& error) override {
        // Lists only the current schema, which leaves the system catalogs out. Whatever is not a
        // view is reported as TABLE.
        return Run("SELECT table_catalog::text AS TABLE_CATALOG, table_schema::text AS TABLE_SCHEMA, "
                   "table_name::text AS TABLE_NAME, CASE table_type WHEN 'VIEW' THEN 'VIEW' ELSE 'TABLE' END AS "
                   "TABLE_TYPE FROM information_schema.tables WHERE table_schema = current_schema() ORDER BY 3",
                   {}, {}, &out, error);
    }
    bool Columns(Result& out, std::string& error) override {
        // Ordered by table and then by position, so the columns of one table come together in
        // their declared order.
        return Run("SELECT table_name::text AS TABLE_NAME, column_name::text AS COLUMN_NAME, "
                   "ordinal_position::integer AS ORDINAL_POSITION, data_type::text AS DATA_TYPE "
                   "FROM information_schema.columns WHERE table_schema = current_schema() ORDER BY 1, 3",
                   {}, {}, &out, error);
    }

private:
    // Sets how long the next statement may wait for a lock: the statement's
    // time, or a moment where a connection of this thread holds a
    // transaction open. Says which.
    bool FitLockWait() {
        // Called for each statement, since it also records the current thread as the connection's
        // user, which the other connections of the thread rely on.
        const bool behindOwn = Sessions::Instance().Use(this);
        const int want = behindOwn ? kOwnLockWaitMs : LockWaitMs(limits_);
        // In a failed transaction every statement but its end fails anyway.
        if (want == lockWaitMs_ || PQtransactionStatus(conn_) == PQTRANS_INERROR) return behindOwn;
        // Costs a round trip, so it is sent only when the wanted time differs from the one known
        // to be set. If it fails, lockWaitMs_ keeps its old value and the next statement tries
        // again.
        PGresult* r = PQexec(conn_, ("SET lock_timeout = " + std::to_string(want)).c_str());
        if (PQresultStatus(r) == PGRES_COMMAND_OK) {
            lockWaitMs_ = want;
            // Set inside a transaction, the setting goes with a rollback.
            setInTransaction_ = InTransaction();
        }
        PQclear(r);
        return behindOwn;
    }
    void NoteTransaction() {
        const bool open = InTransaction();
        if (setInTransaction_ && !open) {
            // A commit keeps the setting and a rollback undoes it, and the state alone does not
            // tell which happened. -1 equals no wanted time, so the next statement sets it again.
            lockWaitMs_ = -1;  // not known after the transaction's end
            setInTransaction_ = false;
        }
        Sessions::Instance().Note(this, open);
    }
    std::string LockedText(bool behindOwn) const {
        if (behindOwn)
            return "another data source of this client holds a transaction open on this database, and the rows "
                   "to change are locked; commit or roll it back first: nothing was written";
        return "the rows to change stayed locked by another user for " + std::to_string(limits_.seconds) +
               " seconds (setting MaxQuerySeconds of [JobStore]); nothing was written: try again";
    }

    void Cancel() {
        // The request travels over a connection of its own, so it can be made while conn_ is still
        // receiving. Its outcome is not examined, because the loop in Run reads to the end of the
        // statement either way.
        if (PGcancel* c = PQgetCancel(conn_)) {
            char buf[256];
            PQcancel(c, buf, int(sizeof buf));
            PQfreeCancel(c);
        }
    }

    // The table and column a result column comes from, and the column's
    // declared type name (a domain such as yesno stays visible here).
    void Origin(Oid table, int attr, std::string& tableName, std::string& column, std::string& type) {
        const auto key = std::make_pair(table, attr);
        auto it = origins_.find(key);
        // The catalog is asked once for each column on this connection; later results that use the
        // column read the answer from origins_.
        if (it == origins_.end()) {
            const std::string t = std::to_string(table), a = std::to_string(attr);
            const char* params[] = {t.c_str(), a.c_str()};
            PGresult* r = PQexecParams(conn_,
                                       "SELECT c.relname::text, a.attname::text, ty.typname::text FROM pg_class c "
                                       "JOIN pg_attribute a ON a.attrelid = c.oid JOIN pg_type ty ON ty.oid = "
                                       "a.atttypid WHERE c.oid = $1::oid AND a.attnum = $2::int2",
                                       2, nullptr, params, nullptr, nullptr, 0);
            std::array<std::string, 3> names;
            // When the catalog gives no single answer the names stay empty, and the column is then
            // treated like an expression.
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
                names = {PQgetvalue(r, 0, 0), PQgetvalue(r, 0, 1), PQgetvalue(r, 0, 2)};
            PQclear(r);
            it = origins_.emplace(key, names).first;
        }
        tableName = it->second[0];
        column = it->second[1];
        type = it->second[2];
    }

    // Yes/no columns are the domain yesno over smallint, holding -1/0, and
    // date columns the domain datetime over double precision, holding the OLE
    // date, like the database files (clients write -1 and day numbers in
    // their SQL).
    void EnsureYesNo(const std::string& sql) {
        if (yesNoReady_) return;
        const std::string head = plat::LowerAscii(sql.substr(0, 12));
        if (head.rfind("create table", 0) != 0 && head.rfind("alter table", 0) != 0) return;
        const std::string lower = plat::LowerAscii(sql);
        // The blank in front limits the match to a word that begins there, as a type after a
        // column name does.
        if (lower.find(" yesno") == std::string::npos && lower.find(" datetime") == std::string::npos) return;
        for (const char* domain : {"yesno AS smallint", "datetime AS double precision"}) {
            // The block catches the error for an existing domain itself, so a domain made earlier
            // or by another session does not fail a transaction that is open here.
            const std::string ddl = std::string("DO $$ BEGIN CREATE DOMAIN ") + domain +
                                    "; EXCEPTION WHEN duplicate_object THEN NULL; END $$";
            PQclear(PQexec(conn_, ddl.c_str()));
        }
        yesNoReady_ = true;
    }

    // Expects v to be empty, as Run's new rows are, because it writes the value without freeing an
    // old one. The type actually set can differ from vt: a large integer becomes VT_R8 and an
    // unreadable date stays text.
    static void Read(const char* text, VARTYPE vt, VARIANT& v) {
        switch (vt) {
        case VT_BOOL:
            v.vt = VT_BOOL;
            // Covers both forms of a yes/no value: a boolean column sends "t" or "f", a yesno
            // column sends a number such as "-1" or "0", where anything but zero is true.
            v.boolVal = (text[0] == 't' || (text[0] != 'f' && std::atoi(text) != 0)) ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case VT_I2: v.vt = VT_I2, v.iVal = SHORT(std::atoi(text)); return;
        case VT_I4: {
            const long long n = std::strtoll(text, nullptr, 10);
            // An 8-byte value outside the range of VT_I4 becomes a double instead of being cut:
            // 5000000000 is returned as VT_R8.
            if (n >= INT32_MIN && n <= INT32_MAX) v.vt = VT_I4, v.lVal = LONG(n);
            else v.vt = VT_R8, v.dblVal = double(n);
            return;
        }
        case VT_R4:
        case VT_R8: {
            double d = 0;
            plat::ParseDouble(text, d);
            if (vt == VT_R4) v.vt = VT_R4, v.fltVal = float(d);
            else v.vt = VT_R8, v.dblVal = d;
            return;
        }
        case VT_DATE: {
            double d = 0;
            std::size_t used = 0;
            // The datetime domain sends a number such as "36526.5", date and timestamp columns
            // send calendar text. The number must use up the whole text, so that "2000-01-01" is
            // not taken for 2000.
            if ((plat::ParseDouble(text, d, &used) && text[used] == '\0') || ParseDateText(text, d)) {
                v.vt = VT_DATE;
                v.date = d;
                return;
            }
            break;
        }
        default: break;
        }
        v.vt = VT_BSTR;
        v.bstrVal = plat::com::AllocBstr(std::string_view(text));
    }

    // A value as the server's text input for a column of type vt.
    static bool Text(const VARIANT& v, VARTYPE, std::string& out, bool& isNull, std::string& error) {
        isNull = false;
        switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL: isNull = true; return true;
        case VT_I2: out = std::to_string(v.iVal); return true;
        case VT_I4: out = std::to_string(v.lVal); return true;
        case VT_BOOL: out = v.boolVal ? "-1" : "0"; return true;  // yesno columns; boolean reads "-1" too
        // 9 significant digits bring back the same float, and the 17 used for doubles and dates
        // the same double, so a value that was read and sent again still compares equal.
        case VT_R4: out = plat::FormatC("%.9g", double(v.fltVal)); return true;
        case VT_R8: out = plat::FormatC("%.17g", v.dblVal); return true;
        case VT_DATE: out = plat::FormatC("%.17g", v.date); return true;  // the datetime domain
        case VT_BSTR:
            out = plat::com::Utf8(v.bstrVal);
            // libpq takes a text parameter up to its first NUL, so the rest of the value would be
            // lost without a word.
            if (out.find('\0') != std::string::npos) {
                error = "a text with a NUL character cannot be stored on the server";
                return false;
            }
            return true;
        default: error = "a value of this type cannot be stored"; return false;
        }
    }

    // Owned by this object and finished in Close; null afterwards.
    PGconn* conn_;
    Limits limits_;
    std::map<std::pair<Oid, int>, std::array<std::string, 3>> origins_;
    bool yesNoReady_ = false;
    int lockWaitMs_;  // the session's lock_timeout, -1 where not known
    bool setInTransaction_ = false;
};

}  // namespace

// An '=' anywhere selects the form with named settings; otherwise the text is cut at '/' and ':',
// so "db1:5433/jobs" gives host db1, port 5433 and database jobs. Parts that are not given stay
// empty. On failure spec may already hold some of them.
bool ParseServerSpec(const std::string& text, ServerSpec& spec, std::string& error) {
    spec = ServerSpec{};
    const std::string t(plat::TrimBlanks(text));
    if (t.empty()) {
        error = "no database server was given";
        return false;
    }
    if (t.find('=') != std::string::npos) {
        std::size_t i = 0;
        while (i < t.size()) {
            while (i < t.size() && plat::IsBlank(t[i])) ++i;
            if (i >= t.size()) break;
            // Everything before the '=' is the key, so a stray word joins the next key: "fast
            // host=db1" gives the key "fast host", which is refused below.
            const std::size_t eq = t.find('=', i);
            if (eq == std::string::npos) {
                error = "a server setting without '=' in '" + t + "'";
                return false;
            }
            const std::string key = plat::LowerAscii(plat::TrimBlanks(std::string_view(t).substr(i, eq - i)));
            std::size_t j = eq + 1;
            std::string value;
            while (j < t.size() && !plat::IsBlank(t[j])) value += t[j++];
            i = j;
            if (key == "host") spec.host = value;
            else if (key == "port") spec.port = value;
            else if (key == "dbname") spec.dbname = value;
            else if (key == "user") spec.user = value;
            else if (key == "sslmode") spec.sslmode = value;
            else {
                // Passwords come from libpq's own password file, never from this text.
                error = "the server setting '" + key + "' is not accepted (host, port, dbname, user, sslmode)";
                return false;
            }
        }
        return true;
    }
    std::string rest = t;
    // The database name is cut off first, so a colon in it is not taken for the port. As the first
    // slash counts, a socket folder can be given only in the host= form.
    const std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        spec.dbname = rest.substr(slash + 1);
        rest.resize(slash);
    }
    const std::size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
        spec.port = rest.substr(colon + 1);
        rest.resize(colon);
    }
    spec.host = rest;
    // An empty port passes and is later left out of the connection settings.
    for (char c : spec.port)
        if (c < '0' || c > '9') {
            error = "the port '" + spec.port + "' is not a number";
            return false;
        }
    return true;
}

std::unique_ptr<Connection> OpenPostgres(const ServerSpec& spec, const Limits& limits, std::string& error) {
    std::vector<const char*> keys, values;
    auto add = [&](const char* k, const std::string& v) {
        // An empty setting is left out, so libpq uses its own default for it. The pointers refer
        // to the caller's strings, which must live until the connection is made.
        if (v.empty()) return;
        keys.push_back(k);
        values.push_back(v.c_str());
    };
    add("host", spec.host);
    add("port", spec.port);
    add("dbname", spec.dbname);
    add("user", spec.user);
    add("sslmode", spec.sslmode);
    keys.push_back("client_encoding");
    // The texts sent and received are converted as UTF-8 in Text and Read, so the session must use
    // it whatever the database's own encoding is.
    values.push_back("UTF8");
    // ISO dates; a statement, and its wait for a lock another session holds,
    // is stopped at its time.
    const std::string options = "-c DateStyle=ISO,YMD -c lock_timeout=" +
                                std::to_string(Postgres::LockWaitMs(limits)) +
                                " -c statement_timeout=" + std::to_string(limits.seconds * 1000);
    keys.push_back("options");
    values.push_back(options.c_str());
    // A null entry ends both lists for libpq.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument 0 keeps libpq from expanding a database name that contains '=' into
    // further connection settings.
    PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // libpq normally returns an object for a failed connection too. Its message has to be
        // copied before PQfinish frees it.
        error = c ? Message(c) : "out of memory";
        if (c) PQfinish(c);
        return nullptr;
    }
    // From here the Postgres object owns the connection and finishes it.
    return std::make_unique<Postgres>(c, limits);
}

}  // namespace rowlink::detail

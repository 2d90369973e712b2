// The file back-end: SQLite 3 in WAL mode, one statement per call, no
// attaching of other files and no extensions. Every client's calls run on a
// thread of their own, each data source with a connection of its own, so a
// writer meeting another's write lock waits for it (within the statement's
// time bound) on its own thread; readers never wait for writers.
#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "jobdb/rowlink/detail/Backend.h"
#include "platform/core/Ascii.h"

namespace rowlink::detail {
namespace {

using namespace win;

int Authorize(void*, int action, const char* a, const char* b, const char*, const char*) {
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
    if (action == SQLITE_FUNCTION && b && plat::EqualsNoCase(b, "load_extension")) return SQLITE_DENY;
    (void)a;
    return SQLITE_OK;
}

// Only blanks and comments may follow the one statement.
bool OnlyTrivia(const char* p) {
    while (*p) {
        if (plat::IsBlank(*p) || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* e = std::strstr(p + 2, "*/");
            if (!e) return true;
            p = e + 2;
        } else {
            return false;
        }
    }
    return true;
}

// The writers of one file in this process take turns here: a writer waits
// for its turn on a condition rather than in SQLite's sleeps, so the lock
// passes from one client to the next at once. The turn is held from a
// connection's first writing statement until its transaction ends.
class WriteTurn {
public:
    // The turn of the file with this device and inode, shared by its
    // connections in this process.
    static std::shared_ptr<WriteTurn> Of(dev_t dev, ino_t ino) {
        static std::mutex registry;
        static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<WriteTurn>> turns;
        std::lock_guard<std::mutex> lock(registry);
        auto& slot = turns[{dev, ino}];
        auto turn = slot.lock();
        if (!turn) slot = turn = std::make_shared<WriteTurn>();
        for (auto it = turns.begin(); it != turns.end();) it = it->second.expired() ? turns.erase(it) : std::next(it);
        return turn;
    }
    enum class Taken { Yes, TimedOut, HeldByThisThread };
    // A client's calls all run on one thread: when another connection of
    // that same thread (another data source of the same client) holds the
    // turn, waiting could never end, and the call fails at once.
    Taken Take(const void* who, std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(m_);
        const auto self = std::this_thread::get_id();
        const auto free = [&] { return owner_ == nullptr || owner_ == who; };
        if (!free() && ownerThread_ == self) return Taken::HeldByThisThread;
        if (!cv_.wait_until(lock, deadline, free)) return Taken::TimedOut;
        owner_ = who;
        ownerThread_ = self;
        return Taken::Yes;
    }
    void Give(const void* who) {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (owner_ != who) return;
            owner_ = nullptr;
        }
        cv_.notify_one();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    const void* owner_ = nullptr;
    std::thread::id ownerThread_;
};

// BEGIN IMMEDIATE or BEGIN EXCLUSIVE: a transaction that writes from its start.
bool BeginsWriting(const std::string& sql) {
    const std::string s = plat::LowerAscii(sql);
    std::size_t i = 0;
    while (i < s.size() && plat::IsBlank(s[i])) ++i;
    if (s.compare(i, 5, "begin") != 0) return false;
    return s.find("immediate", i) != std::string::npos || s.find("exclusive", i) != std::string::npos;
}

class Sqlite final : public Connection {
public:
    Sqlite(sqlite3* db, const Limits& limits, std::shared_ptr<WriteTurn> turn)
        : db_(db), limits_(limits), turn_(std::move(turn)) {
        // A statement that runs past its time is interrupted, and a lock is
        // waited for no longer than the statement may take.
        sqlite3_progress_handler(db_, 20000, &Sqlite::Progress, this);
        sqlite3_busy_handler(db_, &Sqlite::Busy, this);
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.seconds);
    }
    ~Sqlite() override { Close(); }
    bool IsOpen() const override { return db_ != nullptr; }
    bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }
    void Close() override {
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
        GiveTurn();
    }

    // Puts the file in write-ahead-log mode (nothing to do when it is): not
    // a write of the clients', so it takes no write turn; a connection in
    // rollback mode writing the file is waited for.
    bool UseLog(std::string& error) {
        // While another connection checkpoints or recovers the log, SQLite
        // can answer busy here without asking the busy handler: the mode is
        // asked again, as a lock is waited for, until the deadline.
        for (int count = 0;; ++count) {
            const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) return true;
            if ((rc & 0xff) != SQLITE_BUSY || !Busy(this, count)) break;
        }
        error = ErrorText();
        return false;
    }

    bool Run(const std::string& sql, const std::vector<const VARIANT*>& values, const std::vector<VARTYPE>& types,
             Result* out, std::string& error) override {
        if (!db_) {
            error = "the database is not open";
            return false;
        }
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.seconds);
        timedOut_ = false;
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, &tail) != SQLITE_OK) {
            error = ErrorText();
            return false;
        }
        if (!st) {
            error = "the SQL text holds no statement";
            return false;
        }
        if (tail && !OnlyTrivia(tail)) {
            sqlite3_finalize(st);
            error = "only one SQL statement may be given at a time";
            return false;
        }
        struct GiveAtEnd {
            Sqlite* s;
            ~GiveAtEnd() {
                if (s->db_ && sqlite3_get_autocommit(s->db_)) s->GiveTurn();
            }
        } giveAtEnd{this};
        if (!sqlite3_stmt_readonly(st) || BeginsWriting(sql)) {
            const auto taken = TakeTurn();
            if (taken != WriteTurn::Taken::Yes) {
                sqlite3_finalize(st);
                error = taken == WriteTurn::Taken::TimedOut
                            ? LockedText()
                            : "another data source of this client holds a transaction open on this database file; "
                              "commit or roll it back first: nothing was written";
                return false;
            }
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!Bind(st, int(i) + 1, *values[i], i < types.size() ? types[i] : VARTYPE(VT_EMPTY), error)) {
                sqlite3_finalize(st);
                return false;
            }
        }
        const int n = sqlite3_column_count(st);
        if (out) {
            out->columns.clear();
            out->rows.clear();
            out->held.Release();
            for (int c = 0; c < n; ++c) {
                Column col;
                col.name = sqlite3_column_name(st, c) ? sqlite3_column_name(st, c) : "";
                const char* t = sqlite3_column_table_name(st, c);
                const char* o = sqlite3_column_origin_name(st, c);
                col.table = t ? t : "";
                col.origin = o ? o : "";
                const char* decl = sqlite3_column_decltype(st, c);
                col.vt = decl ? TypeOfDeclared(decl) : VARTYPE(VT_EMPTY);
                out->columns.push_back(std::move(col));
            }
        }
        int rc;
        std::size_t bytes = 0;
        std::string bound;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!out) continue;
            if (out->rows.size() >= limits_.rows) {
                bound = RowBoundText(limits_);
                break;
            }
            std::vector<Var> row(static_cast<std::size_t>(n));
            std::size_t rowBytes = sizeof row + 16;  // the row's own block
            for (int c = 0; c < n; ++c) {
                Read(st, c, out->columns[std::size_t(c)].vt, row[std::size_t(c)].get());
                rowBytes += ValueBytes(row[std::size_t(c)].get());
            }
            bytes += rowBytes;
            if (bytes > limits_.bytes) {
                bound = ByteBoundText(limits_);
                break;
            }
            if (!out->held.Take(rowBytes, limits_.total)) {
                bound = TotalBoundText(limits_);
                break;
            }
            out->rows.push_back(std::move(row));
        }
        if (!bound.empty() || rc != SQLITE_DONE) {
            error = !bound.empty() ? bound : ErrorText();
            sqlite3_finalize(st);
            if (out) {
                out->rows.clear();
                out->rows.shrink_to_fit();
                out->held.Release();
            }
            return false;
        }
        sqlite3_finalize(st);
        return true;
    }

    bool PrimaryKey(const std::string& table, std::vector<std::string>& columns, std::string& error) override {
        return TextColumn(*this, "SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", table, columns, error);
    }

    std::string Quote(const std::string& id) const override { return QuoteIdentifier(id); }
    std::string Placeholder(int i) const override { return "?" + std::to_string(i); }
    std::string RowIdentity() const override { return "rowid"; }
    std::string NullSafeEquals() const override { return "IS"; }
    std::string LockRows() const override { return ""; }
    // The write lock is taken at once: a transaction that read first could
    // not take it later while another connection has written.
    std::string BeginWrite() const override { return "BEGIN IMMEDIATE"; }
    std::string Rewrite(const std::string& sql) const override { return sql; }

    bool Tables(Result& out, std::string& error) override {
        return Run("SELECT NULL AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, name AS TABLE_NAME, "
                   "CASE type WHEN 'view' THEN 'VIEW' ELSE 'TABLE' END AS TABLE_TYPE FROM sqlite_schema "
                   "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%' ORDER BY name",
                   {}, {}, &out, error);
    }
    bool Columns(Result& out, std::string& error) override {
        return Run("SELECT m.name AS TABLE_NAME, p.name AS COLUMN_NAME, p.cid + 1 AS ORDINAL_POSITION, "
                   "p.type AS DATA_TYPE FROM sqlite_schema m, pragma_table_info(m.name) p "
                   "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.name, p.cid",
                   {}, {}, &out, error);
    }

private:
    static bool Bind(sqlite3_stmt* st, int i, const VARIANT& v, VARTYPE, std::string& error) {
        int rc = SQLITE_OK;
        switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL: rc = sqlite3_bind_null(st, i); break;
        case VT_I2: rc = sqlite3_bind_int(st, i, v.iVal); break;
        case VT_I4: rc = sqlite3_bind_int(st, i, v.lVal); break;
        case VT_BOOL: rc = sqlite3_bind_int(st, i, v.boolVal ? -1 : 0); break;
        case VT_R4: rc = sqlite3_bind_double(st, i, double(v.fltVal)); break;
        case VT_R8: rc = sqlite3_bind_double(st, i, v.dblVal); break;
        case VT_DATE: rc = sqlite3_bind_double(st, i, v.date); break;
        case VT_BSTR: {
            const std::string s = plat::com::Utf8(v.bstrVal);
            rc = sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: error = "a value of this type cannot be stored"; return false;
        }
        if (rc != SQLITE_OK) {
            error = sqlite3_errstr(rc);
            return false;
        }
        return true;
    }

    static void Read(sqlite3_stmt* st, int c, VARTYPE vt, VARIANT& out) {
        const int storage = sqlite3_column_type(st, c);
        if (storage == SQLITE_NULL) {
            out.vt = VT_NULL;
            return;
        }
        auto text = [&] {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            return std::string(p ? p : "", std::size_t(sqlite3_column_bytes(st, c)));
        };
        VARTYPE want = vt;
        if (want == VT_EMPTY)
            want = storage == SQLITE_INTEGER ? VT_I4 : storage == SQLITE_FLOAT ? VT_R8 : VT_BSTR;
        if (want == VT_DATE && storage == SQLITE_TEXT) {
            double d;
            if (ParseDateText(text(), d)) {
                out.vt = VT_DATE;
                out.date = d;
                return;
            }
            want = VT_BSTR;
        }
        if (want != VT_BSTR && storage == SQLITE_TEXT) {
            // A text in a numeric column: its number when it is one, else the text.
            VARIANT t, r;
            VariantInit(&t);
            VariantInit(&r);
            t.vt = VT_BSTR;
            t.bstrVal = plat::com::AllocBstr(std::string_view(text()));
            if (VariantChangeType(&r, &t, 0, want) == S_OK) {
                VariantClear(&t);
                out = r;
                return;
            }
            out = t;
            return;
        }
        const sqlite3_int64 i = sqlite3_column_int64(st, c);
        const double d = sqlite3_column_double(st, c);
        switch (want) {
        case VT_I4:
            if (storage == SQLITE_INTEGER && i >= INT32_MIN && i <= INT32_MAX) {
                out.vt = VT_I4;
                out.lVal = LONG(i);
            } else {
                out.vt = VT_R8;
                out.dblVal = d;
            }
            return;
        case VT_I2:
            if (storage == SQLITE_INTEGER && i >= INT16_MIN && i <= INT16_MAX) {
                out.vt = VT_I2;
                out.iVal = SHORT(i);
            } else {
                out.vt = VT_R8;
                out.dblVal = d;
            }
            return;
        case VT_BOOL: out.vt = VT_BOOL, out.boolVal = (storage == SQLITE_INTEGER ? i != 0 : d != 0) ? -1 : 0; return;
        case VT_R4: out.vt = VT_R4, out.fltVal = float(d); return;
        case VT_R8: out.vt = VT_R8, out.dblVal = d; return;
        case VT_DATE: out.vt = VT_DATE, out.date = d; return;
        default: {
            const std::string s = storage == SQLITE_BLOB ? std::string() : text();
            out.vt = VT_BSTR;
            out.bstrVal = plat::com::AllocBstr(std::string_view(s));
            return;
        }
        }
    }

    WriteTurn::Taken TakeTurn() {
        if (holding_ || !turn_) return WriteTurn::Taken::Yes;
        const auto taken = turn_->Take(this, deadline_);
        holding_ = taken == WriteTurn::Taken::Yes;
        return taken;
    }
    void GiveTurn() {
        if (holding_ && turn_) turn_->Give(this);
        holding_ = false;
    }

    std::string LockedText() const {
        return "the database file stayed locked by another writer for " + std::to_string(limits_.seconds) +
               " seconds (setting MaxQuerySeconds of [JobStore]); nothing was written: try again";
    }

    std::string ErrorText() const {
        if (timedOut_) return TimeBoundText(limits_);
        if ((sqlite3_extended_errcode(db_) & 0xff) == SQLITE_BUSY) {
            if (sqlite3_extended_errcode(db_) == SQLITE_BUSY_SNAPSHOT)
                return "another client changed the database since this transaction first read it; nothing was "
                       "written: roll the transaction back and repeat it";
            return LockedText();
        }
        return sqlite3_errmsg(db_);
    }

    // Another connection holds the lock: wait a little and try again, in
    // short steps so that a writer is let on soon after the lock is free,
    // until the statement's time is up.
    static int Busy(void* self, int count) {
        auto* s = static_cast<Sqlite*>(self);
        if (std::chrono::steady_clock::now() >= s->deadline_) return 0;
        std::this_thread::sleep_for(std::chrono::microseconds(count < 8 ? 100 << count : 10000));
        return 1;
    }

    static int Progress(void* self) {
        auto* s = static_cast<Sqlite*>(self);
        if (std::chrono::steady_clock::now() < s->deadline_) return 0;
        s->timedOut_ = true;
        return 1;
    }

    sqlite3* db_;
    Limits limits_;
    std::shared_ptr<WriteTurn> turn_;
    bool holding_ = false;  // this connection has the file's write turn
    std::chrono::steady_clock::time_point deadline_{};
    bool timedOut_ = false;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& pathText, const Limits& limits, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = fs::absolute(pathText, ec);  // never read as a URI
    if (pathText.empty() || ec) {
        error = "no database file was given";
        return nullptr;
    }
    const std::string missing = "cannot open the database file " + path.string() +
                                ": it does not exist or cannot be read";
    if (!fs::is_regular_file(path, ec)) {
        error = missing;
        return nullptr;
    }
    // The file is opened by SQLite alone. Closing any other descriptor of it
    // in this process would drop the POSIX locks SQLite holds on it for every
    // connection of the process, and another process could then take the
    // write-ahead log away from under the server.
    sqlite3* db = nullptr;
    // Opening never creates a file.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const int rc = db ? sqlite3_errcode(db) : SQLITE_NOMEM;
        error = (rc & 0xff) == SQLITE_CANTOPEN ? missing : db ? sqlite3_errmsg(db) : "out of memory";
        if (db) sqlite3_close_v2(db);
        return nullptr;
    }
    // The header, read through SQLite's own descriptor.
    char head[32] = {};
    sqlite3_int64 size = 0;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        error = missing;
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (size > 0) {
        const int rc = file->pMethods->xRead(file, head, int(sizeof head), 0);  // a short read fills with zeros
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) {
            error = missing;
            sqlite3_close_v2(db);
            return nullptr;
        }
    }
    if (std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0) {
        error = path.string() +
                " is a Microsoft Access (Jet) database; convert it to SQLite first (for example with the "
                "mdbtools package)";
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (size > 0 && std::memcmp(head, "SQLite format 3", 16) != 0) {
        error = path.string() + " is not an SQLite database";
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Another connection may be writing the file: the switch to the log waits
    // for it as a statement does.
    struct stat info {};
    std::shared_ptr<WriteTurn> turn;
    if (::stat(path.c_str(), &info) == 0) turn = WriteTurn::Of(info.st_dev, info.st_ino);
    auto conn = std::make_unique<Sqlite>(db, limits, std::move(turn));
    if (!conn->UseLog(error)) return nullptr;
    sqlite3_set_authorizer(db, Authorize, nullptr);
    return conn;
}

}  // namespace rowlink::detail

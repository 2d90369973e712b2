// The conversion of an older job database: missing fields are added with
// their defaults, short text fields widened, both files in one transaction
// each, after a copy of each to "<name>.bak".
#include "jobdb/jobdbmigrate/Migrator.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "jobdb/schema/Schema.h"
#include "platform/core/Ascii.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace jobdbmigrate {
namespace {

namespace fs = std::filesystem;

// Brings a pair of SQLite files up to the current schema, or writes a new pair from scripts.
// Migrate resolves both paths, opens and checks both files, copies each, and then holds a write
// transaction on both while ConvertTable adds and fills columns and Widen edits declared sizes.
// The columns must be added before the widening, because one of the widened fields may have only
// just been added. Steps report by returning false with a message in a shared error string, and
// the first failure stops the chain. Two files mean two commits, so a failure of the second one is
// undone by copying the first file's backup over it.
constexpr const char* kSchedule = "quillor.sch";
constexpr const char* kData = "ftdata.mdb";

// One field to add: its declared type and the value every row that holds
// nothing gets (none for "no default").
struct Field {
    // The spelling used when the column is added; an existing column that differs only in letter
    // case is kept under its own name.
    const char* name;
    const char* type;
    // Int and Real choose how value is bound; with None the value is ignored and old rows keep
    // NULL.
    enum { None, Int, Real } kind;
    double value;
};

// A text field whose declared size must be at least size. The flag schedule picks the file: true
// for the schedule database, false for the data database. The table and the field must both exist
// when Widen runs, or the whole migration fails.
struct Widening {
    bool schedule;
    const char* table;
    const char* field;
    int size;
};

// In the order the fields come into their tables.
const Field kPartFields[] = {
    {"Priority", "SMALLINT", Field::Int, 1},  {"UseCommonCut", "YESNO", Field::Int, 0},
    {"est_hrs", "DOUBLE", Field::None, 0},    {"wo_no", "VARCHAR(8)", Field::None, 0},
    {"rout_no", "VARCHAR(7)", Field::None, 0}, {"Rotation_Angle", "SINGLE", Field::Real, 0},
};
// Existing order lines get 0 here, not NULL.
const Field kOrderDetailFields[] = {{"QtyNotNest", "SMALLINT", Field::Int, 0}};
// No default: rows that were there before hold NULL in the new column.
const Field kMaterialFields[] = {{"PathSknFile", "VARCHAR(255)", Field::None, 0}};
const Field kQuoteFields[] = {{"priority", "SMALLINT", Field::Int, 1}};

// Part.rout_no is also in kPartFields as VARCHAR(7): a table without it gets the column at 7 first
// and is then brought to 8 here, the same as a table that already had it at 7.
const Widening kWidenings[] = {
    {true, "Customer", "CustomerName", 255},      {true, "Material Group", "MaterialGroupName", 255},
    {true, "Operation", "Description", 255},      {true, "Part", "PartNumber", 255},
    {true, "Part Inventory", "PathPartFile", 255}, {true, "Part Inventory", "CustomerName", 255},
    {true, "Part Inventory", "MaterialName", 255}, {true, "Part", "rout_no", 8},
    {false, "quoteassembly", "rout_no", 8},
};

// Table names such as Order Detail hold a space and cannot be bound as parameters, so they go into
// the SQL as quoted identifiers. A quote inside the name is doubled: a"b becomes "a""b".
std::string Quote(const std::string& id) {
    std::string q = "\"";
    for (char c : id) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Owns one SQLite connection together with the path used in its messages. It is passed by
// reference throughout: a copy would close the same handle a second time.
class Db {
public:
    ~Db() {
        // Closing also rolls back a transaction that is still open, so an early return does not
        // leave half a change behind.
        if (db) sqlite3_close_v2(db);
    }
    sqlite3* db = nullptr;
    std::string name;  // for messages

    // Returns false in every case, so a caller can write "return d.Fail(...)". SQLite's message is
    // that of the latest call on this connection, so Fail has to come before any further call on
    // it.
    bool Fail(std::string& error, const std::string& what) const {
        error = name + ": " + what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string());
        return false;
    }
    // Runs one or more statements separated by semicolons and stops at the first that fails, which
    // is how Create runs a whole schema script. Result rows are dropped.
    bool Exec(const std::string& sql, std::string& error) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            error = name + ": " + (msg ? msg : sqlite3_errmsg(db));
            // The message was allocated by SQLite and must go back through its own free function;
            // a null pointer is accepted.
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
    // Runs a statement with text parameters; rows of text to out.
    bool Query(const std::string& sql, const std::vector<std::string>& params,
               std::vector<std::vector<std::string>>* out, std::string& error) {
        sqlite3_stmt* st = nullptr;
        // Only the first statement of the text is prepared, so sql must hold a single statement
        // here, unlike in Exec.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return Fail(error, "cannot prepare");
        // SQLite numbers parameters from 1, so params[0] fills ?1. SQLITE_TRANSIENT makes SQLite
        // take its own copy of the text.
        for (std::size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, int(i) + 1, params[i].c_str(), -1, SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Without out the rows are still stepped through, so the statement runs to its end and
            // its errors show up.
            if (!out) continue;
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // NULL becomes an empty string, so a caller cannot tell the two apart in the
                // result.
                row.push_back(t ? t : "");
            }
            out->push_back(std::move(row));
        }
        // Finalized on success and failure alike, as a statement left over would keep the
        // connection from closing fully. The result of the last step stays in rc for the test that
        // follows.
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Fail(error, "cannot run " + sql.substr(0, 40));
        return true;
    }
};

// Checks run from cheap to thorough: a regular file, an SQLite open without the create flag, a
// look at the first bytes, then a real read of the schema. On failure d may already hold a handle,
// which its destructor closes.
bool OpenExisting(Db& d, const std::string& path, std::string& error) {
    d.name = path;
    std::error_code ec;
    const std::string missing = path + ": the database file is missing or cannot be read";
    // The overload with an error code reports a bad path through its result and does not throw.
    if (!fs::is_regular_file(path, ec)) {
        error = missing;
        return false;
    }
    // Only SQLite opens the file: closing a descriptor of our own would drop
    // every lock SQLite holds on it in this process.
    if (sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The low byte of an extended result code is the primary code: 526 (a directory) & 0xff is
        // 14, SQLITE_CANTOPEN. The case gets the same message as a missing file.
        if (d.db && (sqlite3_errcode(d.db) & 0xff) == SQLITE_CANTOPEN) {
            error = missing;
            return false;
        }
        return d.Fail(error, "cannot open");
    }
    // The header, read through SQLite's own descriptor.
    char head[20] = {};
    // SQLite hands out its own file object, so the bytes are read without a second descriptor. If
    // any step fails or the file is empty, head stays zero and the comparison below finds no
    // match.
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(d.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods &&
        file->pMethods->xFileSize(file, &size) == SQLITE_OK && size > 0)
        file->pMethods->xRead(file, head, int(sizeof head), 0);  // a short read fills with zeros
    // The format name starts at byte 4 and is 15 characters long, so the comparison ends at byte
    // 19, inside the 20 bytes read.
    if (std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0) {
        error = path + ": a Microsoft Access (Jet) database; convert it to SQLite first (mdbtools)";
        return false;
    }
    // No waiting: if another connection holds a conflicting lock, the statement fails at once with
    // a busy error and the user gets the message.
    sqlite3_busy_timeout(d.db, 0);
    // Reading the schema proves it is a database before anything changes.
    return d.Query("SELECT count(*) FROM sqlite_schema", {}, nullptr, error);
}

// Copies through SQLite's backup interface and not as a plain file, so committed pages that still
// sit in the write-ahead log are included. An earlier .bak is overwritten. It has to run before
// the migration changes anything, as Restore depends on it.
bool Backup(Db& d, const std::string& path, std::string& error) {
    const std::string bak = path + ".bak";
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(bak.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = bak + ": cannot write the copy";
        sqlite3_close_v2(dest);
        return false;
    }
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", d.db, "main");
    // A step of -1 copies all remaining pages in one call; any result but SQLITE_DONE counts as
    // failure, a busy source included.
    const bool ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    sqlite3_backup_finish(b);
    // The backup calls leave their error on the destination connection, so the message is taken
    // from dest, after the finish and before the close.
    if (!ok) error = bak + ": cannot write the copy: " + sqlite3_errmsg(dest);
    sqlite3_close_v2(dest);
    return ok;
}

// The reverse of Backup: writes the .bak content over the database. The caller must have closed
// its own connection to path first. On failure the text is appended to error, so the reason that
// made the restore necessary stays readable.
bool Restore(const std::string& path, std::string& error) {
    sqlite3* src = nullptr;
    sqlite3* dest = nullptr;
    // If the first open fails the second is not tried and dest stays null; closing a null handle
    // below does nothing.
    bool ok = sqlite3_open_v2((path + ".bak").c_str(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(path.c_str(), &dest, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        sqlite3_backup_finish(b);
    }
    sqlite3_close_v2(src);
    sqlite3_close_v2(dest);
    if (!ok) error += "; restoring " + path + " from its .bak copy failed too";
    return ok;
}

// The table's name as stored (names match without regard to case).
bool TableName(Db& d, const std::string& table, std::string& stored, std::string& sql, std::string& error) {
    std::vector<std::vector<std::string>> rows;
    if (!d.Query("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", {table},
                 &rows, error))
        return false;
    // A missing table ends the migration; it is not created here.
    if (rows.empty()) {
        error = d.name + ": the table \"" + table + "\" is missing";
        return false;
    }
    // Later statements use the stored spelling, because Widen compares the name in sqlite_schema
    // exactly.
    stored = rows[0][0];
    sql = rows[0][1];
    return true;
}

// For each field, finds the column or adds it, then gives rows holding NULL the default. Table and
// column are looked up afresh on each call, so a second run finds the columns present and no NULL
// left to fill.
bool ConvertTable(Db& d, const std::string& table, const Field* fields, std::size_t count, std::string& error) {
    std::string stored, sql;
    if (!TableName(d, table, stored, sql, error)) return false;
    // Read once before the loop; the columns added below are not in it, which is fine as long as
    // fields names no column twice.
    std::vector<std::vector<std::string>> cols;
    if (!d.Query("SELECT name FROM pragma_table_info(?1)", {stored}, &cols, error)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const Field& f = fields[i];
        std::string name;
        for (auto& c : cols)
            if (plat::EqualsNoCase(c[0], f.name)) name = c[0];  // an existing "priority" is "Priority"
        if (name.empty()) {
            name = f.name;
            // Column names and types cannot be bound, so the statement is put together as text;
            // the type comes from the constant tables above.
            if (!d.Exec("ALTER TABLE " + Quote(stored) + " ADD COLUMN " + Quote(name) + " " + f.type, error))
                return false;
        }
        // Fields without a default need no update, whether just added or already there.
        if (f.kind == Field::None) continue;
        sqlite3_stmt* st = nullptr;
        // Only NULL is replaced: with default 1, a row holding 5 keeps 5 and a row holding NULL
        // gets 1. The statement is prepared after the ALTER TABLE, since the column has to exist
        // by then.
        const std::string update = "UPDATE " + Quote(stored) + " SET " + Quote(name) + " = ?1 WHERE " + Quote(name) +
                                   " IS NULL";
        if (sqlite3_prepare_v2(d.db, update.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return d.Fail(error, "cannot fill " + table + "." + name);
        if (f.kind == Field::Int) sqlite3_bind_int(st, 1, int(f.value));
        else sqlite3_bind_double(st, 1, f.value);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return d.Fail(error, "cannot fill " + table + "." + name);
    }
    return true;
}

// Where a column's definition lies in a CREATE TABLE text: the byte range of
// the size digits of its type, "(50)" -> "50".
bool FindSize(const std::string& sql, const std::string& field, std::size_t& begin, std::size_t& end, bool& found) {
    // The result and found say different things. False means the text could not be followed, true
    // with found false means there is no such column, and true with found true and an untouched
    // range means the column declares no size.
    found = false;
    // The first parenthesis opens the column list; the scan then takes one name and one definition
    // per pass.
    std::size_t i = sql.find('(');
    if (i == std::string::npos) return false;
    ++i;
    while (i < sql.size()) {
        while (i < sql.size() && (plat::IsBlank(sql[i]) || sql[i] == ',')) ++i;
        // The column (or constraint) name.
        std::string name;
        if (i < sql.size() && (sql[i] == '"' || sql[i] == '[' || sql[i] == '`')) {
            // A bracket closes with its counterpart, while a double quote or backtick closes with
            // itself.
            const char close = sql[i] == '[' ? ']' : sql[i];
            const std::size_t e = sql.find(close, i + 1);
            if (e == std::string::npos) return false;
            name = sql.substr(i + 1, e - i - 1);
            i = e + 1;
        } else {
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_')) name += sql[i++];
        }
        // The rest of the definition, up to a comma outside parentheses.
        int depth = 0;
        // The search for the size starts behind the name, so parentheses inside a quoted name do
        // not count.
        const std::size_t defStart = i;
        while (i < sql.size()) {
            const char c = sql[i];
            // String literals are jumped over, so a comma or parenthesis in a DEFAULT text does
            // not end the definition. A doubled quote inside reads as two literals side by side,
            // which comes to the same end.
            if (c == '\'') {
                const std::size_t e = sql.find('\'', i + 1);
                i = e == std::string::npos ? sql.size() : e + 1;
                continue;
            }
            // Depth keeps DECIMAL(10,2) in one piece: its comma is met at depth 1. A closing
            // parenthesis at depth 0 is the end of the column list.
            if (c == '(') ++depth;
            if (c == ')') {
                if (depth == 0) break;
                --depth;
            }
            if (c == ',' && depth == 0) break;
            ++i;
        }
        if (!name.empty() && plat::EqualsNoCase(name, field)) {
            found = true;
            // If the next parenthesis lies at or beyond i, it belongs to a later column and this
            // one has no size.
            const std::size_t open = sql.find('(', defStart);
            if (open == std::string::npos || open >= i) return true;  // a type without a size: any length
            const std::size_t close = sql.find(')', open);
            // For [PartNumber] VARCHAR(50) begin lands on the 5 and end on the closing
            // parenthesis, so end - begin is 2.
            begin = open + 1;
            end = close;
            return close != std::string::npos && close <= i;
        }
        if (i < sql.size() && sql[i] == ')') break;
    }
    return true;
}

// Changes the size in the stored CREATE TABLE text without rebuilding the table. It writes to
// sqlite_schema directly, so it must run inside Migrate's transaction, where a failure can be
// rolled back.
bool Widen(Db& d, const std::string& table, const std::string& field, int size, std::string& error) {
    std::string stored, sql;
    if (!TableName(d, table, stored, sql, error)) return false;
    // Both start at 0, so a column without a size leaves e <= b and is taken as done below.
    std::size_t b = 0, e = 0;
    bool found = false;
    if (!FindSize(sql, field, b, e, found)) {
        error = d.name + ": cannot read the definition of \"" + table + "\"";
        return false;
    }
    if (!found) {
        error = d.name + ": the field \"" + table + "\".\"" + field + "\" is missing";
        return false;
    }
    if (e <= b) return true;  // no size declared: nothing to widen
    const std::string digits(plat::TrimBlanks(sql.substr(b, e - b)));
    long current = 0;
    for (char c : digits) {
        // Catches forms such as "10,2" or an expression, which are not a single number.
        if (c < '0' || c > '9') return true;  // not a plain size: left as it is
        current = current * 10 + (c - '0');
        // Stops before a long row of digits can overflow; by then the value is far above the sizes
        // asked for.
        if (current > 1000000) break;
    }
    // VARCHAR(50) against 255 goes on, VARCHAR(255) returns here, so a second run leaves the
    // schema text and its version alone.
    if (current >= size) return true;  // wide enough already; never narrowed
    // The declared size is only a name in the schema: the stored values,
    // keys, indexes and column order stay exactly as they are.
    const std::string widened = sql.substr(0, b) + std::to_string(size) + sql.substr(e);
    std::vector<std::vector<std::string>> v;
    // Read before the edit, so that the version can be raised by exactly one afterwards.
    if (!d.Query("PRAGMA schema_version", {}, &v, error) || v.empty()) return false;
    const long version = std::atol(v[0][0].c_str());
    // SQLite refuses an UPDATE of sqlite_schema unless this is on.
    if (!d.Exec("PRAGMA writable_schema = ON", error)) return false;
    // A direct edit does not raise the schema version by itself. Raising it makes other
    // connections drop their cached schema and read the new text.
    const bool ok = d.Query("UPDATE sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2",
                            {widened, stored}, nullptr, error) &&
                    d.Exec("PRAGMA schema_version = " + std::to_string(version + 1), error);
    // Switched off again after a failure too, with a separate string so that the message of the
    // failed update is not overwritten.
    std::string ignored;
    d.Exec("PRAGMA writable_schema = OFF", ignored);
    if (!ok) return false;
    std::vector<std::vector<std::string>> check;
    // A sound database answers with the single row "ok". Anything else returns false, and Migrate
    // then rolls this edit back with the rest.
    if (!d.Query("PRAGMA quick_check", {}, &check, error)) return false;
    if (check.empty() || check[0][0] != "ok") {
        error = d.name + ": the widened table \"" + table + "\" does not check out";
        return false;
    }
    return true;
}

}  // namespace

std::string ProfileFolder() { return win::GetProfileString("Morvalen", "QXZ_DEFAULT_NESTING_DB_PATH", "c:\\Zentrova\\"); }

bool DatabasePath(const std::string& folderIn, const char* name, std::string& path, std::string& error) {
    // The separator added follows the style of the text: "/tmp/jobs" gets a slash, while "c:\Jobs"
    // or a text with no separator gets a backslash. An empty folder stays empty.
    std::string folder = folderIn;
    // A folder without its final separator still means the folder.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos ? '/' : '\\';
    const std::string full = folder + name;
    // The limit applies to the text before mapping. With quillor.sch, 11 characters, a folder of
    // up to 244 characters including its separator fits: 244 + 11 = 255.
    if (full.size() > 255) {
        error = "the folder and the file name are longer than 255 characters: " + full.substr(0, 60) + "...";
        return false;
    }
    path = plat::MapPath(full).string();
    return true;
}

// The order carries the guarantee: both files are opened before the first copy is made, both
// copies exist before the first change, and both write locks are held before either file is
// converted.
bool Migrate(const std::string& folder, std::string& error) {
    std::string schedulePath, dataPath;
    if (!DatabasePath(folder, kSchedule, schedulePath, error) || !DatabasePath(folder, kData, dataPath, error))
        return false;
    Db schedule, data;
    if (!OpenExisting(schedule, schedulePath, error) || !OpenExisting(data, dataPath, error)) return false;
    if (!Backup(schedule, schedulePath, error) || !Backup(data, dataPath, error)) return false;
    // IMMEDIATE takes the write lock now and not at the first change, so another writer is noticed
    // before any work. If the second file is refused, the first is released; a rollback with no
    // transaction open merely fails, which is ignored.
    if (!schedule.Exec("BEGIN IMMEDIATE", error) || !data.Exec("BEGIN IMMEDIATE", error)) {
        std::string ignored;
        schedule.Exec("ROLLBACK", ignored);
        return false;
    }
    bool ok = ConvertTable(schedule, "Part", kPartFields, std::size(kPartFields), error) &&
              ConvertTable(schedule, "Order Detail", kOrderDetailFields, std::size(kOrderDetailFields), error) &&
              ConvertTable(schedule, "Material", kMaterialFields, std::size(kMaterialFields), error) &&
              ConvertTable(data, "quoteassembly", kQuoteFields, std::size(kQuoteFields), error);
    // Runs after the conversions, because Widen treats a field that is not there as an error.
    for (const Widening& w : kWidenings) {
        if (!ok) break;
        ok = Widen(w.schedule ? schedule : data, w.table, w.field, w.size, error);
    }
    // Rollback messages go here, so that error keeps the reason for the failure.
    std::string ignored;
    if (!ok) {
        schedule.Exec("ROLLBACK", ignored);
        data.Exec("ROLLBACK", ignored);
        return false;
    }
    // As long as neither commit has gone through, rolling back both files is enough.
    if (!schedule.Exec("COMMIT", error)) {
        schedule.Exec("ROLLBACK", ignored);
        data.Exec("ROLLBACK", ignored);
        return false;
    }
    if (!data.Exec("COMMIT", error)) {
        data.Exec("ROLLBACK", ignored);
        // The schedule file is already committed, so only its copy can bring it back. The
        // connection is closed before Restore opens the file, and the pointer is cleared so that
        // the destructor does not close it again.
        sqlite3_close_v2(schedule.db);
        schedule.db = nullptr;
        Restore(schedulePath, error);  // both or neither
        return false;
    }
    return true;
}

// Builds both databases under temporary names and renames them only after both are complete.
bool Create(const std::string& folder, std::string& error) {
    std::string paths[2];
    if (!DatabasePath(folder, kSchedule, paths[0], error) || !DatabasePath(folder, kData, paths[1], error))
        return false;
    // Both names are checked before anything is written, so one existing file is enough to refuse
    // the pair.
    for (const auto& p : paths)
        if (fs::exists(p)) {
            error = p + ": exists already; nothing was written";
            return false;
        }
    // One call serves both files, since they lie in the same folder.
    if (!plat::EnsureParentFolder(paths[0], &error)) return false;
    // Same order as paths: index 0 is the schedule database, index 1 the data database.
    const char* scripts[2] = {jobdb::schema::ScheduleScript(), jobdb::schema::DataScript()};
    std::string temps[2];
    for (int i = 0; i < 2; ++i) {
        // Written under a temporary name and renamed, so no half-made file is left.
        temps[i] = (fs::path(paths[i]).parent_path() / ("." + fs::path(paths[i]).filename().string() + ".new")).string();
        // Clears a leftover such as ".quillor.sch.new"; the script would otherwise run into tables
        // that exist already.
        fs::remove(temps[i]);
        Db d;
        d.name = paths[i];
        // The journal mode is set after the commit, because SQLite cannot switch to WAL inside a
        // transaction. The mode is kept in the file and so survives the rename.
        if (sqlite3_open_v2(temps[i].c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
            !d.Exec("BEGIN", error) || !d.Exec(scripts[i], error) || !d.Exec("COMMIT", error) ||
            !d.Exec("PRAGMA journal_mode = WAL", error)) {
            // Exec has already written its message; an empty error means that the open itself
            // failed.
            if (error.empty()) d.Fail(error, "cannot create");
            // Includes the current file, and the finished first one when the second fails.
            for (int j = 0; j <= i; ++j) fs::remove(temps[j]);
            return false;
        }
    }
    // Each Db went out of scope at the end of its pass, so the connections are closed and their
    // logs merged back before the files get their final names.
    for (int i = 0; i < 2; ++i) {
        std::error_code ec;
        fs::rename(temps[i], paths[i], ec);
        if (ec) {
            error = paths[i] + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace jobdbmigrate

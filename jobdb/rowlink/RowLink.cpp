// The adapters: connection texts, transactions as savepoints, the record set
// read whole at Open, its cursor and edit buffer, and the statements its
// writes become.
#include "jobdb/rowlink/RowLink.h"

#include <algorithm>
#include <exception>
#include <new>

#include "jobdb/rowlink/detail/Backend.h"
#include "platform/core/Ascii.h"
#include "platform/core/Paths.h"

using namespace win;
using rowlink::detail::Column;
using rowlink::detail::Connection;
using rowlink::detail::Result;
using rowlink::detail::Var;

// Chooses the back end when a CDataBaseAdapter is default-constructed: 0 takes ADO connection
// texts, 1 takes a file path. An existing adapter keeps the back end it was built with, but
// methods that test KnownSwitch() read this value at call time, so setting it to 5, say, makes
// them return their failure value without reporting an error.
LONG CDataBaseAdapter::m_DBType = 1;

namespace {

const char16_t kSource[] = u"JobStore";

// Builds the COM error object and hands it to the calling thread, where a client reads it with
// GetErrorInfo. The result is E_FAIL whatever the message, so callers can return or store it
// directly.
HRESULT Fail(const std::string& message) {
    const std::u16string d = plat::com::Utf16(message);
    CAdapterErrorInfo(E_FAIL, GUID_NULL, kSource, d.c_str(), nullptr, 0).Report();
    return E_FAIL;
}

// No exception leaves an adapter: running out of memory (or any other
// failure) in one call is that call's failure, with its text, and never the
// end of the server that every client shares.
void FailFromException(std::exception_ptr e) noexcept {
    try {
        // Rethrowing is how the type of a stored exception is recovered. bad_alloc derives from
        // std::exception, so its handler has to come first or the general one would take it.
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        Fail("out of memory: the call needed more memory than the server could give; nothing was changed");
    } catch (const std::exception& x) {
        Fail(std::string("the call failed: ") + x.what());
    } catch (...) {
        Fail("the call failed");
    }
}

// Runs f and turns an exception into the value given as failed, after its text has been reported.
// R is deduced from that argument and f's result is converted to it, which is why BeginTrans
// passes LONG(0) rather than 0.
template <class R, class F>
R Guard(R failed, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        FailFromException(std::current_exception());
    }
    return failed;
}

// The same value, as a record set reads it: the same type and contents (a
// value read in another type is compared in the type it was read in).
bool SameValue(const VARIANT& was, const VARIANT& now) {
    // Differing types are settled by converting the new value to the old type, then comparing once
    // more with equal types, so the recursion is one level deep. A value that does not fit counts
    // as changed: an old VT_I2 against a new VT_I4 of 70000 fails to convert and gives false. NULL
    // and EMPTY are not converted, since NULL against 0 or an empty text must count as a change.
    if (was.vt != now.vt) {
        if (was.vt == VT_NULL || now.vt == VT_NULL || was.vt == VT_EMPTY || now.vt == VT_EMPTY) return false;
        Var converted;
        if (FAILED(VariantChangeType(&converted.get(), &now, 0, was.vt))) return false;
        return converted.get().vt == was.vt && SameValue(was, converted.get());
    }
    switch (was.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_I2: return was.iVal == now.iVal;
    case VT_I4: return was.lVal == now.lVal;
    case VT_BOOL: return was.boolVal == now.boolVal;
    // NaN is unequal to itself, so two NaNs are matched explicitly. Without this a row holding one
    // would always look changed by someone else.
    case VT_R4: return was.fltVal == now.fltVal || (was.fltVal != was.fltVal && now.fltVal != now.fltVal);
    case VT_R8: return was.dblVal == now.dblVal || (was.dblVal != was.dblVal && now.dblVal != now.dblVal);
    case VT_DATE: return was.date == now.date;
    case VT_BSTR: return plat::com::View(was.bstrVal) == plat::com::View(now.bstrVal);
    // A type not listed above compares as different, so a checked Update or Delete of a row
    // holding such a value is refused. Add a case here when a back end starts to deliver a new
    // type.
    default: return false;
    }
}

bool KnownSwitch() { return CDataBaseAdapter::m_DBType == 0 || CDataBaseAdapter::m_DBType == 1; }

// The value of "Name=" in an ADO connection text, quotes removed.
std::string ConnectionValue(const std::string& text, const std::string& name) {
    // The search runs on the lowered copy and the value is cut from the original text, so its case
    // survives. This needs both strings to have the same length, which ASCII lowering keeps.
    const std::string lower = plat::LowerAscii(text);
    std::size_t pos = 0;
    const std::string want = plat::LowerAscii(name) + "=";
    while ((pos = lower.find(want, pos)) != std::string::npos) {
        // The name counts only at the start of the text or after a semicolon or blank, so looking
        // for "Provider" passes over "MyProvider=x" and goes on to the next match.
        if (pos == 0 || lower[pos - 1] == ';' || plat::IsBlank(lower[pos - 1])) break;
        pos += want.size();
    }
    if (pos == std::string::npos) return {};
    std::size_t start = pos + want.size();
    if (start < text.size() && text[start] == '\'') {
        // Quoted: up to the last quote before the end or before the next "';".
        const std::size_t end = text.find("';", start + 1);
        // A semicolon inside quotes stays part of the value: 'C:\a;b.mdb'; gives C:\a;b.mdb. When
        // the opening quote is the last one in the text, rfind returns that same position, stop
        // equals start and the result is empty.
        const std::size_t stop = end != std::string::npos ? end : text.rfind('\'');
        return stop > start ? text.substr(start + 1, stop - start - 1) : std::string();
    }
    const std::size_t end = text.find(';', start);
    return std::string(plat::TrimBlanks(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
}

}  // namespace

namespace rowlink::detail {

// One connection and its transaction depth, held by shared_ptr from adapters and record sets, so
// they all see the same open state and the same level. Level 0 means no transaction, 1 a real one,
// and higher levels are savepoints inside it.
class Database {
public:
    // Values other than 0 become 1, so the rest of the class needs to tell just two cases apart.
    explicit Database(int backEnd) : backEnd_(backEnd == 0 ? 0 : 1) {}

    int backEnd_;
    std::unique_ptr<Connection> conn;
    int level = 0;

    // Back end 1 takes the whole text as a file path. Back end 0 reads Provider and Data Source
    // from it: sqloledb leads to PostgreSQL, the Jet and ACE providers to an SQLite file. The old
    // connection is closed first, so a failed Open leaves the database closed and not on its
    // former connection.
    bool Open(const std::string& text) {
        Close();
        std::string error;
        if (backEnd_ == 1) {
            conn = OpenSqlite(plat::MapPath(text).string(), rowlink::detail::LimitsFromSettings(), error);
        } else {
            const std::string provider = plat::LowerAscii(ConnectionValue(text, "Provider"));
            const std::string source = ConnectionValue(text, "Data Source");
            if (provider == "sqloledb") {
                ServerSpec spec;
                // When the server text does not parse, conn stays null and error is filled, so the
                // check after the branches reports it like a failed connection.
                if (ParseServerSpec(source, spec, error))
                    conn = OpenPostgres(spec, rowlink::detail::LimitsFromSettings(), error);
            } else if (provider.rfind("microsoft.jet.oledb", 0) == 0 || provider.rfind("microsoft.ace.oledb", 0) == 0) {
                conn = OpenSqlite(plat::MapPath(source).string(), rowlink::detail::LimitsFromSettings(), error);
            } else {
                error = "unknown provider '" + provider + "' in the connection text";
            }
        }
        if (!conn) {
            Fail(error);
            return false;
        }
        return true;
    }
    // Opens a file on either back end, without going through a connection text.
    bool OpenFile(const std::string& path) {
        Close();
        std::string error;
        conn = OpenSqlite(plat::MapPath(path).string(), LimitsFromSettings(), error);
        if (!conn) Fail(error);
        return conn != nullptr;
    }
    bool OpenServer(const ServerSpec& spec) {
        Close();
        std::string error;
        if (backEnd_ != 0) error = "a database server is reached through ADO only";
        else conn = OpenPostgres(spec, LimitsFromSettings(), error);
        if (!conn) Fail(error);
        return conn != nullptr;
    }
    void Close() {
        conn.reset();
        // The depth belongs to the connection that has just gone. Left above 0, it would make the
        // next Begin issue a savepoint on a new connection that has no transaction.
        level = 0;
    }
    bool IsOpen() const { return conn && conn->IsOpen(); }

    // Sends one statement with its values and their types; out may be null when no rows are
    // wanted. On failure the text has already been reported here, so callers pass on false without
    // a message of their own, which would replace this one.
    bool Run(const std::string& sql, const std::vector<const VARIANT*>& v, const std::vector<VARTYPE>& t,
             Result* out) {
        if (!IsOpen()) {
            Fail("the database is not open");
            return false;
        }
        std::string error;
        const bool ran = conn->Run(sql, v, t, out, error);
        GiveBackMemory();  // a result refused on its way in gave its rows back
        if (!ran) {
            // A statement stopped in its time (or out of memory, or on a full
            // disk) ends the file back-end's transaction: say so, and count no
            // level that is gone.
            if (level > 0 && !conn->InTransaction()) {
                level = 0;
                error += "; the open transaction was rolled back";
            }
            Fail(error);
            return false;
        }
        return true;
    }

    // Returns the new depth, or 0 on failure with the depth unchanged. The first call starts the
    // transaction and gives 1; the second sets savepoint rowlink_2 and gives 2. The number in the
    // name is the level it opens, and Commit and Rollback rebuild the name from level, so the
    // three must agree.
    LONG Begin() {
        if (!IsOpen()) {
            Fail("the database is not open");
            return 0;
        }
        // A client's transaction is there to write: it takes the write lock
        // at its start, so none of its writes can be refused for a lock
        // another client took after it began.
        if (!Run(level == 0 ? conn->BeginWrite() : "SAVEPOINT rowlink_" + std::to_string(level + 1), {}, {}, nullptr)) return 0;
        return ++level;
    }
    // Ends the innermost level only: at 2 it releases rowlink_2 and the work still hangs on the
    // outer COMMIT. A failed statement returns before the count goes down, so the caller can still
    // roll back a level that survived.
    bool Commit() {
        if (level == 0) {
            Fail("no transaction is open");
            return false;
        }
        if (!Run(level == 1 ? "COMMIT" : "RELEASE SAVEPOINT rowlink_" + std::to_string(level), {}, {}, nullptr))
            return false;
        --level;
        return true;
    }
    bool Rollback() {
        if (level == 0) {
            Fail("no transaction is open");
            return false;
        }
        if (level == 1) {
            if (!Run("ROLLBACK", {}, {}, nullptr)) return false;
        } else {
            const std::string sp = "rowlink_" + std::to_string(level);
            // ROLLBACK TO undoes the work but leaves the savepoint standing, so it is released as
            // well. Otherwise the connection would hold one savepoint more than level says.
            if (!Run("ROLLBACK TO SAVEPOINT " + sp, {}, {}, nullptr) || !Run("RELEASE SAVEPOINT " + sp, {}, {}, nullptr))
                return false;
        }
        --level;
        return true;
    }
};

// Rows held in memory with a cursor, plus one edit buffer. Reads come from the current row, or
// from the buffer while an edit or a new row is pending; Set changes the buffer alone, and Update
// writes it to the database and then brings the row in memory up to date. The outcome of the
// latest operation is left in last.
class RecordSet {
public:
    RecordSet(std::shared_ptr<Database> db, int backEnd) : db_(std::move(db)), backEnd_(backEnd) {}
    ~RecordSet() {
        // Members are destroyed after this body ends, so the rows are dropped by hand first.
        // Otherwise GiveBackMemory would run while they are still held.
        result_ = Result{};
        GiveBackMemory();
    }
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    std::shared_ptr<Database> db_;
    int backEnd_;
    HRESULT last = S_OK;

    bool Ok() {
        last = S_OK;
        return true;
    }
    bool Bad(const std::string& message) {
        last = Fail(message);
        return false;
    }
    // For failures whose text has already been reported, such as those from Database::Run: it sets
    // the result and leaves that text in place.
    bool Bad() {
        last = E_FAIL;
        return false;
    }

    bool Open(const std::string& sql) {
        Close();
        if (!db_ || !db_->IsOpen()) return Bad("the database is not open");
        Result r;
        if (!db_->Run(db_->conn->Rewrite(sql), {}, {}, &r)) return Bad();
        // The text is kept as the caller gave it and not as rewritten, because Requery passes it
        // through Open, which rewrites it again.
        Adopt(std::move(r), sql);
        return Ok();
    }

    // Calls the connection directly and not through Run, so the error text arrives here and is
    // reported by Bad(error). The empty statement text given to Adopt is what later makes Requery
    // refuse this result.
    bool OpenSchema(int schema) {
        Close();
        if (!db_ || !db_->IsOpen()) return Bad("the database is not open");
        Result r;
        std::string error;
        bool ok;
        if (schema == 20) ok = db_->conn->Tables(r, error);
        else if (schema == 4) ok = db_->conn->Columns(r, error);
        else return Bad("schema " + std::to_string(schema) + " is not offered (20 tables, 4 columns)");
        if (!ok) return Bad(error);
        Adopt(std::move(r), "");
        writable_ = false;
        return Ok();
    }

    // Takes over a fresh result and derives from it the cursor, the field names, whether it may be
    // written and which columns form its key. Requery comes through here too, so each of these has
    // to be set anew.
    void Adopt(Result r, const std::string& sql) {
        result_ = std::move(r);
        GiveBackMemory();  // the result this one replaced
        sql_ = sql;
        open_ = true;
        deleted_.assign(result_.rows.size(), 0);
        live_ = result_.rows.size();
        // An empty result starts at -1, and since live_ is 0 both IsBOF and IsEOF are then true.
        pos_ = live_ ? 0 : -1;
        // A field that two joined tables both have is "Table.Field".
        // A join inside parentheses names a repeated column "Name:1"; it is the
        // column it comes from.
        for (auto& c : result_.columns) {
            // The suffix goes only if it is all digits and the part before it equals the source
            // column: "JobId:1" from JobId becomes "JobId", while an alias such as "Ratio:2" over
            // another column stays as it is.
            const std::size_t colon = c.name.rfind(':');
            if (colon == std::string::npos || colon + 1 >= c.name.size() || c.origin.empty()) continue;
            bool digits = true;
            for (std::size_t k = colon + 1; k < c.name.size(); ++k) digits = digits && std::isdigit(static_cast<unsigned char>(c.name[k]));
            if (digits && plat::EqualsNoCase(c.name.substr(0, colon), c.origin)) c.name.resize(colon);
        }
        const auto& cols = result_.columns;
        names_.clear();
        for (std::size_t i = 0; i < cols.size(); ++i) {
            // The count includes the column itself, so above 1 means another one shares the name.
            // Id from Jobs and Id from Users become "Jobs.Id" and "Users.Id"; a column without a
            // table keeps its bare name.
            int same = 0;
            for (const auto& c : cols) same += plat::EqualsNoCase(c.name, cols[i].name);
            names_.push_back(same > 1 && !cols[i].table.empty() ? cols[i].table + "." + cols[i].name : cols[i].name);
        }
        // Writes go to one table only, by names that are the result's own columns.
        writable_ = !cols.empty() && !sql.empty();
        // One computed column or one column of a second table makes the whole result read-only,
        // since the statements built later name just the table of column 0.
        for (const auto& c : cols)
            if (c.table.empty() || c.origin.empty() || !plat::EqualsNoCase(c.table, cols[0].table)) writable_ = false;
        // Holds positions in the result, not names. It is filled only when the whole primary key
        // was selected: with a key of (A, B) and only A in the result it stays empty, because A
        // alone could match several rows. Where then falls back to comparing values, and Update
        // and Delete skip the check for changes.
        key_.clear();
        if (writable_) {
            std::vector<std::string> pk;
            std::string error;
            if (db_->conn->PrimaryKey(cols[0].table, pk, error)) {
                for (const auto& k : pk) {
                    int found = -1;
                    for (std::size_t i = 0; i < cols.size(); ++i)
                        if (plat::EqualsNoCase(cols[i].origin, k)) found = int(i);
                    if (found < 0) {
                        key_.clear();
                        break;
                    }
                    key_.push_back(found);
                }
            }
        }
    }

    void Close() {
        open_ = false;
        // Update tests the mode and not open_, so this reset is what makes it refuse a closed
        // record set.
        mode_ = Mode::None;
        result_ = Result{};
        GiveBackMemory();
        deleted_.clear();
        buffer_.clear();
        names_.clear();
        live_ = 0;
        pos_ = -1;
    }

    bool IsOpen() const { return open_; }
    // Counts deleted rows too, because positions run over all the rows held; Count gives the ones
    // still live.
    long Size() const { return long(result_.rows.size()); }
    // With no live rows both ends are reported at once, also after the last remaining row has been
    // deleted while pos_ still points at it.
    bool IsBOF() const { return !open_ || live_ == 0 || pos_ < 0; }
    bool IsEOF() const { return !open_ || live_ == 0 || pos_ >= Size(); }
    bool Current() const { return open_ && pos_ >= 0 && pos_ < Size() && !deleted_[std::size_t(pos_)]; }

    // Codes: 0 first, 1 next, 3 last, and any other value previous. The pending edit is dropped
    // before the checks, so even a refused move loses it.
    bool Move(int how) {
        if (!open_) return Bad("the record set is not open");
        mode_ = Mode::None;  // a pending edit is dropped, as on Close
        auto next = [&](long p, int step) {
            // Steps at least once, then goes on past deleted rows: from 0 with rows 1 and 2
            // deleted it lands on 3. It stops at -1 or Size(), the places before the first and
            // after the last row, from which a move back inward is allowed.
            do p += step;
            while (p >= 0 && p < Size() && deleted_[std::size_t(p)]);
            return p;
        };
        switch (how) {
        case 0: pos_ = next(-1, 1); break;
        case 3: pos_ = next(Size(), -1); break;
        case 1:
            if (IsEOF()) return Bad("no current record: the record set is past its last row");
            pos_ = next(pos_, 1);
            break;
        default:
            if (IsBOF()) return Bad("no current record: the record set is before its first row");
            pos_ = next(pos_, -1);
            break;
        }
        if (pos_ < -1) pos_ = -1;
        if (pos_ > Size()) pos_ = Size();
        return Ok();
    }

    // Gives the column's position, or -1. Numbers count from 0. Any type but VT_I4 is read as a
    // string, so Get and Set must turn other types away first. An exact match on the names shown
    // wins over the "Table.Field" form tried afterwards.
    int Index(const VARIANT& key) const {
        if (key.vt == VT_I4) return key.lVal >= 0 && key.lVal < long(names_.size()) ? int(key.lVal) : -1;
        const std::string name = plat::com::Utf8(key.bstrVal);
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (plat::EqualsNoCase(names_[i], name)) return int(i);
        // A plain name also finds a qualified field, and "Table.Field" a plain one.
        for (std::size_t i = 0; i < names_.size(); ++i) {
            const auto& c = result_.columns[i];
            if (!c.table.empty() && plat::EqualsNoCase(c.table + "." + c.name, name)) return int(i);
        }
        return -1;
    }

    std::string KeyText(const VARIANT& key) const {
        return key.vt == VT_I4 ? "index " + std::to_string(key.lVal) : "'" + plat::com::Utf8(key.bstrVal) + "'";
    }

    bool Get(const VARIANT& key, VARIANT* out) {
        if (key.vt != VT_I4 && key.vt != VT_BSTR) return Ok();  // other keys do nothing
        if (!out) return Bad("no place for the value");
        if (!open_) return Bad("the record set is not open");
        const int i = Index(key);
        if (i < 0) return Bad("the field " + KeyText(key) + " is not in the result");
        const VARIANT* src;
        // A pending edit or new row is read back from the buffer, so a caller sees its own changes
        // before Update.
        if (mode_ != Mode::None) src = &buffer_[std::size_t(i)].get();
        else if (Current()) src = &result_.rows[std::size_t(pos_)][std::size_t(i)].get();
        else return Bad("no current record");
        // A plain VARIANT and not a Var, because its contents pass to the caller with the
        // assignment below and must not be cleared here. Copying first leaves the caller's value
        // untouched if the copy fails. The caller's VARIANT must be initialised, since it is
        // cleared before it is overwritten.
        VARIANT copy;
        VariantInit(&copy);
        if (FAILED(VariantCopy(&copy, src))) return Bad("out of memory");
        VariantClear(out);
        *out = copy;
        return Ok();
    }

    // Stores a value in the buffer and marks its column; the database sees nothing until Update.
    // Without a prior Edit or AddNew it starts an edit of the current row itself.
    bool Set(const VARIANT& key, const VARIANT& value) {
        if (key.vt != VT_I4 && key.vt != VT_BSTR) return Ok();
        if (!open_) return Bad("the record set is not open");
        const int i = Index(key);
        if (i < 0) return Bad("the field " + KeyText(key) + " is not in the result");
        if (!writable_) return Bad("this result cannot be changed (it is not the columns of one table)");
        if (mode_ == Mode::None && !BeginEdit()) return false;
        const VARTYPE vt = result_.columns[std::size_t(i)].vt;
        Var converted;
        // Empty and null both become NULL. A column of type VT_EMPTY takes the value in the type
        // it comes in; otherwise it is converted, so the text "12" goes into a VT_I4 column as 12
        // and "abc" is refused with the buffer unchanged.
        if (value.vt == VT_NULL || value.vt == VT_EMPTY) {
            converted.get().vt = VT_NULL;
        } else if (vt == VT_EMPTY || vt == value.vt) {
            VariantCopy(&converted.get(), &value);
        } else if (FAILED(VariantChangeType(&converted.get(), &value, 0, vt))) {
            return Bad("the value cannot be stored in the field " + names_[std::size_t(i)]);
        }
        buffer_[std::size_t(i)] = std::move(converted);
        dirty_[std::size_t(i)] = 1;
        return Ok();
    }

    bool BeginEdit() {
        if (!open_) return Bad("the record set is not open");
        if (!writable_) return Bad("this result cannot be changed (it is not the columns of one table)");
        if (!Current()) return Bad("no current record");
        // The edit works on a copy, so the row keeps the values that were read. Where and
        // StillAsRead depend on those to find and compare the stored row. Calling this again
        // starts over from the row and loses what was set.
        buffer_ = result_.rows[std::size_t(pos_)];
        dirty_.assign(buffer_.size(), 0);
        mode_ = Mode::Edit;
        return Ok();
    }

    // Needs no current row, so it works on an empty result, and the cursor stays where it is until
    // Update succeeds.
    bool AddNew() {
        if (!open_) return Bad("the record set is not open");
        if (!writable_) return Bad("this result cannot be changed (it is not the columns of one table)");
        buffer_.assign(result_.columns.size(), Var());
        for (auto& b : buffer_) b.get().vt = VT_NULL;
        // Unmarked columns are left out of the INSERT, so the database applies its own defaults to
        // them, although the buffer shows NULL until then.
        dirty_.assign(buffer_.size(), 0);
        mode_ = Mode::Add;
        return Ok();
    }

    // Lists the source columns in result order, which lets TakeReturned match them by position.
    // The number of rows returned also tells Update and Delete whether the row was found.
    std::string Returning() const {
        std::string s = " RETURNING ";
        for (std::size_t i = 0; i < result_.columns.size(); ++i)
            s += (i ? ", " : "") + db_->conn->Quote(result_.columns[i].origin);
        return s;
    }

    // The WHERE clause that finds the current row: by its key, else by the
    // values it was read with (one row of equal ones).
    std::string Where(std::vector<const VARIANT*>& values, std::vector<VARTYPE>& types) const {
        const auto& c = *db_->conn;
        const auto& row = result_.rows[std::size_t(pos_)];
        const auto& cols = result_.columns;
        const std::string table = c.Quote(cols[0].table);
        std::string cond;
        auto add = [&](std::size_t i) {
            values.push_back(&row[i].get());
            types.push_back(cols[i].vt);
            cond += (cond.empty() ? "" : " AND ") + c.Quote(cols[i].origin) + " " + c.NullSafeEquals() + " " +
                    c.Placeholder(int(values.size()));
        };
        if (!key_.empty()) {
            for (int k : key_) add(std::size_t(k));
            return " WHERE " + cond;
        }
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].vt != VT_R4) add(i);  // a single read back as float may not equal what is stored
        // Equal rows cannot be told apart by value, so the inner SELECT picks the identity of one,
        // and a single row is changed even when several match.
        return " WHERE " + c.RowIdentity() + " = (SELECT " + c.RowIdentity() + " FROM " + table + " WHERE " + cond +
               " LIMIT 1)";
    }

    // Whether the current row, read again by its key (and locked on the
    // server), still holds every value this record set read.
    bool StillAsRead() {
        const auto& c = *db_->conn;
        const auto& cols = result_.columns;
        std::string list;
        for (std::size_t i = 0; i < cols.size(); ++i) list += (i ? ", " : "") + c.Quote(cols[i].origin);
        std::vector<const VARIANT*> values;
        std::vector<VARTYPE> types;
        const std::string sql =
            "SELECT " + list + " FROM " + c.Quote(cols[0].table) + Where(values, types) + c.LockRows();
        Result now;
        if (!db_->Run(sql, values, types, &now)) return Bad();
        if (now.rows.empty()) return Bad("the row to change is no longer in the table");
        const auto& was = result_.rows[std::size_t(pos_)];
        for (std::size_t i = 0; i < cols.size() && i < now.rows[0].size(); ++i)
            if (!SameValue(was[i].get(), now.rows[0][i].get()))
                return Bad("the row was changed by another user since it was read (the field " + names_[i] +
                           "); nothing was written: read it again (Requery) and repeat the change");
        return true;
    }

    // Reads r.rows[0], so callers must first make sure that a row came back. A value that cannot
    // be converted to the column's type is kept in the type it arrived in.
    void TakeReturned(Result& r, std::vector<Var>& into) {
        // The row as the database now holds it, in the result's types.
        for (std::size_t i = 0; i < into.size() && i < r.rows[0].size(); ++i) {
            Var& v = r.rows[0][i];
            const VARTYPE vt = result_.columns[i].vt;
            if (vt != VT_EMPTY && v.get().vt != VT_NULL && v.get().vt != vt) {
                Var conv;
                if (SUCCEEDED(VariantChangeType(&conv.get(), &v.get(), 0, vt))) v = std::move(conv);
            }
            into[i] = std::move(v);
        }
    }

    // Writes the marked columns as an INSERT or UPDATE and takes the stored row back from the same
    // statement. The rows in memory change only after the database has accepted everything. On
    // failure the mode and buffer stay, so the caller can correct a value and try again.
    bool Update() {
        if (mode_ == Mode::None) return Bad("Update without AddNew or Edit");
        const auto& c = *db_->conn;
        const auto& cols = result_.columns;
        std::vector<const VARIANT*> values;
        std::vector<VARTYPE> types;
        std::string sql;
        if (mode_ == Mode::Add) {
            std::string names, marks;
            for (std::size_t i = 0; i < cols.size(); ++i) {
                if (!dirty_[i]) continue;
                values.push_back(&buffer_[i].get());
                types.push_back(cols[i].vt);
                names += (names.empty() ? "" : ", ") + c.Quote(cols[i].origin);
                marks += (marks.empty() ? "" : ", ") + c.Placeholder(int(values.size()));
            }
            // A new row with nothing set still needs valid SQL, hence DEFAULT VALUES in place of
            // an empty column list.
            sql = "INSERT INTO " + c.Quote(cols[0].table) +
                  (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")") + Returning();
        } else {
            std::string sets;
            for (std::size_t i = 0; i < cols.size(); ++i) {
                if (!dirty_[i]) continue;
                values.push_back(&buffer_[i].get());
                types.push_back(cols[i].vt);
                sets += (sets.empty() ? "" : ", ") + c.Quote(cols[i].origin) + " = " + c.Placeholder(int(values.size()));
            }
            // Nothing was set since Edit, so no statement is sent and the edit simply ends as a
            // success.
            if (sets.empty()) {
                mode_ = Mode::None;
                return Ok();
            }
            sql = "UPDATE " + c.Quote(cols[0].table) + " SET " + sets + Where(values, types) + Returning();
        }
        // A keyed row is changed only while it still holds what was read, in
        // one transaction with the check: a second user's stale copy never
        // overwrites the first user's change.
        const bool checked = mode_ == Mode::Edit && !key_.empty();
        const int outer = db_->level;
        if (checked && !db_->Begin()) return Bad();
        auto abandon = [&] {
            // Undoes only the level begun here. Inside a client's transaction at level 1 the check
            // runs at level 2, and rolling back returns to 1 with the client's earlier work kept.
            // If the back end has already dropped everything, level is 0 and there is nothing left
            // to undo.
            if (checked && db_->level > outer) db_->Rollback();
            return false;
        };
        if (checked && !StillAsRead()) return abandon();
        Result r;
        // The comma runs Bad() first and returns what abandon() gives, which is false.
        if (!db_->Run(sql, values, types, &r)) return Bad(), abandon();
        if (r.rows.size() != 1) return Bad("the row to change is no longer in the table"), abandon();
        if (checked && !db_->Commit()) return Bad(), abandon();
        if (mode_ == Mode::Add) {
            std::vector<Var> row(cols.size());
            TakeReturned(r, row);
            result_.rows.push_back(std::move(row));
            deleted_.push_back(0);
            ++live_;
            pos_ = Size() - 1;  // the new row is current
        } else {
            TakeReturned(r, result_.rows[std::size_t(pos_)]);
        }
        mode_ = Mode::None;
        return Ok();
    }

    // Follows the same checked path as Update, with the WHERE values as the statement's only ones.
    // A pending edit is dropped once the row is known to be current, even if the delete then
    // fails.
    bool Delete() {
        if (!open_) return Bad("the record set is not open");
        if (!writable_) return Bad("this result cannot be changed (it is not the columns of one table)");
        if (!Current()) return Bad("no current record");
        mode_ = Mode::None;
        std::vector<const VARIANT*> values;
        std::vector<VARTYPE> types;
        const std::string sql = "DELETE FROM " + db_->conn->Quote(result_.columns[0].table) + Where(values, types) +
                                Returning();
        const bool checked = !key_.empty();
        const int outer = db_->level;
        if (checked && !db_->Begin()) return Bad();
        auto abandon = [&] {
            if (checked && db_->level > outer) db_->Rollback();
            return false;
        };
        if (checked && !StillAsRead()) return abandon();
        Result r;
        if (!db_->Run(sql, values, types, &r)) return Bad(), abandon();
        if (r.rows.size() != 1) return Bad("the row to delete is no longer in the table"), abandon();
        if (checked && !db_->Commit()) return Bad(), abandon();
        // The row is flagged and not erased, so other positions do not shift and Move can step on
        // from here. Until then Current() is false, and Get and BeginEdit report no current
        // record.
        deleted_[std::size_t(pos_)] = 1;  // stays current until the next move
        --live_;
        return Ok();
    }

    bool Requery() {
        if (!open_) return Bad("the record set is not open");
        if (sql_.empty()) return Bad("this result cannot be read again");
        // A copy, because Open takes a reference and Adopt assigns to sql_ while that reference is
        // still in use.
        const std::string sql = sql_;
        return Open(sql);
    }

    unsigned long Count() const { return open_ ? live_ : 0; }
    long FieldCount() const { return open_ ? long(result_.columns.size()) : 0; }

private:
    // None means reads come from the rows, Edit that the buffer holds a copy of the current row,
    // and Add that it holds a row not yet in result_.
    enum class Mode { None, Edit, Add };
    Result result_;
    std::string sql_;
    // Runs parallel to result_.columns, as buffer_ and dirty_ do during an edit; deleted_ runs
    // parallel to result_.rows. Code that adds a row must extend deleted_ and live_ with it, as
    // Update does.
    std::vector<std::string> names_;
    std::vector<char> deleted_;
    std::vector<Var> buffer_;
    std::vector<char> dirty_;
    std::vector<int> key_;
    unsigned long live_ = 0;
    long pos_ = -1;
    bool open_ = false;
    bool writable_ = false;
    Mode mode_ = Mode::None;
};

}  // namespace rowlink::detail

// ---- CAdapterErrorInfo

CAdapterErrorInfo::CAdapterErrorInfo(HRESULT hr, const GUID& guid, const char16_t* source, const char16_t* description,
                                     const char16_t* helpFile, DWORD helpContext)
    : m_hr(hr), m_pErrorInfo(nullptr) {
    ICreateErrorInfo* create = nullptr;
    // If no error object can be made, m_pErrorInfo stays null, and Report then clears the thread's
    // error instead of setting one.
    if (FAILED(CreateErrorInfo(&create))) return;
    create->SetGUID(guid);
    if (source) create->SetSource(const_cast<LPOLESTR>(source));
    if (description) create->SetDescription(const_cast<LPOLESTR>(description));
    if (helpFile) create->SetHelpFile(const_cast<LPOLESTR>(helpFile));
    create->SetHelpContext(helpContext);
    // The query takes a reference of its own on the same object, so the creating interface can be
    // released right after.
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&m_pErrorInfo));
    create->Release();
}

CAdapterErrorInfo::~CAdapterErrorInfo() {
    if (m_pErrorInfo) m_pErrorInfo->Release();
}

CAdapterErrorInfo::CAdapterErrorInfo(const CAdapterErrorInfo& o) : m_hr(o.m_hr), m_pErrorInfo(o.m_pErrorInfo) {
    if (m_pErrorInfo) m_pErrorInfo->AddRef();
}

CAdapterErrorInfo& CAdapterErrorInfo::operator=(const CAdapterErrorInfo& o) {
    // Adding the new reference before releasing the old one keeps self-assignment from destroying
    // the object in between.
    if (o.m_pErrorInfo) o.m_pErrorInfo->AddRef();
    if (m_pErrorInfo) m_pErrorInfo->Release();
    m_hr = o.m_hr;
    m_pErrorInfo = o.m_pErrorInfo;
    return *this;
}

// SetErrorInfo holds its own reference, so a temporary such as the one in Fail may be destroyed
// straight afterwards.
void CAdapterErrorInfo::Report() const { SetErrorInfo(0, m_pErrorInfo); }

// ---- CDataBaseAdapter

CDataBaseAdapter::CDataBaseAdapter() : CDataBaseAdapter(m_DBType == 0 ? 0 : 1) {}

CDataBaseAdapter::CDataBaseAdapter(int backEnd) : m_db(std::make_shared<rowlink::detail::Database>(backEnd)) {}

CDataBaseAdapter::~CDataBaseAdapter() = default;
// A copy shares the same Database, so opening, closing or beginning a transaction through one
// adapter shows in the other.
CDataBaseAdapter::CDataBaseAdapter(const CDataBaseAdapter& other) = default;
CDataBaseAdapter& CDataBaseAdapter::operator=(const CDataBaseAdapter& other) = default;

int CDataBaseAdapter::BackEnd() const { return m_db->backEnd_; }

int CDataBaseAdapter::Open(std::u16string connection) {
    if (!KnownSwitch()) return 0;
    return Guard(0, [&] { return m_db->Open(plat::com::Utf8(std::u16string_view(connection))) ? 1 : 0; });
}

int CDataBaseAdapter::OpenFile(const std::u16string& path) {
    if (!KnownSwitch()) return 0;
    // An API that takes C strings would stop at the NUL and open a different, shorter name. The
    // comma discards the HRESULT and returns 0, the failure value of this method.
    if (path.find(u'\0') != std::u16string::npos) return Fail("a file name cannot hold a NUL character"), 0;
    return Guard(0, [&] { return m_db->OpenFile(plat::com::Utf8(std::u16string_view(path))) ? 1 : 0; });
}

int CDataBaseAdapter::OpenServer(const CServerSpec& s) {
    if (!KnownSwitch()) return 0;
    return Guard(0, [&] {
        return m_db->OpenServer(rowlink::detail::ServerSpec{s.host, s.port, s.dbname, s.user, s.sslmode}) ? 1 : 0;
    });
}

// Needs no open database. The error text goes back to the caller and is not reported to COM, and
// server is left alone when parsing fails.
bool CDataBaseAdapter::ParseServer(const std::u16string& text, CServerSpec& server, std::string& error) {
    rowlink::detail::ServerSpec spec;
    if (!rowlink::detail::ParseServerSpec(plat::com::Utf8(std::u16string_view(text)), spec, error)) return false;
    server = CServerSpec{spec.host, spec.port, spec.dbname, spec.user, spec.sslmode};
    return true;
}

void CDataBaseAdapter::Close() {
    if (KnownSwitch()) m_db->Close();
}

int CDataBaseAdapter::IsOpen() { return KnownSwitch() && m_db->IsOpen() ? 1 : 0; }

int CDataBaseAdapter::Execute(const char16_t* sql) {
    if (!KnownSwitch()) return 0;
    if (!sql) return Fail("no SQL text"), 0;
    // Tested here because Rewrite is called on the connection before Run makes its own check.
    if (!m_db->IsOpen()) return Fail("the database is not open"), 0;
    return Guard(0, [&] {
        return m_db->Run(m_db->conn->Rewrite(plat::com::Utf8(std::u16string_view(sql))), {}, {}, nullptr) ? 1 : 0;
    });
}

LONG CDataBaseAdapter::BeginTrans() {
    if (!KnownSwitch()) return 0;
    const LONG level = Guard(LONG(0), [&] { return m_db->Begin(); });
    if (level == 0) return 0;
    // Back end 0 reports the nesting depth, back end 1 just 1 for success, even when the call
    // opened an inner savepoint.
    return m_db->backEnd_ == 0 ? level : 1;
}

// Gives 1 for success, 0 for failure and -1 when the switch holds an unknown value.
LONG CDataBaseAdapter::CommitTrans() {
    if (!KnownSwitch()) return -1;
    return Guard(0, [&] { return m_db->Commit() ? 1 : 0; });
}

LONG CDataBaseAdapter::RollbackTrans() {
    if (!KnownSwitch()) return -1;
    return Guard(0, [&] { return m_db->Rollback() ? 1 : 0; });
}

// ---- CRecordSetAdapter

CRecordSetAdapter::CRecordSetAdapter(CDataBaseAdapter* database)
    : m_rs(std::make_shared<rowlink::detail::RecordSet>(database ? database->Shared() : nullptr,
                                                        database ? database->BackEnd() : 1)) {}

CRecordSetAdapter::~CRecordSetAdapter() = default;
CRecordSetAdapter::CRecordSetAdapter(const CRecordSetAdapter& other) = default;
CRecordSetAdapter& CRecordSetAdapter::operator=(const CRecordSetAdapter& other) = default;

HRESULT CRecordSetAdapter::LastResult() const { return m_rs->last; }

template <class R, class F>
R CRecordSetAdapter::Guarded(R failed, F&& f) noexcept {
    // Guard swallows the exception, and a returned failure value looks the same as an ordinary
    // refusal. The flag is cleared only once f has returned, so an exception still shows in
    // LastResult.
    bool thrown = true;
    const R r = Guard(failed, [&] {
        R v = f();
        thrown = false;
        return v;
    });
    if (thrown) m_rs->last = E_FAIL;
    return r;
}

int CRecordSetAdapter::Open(std::u16string sql) {
    if (!KnownSwitch()) return 0;
    return Guarded(0, [&] { return m_rs->Open(plat::com::Utf8(std::u16string_view(sql))) ? 1 : 0; });
}

void CRecordSetAdapter::Close() {
    if (KnownSwitch()) m_rs->Close();
}

int CRecordSetAdapter::IsOpen() { return KnownSwitch() && m_rs->IsOpen() ? 1 : 0; }

// Gives 1 only if the record set itself is open; back end 0 also wants the shared connection open,
// which may have been closed since.
int CRecordSetAdapter::IsConnectionOpen() {
    if (!KnownSwitch() || !m_rs->db_) return 0;
    if (m_rs->backEnd_ == 1) return m_rs->IsOpen() ? 1 : 0;
    return m_rs->db_->IsOpen() ? (m_rs->IsOpen() ? 1 : 0) : 0;
}

int CRecordSetAdapter::IsBOF() { return KnownSwitch() && m_rs->IsBOF() ? 1 : 0; }
int CRecordSetAdapter::IsEOF() { return KnownSwitch() && m_rs->IsEOF() ? 1 : 0; }

// The moves return nothing, so a caller learns of a refused one from LastResult.
void CRecordSetAdapter::MoveFirst() {
    if (KnownSwitch()) Guarded(false, [&] { return m_rs->Move(0); });
}
void CRecordSetAdapter::MoveNext() {
    if (KnownSwitch()) Guarded(false, [&] { return m_rs->Move(1); });
}
void CRecordSetAdapter::MovePrev() {
    if (KnownSwitch()) Guarded(false, [&] { return m_rs->Move(2); });
}
void CRecordSetAdapter::MoveLast() {
    if (KnownSwitch()) Guarded(false, [&] { return m_rs->Move(3); });
}

ULONG CRecordSetAdapter::GetRecordCount() { return KnownSwitch() ? ULONG(m_rs->Count()) : 0; }
LONG CRecordSetAdapter::GetFieldCount() { return KnownSwitch() ? LONG(m_rs->FieldCount()) : 0; }

// Not offered on back end 1: the call returns 0 there without an error text and leaves LastResult
// as it was. The second argument is ignored.
int CRecordSetAdapter::OpenSchema(int schema, std::u16string) {
    if (!KnownSwitch() || m_rs->backEnd_ == 1) return 0;
    return Guarded(0, [&] { return m_rs->OpenSchema(schema) ? 1 : 0; });
}

int CRecordSetAdapter::Requery() { return KnownSwitch() && Guarded(false, [&] { return m_rs->Requery(); }) ? 1 : 0; }
int CRecordSetAdapter::AddNew() { return KnownSwitch() && Guarded(false, [&] { return m_rs->AddNew(); }) ? 1 : 0; }
int CRecordSetAdapter::Delete() { return KnownSwitch() && Guarded(false, [&] { return m_rs->Delete(); }) ? 1 : 0; }
void CRecordSetAdapter::Edit() {
    if (KnownSwitch()) Guarded(false, [&] { return m_rs->BeginEdit(); });
}
int CRecordSetAdapter::Update() { return KnownSwitch() && Guarded(false, [&] { return m_rs->Update(); }) ? 1 : 0; }

LONG CRecordSetAdapter::BeginTrans() {
    if (!KnownSwitch() || m_rs->backEnd_ == 1) return 0;
    if (!m_rs->db_) return m_rs->Bad("the record set has no connection"), 0;
    const LONG level = Guarded(LONG(0), [&] { return m_rs->db_->Begin(); });
    // Begin belongs to the Database and does not know this record set, so its outcome is copied
    // into last here, as in the two methods below.
    m_rs->last = level ? S_OK : E_FAIL;
    return level;
}

// Returns an HRESULT, so 0 means success here, while CDataBaseAdapter::CommitTrans gives 1 for it.
// Back end 1 also returns 0, without doing anything.
LONG CRecordSetAdapter::CommitTrans() {
    if (!KnownSwitch() || m_rs->backEnd_ == 1) return 0;
    if (!m_rs->db_) return m_rs->Bad("the record set has no connection"), E_POINTER;
    m_rs->last = Guarded(false, [&] { return m_rs->db_->Commit(); }) ? S_OK : E_FAIL;
    return m_rs->last;
}

LONG CRecordSetAdapter::RollbackTrans() {
    if (!KnownSwitch() || m_rs->backEnd_ == 1) return 0;
    if (!m_rs->db_) return m_rs->Bad("the record set has no connection"), E_POINTER;
    m_rs->last = Guarded(false, [&] { return m_rs->db_->Rollback(); }) ? S_OK : E_FAIL;
    return m_rs->last;
}

// Reports through LastResult alone. A key that is neither a VT_I4 nor a string counts as success
// and leaves value untouched.
void CRecordSetAdapter::GetFieldValue(VARIANT key, VARIANT* value) {
    Guarded(false, [&] { return m_rs->Get(key, value); });
}
void CRecordSetAdapter::SetFieldValue(VARIANT key, VARIANT value) {
    Guarded(false, [&] { return m_rs->Set(key, value); });
}

// What the adapters need of a database back-end (SQLite, PostgreSQL): one
// connection that runs one statement at a time with bound values and hands
// back the whole result with its column types and origins.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Com.h"

namespace rowlink::detail {

// A VARIANT that frees what it holds.
class Var {
public:
    Var() { win::VariantInit(&v_); }
    Var(const Var& o) {
        win::VariantInit(&v_);
        win::VariantCopy(&v_, &o.v_);
    }
    Var(Var&& o) noexcept {
        v_ = o.v_;
        win::VariantInit(&o.v_);
    }
    Var& operator=(const Var& o) {
        if (this != &o) win::VariantCopy(&v_, &o.v_);
        return *this;
    }
    Var& operator=(Var&& o) noexcept {
        if (this != &o) {
            win::VariantClear(&v_);
            v_ = o.v_;
            win::VariantInit(&o.v_);
        }
        return *this;
    }
    ~Var() { win::VariantClear(&v_); }
    win::VARIANT& get() { return v_; }
    const win::VARIANT& get() const { return v_; }

private:
    win::VARIANT v_;
};

struct Column {
    std::string name;        // as the result names it
    std::string table;       // origin table, "" for an expression
    std::string origin;      // origin column name, "" for an expression
    win::VARTYPE vt = win::VT_EMPTY;  // the declared type's VARIANT type; VT_EMPTY: as stored
};

// What one statement may take, so that no query can exhaust the server that
// all clients share: the rows and bytes of its result (the values as held in
// memory), and its running time; and the bytes of every result the process
// holds at once, since a client may keep many record sets open. A statement
// over a bound fails with a text that names the setting.
struct Limits {
    std::size_t rows = 1000000;
    std::size_t bytes = std::size_t(256) << 20;
    int seconds = 60;
    std::size_t total = std::size_t(1024) << 20;
};
// From WIN.INI [JobStore]: MaxResultRows, MaxResultMB, MaxQuerySeconds,
// MaxTotalResultMB (a value of 0 or less, or none, keeps the default).
Limits LimitsFromSettings();
// The bytes a value takes in a result.
std::size_t ValueBytes(const win::VARIANT& v);
std::string RowBoundText(const Limits& limits);
std::string ByteBoundText(const Limits& limits);
std::string TimeBoundText(const Limits& limits);
std::string TotalBoundText(const Limits& limits);

// One result's part of the bytes every result of the process holds; given
// back when it ends.
class Held {
public:
    Held() = default;
    Held(Held&& o) noexcept : bytes_(o.bytes_) { o.bytes_ = 0; }
    Held& operator=(Held&& o) noexcept {
        if (this != &o) {
            Release();
            bytes_ = o.bytes_;
            o.bytes_ = 0;
        }
        return *this;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { Release(); }
    // Takes n more bytes; false (and nothing taken) when the process would
    // then hold more than total.
    bool Take(std::size_t n, std::size_t total);
    void Release();
    std::size_t Bytes() const { return bytes_; }
    // What every result of the process holds.
    static std::size_t Total();

private:
    std::size_t bytes_ = 0;
};

// Returns the process's free memory to the system once results have given
// back enough of it since the last time; called where results end.
void GiveBackMemory();

struct Result {
    std::vector<Column> columns;
    std::vector<std::vector<Var>> rows;
    Held held;  // the rows' bytes
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Whether a transaction is open (a failed statement may have ended it).
    virtual bool InTransaction() const = 0;
    // Runs one statement; rows (if any) go to out. Values are bound in order;
    // each is given with the VARIANT type of the column it goes into
    // (VT_EMPTY: as it is).
    virtual bool Run(const std::string& sql, const std::vector<const win::VARIANT*>& values,
                     const std::vector<win::VARTYPE>& types, Result* out, std::string& error) = 0;
    // The primary key's columns of a table (empty when it has none).
    virtual bool PrimaryKey(const std::string& table, std::vector<std::string>& columns, std::string& error) = 0;
    virtual std::string Quote(const std::string& identifier) const = 0;
    virtual std::string Placeholder(int index) const = 0;  // 1-based
    virtual std::string RowIdentity() const = 0;          // "rowid", "ctid"
    virtual std::string NullSafeEquals() const = 0;       // "IS", "IS NOT DISTINCT FROM"
    // What locks the rows a SELECT reads until the transaction ends ("" where
    // the write lock of the whole file does it).
    virtual std::string LockRows() const = 0;
    // What opens a transaction that is going to write.
    virtual std::string BeginWrite() const = 0;
    // The clients' SQL in this back-end's dialect.
    virtual std::string Rewrite(const std::string& sql) const = 0;
    // The tables and columns of the database (for OpenSchema).
    virtual bool Tables(Result& out, std::string& error) = 0;
    virtual bool Columns(Result& out, std::string& error) = 0;
};

// What both back-ends share: an identifier in double quotes with its inner
// quotes doubled, and the first column of the rows of a statement of one
// text parameter as UTF-8 texts (column empty when the statement failed).
std::string QuoteIdentifier(const std::string& identifier);
bool TextColumn(Connection& db, const std::string& sql, const std::string& value, std::vector<std::string>& column,
                std::string& error);

std::unique_ptr<Connection> OpenSqlite(const std::string& path, const Limits& limits, std::string& error);

struct ServerSpec {
    std::string host, port, dbname, user, sslmode;
};
// host[:port][/dbname], or host=, port=, dbname=, user=, sslmode= words.
bool ParseServerSpec(const std::string& text, ServerSpec& spec, std::string& error);
std::unique_ptr<Connection> OpenPostgres(const ServerSpec& spec, const Limits& limits, std::string& error);

// Declared SQL column types to VARIANT types: VARCHAR BSTR, INTEGER I4,
// SMALLINT I2, YESNO BOOL, SINGLE R4, DOUBLE R8, DATETIME DATE.
win::VARTYPE TypeOfDeclared(const std::string& declared);

// OLE dates and calendar texts ("2000-01-01 12:00:00[.ffffff]").
std::string DateText(double oleDate);
bool ParseDateText(const std::string& text, double& oleDate);

// The server dialect: bracketed and quoted names become lower-case quoted
// names (the clients' names have no case), schema types become the
// server's. The text is read as the server's lexer reads it: literals of
// every form ('..', E'..' with backslash escapes, $tag$..$tag$) and comments
// (--, nested /* */) stay exactly as written.
std::string RewriteForServer(const std::string& sql);

}  // namespace rowlink::detail

// A throwaway PostgreSQL server for tests: initdb and pg_ctl of the installed
// postgresql in a temporary folder, its socket there, no TCP listener, run as
// an unprivileged user (nobody through runuser when the tests run as root),
// stopped when the test program ends, also after a failure.
#pragma once

#include <string>

namespace rowlink::test {

class PgServer {
public:
    // The one server of the test program, started on first use; empty
    // Host() when no PostgreSQL is installed (the caller skips).
    static PgServer& Instance();
    const std::string& Host() const { return socketDir_; }  // the socket folder
    const std::string& Error() const { return error_; }
    // A fresh, empty database; its name.
    std::string NewDatabase();
    // The path of one of the server's programs (psql, createdb ...).
    std::string Program(const std::string& name) const { return bin_ + "/" + name; }
    void Stop();

private:
    PgServer();
    ~PgServer();
    std::string dir_, socketDir_, bin_, error_;
    bool asNobody_ = false;
    int count_ = 0;
};

}  // namespace rowlink::test

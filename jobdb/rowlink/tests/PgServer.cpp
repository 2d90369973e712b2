// The throwaway PostgreSQL server of the tests.
#include "jobdb/rowlink/tests/PgServer.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/Process.h"

namespace rowlink::test {

namespace fs = std::filesystem;

namespace {

// Sorts the matching folders as text and takes the last, so with 14 and 16 installed the result is
// the bin folder of 16. No match gives an empty string, which the constructor turns into an error.
std::string FindPgBin() {
    glob_t g{};
    std::vector<std::string> dirs;
    if (::glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &g) == 0)
        for (std::size_t i = 0; i < g.gl_pathc; ++i) dirs.push_back(fs::path(g.gl_pathv[i]).parent_path().string());
    ::globfree(&g);
    std::sort(dirs.begin(), dirs.end());
    return dirs.empty() ? std::string() : dirs.back();
}

struct Stopper {
    ~Stopper() { PgServer::Instance().Stop(); }
};

}  // namespace

PgServer& PgServer::Instance() {
    static PgServer server;
    static Stopper stopper;  // made after the server, so it runs first at exit
    return server;
}

PgServer::PgServer() {
    bin_ = FindPgBin();
    if (bin_.empty()) {
        error_ = "PostgreSQL is not installed";
        return;
    }
    char tmpl[] = "/tmp/rowlink-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        error_ = "no temporary folder";
        return;
    }
    dir_ = tmpl;
    // initdb and pg_ctl refuse to run as root, so under root they go through runuser. mkdtemp
    // makes the folder with mode 0700, and nobody could not create the data folder in it without
    // the chmod.
    asNobody_ = ::geteuid() == 0;
    if (asNobody_) ::chmod(dir_.c_str(), 0777);
    auto run = [&](std::vector<std::string> argv) {
        if (asNobody_) argv.insert(argv.begin(), {"runuser", "-u", "nobody", "--"});
        return plat::WaitProgram(plat::StartProgram(argv));
    };
    const std::string data = dir_ + "/data";
    if (run({bin_ + "/initdb", "-D", data, "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8"}) != 0) {
        error_ = "initdb failed";
        return;
    }
    // Durability is given up for speed, as Stop() deletes the data anyway.
    const std::string opts = "-c listen_addresses='' -k " + dir_ + " -c fsync=off -c full_page_writes=off";
    // With -w pg_ctl returns once the server is ready, so NewDatabase() can connect straight away.
    if (run({bin_ + "/pg_ctl", "-D", data, "-o", opts, "-l", dir_ + "/log", "-w", "-s", "start"}) != 0) {
        error_ = "pg_ctl start failed (see " + dir_ + "/log)";
        return;
    }
    // Set last, since a filled socketDir_ marks a running server: after an earlier return Host()
    // is empty and Stop() does nothing.
    socketDir_ = dir_;
}

PgServer::~PgServer() { Stop(); }

// Runs from both Stopper and the destructor; clearing socketDir_ makes the second call return at
// once.
void PgServer::Stop() {
    if (socketDir_.empty()) return;
    std::vector<std::string> argv = {bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-s", "stop"};
    if (asNobody_) argv.insert(argv.begin(), {"runuser", "-u", "nobody", "--"});
    plat::WaitProgram(plat::StartProgram(argv));
    socketDir_.clear();
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string PgServer::NewDatabase() {
    // Process 4321 gets rowlink_4321_1, then rowlink_4321_2; the count rises even when createdb
    // fails, so no name is tried twice.
    const std::string name = "rowlink_" + std::to_string(::getpid()) + "_" + std::to_string(++count_);
    std::vector<std::string> argv = {bin_ + "/createdb", "-h", socketDir_, "-U", "postgres", name};
    if (plat::WaitProgram(plat::StartProgram(argv)) != 0) return {};
    return name;
}

}  // namespace rowlink::test

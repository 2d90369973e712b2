// JobDbMigrate on an older pair, read back with SQLite directly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "jobdb/jobdbmigrate/Migrator.h"
#include "platform/core/Process.h"
#include "platform/core/tests/TempRoot.h"

// Runs the migrator on small databases built by hand and checks the files afterwards through
// separate SQLite connections. Most runs start the real program, so exit codes and error output
// are covered too; the last test calls the library inside a forked child, because it needs a
// second connection in the same process. Comparisons of whole databases work by dumping schema and
// rows to text before and after a run.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Returns the rows as text, with NULL shown as "<null>" so that it differs from an empty string.
// It uses EXPECT and not ASSERT, since a fatal assertion needs a function returning void.
Rows Query(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    Rows rows;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
    // If the statement did not prepare, st is null and the result is simply empty.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            row.push_back(sqlite3_column_type(st, c) == SQLITE_NULL ? "<null>" : t);
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Creates the file if it does not exist, which is how the tests make their databases. A failed
// ASSERT leaves this function only, not the test that called it.
void Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_close(db);
}

// Everything a database holds, as text: schema and rows of every table.
std::string Dump(const fs::path& file) {
    std::ostringstream out;
    // Sorted by name, so the order of entries in the schema table does not affect the comparison.
    for (auto& t : Query(file, "SELECT name, sql FROM sqlite_schema ORDER BY name")) {
        out << t[1] << "\n";
        // Indexes add their definition but have no rows to select; one that SQLite made itself has
        // no text and shows as "<null>".
        if (t[1].rfind("CREATE TABLE", 0) != 0) continue;
        for (auto& r : Query(file, "SELECT * FROM \"" + t[0] + "\""))
            for (auto& v : r) out << v << "|";
        out << "\n";
    }
    return out.str();
}

// What a finished run left: its exit code, or -1 if it did not exit normally, and its error
// output.
struct Outcome {
    int code;
    std::string err;
};

// Starts the program with args, waits for its end and collects what it wrote to standard error.
Outcome Migrate(const std::vector<std::string>& args, const fs::path& errFile) {
    std::vector<std::string> argv = {JOBDBMIGRATE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a;
    // The pointers refer into the strings of argv, so argv must not change from here until the
    // spawn. The list ends with a null pointer, as posix_spawn expects.
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptor 2 is sent to errFile, emptied on each run, so a second call with the same file
    // does not show the first one's messages.
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, a[0], &fa, nullptr, a.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(errFile);
    std::stringstream s;
    s << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

// Gives each test a folder "jobs" under its temporary root.
class JobDbMigrate : public plat::test::TempRoot {
protected:
    void SetUp() override {
        // The base class goes first, since Root() is used right after.
        TempRoot::SetUp();
        dir_ = Root() / "jobs";
        fs::create_directories(dir_);
    }
    // An older pair: fields missing, one in other letter case, short texts,
    // an empty text and an index on a field that gets wider.
    void MakeOldPair() {
        // Part has no rout_no, so that column takes both steps, added at 7 and widened to 8. Its
        // second row has a NULL priority to be filled, while the first holds 5, which must
        // survive.
        Exec(dir_ / "quillor.sch",
             "CREATE TABLE [Part] ([PartID] INTEGER PRIMARY KEY, [PartNumber] VARCHAR(50), [priority] SMALLINT);"
             "CREATE INDEX [PartNumber] ON [Part] ([PartNumber]);"
             "INSERT INTO [Part] VALUES (1, 'P-1', 5), (2, '', NULL);"
             "CREATE TABLE [Order Detail] ([SubOrderID] INTEGER PRIMARY KEY, [QtyDue] SMALLINT);"
             "INSERT INTO [Order Detail] VALUES (1, 3);"
             "CREATE TABLE [Material] ([MaterialID] INTEGER PRIMARY KEY);"
             "CREATE TABLE [Customer] ([CustomerID] INTEGER PRIMARY KEY, [CustomerName] VARCHAR(50));"
             "INSERT INTO [Customer] VALUES (1, ''), (2, NULL), (3, 'Acme');"
             "CREATE TABLE [Material Group] ([MaterialGroupID] INTEGER PRIMARY KEY, [MaterialGroupName] VARCHAR(50));"
             "CREATE TABLE [Operation] ([OperationID] INTEGER PRIMARY KEY, [Description] VARCHAR(50));"
             "CREATE TABLE [Part Inventory] ([ID] INTEGER PRIMARY KEY, [PathPartFile] VARCHAR(100), "
             "[CustomerName] VARCHAR(50), [MaterialName] VARCHAR(50));");
        // Here rout_no exists at size 7 and priority is missing, so this file needs a widening and
        // a new field as well.
        Exec(dir_ / "ftdata.mdb",
             "CREATE TABLE [quoteassembly] ([ID] INTEGER PRIMARY KEY, [rout_no] VARCHAR(7));"
             "INSERT INTO [quoteassembly] VALUES (1, 'R7'), (2, NULL);");
    }
    fs::path dir_;
};

TEST_F(JobDbMigrate, AddsFieldsWidensTextsAndASecondRunChangesNothing) {
    MakeOldPair();
    // The folder without its final separator.
    Outcome r = Migrate({"--folder", dir_.string()}, Root() / "err");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "quillor.sch.bak"));
    EXPECT_TRUE(fs::exists(dir_ / "ftdata.mdb.bak"));

    const fs::path s = dir_ / "quillor.sch", d = dir_ / "ftdata.mdb";
    Rows cols = Query(s, "SELECT name, type FROM pragma_table_info('Part')");
    // Existing columns keep their place and the new ones follow in the order of kPartFields.
    // "priority" keeps its lower case and is not added a second time as "Priority".
    Rows expected = {{"PartID", "INTEGER"},        {"PartNumber", "VARCHAR(255)"}, {"priority", "SMALLINT"},
                     {"UseCommonCut", "YESNO"},    {"est_hrs", "DOUBLE"},          {"wo_no", "VARCHAR(8)"},
                     {"rout_no", "VARCHAR(8)"},    {"Rotation_Angle", "SINGLE"}};
    EXPECT_EQ(cols, expected);
    // Row 1 keeps its priority 5, row 2 goes from NULL to 1, and est_hrs has no default and stays
    // NULL. Rotation_Angle reads "0" and not "0.0", because SQLite gives the type SINGLE numeric
    // affinity and stores a whole real number as an integer.
    EXPECT_EQ(Query(s, "SELECT PartID, PartNumber, priority, UseCommonCut, est_hrs, Rotation_Angle FROM Part ORDER BY 1"),
              (Rows{{"1", "P-1", "5", "0", "<null>", "0"}, {"2", "", "1", "0", "<null>", "0"}}));
    // The index covers a widened column; it is still there, and the integrity check below confirms
    // that it matches the table.
    EXPECT_EQ(Query(s, "SELECT name FROM sqlite_schema WHERE type = 'index'"), (Rows{{"PartNumber"}}));
    // Widening must not touch stored values, so the empty text and NULL remain distinct.
    EXPECT_EQ(Query(s, "SELECT CustomerName FROM Customer ORDER BY CustomerID"), (Rows{{""}, {"<null>"}, {"Acme"}}));
    EXPECT_EQ(Query(s, "SELECT QtyNotNest FROM [Order Detail]"), (Rows{{"0"}}));
    EXPECT_EQ(Query(s, "SELECT type FROM pragma_table_info('Material') WHERE name = 'PathSknFile'"),
              (Rows{{"VARCHAR(255)"}}));
    EXPECT_EQ(Query(s, "PRAGMA integrity_check"), (Rows{{"ok"}}));
    EXPECT_EQ(Query(d, "SELECT name, type FROM pragma_table_info('quoteassembly')"),
              (Rows{{"ID", "INTEGER"}, {"rout_no", "VARCHAR(8)"}, {"priority", "SMALLINT"}}));
    // The value R7 is unchanged, and both rows get the default priority of 1.
    EXPECT_EQ(Query(d, "SELECT rout_no, priority FROM quoteassembly ORDER BY ID"), (Rows{{"R7", "1"}, {"<null>", "1"}}));

    // On the second run the columns exist, the sizes are wide enough and the fields with defaults
    // hold no NULL, so neither rows nor schema text may differ. The folder now ends in a separator
    // and must lead to the same files.
    const std::string before = Dump(s) + Dump(d);
    r = Migrate({"--folder", dir_.string() + "/"}, Root() / "err");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Dump(s) + Dump(d), before);
}

TEST_F(JobDbMigrate, AMissingFileOrTableLeavesEverythingUntouched) {
    MakeOldPair();
    // The schedule file stays intact, so this shows that one missing file stops the work on the
    // other.
    fs::remove(dir_ / "ftdata.mdb");
    const std::string before = Dump(dir_ / "quillor.sch");
    Outcome r = Migrate({"--folder", dir_.string()}, Root() / "err");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("ftdata.mdb"), std::string::npos) << r.err;
    EXPECT_EQ(Dump(dir_ / "quillor.sch"), before);
    // Both files are opened before either is copied, so no backup may appear.
    EXPECT_FALSE(fs::exists(dir_ / "quillor.sch.bak"));

    // A failure in the second file rolls the first back too.
    Exec(dir_ / "ftdata.mdb", "CREATE TABLE [other] (x INTEGER)");
    // The data file now opens but lacks quoteassembly. That is noticed only after the tables of
    // the schedule file were converted inside its transaction, so an unchanged dump shows that the
    // rollback worked.
    r = Migrate({"--folder", dir_.string()}, Root() / "err");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("quoteassembly"), std::string::npos) << r.err;
    EXPECT_EQ(Dump(dir_ / "quillor.sch"), before);

    // The folder name alone has 250 characters; with a separator and the 11 of quillor.sch that
    // makes 262, over the limit whatever the root adds. The path is refused before any file is
    // looked at.
    r = Migrate({"--folder", (Root() / std::string(250, 'x')).string()}, Root() / "err");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("255"), std::string::npos);
}

TEST_F(JobDbMigrate, CreateWritesTheCurrentSchemaAndTheProfileNamesTheFolder) {
    // The profile's folder, a drive path mapped under the root.
    std::ofstream(Root() / "win.ini") << "[Morvalen]\nQXZ_DEFAULT_NESTING_DB_PATH=c:\\Jobs\\\n";
    // No --folder, so the program takes the folder from the win.ini written above.
    Outcome r = Migrate({"--create"}, Root() / "err");
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path s = Root() / "c" / "Jobs" / "quillor.sch";
    ASSERT_TRUE(fs::exists(s));
    // Counts the tables of the schedule script; a table added to or removed from it needs a new
    // number here.
    EXPECT_EQ(Query(s, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'"), (Rows{{"13"}}));
    EXPECT_EQ(Query(s, "SELECT name FROM sqlite_schema WHERE name IN ('Sheet', 'Sheet Detail') ORDER BY 1"),
              (Rows{{"Sheet"}, {"Sheet Detail"}}));
    // Migrating a fresh pair must change nothing. This ties the two sides together: a field or
    // size known to the migrator but absent from the schema script would show up as a difference.
    const std::string before = Dump(s);
    r = Migrate({}, Root() / "err");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Dump(s), before);
    r = Migrate({"--create"}, Root() / "err");
    EXPECT_EQ(r.code, 1);  // never over an existing pair
    EXPECT_NE(r.err.find("exists"), std::string::npos);
}

// The migrator opened and closed a stream on each database file
// beside its SQLite connection, which dropped every SQLite lock of the
// process on that file; a program that ran it beside its own connection then
// had its write-ahead log taken away by the next outside reader.
TEST_F(JobDbMigrate, MigratingLeavesTheLocksOfTheProcesssOtherConnections) {
    if (plat::FindProgram("sqlite3").empty()) GTEST_SKIP() << "the sqlite3 program is not installed";
    std::string error;
    ASSERT_TRUE(jobdbmigrate::Create(dir_.string(), error)) << error;
    const fs::path file = dir_ / "quillor.sch";
    // The child reports on up and waits on down, which fixes the order of the steps between the
    // two processes.
    int up[2], down[2];
    ASSERT_EQ(::pipe(up), 0);
    ASSERT_EQ(::pipe(down), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A connection of this process writes before and after a migration in
        // the same process and an outside read; then the process dies.
        sqlite3* db = nullptr;
        std::string e;
        char c = 0;
        // The connection db stays open while Migrate opens and closes connections of its own on
        // the same file. The insert commits by itself, so it does not block the migration.
        const bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, "INSERT INTO Operation (Description) VALUES ('first')", nullptr, nullptr,
                                     nullptr) == SQLITE_OK &&
                        jobdbmigrate::Migrate(dir_.string(), e);
        // Sends the verdict, then blocks until the parent has finished its outside read. _exit
        // leaves without running the test framework's cleanup in the child.
        if (::write(up[1], ok ? "1" : "0", 1) != 1 || ::read(down[0], &c, 1) != 1) ::_exit(1);
        const bool ok2 =
            sqlite3_exec(db, "INSERT INTO Operation (Description) VALUES ('second')", nullptr, nullptr, nullptr) ==
            SQLITE_OK;
        if (::write(up[1], ok2 ? "1" : "0", 1) != 1) ::_exit(1);
        // Stays alive with the connection open, so that no orderly close can write the log back
        // into the database.
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    // A reader in another process. If the child's locks were gone, it would take itself for the
    // last connection and remove the log when it closes.
    EXPECT_EQ(plat::WaitProgram(plat::StartProgram(
                  {"sqlite3", "-cmd", ".timeout 5000", file.string(), "SELECT count(*) FROM Operation"})),
              0);
    // Sent only after the reader has ended, so the second insert falls after the point where the
    // log could have been lost.
    ASSERT_EQ(::write(down[1], "g", 1), 1);
    ASSERT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (int fd : {up[0], up[1], down[0], down[1]}) ::close(fd);
    // The child was killed without closing, so a row may exist only in the write-ahead log; both
    // must still be found when the file is opened again.
    EXPECT_EQ(Query(file, "SELECT Description FROM Operation ORDER BY 1"), (Rows{{"first"}, {"second"}}))
        << "a committed row was lost";
}

}  // namespace

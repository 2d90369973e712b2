// A program of the build run as a separate process, as users and scripts
// run it: its exit status and what it wrote to stdout and stderr.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"

extern char** environ;

namespace plat::test {

struct ProgramRun {
    int status = -1;  // -1: it did not start or did not exit normally
    std::string out, err;
};

// Runs the program args[0] of the test's own executable folder with the
// rest of args, in this process's environment; its output goes through
// out.txt and err.txt in `folder`.
inline ProgramRun RunProgram(const std::filesystem::path& folder, std::vector<std::string> args) {
    args[0] = (plat::ExecutableFolder() / args[0]).string();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::filesystem::path out = folder / "out.txt", err = folder / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ProgramRun r;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto text = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    r.out = text(out);
    r.err = text(err);
    return r;
}

}  // namespace plat::test

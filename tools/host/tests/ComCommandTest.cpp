// The host's com-* commands on the sample servers, one script as a user runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/Paths.h"

// Runs the host executable as a child process on a generated script and checks its exit status and
// captured output. The environment is set first, since the child inherits it at the spawn, and the
// output files are read only after the child has ended. One script serves all checks because the
// objects it creates are named on one line and used on later ones.
extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(HostComCommands, DriveTheSampleServersAcrossScriptLines) {
    // mkdtemp writes the final name over the X's, so the pattern has to be a modifiable string.
    std::string pattern = (fs::temp_directory_path() / "host-com-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    ::setenv("KORVEN_ROOT", dir.c_str(), 1);
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because the pointer from getenv may not survive the setenv that follows.
    const std::optional<std::string> savedRuntime = oldRuntime ? std::optional<std::string>(oldRuntime) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("KORVEN_COM_IDLE_MS", "300", 1);
    const fs::path bin = plat::ExecutableFolder();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the host starts.
    std::ofstream(dir / "com.script") << "com-register " << (bin / "ComSample").string() << "\n"
                                      << "com-register " << (bin / "libComSampleInproc.so").string() << "\n"
                                      << "com-classes\n"
                                         "com-create s Korven.ComSample IComSample\n"
                                         "com-call s Add 2 40\n"
                                         "com-call s Concat \"bstr:a b\" bstr:\n"
                                         "com-call s Echo array:bstr:x\\,y,z\n"
                                         "com-call s Echo bool:-1\n"
                                         "com-call s IsSame @s\n"
                                         "com-call s Fail boom\n"
                                         "com-error\n"
                                         "com-create t Korven.ComSampleInproc IComSample\n"
                                         "com-call s IsSame @t\n"
                                         "com-release s\n"
                                         "com-unregister "
                                      << (bin / "libComSampleInproc.so").string() << "\n"
                                      << "com-classes\n"
                                         "com-call t Add i4:1 x\n";
    // posix_spawn takes an argv of non-const pointers; these strings own that storage and must
    // live until the call returns.
    std::string exe = (bin / "host").string(), cmd = "script", script = (dir / "com.script").string();
    char* argv[] = {exe.data(), cmd.data(), script.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptors 1 and 2 are redirected in the child only, so the test's own output is
    // unaffected.
    posix_spawn_file_actions_addopen(&fa, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::stringstream out, err;
    out << std::ifstream(dir / "out").rdbuf();
    err << std::ifstream(dir / "err").rdbuf();
    const std::string o = out.str();
    EXPECT_EQ(WEXITSTATUS(status), 2) << err.str();  // the last call's argument does not convert
    // Each fragment may occur anywhere, so their order is not checked. Where a result could belong
    // to several calls, the fragment includes the echoed command line to tie the two together.
    for (const char* want :
         {"{D16757F2-C273-486F-82A7-2D8464F10836} Korven.ComSample ", "Korven.ComSampleInproc",
          "> com-call s Add 2 40\nhr=0x00000000\nr=i4:42\n", "hr=0x00000000\nr=bstr:a b\n",
          "r=array:bstr:x\\,y,z\n", "r=bool:-1\n", "> com-call s IsSame @s\nhr=0x00000000\nr=i4:1\n",
          "> com-call s Fail boom\nhr=0x80004005\n", "source=ComSample\ndescription=boom\n",
          "> com-call s IsSame @t\nhr=0x80070057\nr=i4:0\n",  // a local object cannot go to the server
          "> com-unregister"})
        EXPECT_NE(o.find(want), std::string::npos) << want << "\n---\n" << o;
    EXPECT_NE(err.str().find("does not convert"), std::string::npos) << err.str();
    EXPECT_EQ(o.find("{DAEFDC4A"), std::string::npos);  // the proxy/stub library is no class
    // The class was also listed before it was unregistered, so only the text after that command's
    // echo is searched.
    const std::size_t after = o.find("> com-unregister");
    EXPECT_EQ(o.find("Korven.ComSampleInproc /", after), std::string::npos);  // its keys are gone
    ::unsetenv("KORVEN_COM_IDLE_MS");
    // Puts the variable back as it was, set or unset, for later tests in this process.
    if (savedRuntime) ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("KORVEN_ROOT");
    fs::remove_all(dir);
}

}  // namespace

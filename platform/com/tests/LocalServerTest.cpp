// The sample servers driven as clients drive them: activation, values across
// the socket, identities, error information, lifetime, registration and the
// checks on peers and server files.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "platform/com/detail/Wire.h"
#include "platform/core/Ascii.h"
#include "platform/core/Process.h"
#include "platform/core/tests/TempRoot.h"
#include "platform/com/sample/ComSample.h"
#include "platform/com/sample/SampleObject.h"

namespace {

using namespace win;
using comsample::IComSample;
using comsample::IID_IComSample;
using plat::com::ComPtr;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBin = COM_BIN_DIR;

// Signal 0 delivers nothing and only tests whether the process exists. A child that has ended but
// was not waited for still counts as existing.
bool Alive(pid_t pid) { return ::kill(pid, 0) == 0; }

bool WaitGone(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (!Alive(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look after the limit, so a process that ended during the final sleep is not
    // reported as still there.
    return !Alive(pid);
}

int RunProgram(const std::vector<std::string>& argv) { return plat::WaitProgram(plat::StartProgram(argv)); }

// Starts a program with its standard output on a pipe.
pid_t StartPiped(const std::vector<std::string>& argv, int& readFd) {
    int p[2];
    if (::pipe(p) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(p[1], 1);
        ::close(p[0]);
        ::close(p[1]);
        // execv wants a null-terminated array of pointers. The strings still belong to argv, of
        // which the forked child has its own copy; if execv returns at all, the child leaves with
        // 127.
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(p[1]);
    // With the parent's write end closed, the child's side is the only one left, so a reader sees
    // end of file when the child ends instead of waiting forever.
    readFd = p[0];
    return pid;
}

// Reads byte by byte so that nothing after the newline is taken from the pipe. End of file or an
// error also ends the line, and what came before it is returned.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// Gives each test its own runtime folder, an idle time of 400 ms and a class registered by the
// real server program. Servers are started by activation and inherit this environment, so both
// variables must be set before the first Create.
class LocalServer : public plat::test::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        // Stays without a value when the variable was not set, so TearDown can tell unset from
        // empty.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", Root().c_str(), 1);
        ::setenv("KORVEN_COM_IDLE_MS", "400", 1);
        CoInitialize(nullptr);
        // A fatal failure here skips the test body, while TearDown still runs and restores the
        // environment.
        ASSERT_EQ(RunProgram({kBin + "/ComSample", "-RegServer"}), 0);
    }
    void TearDown() override {
        // A test that stopped early may leave a server running; its pid was noted when the object
        // was created.
        for (pid_t pid : servers_)
            if (Alive(pid)) ::kill(pid, SIGKILL);
        CoUninitialize();
        ::unsetenv("KORVEN_COM_IDLE_MS");
        // Back to the folder the run gave this process.
        if (savedRuntime_) ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        TempRoot::TearDown();
    }
    std::optional<std::string> savedRuntime_;

    // Goes from ProgID to CLSID to object, as a client would. Failures are only recorded and the
    // pointer comes back null, so callers must check it before use. Each server reached is noted
    // for TearDown.
    ComPtr<IComSample> Create() {
        ComPtr<IComSample> s;
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(u"Korven.ComSample", &clsid), S_OK);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IComSample, s.PutVoid()), S_OK);
        if (s) servers_.insert(Pid(s.Get()));
        return s;
    }
    // Asks the object itself, so the answer names the process that runs the method: the server's
    // for a proxy, this one for an in-process object.
    static pid_t Pid(IComSample* s) {
        LONG pid = 0;
        EXPECT_EQ(s->ServerPid(&pid), S_OK);
        return pid_t(pid);
    }
    // The socket is named after the application id, not the class id, and lies below the runtime
    // folder set in SetUp.
    std::string SocketPath() const {
        return (Root() / "korven" / "com" / (plat::com::GuidText(comsample::APPID_ComSample) + ".sock")).string();
    }

    std::set<pid_t> servers_;
};

TEST_F(LocalServer, SecondClientProcessGetsTheSameServer) {
    auto s = Create();
    ASSERT_TRUE(s);
    const pid_t pid = Pid(s.Get());
    // A different pid shows that the call really left this process.
    EXPECT_NE(pid, ::getpid());
    int fd = -1;
    const pid_t client = StartPiped({kBin + "/ComTestClient", "pid"}, fd);
    // The client inherits the runtime folder, so its activation must find the running server and
    // print the same pid.
    EXPECT_EQ(ReadLine(fd), std::to_string(pid));
    ::close(fd);
    EXPECT_EQ(plat::WaitProgram(client), 0);
}

// Sets only the tag; the caller fills in the value. The null BSTR case below depends on
// VariantInit having cleared the value too.
VARIANT Var(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

TEST_F(LocalServer, ValuesRoundTripThroughTheSocket) {
    auto s = Create();
    ASSERT_TRUE(s);
    // The vector owns the strings and arrays put into it; the loop below clears each one after its
    // round trip.
    std::vector<VARIANT> values;
    values.push_back(Var(VT_EMPTY));
    values.push_back(Var(VT_NULL));
    values.push_back(Var(VT_I2)), values.back().iVal = -32768;
    values.push_back(Var(VT_I4)), values.back().lVal = 2147483647;
    values.push_back(Var(VT_R4)), values.back().fltVal = 45.5f;
    values.push_back(Var(VT_R8)), values.back().dblVal = -0.1;
    values.push_back(Var(VT_DATE)), values.back().date = 36526.5;
    values.push_back(Var(VT_BOOL)), values.back().boolVal = VARIANT_TRUE;
    // Five code units: a letter outside ASCII, a zero, a surrogate pair for one character, and a
    // quote. The zero would cut the text short wherever it was handled as null-terminated, so the
    // length must travel with it.
    const char16_t odd[] = {u'\u00c4', 0, char16_t(0xD83D), char16_t(0xDE00), u'"'};
    values.push_back(Var(VT_BSTR)), values.back().bstrVal = SysAllocStringLen(odd, 5);
    values.push_back(Var(VT_BSTR)), values.back().bstrVal = SysAllocString(u"");
    values.push_back(Var(VT_BSTR));  // a null BSTR
    // Three elements from index -1 cover -1, 0 and 1, so pvData[2] is the element at index 1. A
    // lower bound other than 0 shows that the bound is sent too.
    values.push_back(Var(VT_ARRAY | VT_I4)), values.back().parray = SafeArrayCreateVector(VT_I4, -1, 3);
    static_cast<LONG*>(values.back().parray->pvData)[2] = 7;
    values.push_back(Var(VT_ARRAY | VT_R8)), values.back().parray = SafeArrayCreateVector(VT_R8, 0, 2);
    static_cast<double*>(values.back().parray->pvData)[1] = 1e-300;
    // Only element 0 is filled. Element 1 stays a null BSTR and must come back null, not empty.
    values.push_back(Var(VT_ARRAY | VT_BSTR)), values.back().parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    static_cast<BSTR*>(values.back().parray->pvData)[0] = SysAllocString(u"x;y");

    for (VARIANT& v : values) {
        // Starts with a tag of its own: with VT_EMPTY, the first value would pass the type check
        // even if nothing had been written.
        VARIANT r = Var(VT_I4);
        ASSERT_EQ(s->Echo(v, &r), S_OK) << "vt " << v.vt;
        ASSERT_EQ(r.vt, v.vt);
        switch (v.vt) {
        case VT_I2: EXPECT_EQ(r.iVal, v.iVal); break;
        case VT_I4: EXPECT_EQ(r.lVal, v.lVal); break;
        case VT_R4: EXPECT_EQ(r.fltVal, v.fltVal); break;
        case VT_R8: EXPECT_EQ(r.dblVal, v.dblVal); break;
        case VT_DATE: EXPECT_EQ(r.date, v.date); break;
        case VT_BOOL: EXPECT_EQ(r.boolVal, VARIANT_TRUE); break;
        case VT_BSTR:
            // Null and empty hold the same text, so whether the pointer is null is compared
            // separately.
            EXPECT_EQ(r.bstrVal == nullptr, v.bstrVal == nullptr);
            EXPECT_EQ(plat::com::View(r.bstrVal), plat::com::View(v.bstrVal));
            break;
        default:
            if (v.vt & VT_ARRAY) {
                EXPECT_EQ(r.parray->rgsabound[0].lLbound, v.parray->rgsabound[0].lLbound);
                // Fatal on a mismatch, because the checks below index into the returned array.
                ASSERT_EQ(r.parray->rgsabound[0].cElements, v.parray->rgsabound[0].cElements);
                if (v.vt == (VT_ARRAY | VT_I4)) {
                    EXPECT_EQ(static_cast<LONG*>(r.parray->pvData)[2], 7);
                }
                if (v.vt == (VT_ARRAY | VT_R8)) {
                    EXPECT_EQ(static_cast<double*>(r.parray->pvData)[1], 1e-300);
                }
                if (v.vt == (VT_ARRAY | VT_BSTR)) {
                    EXPECT_EQ(plat::com::Utf8(static_cast<BSTR*>(r.parray->pvData)[0]), "x;y");
                    EXPECT_EQ(static_cast<BSTR*>(r.parray->pvData)[1], nullptr);
                }
            }
        }
        // The result is a separate copy with its own strings and arrays, so both sides are
        // cleared.
        VariantClear(&r);
        VariantClear(&v);
    }

    BSTR joined = nullptr;
    ASSERT_EQ(s->Concat(nullptr, nullptr, &joined), S_OK);
    EXPECT_EQ(joined, nullptr);  // null stays null
    BSTR empty = SysAllocString(u"");
    ASSERT_EQ(s->Concat(empty, nullptr, &joined), S_OK);
    ASSERT_NE(joined, nullptr);  // empty stays empty, not null
    EXPECT_EQ(SysStringLen(joined), 0u);
    SysFreeString(joined);
    SysFreeString(empty);
    LONG sum = 0;
    EXPECT_EQ(s->Add(2147483647, 1, &sum), S_OK);
    // The sum wraps to the lowest LONG. It is written as a subtraction because 2147483648 does not
    // fit an int, so negating it would not give an int.
    EXPECT_EQ(sum, -2147483647 - 1);
    EXPECT_EQ(s->Add(1, 2, nullptr), E_POINTER);  // refused before anything is sent
}

TEST_F(LocalServer, PointerPassedBackIsTheSameObjectAndOtherConnectionsHandlesAreRefused) {
    auto a = Create();
    auto b = Create();
    ASSERT_TRUE(a && b);
    LONG same = -1;
    // The proxy travels as a handle, and the server must turn it back into the very object the
    // call runs on.
    EXPECT_EQ(a->IsSame(a.Get(), &same), S_OK);
    EXPECT_EQ(same, 1);
    // Two creations give two objects, even though one server holds both.
    EXPECT_EQ(a->IsSame(b.Get(), &same), S_OK);
    EXPECT_EQ(same, 0);
    EXPECT_EQ(a->IsSame(nullptr, &same), S_OK);
    EXPECT_EQ(same, 0);
    // Identity through QueryInterface: IUnknown of both pointers is one proxy.
    ComPtr<IUnknown> u1, u2;
    ASSERT_EQ(a->QueryInterface(IID_IUnknown, u1.PutVoid()), S_OK);
    ASSERT_EQ(a->QueryInterface(IID_IUnknown, u2.PutVoid()), S_OK);
    EXPECT_EQ(u1.Get(), u2.Get());
    ComPtr<ISupportErrorInfo> sei;
    EXPECT_EQ(a->QueryInterface(IID_ISupportErrorInfo, sei.PutVoid()), E_NOINTERFACE);  // no proxy for it here

    // A local object cannot be handed to the server.
    ComPtr<IClassFactory> f(comsample::NewSampleFactory());
    ComPtr<IComSample> local;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IComSample, local.PutVoid()), S_OK);
    // The pointer is a real object of this process, not a proxy, so no handle can name it and the
    // call is refused.
    EXPECT_EQ(a->IsSame(local.Get(), &same), E_INVALIDARG);

    // Raw connections: a handle of one connection means nothing on another.
    auto connect = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, SocketPath().c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    };
    // Sends one frame and returns the reply's payload without its length prefix. A stream socket
    // may deliver fewer bytes than asked for, hence the loop; if the peer closes early, the rest
    // of the body stays zero.
    auto roundtrip = [](int fd, const plat::com::detail::Writer& w) {
        const std::string f = w.Frame();
        EXPECT_EQ(::write(fd, f.data(), f.size()), ssize_t(f.size()));
        std::uint32_t n = 0;
        EXPECT_EQ(::read(fd, &n, 4), 4);
        std::string body(n, '\0');
        std::size_t got = 0;
        while (got < n) {
            const ssize_t k = ::read(fd, body.data() + got, n - got);
            if (k <= 0) break;
            got += std::size_t(k);
        }
        return body;
    };
    using plat::com::detail::Kind;
    const int c1 = connect(), c2 = connect();
    plat::com::detail::Writer create;
    create.U8(std::uint8_t(Kind::Create));
    create.Guid(comsample::CLSID_ComSample);
    create.Guid(IID_IComSample);
    const std::string r1 = roundtrip(c1, create);
    // A Create reply holds the kind (1 byte), the HRESULT (4) and the handle (8), 13 bytes in all.
    // That puts the HRESULT at offset 1 and the handle at offset 5.
    ASSERT_GE(r1.size(), 13u);
    HRESULT hr;
    std::uint64_t handle;
    std::memcpy(&hr, r1.data() + 1, 4);
    std::memcpy(&handle, r1.data() + 5, 8);
    ASSERT_EQ(hr, S_OK);
    plat::com::detail::Writer call;
    call.U8(std::uint8_t(Kind::Call));
    call.U64(handle);
    call.Guid(IID_IComSample);
    // Slots count from IUnknown's three methods: Echo is 3, Concat 4, Add 5, Fail 6, ServerPid 7.
    // Its only parameter is an [out], so no values follow.
    call.U16(7);  // ServerPid
    const std::string ok = roundtrip(c1, call);
    std::memcpy(&hr, ok.data() + 1, 4);
    EXPECT_EQ(hr, S_OK);
    // The same bytes on the second connection, which created nothing. The handle was good a moment
    // ago, so only the connection can make the difference.
    const std::string refused = roundtrip(c2, call);
    std::memcpy(&hr, refused.data() + 1, 4);
    EXPECT_EQ(hr, RPC_E_INVALID_OBJECT);
    ::close(c1);
    ::close(c2);
}

TEST_F(LocalServer, ErrorInformationArrivesWithTheFailure) {
    auto s = Create();
    ASSERT_TRUE(s);
    // The two escaped bytes are one UTF-8 letter, so the text must survive the way to UTF-16 and
    // back.
    BSTR text = plat::com::AllocBstr(std::string_view("no such table: \xC3\x84rger"));
    EXPECT_EQ(s->Fail(text), E_FAIL);
    SysFreeString(text);
    auto e = plat::com::TakeError();
    ASSERT_TRUE(e.present);
    EXPECT_EQ(e.source, "ComSample");
    EXPECT_EQ(e.description, "no such table: \xC3\x84rger");
    EXPECT_EQ(e.guid, IID_IComSample);
    LONG r = 0;
    EXPECT_EQ(s->Add(1, 1, &r), S_OK);
    EXPECT_FALSE(plat::com::TakeError().present);  // a good call leaves none
}

// A method that throws fails for its caller with the reason, and the
// server, with this client's objects, goes on.
TEST_F(LocalServer, AMethodThatThrowsFailsAloneAndTheServerGoesOn) {
    auto s = Create();
    ASSERT_TRUE(s);
    LONG pid = 0;
    ASSERT_EQ(s->ServerPid(&pid), S_OK);
    BSTR text = plat::com::AllocBstr(std::string_view("throw"));
    EXPECT_EQ(s->Fail(text), E_FAIL);
    SysFreeString(text);
    auto e = plat::com::TakeError();
    ASSERT_TRUE(e.present);
    // Searches for the thrown text instead of comparing the whole, which leaves room for words
    // around it.
    EXPECT_NE(e.description.find("thrown by the sample"), std::string::npos) << e.description;
    LONG r = 0, after = 0;
    EXPECT_EQ(s->Add(2, 3, &r), S_OK);
    EXPECT_EQ(r, 5);
    // An equal pid rules out that the server died and a new one answered.
    ASSERT_EQ(s->ServerPid(&after), S_OK);
    EXPECT_EQ(after, pid) << "the same server";
}

TEST_F(LocalServer, KilledClientFreesItsObjectsAndTheServerThenEnds) {
    int fd = -1;
    const pid_t client = StartPiped({kBin + "/ComTestClient", "hold"}, fd);
    // Returns only once the client holds its object, as it prints the line after creating it.
    const std::string line = ReadLine(fd);
    ::close(fd);
    // The prefix is 6 characters long, so the pid starts at 6. The check is fatal because stoi
    // would throw on an empty or different line.
    ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
    const pid_t server = std::stoi(line.substr(6));
    servers_.insert(server);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // twice the idle time
    EXPECT_TRUE(Alive(server)) << "the held object must keep the server";
    ::kill(client, SIGKILL);
    // The client cannot release anything after SIGKILL; the server learns of its end only from the
    // closed connection. Three seconds leave ample room for the 400 ms idle time.
    plat::WaitProgram(client);
    EXPECT_TRUE(WaitGone(server, std::chrono::milliseconds(3000)));
}

TEST_F(LocalServer, KilledServerReportsDisconnectedAndANewOneStarts) {
    auto s = Create();
    ASSERT_TRUE(s);
    const pid_t first = Pid(s.Get());
    ::kill(first, SIGKILL);
    // Waits for the process to be gone, so that the next call cannot still reach it.
    ASSERT_TRUE(WaitGone(first, std::chrono::milliseconds(2000)));
    LONG r = 0;
    EXPECT_EQ(s->Add(1, 2, &r), RPC_E_DISCONNECTED);
    s.Reset();
    // Activation must get past whatever the killed server left behind, such as its socket file,
    // and start a new process.
    auto again = Create();
    ASSERT_TRUE(again);
    EXPECT_NE(Pid(again.Get()), first);
}

// The runtime folder is read at each creation: a process that moves to
// another one reaches that folder's server, not the one it talked to before
// (still running here, its idle time not over).
TEST_F(LocalServer, ACreationAfterTheRuntimeFolderChangedStartsThatFoldersServer) {
    ::setenv("KORVEN_COM_IDLE_MS", "20000", 1);
    auto s = Create();
    ASSERT_TRUE(s);
    const pid_t first = Pid(s.Get());
    // Releases the only object. From here the first server lives on its 20-second idle time alone.
    s.Reset();
    const fs::path other = Root() / "other";
    fs::create_directories(other);
    ::chmod(other.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", other.c_str(), 1);
    auto again = Create();
    ASSERT_TRUE(again);
    EXPECT_NE(Pid(again.Get()), first);
    // With the first server still running, the new pid cannot come from a mere restart. Both were
    // noted by Create, so TearDown ends them.
    EXPECT_TRUE(Alive(first));
    EXPECT_TRUE(fs::exists(other / "korven" / "com" / (plat::com::GuidText(comsample::APPID_ComSample) + ".sock")));
}

TEST_F(LocalServer, EndsFiveSecondsAfterTheLastReleaseNotBefore) {
    ::unsetenv("KORVEN_COM_IDLE_MS");
    auto s = Create();
    ASSERT_TRUE(s);
    const pid_t pid = Pid(s.Get());
    auto t = Create();  // a second object: only the last release starts the wait
    s.Reset();
    // Tells the two releases apart. Had the wait begun with the first one, the server would end
    // about 3500 ms after the second, and the check at 4300 ms would find it gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Taken before the release, so the measured time is never shorter than the server's real wait.
    const auto released = Clock::now();
    t.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(4300));
    EXPECT_TRUE(Alive(pid));
    ASSERT_TRUE(WaitGone(pid, std::chrono::milliseconds(3000)));
    // The 100 ms below five seconds allow for timer and polling differences.
    EXPECT_GE(Clock::now() - released, std::chrono::milliseconds(4900));
    EXPECT_FALSE(fs::exists(SocketPath()));
}

TEST_F(LocalServer, SwitchesWriteAndRemoveExactlyTheirKeys) {
    // SetUp has registered the class, so it is removed first to get a starting state. The runs in
    // this test also vary the switches between - and / and between upper and lower case.
    ASSERT_EQ(RunProgram({kBin + "/ComSample", "/UnregServer"}), 0);
    auto keys = [] {
        std::set<std::string> all;
        // Walks the registry from its root and collects every key path in lower case, so that
        // differences in case do not count. The function is a std::function because it calls
        // itself.
        std::function<void(const std::string&)> walk = [&](const std::string& k) {
            for (auto& sub : plat::com::RegSubkeys(k)) {
                const std::string p = k.empty() ? sub : k + "\\" + sub;
                all.insert(plat::LowerAscii(p));
                walk(p);
            }
        };
        walk("");
        return all;
    };
    // A key of another program, which must outlast both registering and unregistering.
    plat::com::RegSetText("Other.Server\\CLSID", "", "{1}");
    const auto before = keys();
    ASSERT_EQ(RunProgram({kBin + "/ComSample", "-regserver"}), 0);
    const auto registered = keys();
    const std::string clsid = plat::LowerAscii(plat::com::GuidText(comsample::CLSID_ComSample));
    const std::string iid = plat::LowerAscii(plat::com::GuidText(IID_IComSample));
    for (const std::string& k : {"clsid\\" + clsid + "\\localserver32", std::string("korven.comsample\\clsid"),
                                "appid\\" + plat::LowerAscii(plat::com::GuidText(comsample::APPID_ComSample)),
                                "interface\\" + iid + "\\proxystubclsid32"})
        EXPECT_TRUE(registered.count(k)) << k;
    // The server writes its path with links resolved, so it is compared with the canonical one. A
    // missing value becomes an empty text and fails the check.
    EXPECT_EQ(plat::com::RegText("CLSID\\" + clsid + "\\LocalServer32").value_or(""),
              fs::canonical(kBin + "/ComSample").string());
    ASSERT_EQ(RunProgram({kBin + "/ComSample", "/UNREGSERVER"}), 0);
    auto after = keys();
    // The three shared parent keys may remain or be missing after the removal. They are taken out
    // of both sets, so the comparison covers what lies below them and everywhere else.
    for (const char* root : {"clsid", "appid", "interface"}) after.erase(root), (void)root;
    auto expected = before;
    for (const char* root : {"clsid", "appid", "interface"}) expected.erase(root);
    EXPECT_EQ(after, expected);
    // Registering must also work again after a removal.
    EXPECT_EQ(RunProgram({kBin + "/ComSample", "-RegServer"}), 0);
}

// The CPU seconds a process has used.
double CpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The program name in parentheses may itself hold spaces or brackets, so the split starts
    // after the last one. Skipping the bracket and a space leads to field 3, the process state.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        // Fields 14 and 15 are the user and system time in clock ticks. At 100 ticks a second, 20
        // and 10 ticks give 0.3 seconds.
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// At its descriptor limit the server failed every accept, spun on the
// listener that stayed readable and never answered a new client. It takes
// connections up to a bound below its limit and refuses those past it, goes
// on serving the ones it has, and takes new ones once others have gone.
TEST_F(LocalServer, ConnectionsPastTheServersBoundAreRefusedAndTheOthersServed) {
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    constexpr rlim_t kLimit = 80;
    if (was.rlim_max < kLimit) GTEST_SKIP() << "the descriptor limit is below " << kLimit;
    // Lowers only the soft limit; the hard one stays, so the old value can be set again without
    // privileges.
    rlimit low = was;
    low.rlim_cur = kLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);  // the server started now inherits it
    auto s = Create();
    // Restored at once, because this process needs up to 160 sockets of its own below.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &was), 0);
    ASSERT_TRUE(s);
    const pid_t server = Pid(s.Get());

    std::vector<int> held;
    // Tries twice as many connections as the server may have descriptors, so its bound must be
    // passed.
    for (int i = 0; i < 2 * int(kLimit); ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, SocketPath().c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);  // the backlog is full: the server is not taking them
            break;
        }
        held.push_back(fd);
        // A short pause after every 16 connections lets the server accept them before its backlog
        // fills.
        if (i % 16 == 15) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Measured over one second in which the clients do nothing. A server spinning on its listener
    // would use nearly the whole second; a waiting one uses almost none.
    const double cpu0 = CpuSeconds(server);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_LT(CpuSeconds(server) - cpu0, 0.3) << "the server spins";
    std::size_t refused = 0;
    for (int fd : held) {
        char c;
        // recv gives 0 when the server closed the connection and -1 when it is open with nothing
        // to read. MSG_DONTWAIT keeps the open ones from blocking the loop.
        refused += ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;  // closed by the server
    }
    // Together the two checks require a real bound: some connections turned away and some kept.
    EXPECT_GT(refused, 0u);
    EXPECT_LT(refused, held.size()) << "the server took no connection at all";
    std::size_t descriptors = 0;
    // Counts the server's open descriptors through /proc. Staying below the limit shows that it
    // refused by its own bound and did not run into the system's.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/" + std::to_string(server) + "/fd")) ++descriptors;
    EXPECT_LT(descriptors, std::size_t(kLimit));
    LONG r = 0;
    EXPECT_EQ(s->Add(2, 3, &r), S_OK) << "a client it had is still served";
    EXPECT_EQ(r, 5);

    // Closing these frees places in the server, and the client started next must get one of them.
    for (int fd : held) ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int out = -1;
    const pid_t client = StartPiped({kBin + "/ComTestClient", "pid"}, out);
    EXPECT_EQ(ReadLine(out), std::to_string(server)) << "a new client of the same server";
    ::close(out);
    EXPECT_EQ(plat::WaitProgram(client), 0);
}

TEST_F(LocalServer, UnknownClassUntrustedServerAndInProcessActivation) {
    const CLSID unknown = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    ComPtr<IUnknown> u;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, u.PutVoid()), REGDB_E_CLASSNOTREG);

    // A server file that others may write is never started.
    const fs::path copy = Root() / "ComSample";
    fs::copy_file(kBin + "/ComSample", copy);
    ::chmod(copy.c_str(), 0777);
    // Points the registered class at the copy, so that activation comes upon the file with the
    // open permissions.
    ASSERT_TRUE(plat::com::RegSetText("CLSID\\" + plat::com::GuidText(comsample::CLSID_ComSample) + "\\LocalServer32",
                                      "", copy.string()));
    EXPECT_EQ(CoCreateInstance(comsample::CLSID_ComSample, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, u.PutVoid()),
              E_ACCESSDENIED);
    EXPECT_NE(plat::com::TakeError().description.find("written by others"), std::string::npos);

    const std::string lib = fs::canonical(kBin + "/libComSampleInproc.so").string();
    void* h = ::dlopen(lib.c_str(), RTLD_NOW);
    ASSERT_NE(h, nullptr);
    // The library finds its own path when it registers, so the test only has to load it and call
    // the exported function.
    auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(h, "DllRegisterServer"));
    ASSERT_EQ(reg(), S_OK);
    ::dlclose(h);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Korven.ComSampleInproc", &clsid), S_OK);
    {
        // This scope releases the object before the second CoFreeUnusedLibraries; the first call
        // runs while it is still held.
        ComPtr<IComSample> s;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IComSample, s.PutVoid()), S_OK);
        // No server process is involved: the method runs here and reports this process.
        EXPECT_EQ(Pid(s.Get()), ::getpid());
        LONG same = 0;
        EXPECT_EQ(s->IsSame(s.Get(), &same), S_OK);
        EXPECT_EQ(same, 1);
        CoFreeUnusedLibraries();  // still in use: stays
        LONG r = 0;
        EXPECT_EQ(s->Add(2, 3, &r), S_OK);
        EXPECT_EQ(r, 5);
    }
    CoFreeUnusedLibraries();
    // RTLD_NOLOAD gives a handle only if the library is still loaded, so null shows that it was
    // unloaded. The test's own handle was closed earlier and cannot keep it.
    EXPECT_EQ(::dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// CI runs as root; the server runs as nobody and refuses root's connection,
// and root's client refuses a server folder that is not its own.
TEST_F(LocalServer, PeersOfAnotherUserAreRefused) {
    if (::geteuid() != 0 || plat::FindProgram("runuser").empty()) GTEST_SKIP() << "needs root and runuser";
    // mkdtemp makes a folder that only its owner, root, may enter. The mode is widened afterwards
    // so that nobody can create the socket in it.
    char dir[] = "/tmp/korven-nobody-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    ::chmod(dir, 0777);
    // Starts the server directly instead of by activation, which would run it as this user. The
    // environment is given on the command line.
    const pid_t runner = plat::StartProgram({"runuser", "-u", "nobody", "--", "env", std::string("XDG_RUNTIME_DIR=") + dir,
                                             "KORVEN_COM_IDLE_MS=3000", kBin + "/ComSample", "-Embedding"});
    ASSERT_GT(runner, 0);
    const std::string sock =
        std::string(dir) + "/korven/com/" + plat::com::GuidText(comsample::APPID_ComSample) + ".sock";
    // The socket file is the sign that the server is ready; five seconds bound the wait if it
    // never starts.
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!fs::exists(sock) && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(sock));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, sock.c_str());
    // Connecting works; the refusal comes later, as a connection closed without an answer to a
    // valid Create request.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    plat::com::detail::Writer create;
    create.U8(std::uint8_t(plat::com::detail::Kind::Create));
    create.Guid(comsample::CLSID_ComSample);
    create.Guid(IID_IComSample);
    const std::string f = create.Frame();
    ::send(fd, f.data(), f.size(), MSG_NOSIGNAL);
    char byte;
    EXPECT_LE(::recv(fd, &byte, 1, 0), 0);  // closed (or reset) without a reply
    ::close(fd);

    ::setenv("XDG_RUNTIME_DIR", dir, 1);
    ComPtr<IUnknown> u;
    // Now the other direction: the runtime folder is the one nobody's server uses, and the client
    // must refuse it rather than connect or start a server there.
    EXPECT_EQ(CoCreateInstance(comsample::CLSID_ComSample, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, u.PutVoid()),
              E_ACCESSDENIED);
    EXPECT_EQ(plat::WaitProgram(runner), 0);  // the idle server ends by itself
    // Takes the error as a value, so a failed cleanup does not throw out of the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// The server side of local servers: the request handling of one connection,
// the poll loop over the AppID's socket with a worker thread per connection,
// the switches and the registration helpers.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "platform/com/LocalServer.h"
#include "platform/com/Marshal.h"
#include "platform/com/Registry.h"
#include "platform/com/detail/Runtime.h"
#include "platform/com/detail/ServerSession.h"
#include "platform/core/Ascii.h"
#include "platform/core/Paths.h"

namespace plat::com::detail {

using namespace win;

namespace {
// Handles are unique in the process, so a handle of one connection is never
// valid on another by chance.
std::atomic<std::uint64_t> gNextHandle{1};
}  // namespace

ServerSession::~ServerSession() {
    while (!handles_.empty()) Drop(handles_.begin());
}

void ServerSession::Drop(std::map<std::uint64_t, Entry>::iterator it) {
    Entry e = std::move(it->second);
    byIdentity_.erase(e.identity);
    handles_.erase(it);
    for (auto& [iid, p] : e.itfs) static_cast<IUnknown*>(p)->Release();
    e.identity->Release();
}

void* ServerSession::InterfaceOf(Entry& e, const IID& iid) {
    if (iid == IID_IUnknown) return e.identity;
    for (auto& [i, p] : e.itfs)
        if (i == iid) return p;
    void* p = nullptr;
    if (FAILED(e.identity->QueryInterface(iid, &p)) || !p) return nullptr;
    e.itfs.emplace_back(iid, p);
    return p;
}

HRESULT ServerSession::ToHandle(IUnknown* itf, const IID& iid, std::uint64_t& handle) {
    IUnknown* identity = nullptr;
    if (FAILED(itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity)
        return E_NOINTERFACE;
    auto found = byIdentity_.find(identity);
    if (found != byIdentity_.end()) {
        identity->Release();  // the entry holds one already
        handle = found->second;
    } else {
        handle = gNextHandle++;
        Entry e;
        e.identity = identity;
        handles_.emplace(handle, std::move(e));
        byIdentity_[identity] = handle;
    }
    Entry& e = handles_[handle];
    if (iid != IID_IUnknown) {
        bool have = false;
        for (auto& [i, p] : e.itfs) have = have || i == iid;
        if (!have) {
            itf->AddRef();
            e.itfs.emplace_back(iid, itf);
        }
    }
    ++e.marshalled;
    return S_OK;
}

HRESULT ServerSession::FromHandle(std::uint64_t handle, const IID& iid, void** out) {
    *out = nullptr;
    auto it = handles_.find(handle);
    if (it == handles_.end()) {
        SetError(GUID_NULL, "COM", "no object of this connection has that handle");
        return RPC_E_INVALID_OBJECT;
    }
    void* p = InterfaceOf(it->second, iid);
    if (!p) return E_NOINTERFACE;
    static_cast<IUnknown*>(p)->AddRef();
    *out = p;
    return S_OK;
}

void ServerSession::Reply(std::string& out, HRESULT hr, const Writer* body, const ErrorTexts* error) {
    Writer w;
    w.U8(std::uint8_t(Kind::Reply));
    w.I32(hr);
    if (body) w.Raw(body->Payload().data(), body->Payload().size());
    WriteError(w, error ? *error : ErrorTexts{});
    out += w.Frame();
}

bool ServerSession::Handle(const std::uint8_t* data, std::size_t size, std::string& out) {
    Reader r(data, size);
    const auto kind = Kind(r.U8());
    if (!r.Ok()) return false;
    switch (kind) {
    case Kind::Create: {
        const CLSID clsid = r.Guid();
        const IID iid = r.Guid();
        if (!r.Ok() || !r.AtEnd()) return false;
        Writer body;
        if (stopping_) {
            body.U64(0);
            Reply(out, CO_E_SERVER_STOPPING, &body, nullptr);
            return true;
        }
        IClassFactory* cf = FindClassObject(clsid, CLSCTX_LOCAL_SERVER);
        if (!cf) {
            body.U64(0);
            Reply(out, REGDB_E_CLASSNOTREG, &body, nullptr);
            return true;
        }
        SetErrorInfo(0, nullptr);
        void* p = nullptr;
        HRESULT hr = cf->CreateInstance(nullptr, iid, &p);
        cf->Release();
        std::uint64_t handle = 0;
        if (SUCCEEDED(hr) && p) {
            hr = ToHandle(static_cast<IUnknown*>(p), iid, handle);
            static_cast<IUnknown*>(p)->Release();
        } else if (SUCCEEDED(hr)) {
            hr = E_UNEXPECTED;
        }
        const ErrorTexts e = TakeError();
        body.U64(SUCCEEDED(hr) ? handle : 0);
        Reply(out, hr, &body, &e);
        return true;
    }
    case Kind::Query: {
        const std::uint64_t handle = r.U64();
        const IID iid = r.Guid();
        if (!r.Ok() || !r.AtEnd()) return false;
        auto it = handles_.find(handle);
        HRESULT hr = RPC_E_INVALID_OBJECT;
        if (it != handles_.end()) hr = InterfaceOf(it->second, iid) ? S_OK : E_NOINTERFACE;
        Reply(out, hr, nullptr, nullptr);
        return true;
    }
    case Kind::Release: {
        const std::uint64_t handle = r.U64();
        const std::uint32_t count = r.U32();
        if (!r.Ok() || !r.AtEnd()) return false;
        auto it = handles_.find(handle);
        if (it != handles_.end()) {
            it->second.marshalled -= std::min(count, it->second.marshalled);
            if (it->second.marshalled == 0) Drop(it);
        }
        return true;
    }
    case Kind::Call: {
        const std::uint64_t handle = r.U64();
        const IID iid = r.Guid();
        const int slot = r.U16();
        if (!r.Ok()) return false;
        auto it = handles_.find(handle);
        if (it == handles_.end()) {
            const ErrorTexts e{true, GUID_NULL, "COM", "no object of this connection has that handle", "", 0};
            Reply(out, RPC_E_INVALID_OBJECT, nullptr, &e);
            return true;
        }
        const InterfaceEntry* entry = FindInterface(iid);
        if (!entry) {
            Reply(out, E_NOINTERFACE, nullptr, nullptr);
            return true;
        }
        const InterfaceInfo& info = *entry->info;
        const int index = slot - 3;
        if (index < 0 || index >= info.methodCount) {
            Reply(out, DISP_E_MEMBERNOTFOUND, nullptr, nullptr);
            return true;
        }
        void* itf = InterfaceOf(it->second, iid);
        if (!itf) {
            Reply(out, E_NOINTERFACE, nullptr, nullptr);
            return true;
        }
        const MethodInfo& m = info.methods[index];
        std::vector<VARIANT> args(std::size_t(m.paramCount));
        for (auto& a : args) VariantInit(&a);
        HRESULT hr = S_OK;
        for (int i = 0; SUCCEEDED(hr) && i < m.paramCount; ++i) {
            if (m.params[i].dir == Dir::Out) continue;
            hr = ReadValue(r, m.params[i], StubSlot(m.params[i], args[std::size_t(i)]), *this);
        }
        if (SUCCEEDED(hr) && !r.AtEnd()) hr = RPC_E_INVALID_DATA;
        if (FAILED(hr)) {
            ClearArgs(m, args.data());
            const ErrorTexts e = TakeError();
            Reply(out, hr, nullptr, &e);
            return true;
        }
        SetErrorInfo(0, nullptr);
        // The object may end during the call (it releases itself): keep it.
        IUnknown* keep = it->second.identity;
        keep->AddRef();
        // A call that throws fails alone: its client gets the error, and the
        // server goes on for every other client.
        const char* thrown = nullptr;
        std::string what;
        try {
            hr = entry->invoke(itf, slot, args.data());
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
            thrown = "the call ran out of memory";
        } catch (const std::exception& x) {
            hr = E_FAIL;
            what = std::string("the call failed: ") + x.what();
            thrown = what.c_str();
        } catch (...) {
            hr = E_UNEXPECTED;
            thrown = "the call failed with an unknown error";
        }
        if (thrown) {
            ClearArgs(m, args.data());
            keep->Release();
            const ErrorTexts failed{true, GUID_NULL, "COM", thrown, "", 0};
            Reply(out, hr, nullptr, &failed);
            return true;
        }
        ErrorTexts e = TakeError();
        Writer body;
        for (int i = 0; i < m.paramCount; ++i) {
            if (m.params[i].dir == Dir::In) continue;
            const HRESULT w = WriteValue(body, m.params[i], StubSlot(m.params[i], args[std::size_t(i)]), *this);
            if (FAILED(w)) {
                // An out value that cannot cross: the call fails, nothing half-sent.
                body = Writer();
                hr = w;
                e = TakeError();
                for (int j = 0; j < m.paramCount; ++j) {
                    if (m.params[j].dir == Dir::In) continue;
                    VARIANT zero;
                    VariantInit(&zero);
                    WriteValue(body, m.params[j], StubSlot(m.params[j], zero), *this);
                }
                break;
            }
        }
        ClearArgs(m, args.data());
        keep->Release();
        Reply(out, hr, &body, &e);
        return true;
    }
    default: return false;
    }
}

namespace {

// What the server buffers for its clients is bounded, so that no client
// (nor many of them) can run it out of memory:
// - a frame of up to kFreeInput bytes is always read; a larger one holds its
//   declared size of a budget shared by every connection while it arrives,
//   and a connection whose frame would pass the budget is dropped;
// - a connection whose replies are not read stops being read (its requests
//   wait) once kOutPause bytes are unsent, and is dropped when one reply
//   takes it past kOutDrop (more than it could ever accept).
constexpr std::size_t kFreeInput = std::size_t(64) << 10;
constexpr std::size_t kOutPause = std::size_t(256) << 10;
constexpr std::size_t kOutDrop = kOutPause + kMaxFrame + 4;

struct Buffers {
    std::size_t budget = 0;
    std::size_t held = 0;  // the declared sizes of the large frames being read
};

// Each connection's requests are handled on a thread of its own (started
// with its first request), one at a time and in order, so that a long call
// of one client holds up that client alone; the poll thread reads, writes
// and accepts for every connection. The worker owns the session: the
// client's objects are made, used and released on that one thread.
struct Conn {
    int fd = -1;
    // The poll thread's.
    std::string in;
    std::string out;
    std::size_t held = 0;  // this connection's part of Buffers::held
    bool handed = false;   // a request is with the worker, not yet answered
    bool closing = false;
    std::unique_ptr<ServerSession> session;  // until the worker takes it
    bool started = false;
    pthread_t worker{};
    int wake = -1;  // the poll thread's event descriptor

    // Shared with the worker, under m.
    std::mutex m;
    std::condition_variable cv;
    std::string request;   // the payload handed over
    bool pending = false;  // request not yet taken
    bool answered = false; // the handed request is answered
    std::string replies;   // answers not yet taken by the poll thread
    bool bad = false;      // a frame was no request: the connection closes
    bool quit = false;
    bool done = false;     // the worker has ended and released the session
};

void Wake(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

void Work(Conn& c) {
    CoInitialize(nullptr);
    std::unique_ptr<ServerSession> session;
    {
        std::lock_guard<std::mutex> lock(c.m);
        session = std::move(c.session);
    }
    while (true) {
        std::string request;
        {
            std::unique_lock<std::mutex> lock(c.m);
            c.cv.wait(lock, [&] { return c.quit || c.pending; });
            if (c.quit) break;
            request.swap(c.request);
            c.pending = false;
        }
        std::string reply;
        bool ok = false;
        try {
            ok = session->Handle(reinterpret_cast<const std::uint8_t*>(request.data()), request.size(), reply);
        } catch (...) {
            ok = false;  // no memory for the reply: this client goes, the others stay
        }
        request = std::string();
        {
            std::lock_guard<std::mutex> lock(c.m);
            c.replies += reply;
            c.bad = c.bad || !ok;
            c.answered = true;
        }
        Wake(c.wake);
    }
    session.reset();  // the client's objects are released where they lived
    CoUninitialize();
    {
        std::lock_guard<std::mutex> lock(c.m);
        c.done = true;
    }
    Wake(c.wake);
}

void* WorkThread(void* c) {
    Work(*static_cast<Conn*>(c));
    return nullptr;
}

bool StartWorker(Conn& c) {
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) return false;
    // Calls need little stack; many connections must not take much address space.
    ::pthread_attr_setstacksize(&attr, std::size_t(4) << 20);
    const bool ok = ::pthread_create(&c.worker, &attr, &WorkThread, &c) == 0;
    ::pthread_attr_destroy(&attr);
    c.started = ok;
    return ok;
}

// Asks the worker to end after its current request (the connection is going).
void Quit(Conn& c) {
    {
        std::lock_guard<std::mutex> lock(c.m);
        c.quit = true;
    }
    c.cv.notify_one();
}

bool Ended(Conn& c) {
    if (!c.started) return true;
    std::lock_guard<std::mutex> lock(c.m);
    return c.done;
}

void Join(Conn& c) {
    if (c.started) ::pthread_join(c.worker, nullptr);
    c.started = false;
}

// Takes the worker's answers into the output; false to close.
bool Collect(Conn& c) {
    if (!c.handed) return true;
    std::lock_guard<std::mutex> lock(c.m);
    c.out += c.replies;
    c.replies.clear();
    if (c.answered) {
        c.answered = false;
        c.handed = false;
    }
    return !c.bad && c.out.size() <= kOutDrop;
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

bool Paused(const Conn& c) { return c.out.size() >= kOutPause; }

// The bytes the frame at the front of c.in takes with its length (4 while
// the length itself is incomplete).
std::size_t FrameEnd(const Conn& c) {
    if (c.in.size() < 4) return 4;
    std::uint32_t len;
    std::memcpy(&len, c.in.data(), 4);
    return 4 + std::size_t(len);
}

void Unhold(Conn& c, Buffers& b) {
    b.held -= c.held;
    c.held = 0;
}

// A string whose storage was grown for a large frame gives it back.
void Shrink(std::string& s) {
    if (s.capacity() > 4 * kFreeInput && s.size() <= kFreeInput) std::string(s).swap(s);
}

// Bytes read ahead into c.in: the frame at its front (a small one whole,
// a large one within the budget it holds), or, while a request is with the
// worker, a small frame only.
std::size_t Want(const Conn& c) { return c.handed ? kFreeInput : std::max(FrameEnd(c), kFreeInput); }

bool Reading(const Conn& c) { return !Paused(c) && c.in.size() < Want(c); }

// Hands the frame at the front to the worker when it is whole, the worker
// free and the replies under the pause bound; then takes the budget the
// next frame needs. False to close.
bool HandleFrames(Conn& c, Buffers& b) {
    std::uint32_t len = 0;
    if (c.in.size() >= 4) {
        std::memcpy(&len, c.in.data(), 4);
        if (len == 0 || len > kMaxFrame) return false;
    }
    if (c.handed) return true;  // the reservation stays with the request until it is answered
    if (!Paused(c) && c.in.size() >= 4 && c.in.size() - 4 >= len) {
        {
            std::lock_guard<std::mutex> lock(c.m);
            if (c.in.size() == 4 + std::size_t(len)) {
                c.request.swap(c.in);
                c.request.erase(0, 4);
                c.in = std::string();
            } else {
                c.request.assign(c.in, 4, len);
                c.in.erase(0, 4 + std::size_t(len));
            }
            c.pending = true;
            c.answered = false;
        }
        c.handed = true;
        if (!c.started && !StartWorker(c)) return false;
        c.cv.notify_one();
        return true;
    }
    const std::size_t end = FrameEnd(c);
    if (end <= kFreeInput) {
        Unhold(c, b);
        Shrink(c.in);
    } else if (c.held != end) {
        Unhold(c, b);
        if (b.held + end > b.budget) return false;
        b.held += end;
        c.held = end;
        c.in.reserve(end);  // read into once, never doubled
    }
    return true;
}

// Reads what is there, no further than Want, and hands the requests on;
// false to close.
bool Pump(Conn& c, Buffers& b) {
    if (!HandleFrames(c, b)) return false;
    char buf[65536];
    while (Reading(c)) {
        const ssize_t n = ::recv(c.fd, buf, std::min(sizeof buf, Want(c) - c.in.size()), 0);
        if (n > 0) {
            c.in.append(buf, std::size_t(n));
            if (!HandleFrames(c, b)) return false;
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return false;
    }
    return true;
}

bool Flush(Conn& c) {
    while (!c.out.empty()) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;
    }
    Shrink(c.out);
    return true;
}

// The total budget of large frames being read: 256 MB, or
// KORVEN_COM_BUFFER_MB.
std::size_t BufferBudget() {
    if (const char* v = std::getenv("KORVEN_COM_BUFFER_MB")) {
        const long mb = std::atol(v);
        if (mb > 0 && mb <= 1L << 20) return std::size_t(mb) << 20;
    }
    return std::size_t(256) << 20;
}

// The most connections served at once: each may cost the server a few
// descriptors (its socket, and a database file with its log), so the bound
// keeps a quarter of the descriptor limit per connection and a reserve for
// the server's own, and the server never runs out of descriptors for the
// clients it serves. A connection past it is closed at once.
std::size_t ConnectionBound() {
    constexpr std::size_t kPerConnection = 4, kReserve = 32, kMost = 4096;
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return kMost;
    const std::size_t limit = std::size_t(r.rlim_cur);
    if (limit <= kReserve + kPerConnection) return 1;
    return std::min(kMost, (limit - kReserve) / kPerConnection);
}

int IdleMilliseconds() {
    if (const char* v = std::getenv("KORVEN_COM_IDLE_MS")) {
        const int ms = std::atoi(v);
        if (ms > 0) return ms;
    }
    return 5000;
}

}  // namespace

}  // namespace plat::com::detail

namespace plat::com {

using namespace win;
using detail::Conn;

HRESULT RunLocalServer(const GUID& appIdGuid) {
    std::string why;
    const std::string dir = detail::ComRuntimeFolder(&why);
    if (dir.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return E_ACCESSDENIED;
    }
    const std::string appId = GuidText(appIdGuid);
    // One server per user and AppID: a second one (started by hand, or while
    // an ending one still holds the lock) waits briefly, then leaves.
    const std::string runPath = dir + "/" + appId + ".run";
    const int runLock = ::open(runPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (runLock < 0) return E_ACCESSDENIED;
    const auto lockDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::flock(runLock, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= lockDeadline) {
            ::close(runLock);
            return S_OK;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string socketPath = dir + "/" + appId + ".sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path) {
        ::close(runLock);
        return CO_E_BAD_PATH;
    }
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ::unlink(socketPath.c_str());  // a socket left by a server that was killed
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const mode_t oldMask = ::umask(077);
    const bool bound = listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(listener, 64) != 0) {
        if (listener >= 0) ::close(listener);
        ::close(runLock);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    ::chmod(socketPath.c_str(), 0600);
    detail::SetNonBlocking(listener);

    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Conn>> conns;
    std::vector<std::unique_ptr<Conn>> retiring;  // closed, their workers still ending
    detail::Buffers buffers;
    buffers.budget = detail::BufferBudget();
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        ::close(listener);
        ::close(runLock);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto idle = std::chrono::milliseconds(detail::IdleMilliseconds());

    const std::size_t mostConnections = detail::ConnectionBound();
    // Out of descriptors all the same (another part of the process holds
    // many): the listener rests a moment instead of being polled at once
    // again, and the waiting connections are taken when descriptors free up.
    auto restUntil = std::chrono::steady_clock::time_point{};
    auto acceptAll = [&] {
        while (true) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    restUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
                break;
            }
            // Another user's connection is dropped before anything is read
            // from it, and one past the bound is refused: the others go on.
            if (!detail::PeerIsUs(fd) || (!stopping && conns.size() >= mostConnections)) {
                ::close(fd);
                continue;
            }
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            c->wake = wake;
            c->session = std::make_unique<detail::ServerSession>(stopping);
            conns.push_back(std::move(c));
        }
    };
    auto retire = [&] {
        for (auto it = retiring.begin(); it != retiring.end();) {
            if (detail::Ended(**it)) {
                detail::Join(**it);
                it = retiring.erase(it);
            } else {
                ++it;
            }
        }
    };
    auto serve = [&](std::vector<pollfd>* fds) {
        for (std::size_t i = 0; i < conns.size(); ++i) {
            Conn& c = *conns[i];
            const short re = fds ? (*fds)[i + 2].revents : short(POLLIN);
            // Replies go first: what they free may let waiting requests on.
            bool ok = false;
            try {
                ok = detail::Collect(c) && detail::Flush(c);
                if (ok) ok = detail::Pump(c, buffers);
                if (ok) ok = detail::Flush(c);
            } catch (const std::bad_alloc&) {
                ok = false;  // no memory for this client's frame or replies: it goes, the others stay
            }
            // A client that is gone while nothing more is read from it.
            if (ok && !detail::Reading(c) && (re & (POLLHUP | POLLERR))) ok = false;
            if (!ok) c.closing = true;
        }
        for (auto it = conns.begin(); it != conns.end();) {
            if ((*it)->closing) {
                detail::Unhold(**it, buffers);
                ::close((*it)->fd);
                detail::Quit(**it);  // the worker releases what the client held
                retiring.push_back(std::move(*it));
                it = conns.erase(it);
            } else {
                ++it;
            }
        }
        retire();
    };
    auto working = [&] {
        if (!retiring.empty()) return true;
        for (auto& c : conns)
            if (c->handed) return true;
        return false;
    };
    auto drainWake = [&] {
        std::uint64_t n;
        while (::read(wake, &n, sizeof n) > 0) {
        }
    };

    while (true) {
        int timeout = -1;
        if (detail::ServerCount() == 0 && !working()) {
            const auto from = std::max(detail::LastServerFall(), started);
            const auto left = from + idle - std::chrono::steady_clock::now();
            if (left <= std::chrono::milliseconds(0)) break;
            timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1;
        }
        const auto now = std::chrono::steady_clock::now();
        const bool resting = now < restUntil;
        if (resting) {
            const int rest = int(std::chrono::duration_cast<std::chrono::milliseconds>(restUntil - now).count()) + 1;
            timeout = timeout < 0 ? rest : std::min(timeout, rest);
        }
        std::vector<pollfd> fds;
        fds.push_back({listener, short(resting ? 0 : POLLIN), 0});
        fds.push_back({wake, POLLIN, 0});
        for (auto& c : conns)
            fds.push_back({c->fd, short((detail::Reading(*c) ? POLLIN : 0) | (c->out.empty() ? 0 : POLLOUT)), 0});
        const int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR) break;
        if (n == 0 && resting) acceptAll();  // the rest is over: take who waits
        if (n <= 0) continue;
        if (fds[1].revents & POLLIN) drainWake();
        serve(&fds);
        if (fds[0].revents & POLLIN) acceptAll();
    }

    // Ending: the socket goes first, so new clients start a new server; what
    // is already queued is answered, creations with CO_E_SERVER_STOPPING.
    ::unlink(socketPath.c_str());
    stopping = true;
    acceptAll();
    const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    serve(nullptr);
    while (working() && std::chrono::steady_clock::now() < drainEnd) {
        pollfd p{wake, POLLIN, 0};
        ::poll(&p, 1, 100);
        drainWake();
        serve(nullptr);
    }
    for (auto& c : conns) {
        ::close(c->fd);
        detail::Quit(*c);
        retiring.push_back(std::move(c));
    }
    conns.clear();
    for (auto& c : retiring) detail::Join(*c);
    retiring.clear();
    ::close(wake);
    ::close(listener);
    ::flock(runLock, LOCK_UN);
    ::close(runLock);
    return S_OK;
}

int LocalServerMain(int argc, char** argv, const LocalServerInfo& info) {
    enum class Mode { Serve, Embedding, Register, Unregister } mode = Mode::Serve;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.size() < 2 || (a[0] != '-' && a[0] != '/')) continue;
        const std::string_view word = a.substr(1);
        if (EqualsNoCase(word, "RegServer")) mode = Mode::Register;
        else if (EqualsNoCase(word, "UnregServer")) mode = Mode::Unregister;
        else if (EqualsNoCase(word, "Embedding") || EqualsNoCase(word, "Automation")) mode = Mode::Embedding;
    }
    HRESULT hr = S_OK;
    if (mode == Mode::Register || mode == Mode::Unregister) {
        RegistryBatch batch;  // one write of the registry for the whole registration
        if (mode == Mode::Register)
            hr = info.registerServer ? info.registerServer(plat::ExecutablePath().string()) : E_NOTIMPL;
        else
            hr = info.unregisterServer ? info.unregisterServer() : E_NOTIMPL;
        if (!batch.Commit() && SUCCEEDED(hr)) hr = REGDB_E_WRITEREGDB;
    } else {
        if (mode == Mode::Embedding) {
            // Started by a client: a session of its own (the client's terminal
            // signals are not ours), no terminal output; messages go to a log.
            ::setsid();
            const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::close(null);
            }
            const std::string dir = detail::ComRuntimeFolder(nullptr);
            if (!dir.empty()) {
                const std::string log = dir + "/" + GuidText(info.appId) + ".log";
                const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    ::dup2(fd, 2);
                    ::close(fd);
                }
            }
        }
        CoInitialize(nullptr);
        hr = info.registerClassObjects ? info.registerClassObjects() : S_OK;
        if (SUCCEEDED(hr)) hr = RunLocalServer(info.appId);
        if (info.revokeClassObjects) info.revokeClassObjects();
        CoUninitialize();
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "0x%08X\n", static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}

namespace {

HRESULT Written(bool ok) { return ok ? S_OK : REGDB_E_WRITEREGDB; }

bool WriteProgIds(const ClassKeys& k, const std::string& clsid) {
    bool ok = true;
    if (!k.progId.empty()) {
        ok = ok && RegSetText("CLSID\\" + clsid + "\\ProgID", "", k.progId);
        ok = ok && RegSetText(k.progId, "", k.description) && RegSetText(k.progId + "\\CLSID", "", clsid);
    }
    if (!k.versionIndependentProgId.empty()) {
        ok = ok && RegSetText("CLSID\\" + clsid + "\\VersionIndependentProgID", "", k.versionIndependentProgId);
        ok = ok && RegSetText(k.versionIndependentProgId, "", k.description) &&
             RegSetText(k.versionIndependentProgId + "\\CLSID", "", clsid);
        if (!k.progId.empty()) ok = ok && RegSetText(k.versionIndependentProgId + "\\CurVer", "", k.progId);
    }
    return ok;
}

}  // namespace

HRESULT RegisterLocalServerClass(const ClassKeys& k, const std::string& programPath, const GUID& appId) {
    if (programPath.empty() || programPath[0] != '/') return CO_E_BAD_PATH;
    RegistryBatch batch;  // the old entry's removal and the new one land together
    const std::string clsid = GuidText(k.clsid);
    const std::string key = "CLSID\\" + clsid;
    RegDeleteTreeAt(key);  // written afresh, never merged with an older entry
    bool ok = RegSetText(key, "", k.description) && RegSetText(key, "AppID", GuidText(appId)) &&
              RegSetText(key + "\\LocalServer32", "", programPath);
    return Written(ok && WriteProgIds(k, clsid) && batch.Commit());
}

HRESULT RegisterInprocServerClass(const ClassKeys& k, const std::string& libraryPath,
                                  const std::string& threadingModel) {
    if (libraryPath.empty() || libraryPath[0] != '/') return CO_E_BAD_PATH;
    RegistryBatch batch;  // the old entry's removal and the new one land together
    const std::string clsid = GuidText(k.clsid);
    const std::string key = "CLSID\\" + clsid;
    RegDeleteTreeAt(key);
    bool ok = RegSetText(key, "", k.description) && RegSetText(key + "\\InprocServer32", "", libraryPath) &&
              RegSetText(key + "\\InprocServer32", "ThreadingModel", threadingModel);
    return Written(ok && WriteProgIds(k, clsid) && batch.Commit());
}

HRESULT UnregisterClass(const ClassKeys& k) {
    bool all = RegDeleteTreeAt("CLSID\\" + GuidText(k.clsid));
    if (!k.progId.empty()) all = RegDeleteTreeAt(k.progId) && all;
    if (!k.versionIndependentProgId.empty()) all = RegDeleteTreeAt(k.versionIndependentProgId) && all;
    return all ? S_OK : S_FALSE;
}

HRESULT RegisterAppId(const GUID& appId, const std::string& name) {
    return Written(RegSetText("AppID\\" + GuidText(appId), "", name));
}

HRESULT UnregisterAppId(const GUID& appId) {
    return RegDeleteTreeAt("AppID\\" + GuidText(appId)) ? S_OK : S_FALSE;
}

}  // namespace plat::com

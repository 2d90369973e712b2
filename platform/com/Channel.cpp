// The client side of local servers: one connection per server (AppID) and
// process, the proxies that stand for the server's objects, and starting the
// server program when nothing listens.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/com/Com.h"
#include "platform/com/Marshal.h"
#include "platform/com/detail/Runtime.h"
#include "platform/com/detail/Trust.h"
#include "platform/com/detail/Wire.h"
#include "platform/core/Paths.h"

extern char** environ;

namespace plat::com::detail {

using namespace win;

// Returns the folder for sockets and lock files, or an empty string with the reason in why. The
// result of mkdir is not needed, as the folder normally exists already; lstat decides, and because
// it does not follow links, a symbolic link is refused.
std::string ComRuntimeFolder(std::string* why) {
    const std::string dir = (plat::RuntimeFolder() / "com").string();
    ::mkdir(dir.c_str(), 0700);
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        if (why) *why = "the folder " + dir + " is not this user's";
        return {};
    }
    // Takes away access for group and others: 0755 & 077 leaves 055, so the mode is set to 0700.
    if (st.st_mode & 077) ::chmod(dir.c_str(), 0700);
    return dir;
}

namespace {

// Used once for waiting on the start lock and again for the started server to listen, so one
// request can wait for about twice this time.
constexpr auto kStartWait = std::chrono::seconds(10);

// Connects to a server socket and checks that the peer is this user; -1 with
// hr set when nothing listens (REGDB_E_CLASSNOTREG stands for "start it").
int ConnectTo(const std::string& path, HRESULT& hr, bool& nobodyListens) {
    nobodyListens = false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must fit with its terminator, so a length equal to the size of sun_path is already
    // too long.
    if (path.size() >= sizeof addr.sun_path) {
        hr = CO_E_BAD_PATH;
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        hr = E_OUTOFMEMORY;
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int e = errno;
        ::close(fd);
        // Either there is no socket file, or one is left with no process listening. Starting the
        // server helps in both cases; other errors are final. Callers decide by this flag, not by
        // hr.
        nobodyListens = e == ENOENT || e == ECONNREFUSED;
        hr = nobodyListens ? CO_E_SERVER_EXEC_FAILURE : E_ACCESSDENIED;
        return -1;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    // The user id comes from the kernel, not from anything the peer sends, and is compared before
    // the first byte is exchanged.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
        ::close(fd);
        plat::com::SetError(GUID_NULL, "COM", "the server at " + path + " runs as another user");
        hr = E_ACCESSDENIED;
        return -1;
    }
    hr = S_OK;
    return fd;
}

// send may take just part of the data, so the loop goes on from done. MSG_NOSIGNAL turns a
// vanished peer into an error return; without it SIGPIPE could end the process.
bool SendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool RecvAll(int fd, void* buf, std::size_t size) {
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, p + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 means that the peer closed the connection, which is a failure here even if
        // part of the data has arrived.
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

class Channel;

// One server object as this process sees it: its identity (IUnknown) and one
// proxy per interface asked for. The server keeps the object while the
// manager lives; the manager's last Release lets it go.
class ProxyManager final : public IUnknown, public ProxyLink {
public:
    // The shared pointer keeps the connection open while a proxy is in use, even after GetChannel
    // has replaced the channel. The count starts at 0; the code that hands out a pointer adds the
    // reference.
    ProxyManager(std::shared_ptr<Channel> ch, std::uint64_t handle) : channel_(std::move(ch)), handle_(handle) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT Call(const InterfaceInfo& info, int slot, void** args) override;

    // Under the channel's lock.
    void* InterfaceFor(const IID& iid);  // no reference added; null when it cannot be proxied
    std::uint64_t Handle() const { return handle_; }
    // Counts how often a Create or Call reply carried this handle. The total goes back in the
    // Release message. A Query reply carries no handle and is not counted.
    void Received() { ++received_; }
    // Shared by the identity and all interface proxies. It is atomic because AddRef does not take
    // the channel's lock.
    std::atomic<ULONG> refs_{0};
    // The manager owns proxy. It is destroyed through entry, the same table entry that created it.
    struct Itf {
        IID iid;
        void* proxy;
        const InterfaceEntry* entry;
    };
    std::vector<Itf> itfs_;
    std::uint32_t received_ = 0;

private:
    // Private, so that a manager can be deleted by Channel::Reap and not through one of its
    // interface pointers.
    ~ProxyManager() = default;
    friend class Channel;
    std::shared_ptr<Channel> channel_;
    std::uint64_t handle_;
};

class Channel final : public HandleMap, public std::enable_shared_from_this<Channel> {
public:
    explicit Channel(int fd) : fd_(fd) {}
    ~Channel() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Broken() const { return broken_; }
    // Shuts the socket down but leaves closing to the destructor. A thread still blocked in recv
    // wakes up, and the descriptor number cannot be reused while that thread holds it.
    void Break() {
        broken_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }

    // Recursive because calls nest: while Call holds the lock, clearing an in-out VARIANT may
    // release another proxy of this channel, and that Release locks again.
    std::recursive_mutex mutex;

    // Sends a request and reads the reply payload (under the lock).
    HRESULT Roundtrip(const Writer& request, std::string& reply) {
        // The caller's lock spans request and reply, so an answer cannot reach the wrong caller.
        // After a failed or partial transfer the position in the stream is unknown, hence each
        // failure below breaks the channel for good.
        if (broken_) return RPC_E_DISCONNECTED;
        if (!SendAll(fd_, request.Frame())) {
            Break();
            return RPC_E_DISCONNECTED;
        }
        std::uint32_t n = 0;
        // The length is checked before reply is resized, so a damaged one cannot ask for a huge
        // buffer.
        if (!RecvAll(fd_, &n, 4) || n > kMaxFrame || n == 0) {
            Break();
            return RPC_E_DISCONNECTED;
        }
        reply.resize(n);
        if (!RecvAll(fd_, reply.data(), n)) {
            Break();
            return RPC_E_DISCONNECTED;
        }
        return S_OK;
    }

    HRESULT Create(const CLSID& clsid, const IID& iid, void** ppv) {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        Writer w;
        w.U8(std::uint8_t(Kind::Create));
        w.Guid(clsid);
        w.Guid(iid);
        std::string reply;
        HRESULT hr = Roundtrip(w, reply);
        if (FAILED(hr)) return hr;
        Reader r(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size());
        if (r.U8() != std::uint8_t(Kind::Reply)) return RPC_E_INVALID_DATA;
        hr = r.I32();
        const std::uint64_t handle = r.U64();
        ErrorTexts e;
        // The error texts are read before hr is judged, because a failed creation carries them
        // too. The handle is used only when the creation succeeded.
        ReadError(r, e);
        if (!r.Ok()) return RPC_E_INVALID_DATA;
        SetThreadError(e);
        if (FAILED(hr)) return hr;
        return FromHandle(handle, iid, ppv);
    }

    static void SetThreadError(const ErrorTexts& e) {
        // A reply without error texts clears what an earlier call left on this thread, so the
        // caller cannot take an old error for a new one.
        if (!e.present) {
            SetErrorInfo(0, nullptr);
            return;
        }
        ICreateErrorInfo* c = nullptr;
        if (FAILED(CreateErrorInfo(&c))) return;
        c->SetGUID(e.guid);
        std::u16string s = Utf16(e.source), d = Utf16(e.description), h = Utf16(e.helpFile);
        c->SetSource(s.data());
        c->SetDescription(d.data());
        c->SetHelpFile(h.data());
        c->SetHelpContext(e.helpContext);
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(c->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            SetErrorInfo(0, info);
            info->Release();
        }
        c->Release();
    }

    // HandleMap, under the lock.
    HRESULT ToHandle(IUnknown* itf, const IID&, std::uint64_t& handle) override {
        // A plain address lookup that does not call the object. The map holds the manager's
        // identity pointer and each proxy, so any pointer this channel handed out is found, and a
        // local object is not.
        auto it = byPointer_.find(itf);
        if (it == byPointer_.end()) {
            plat::com::SetError(GUID_NULL, "COM",
                                "only objects of the same server can be passed to it (the object is local or "
                                "belongs to another connection)");
            return E_INVALIDARG;
        }
        handle = it->second->Handle();
        return S_OK;
    }

    // Keeps one manager per handle, so a server object that arrives twice has the same IUnknown
    // here and identity comparisons work. A pointer returned in out carries a reference.
    HRESULT FromHandle(std::uint64_t handle, const IID& iid, void** out) override {
        *out = nullptr;
        ProxyManager*& m = managers_[handle];
        if (!m) m = new ProxyManager(shared_from_this(), handle);
        m->Received();
        // m refers to the map's own element, which DropManager erases; the copy stays valid.
        ProxyManager* mgr = m;
        if (iid == IID_IUnknown) {
            mgr->AddRef();
            *out = static_cast<IUnknown*>(mgr);
            byPointer_[static_cast<IUnknown*>(mgr)] = mgr;
            return S_OK;
        }
        void* p = mgr->InterfaceFor(iid);
        if (!p) {
            // Nothing can stand for it here: hand the reference back at once.
            if (mgr->refs_ == 0) DropManager(mgr);
            return E_NOINTERFACE;
        }
        mgr->AddRef();
        *out = p;
        return S_OK;
    }

    void Register(void* itf, ProxyManager* m) { byPointer_[static_cast<IUnknown*>(itf)] = m; }

    // Forgets a manager whose count reached 0 and tells the server (under the lock).
    void DropManager(ProxyManager* m) {
        // After this a later reply with the same handle gets a new manager. m itself lives until
        // Reap, so its handle and count can still be read below.
        managers_.erase(m->Handle());
        // One manager may stand under several addresses, its identity and each of its proxies, so
        // the whole map is searched.
        for (auto it = byPointer_.begin(); it != byPointer_.end();)
            it = it->second == m ? byPointer_.erase(it) : std::next(it);
        // The message has no reply. On a broken connection there is nobody to tell, and just the
        // local part is cleaned up.
        if (!broken_) {
            Writer w;
            w.U8(std::uint8_t(Kind::Release));
            w.U64(m->Handle());
            w.U32(m->received_);
            if (!SendAll(fd_, w.Frame())) Break();
        }
        for (auto& i : m->itfs_) i.entry->destroyProxy(i.proxy);
        m->itfs_.clear();
        pendingDelete_.push_back(m);
    }

    // Managers are deleted outside their own member calls.
    void Reap() {
        // Deleting a manager gives up its share of the channel, so the caller must make sure that
        // another one remains.
        auto list = std::move(pendingDelete_);
        pendingDelete_.clear();
        for (ProxyManager* m : list) delete m;
    }

private:
    int fd_;
    std::atomic<bool> broken_{false};
    // Plain pointers without a reference. Managers own the channel, and owning them back would
    // keep both alive for ever.
    std::map<std::uint64_t, ProxyManager*> managers_;
    std::map<IUnknown*, ProxyManager*> byPointer_;
    std::vector<ProxyManager*> pendingDelete_;
};

// Creates a proxy at the first request and returns the same one afterwards. It does not ask
// whether the object supports the interface: QueryInterface asks the server first, and FromHandle
// relies on the reply it is decoding.
void* ProxyManager::InterfaceFor(const IID& iid) {
    for (auto& i : itfs_)
        if (i.iid == iid) return i.proxy;
    const InterfaceEntry* e = FindInterface(iid);
    if (!e || !e->createProxy) return nullptr;
    void* p = e->createProxy(this);
    if (!p) return nullptr;
    itfs_.push_back({iid, p, e});
    channel_->Register(p, this);
    return p;
}

HRESULT ProxyManager::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    std::lock_guard<std::recursive_mutex> lock(channel_->mutex);
    if (riid == IID_IUnknown) {
        AddRef();
        *ppv = static_cast<IUnknown*>(this);
        channel_->Register(static_cast<IUnknown*>(this), this);
        return S_OK;
    }
    // An interface that already has a proxy is answered here, without a trip to the server.
    for (auto& i : itfs_)
        if (i.iid == riid) {
            AddRef();
            *ppv = i.proxy;
            return S_OK;
        }
    const InterfaceEntry* e = FindInterface(riid);
    if (!e) return E_NOINTERFACE;  // nothing here could stand for it
    Writer w;
    w.U8(std::uint8_t(Kind::Query));
    w.U64(handle_);
    w.Guid(riid);
    std::string reply;
    HRESULT hr = channel_->Roundtrip(w, reply);
    if (FAILED(hr)) return hr;
    Reader r(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size());
    if (r.U8() != std::uint8_t(Kind::Reply)) return RPC_E_INVALID_DATA;
    hr = r.I32();
    if (!r.Ok()) return RPC_E_INVALID_DATA;
    if (FAILED(hr)) return hr;
    void* p = InterfaceFor(riid);
    if (!p) return E_NOINTERFACE;
    AddRef();
    *ppv = p;
    return S_OK;
}

ULONG ProxyManager::Release() {
    const ULONG n = --refs_;
    if (n != 0) return n;
    // Reap deletes this object and with it channel_. The local copy, declared before the lock,
    // keeps the channel and its mutex alive until the lock has been released.
    std::shared_ptr<Channel> ch = channel_;
    std::lock_guard<std::recursive_mutex> lock(ch->mutex);
    if (refs_ == 0) {  // not taken up again by a reply meanwhile
        ch->DropManager(this);
        ch->Reap();
    }
    return 0;
}

HRESULT ProxyManager::Call(const InterfaceInfo& info, int slot, void** args) {
    // Slots 0 to 2 are the methods of IUnknown, which do not go through here. Slot 3 is therefore
    // methods[0], and slot 2 would give -1 and is refused.
    const int index = slot - 3;
    if (index < 0 || index >= info.methodCount) return DISP_E_MEMBERNOTFOUND;
    const MethodInfo& m = info.methods[index];
    std::lock_guard<std::recursive_mutex> lock(channel_->mutex);
    Writer w;
    w.U8(std::uint8_t(Kind::Call));
    w.U64(handle_);
    w.Guid(info.iid);
    w.U16(std::uint16_t(slot));
    for (int i = 0; i < m.paramCount; ++i) {
        const ParamInfo& p = m.params[i];
        // A null out pointer or a value that cannot be written ends the call before anything is
        // sent, so the server does not see half a request and the connection stays usable.
        if (p.dir != Dir::In && !args[i]) return E_POINTER;
        if (p.dir == Dir::Out) continue;
        const HRESULT hr = WriteValue(w, p, args[i], *channel_);
        if (FAILED(hr)) return hr;
    }
    std::string reply;
    HRESULT hr = channel_->Roundtrip(w, reply);
    if (FAILED(hr)) return hr;
    Reader r(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size());
    if (r.U8() != std::uint8_t(Kind::Reply)) return RPC_E_INVALID_DATA;
    hr = r.I32();
    // The out values, decoded into stub form first so a bad reply changes nothing.
    std::vector<VARIANT> outs(std::size_t(m.paramCount));
    // Empty from the start, so that ClearArgs can run over all of them even if decoding stops
    // halfway.
    for (auto& v : outs) VariantInit(&v);
    HRESULT decode = r.Ok() ? S_OK : RPC_E_INVALID_DATA;
    // The values follow in parameter order with the in parameters left out, so the loop must skip
    // exactly those.
    for (int i = 0; SUCCEEDED(decode) && i < m.paramCount; ++i) {
        const ParamInfo& p = m.params[i];
        if (p.dir == Dir::In) continue;
        decode = ReadValue(r, p, StubSlot(p, outs[std::size_t(i)]), *channel_);
    }
    ErrorTexts e;
    if (SUCCEEDED(decode) && !ReadError(r, e)) decode = RPC_E_INVALID_DATA;
    // Frees what was decoded and deletes managers whose proxies this released. The channel stays
    // open: the whole frame has been read, so the next reply starts at the right place.
    if (FAILED(decode)) {
        ClearArgs(m, outs.data());
        channel_->Reap();
        return decode;
    }
    // Nothing can fail from here on. Each value moves to the caller, who then owns its string,
    // interface or VARIANT.
    for (int i = 0; i < m.paramCount; ++i) {
        const ParamInfo& p = m.params[i];
        if (p.dir == Dir::In) continue;
        VARIANT& v = outs[std::size_t(i)];
        switch (p.type) {
        case ParamType::Long: *static_cast<LONG*>(args[i]) = v.lVal; break;
        case ParamType::Short: *static_cast<SHORT*>(args[i]) = v.iVal; break;
        case ParamType::Float: *static_cast<float*>(args[i]) = v.fltVal; break;
        case ParamType::Double: *static_cast<double*>(args[i]) = v.dblVal; break;
        case ParamType::Date: *static_cast<double*>(args[i]) = v.date; break;
        case ParamType::Bool: *static_cast<VARIANT_BOOL*>(args[i]) = v.boolVal; break;
        case ParamType::Bstr: *static_cast<BSTR*>(args[i]) = v.bstrVal; break;
        case ParamType::Interface: *static_cast<void**>(args[i]) = v.punkVal; break;
        case ParamType::Guid: break;  // never an [out]
        case ParamType::Variant:
            // An in-out VARIANT still holds the caller's old content, which would leak if it were
            // overwritten.
            if (p.dir == Dir::InOut) VariantClear(static_cast<VARIANT*>(args[i]));
            *static_cast<VARIANT*>(args[i]) = v;
            break;
        }
        // Forgets the value without freeing it, as it belongs to the caller now.
        VariantInit(&v);
    }
    Channel::SetThreadError(e);
    return hr;
}

std::mutex gChannelsMutex;
// By socket path, not AppID alone: the runtime folder comes from the
// environment, and a process that moves to another folder (a test giving
// each case its own root) must reach that folder's server, never keep
// talking to the one of the folder it left.
std::map<std::string, std::shared_ptr<Channel>> gChannels;

// Waits for a flock within the deadline.
bool LockWithin(int fd, std::chrono::steady_clock::time_point deadline) {
    // flock has no time limit of its own, so the lock is tried without blocking every 10 ms. An
    // interrupted try counts as busy.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Takes the program out of a quoted command line: "/a/b" -x has its closing quote at index 5, so
// four characters from index 1 give /a/b. A text without a leading quote is returned whole, spaces
// included.
std::string ServerProgram(std::string path) {
    if (path.size() >= 2 && path.front() == '"') {
        const std::size_t end = path.find('"', 1);
        path = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    return path;
}

// Starts the server and connects; called with the start lock held.
int StartAndConnect(const std::string& program, const std::string& socketPath, HRESULT& hr) {
    std::string why;
    if (!TrustedServerFile(program, &why)) {
        plat::com::SetError(GUID_NULL, "COM", why);
        hr = (program.empty() || program[0] != '/') ? CO_E_BAD_PATH : E_ACCESSDENIED;
        return -1;
    }
    // The conventional COM argument that tells a server it is started for a client. No shell is
    // involved, so the path is not split or expanded.
    const char* argv[] = {program.c_str(), "-Embedding", nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        plat::com::SetError(GUID_NULL, "COM", "cannot start " + program);
        hr = CO_E_SERVER_EXEC_FAILURE;
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    int fd = -1;
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        bool nobody = false;
        fd = ConnectTo(socketPath, hr, nobody);
        // Keeps trying only while nobody listens. An error such as a server of another user would
        // not change by waiting.
        if (fd >= 0 || !nobody) break;
        int status = 0;
        // Notices a server that ended before it listened, which saves waiting for the full
        // deadline.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // If the loop already collected the exit status, the pid may belong to another process by now
    // and must not be waited for again.
    if (!exited) {
        // The server outlives this call; its exit status is collected in the background.
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    }
    if (fd < 0 && SUCCEEDED(hr)) hr = CO_E_SERVER_EXEC_FAILURE;
    // Other failures keep the more exact text that ConnectTo may have set.
    if (fd < 0 && (hr == CO_E_SERVER_EXEC_FAILURE))
        plat::com::SetError(GUID_NULL, "COM", program + " did not start serving");
    return fd;
}

std::shared_ptr<Channel> GetChannel(const std::string& appId, const std::string& serverPath, bool forceNew,
                                    HRESULT& hr) {
    // Held during the whole start, so a second thread that wants the same server waits and then
    // finds the finished channel. Requests for other servers wait as well.
    std::lock_guard<std::mutex> lock(gChannelsMutex);
    std::string why;
    const std::string dir = ComRuntimeFolder(&why);
    if (dir.empty()) {
        plat::com::SetError(GUID_NULL, "COM", why);
        hr = E_ACCESSDENIED;
        return nullptr;
    }
    const std::string socketPath = dir + "/" + appId + ".sock";
    auto it = gChannels.find(socketPath);
    if (it != gChannels.end()) {
        if (!forceNew && !it->second->Broken()) return it->second;
        // Proxies still using the old channel keep the object alive, but their calls now return
        // RPC_E_DISCONNECTED.
        it->second->Break();
        gChannels.erase(it);
    }
    bool nobody = false;
    int fd = ConnectTo(socketPath, hr, nobody);
    if (fd < 0 && nobody) {
        // One client starts the server; the others wait on the lock, then connect.
        const std::string lockPath = dir + "/" + appId + ".lock";
        // The lock works between processes, which gChannelsMutex cannot do. The file itself is
        // left in place for the next start.
        const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0 || !LockWithin(lockFd, std::chrono::steady_clock::now() + kStartWait)) {
            if (lockFd >= 0) ::close(lockFd);
            hr = CO_E_SERVER_EXEC_FAILURE;
            return nullptr;
        }
        // Another client may have started the server while this one waited, so the connection is
        // tried again before a second server is launched.
        fd = ConnectTo(socketPath, hr, nobody);
        if (fd < 0 && nobody) fd = StartAndConnect(ServerProgram(serverPath), socketPath, hr);
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
    }
    if (fd < 0) return nullptr;
    auto ch = std::make_shared<Channel>(fd);
    gChannels[socketPath] = ch;
    return ch;
}

}  // namespace

// Makes at most two attempts. The second passes forceNew, so a channel whose server is going away
// is not reused. Errors other than stopping or disconnected are returned at once, with hr from
// GetChannel or from the server's reply.
HRESULT RemoteCreate(const CLSID& clsid, const std::string& appId, const std::string& serverPath, const IID& iid,
                     void** ppv) {
    HRESULT hr = S_OK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::shared_ptr<Channel> ch = GetChannel(appId, serverPath, attempt > 0, hr);
        if (!ch) return hr;
        hr = ch->Create(clsid, iid, ppv);
        // A server that is ending (or ended under us) is replaced once.
        if (hr != CO_E_SERVER_STOPPING && hr != RPC_E_DISCONNECTED) return hr;
        ch->Break();
        if (attempt == 0) {
            // The stopping server removed its socket first; wait for it to go before starting another.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return hr;
}

}  // namespace plat::com::detail

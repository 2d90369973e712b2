// The per-user window registry: each process with top-level windows keeps a
// file <pid>.win describing them (title, class, state, properties) in
// <RuntimeFolder>/korven-windows, and listens on <pid>.sock for messages to
// them. A peer is believed only when its file and its connection belong to
// this user, and files of dead processes are ignored (and swept).
//
// Only plain values cross: messages whose parameters are pointers in the
// sender's address space are refused.
#include "platform/win/detail/Peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/Paths.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/detail/State.h"

namespace win::detail {

namespace {

namespace fs = std::filesystem;

// The numeric order matters: Serve accepts the range kSend to kMove, and both ends treat kinds up
// to kPost as carrying a window message that ValueMessage must allow. A new kind goes after kPost
// unless it carries one, and the upper bound in Serve moves with it.
enum RequestKind : std::uint32_t { kSend = 1, kPost = 2, kShow = 3, kForeground = 4, kMove = 5 };

// Sent over the socket as raw bytes, so sender and receiver must agree on this exact layout. The
// four 32-bit fields fill 16 bytes, which leaves the 64-bit ones aligned with no hidden padding
// between them.
struct Request {
    std::uint32_t kind = 0;
    std::uint32_t localId = 0;
    // The message for kSend and kPost, the show command for kShow, and the SetWindowPos flags for
    // kMove.
    std::uint32_t message = 0;
    std::uint32_t pad = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

fs::path Folder() {
    fs::path f = plat::RuntimeFolder() / "korven-windows";
    // A failure here is not reported; it shows later, when a file or socket in the folder cannot
    // be opened.
    std::error_code ec;
    fs::create_directories(f, ec);
    ::chmod(f.c_str(), 0700);
    return f;
}

std::uint32_t ThisPid() { return static_cast<std::uint32_t>(::getpid()); }

// Keeps each published field on one line, since ParseFile reads line by line. A line feed becomes
// %0A, and the percent sign itself becomes %25 so that Unescape can tell it from an escape. Bytes
// from 0x80 up pass unchanged, so UTF-8 text survives.
std::string Escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '%' || c < 0x20 || c == 0x7F) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape needs two characters after the percent sign: in "%41" the test is 2 < 3 and
        // gives "A". A cut-off escape at the end is kept as plain text.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Signal 0 delivers nothing and only tests that the process exists. EPERM means that it exists but
// may not be signalled, so it still counts as alive.
bool Alive(std::uint32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Messages whose parameters are plain numbers in every process.
bool ValueMessage(UINT msg) {
    // From WM_USER up the numbers belong to the programs themselves, and their parameters are
    // taken to be plain values.
    if (msg >= WM_USER) return true;
    switch (msg) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_SYSCOMMAND:
    case WM_COMMAND:
    case WM_QUERYENDSESSION:
    case WM_TIMER:
        return true;
    default:
        return false;
    }
}

// The text of the last publication, compared in PublishTopLevels so that an unchanged set of
// windows does not rewrite the file.
std::string g_lastPublished;
std::atomic<bool> g_listening{false};
// Set before the listener thread is started, so Serve, which runs on that thread, sees the final
// value.
DWORD g_uiThread = 0;

// Runs at normal process exit. A process that is killed leaves its files behind, and a peer's
// ForeignTopLevels removes them.
void Cleanup() {
    if (!g_listening) return;
    std::error_code ec;
    const fs::path f = Folder();
    fs::remove(f / (std::to_string(ThisPid()) + ".win"), ec);
    fs::remove(f / (std::to_string(ThisPid()) + ".sock"), ec);
}

bool ReadAll(int fd, void* buf, std::size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n) {
        // A stream socket may hand over fewer bytes than asked for, so the loop goes on until n
        // have arrived. A result of 0 means the other end closed early and the value is
        // incomplete.
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            return false;
        }
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// As ReadAll, giving up once `timeoutMs` have passed (negative: never).
bool ReadAllWithin(int fd, void* buf, std::size_t n, int timeoutMs) {
    if (timeoutMs < 0) return ReadAll(fd, buf, n);
    // One deadline covers the whole value, however many pieces it arrives in; each poll waits only
    // for what is left. With a timeout of 0 the first check already fails, even if data is
    // waiting.
    const std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(timeoutMs);
    auto* p = static_cast<char*>(buf);
    while (n) {
        const std::uint64_t now = MonotonicMs();
        if (now >= deadline) return false;
        pollfd pf{fd, POLLIN, 0};
        const int ready = ::poll(&pf, 1, static_cast<int>(deadline - now));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            return false;
        }
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const void* buf, std::size_t n) {
    const auto* p = static_cast<const char*>(buf);
    while (n) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed its end would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            return false;
        }
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Runs on the listener thread but does not touch windows there: it checks the request and queues a
// SentMsg whose action is for the UI thread. Serve owns the client descriptor and closes it on
// each early return; once the message is queued, the reply callback closes it.
void Serve(int client) {
    // The peer must be this user.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        ::close(client);
        return;
    }
    Request req;
    // The message filter applies only to kSend and kPost, because for the other kinds the field
    // holds a command or flags, not a message number.
    if (!ReadAll(client, &req, sizeof req) || req.kind < kSend || req.kind > kMove ||
        (req.kind <= kPost && !ValueMessage(req.message))) {
        ::close(client);
        return;
    }
    // With no UI queue the connection is closed without an answer, which the caller's read reports
    // as a failed request.
    ThreadQueue* ui = QueueOf(g_uiThread, false);
    if (!ui) {
        ::close(client);
        return;
    }
    auto* s = new SentMsg;
    s->hwnd = MakeHandle(ThisPid(), req.localId);
    s->message = req.message;
    s->wParam = static_cast<WPARAM>(req.wParam);
    s->lParam = static_cast<LPARAM>(req.lParam);
    const Request r = req;
    // Captures the request by value, since Serve has returned by the time this may run.
    s->action = [r]() -> LRESULT {
        HWND h = MakeHandle(ThisPid(), r.localId);
        WindowRec* w = FromHandle(h);
        // The window is looked up when the action runs, as it may have gone since the request was
        // queued. Child windows are refused. The caller still gets an answer, with the result 0.
        if (!w || w->IsChild() || w->destroying) return 0;
        switch (r.kind) {
        case kSend: return SendMessage(h, r.message, static_cast<WPARAM>(r.wParam), static_cast<LPARAM>(r.lParam));
        case kPost: return PostMessage(h, r.message, static_cast<WPARAM>(r.wParam), static_cast<LPARAM>(r.lParam));
        case kShow: return ShowWindow(h, static_cast<int>(r.message));
        case kForeground: return SetForegroundWindow(h);
        case kMove: {
            // x, y in wParam, width and height in lParam, 32 bits each.
            const auto x = static_cast<std::int32_t>(r.wParam & 0xFFFFFFFFu), y = static_cast<std::int32_t>(r.wParam >> 32);
            const auto lp = static_cast<std::uint64_t>(r.lParam);
            const auto cx = static_cast<std::int32_t>(lp & 0xFFFFFFFFu), cy = static_cast<std::int32_t>(lp >> 32);
            return SetWindowPos(h, nullptr, x, y, cx, cy, r.message);
        }
        default: return 0;
        }
    };
    // The answer is always eight bytes, whatever the width of LRESULT, to match what Request1
    // reads. A failed write is ignored because the caller may have stopped waiting; the descriptor
    // is closed either way.
    s->reply = [client](LRESULT result) {
        const std::int64_t v = result;
        WriteAll(client, &v, sizeof v);
        ::close(client);
    };
    {
        // The message and its count change under one lock, so the queue's state agrees with its
        // contents. The wake-up comes after the lock is released.
        std::lock_guard lock(ui->mutex);
        ui->sent.push_back(s);
        NoteQueued(*ui, QS_SENDMESSAGE, +1);
    }
    WakeQueue(*ui);
}

void ListenLoop(int fd) {
    for (;;) {
        // SOCK_CLOEXEC keeps the connection out of programs this process starts; an inherited copy
        // would hold it open after the close here.
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR) continue;
            return;
        }
        Serve(c);
    }
}

// Reads the records PublishTopLevels writes: W opens a window, C, T and P fill it in, and E
// completes it. Only completed records are appended to out. False means the file is missing,
// unreadable or another user's; a readable file without windows gives true.
bool ParseFile(const fs::path& file, std::uint32_t pid, std::vector<ForeignWindowInfo>* out) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    ForeignWindowInfo cur;
    bool open = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const char tag = line[0];
        // Skips the tag and the space after it. An empty title is written as "T " and gives an
        // empty string.
        const std::string rest = line.size() > 2 ? line.substr(2) : std::string();
        if (tag == 'W') {
            std::istringstream is(rest);
            std::uint32_t id = 0;
            int vis = 0, min = 0;
            // Starts from a blank record so that nothing of the previous window, its properties
            // above all, carries over. For example "W 3 17 1 0 10 20 110 70" is window 3 with
            // stamp 17, visible, not minimised, with corners 10,20 and 110,70.
            cur = ForeignWindowInfo{};
            is >> id >> cur.stamp >> vis >> min >> cur.rect.left >> cur.rect.top >> cur.rect.right >> cur.rect.bottom;
            cur.hwnd = MakeHandle(pid, id);
            cur.visible = vis != 0;
            cur.minimized = min != 0;
            open = true;
        } else if (tag == 'C' && open) {
            cur.className = Unescape(rest);
        } else if (tag == 'T' && open) {
            cur.title = Unescape(rest);
        } else if (tag == 'P' && open) {
            // The value comes first and the split is at the first space, so the name may itself
            // contain spaces: "P 42 my prop" sets "my prop" to 42.
            const auto sp = rest.find(' ');
            if (sp != std::string::npos)
                cur.props[Unescape(rest.substr(sp + 1))] = static_cast<std::intptr_t>(std::strtoll(rest.substr(0, sp).c_str(), nullptr, 10));
        } else if (tag == 'E' && open) {
            out->push_back(cur);
            open = false;
        }
    }
    return true;
}

// Returns a connected descriptor that the caller must close, or -1. The socket file must belong to
// this user before a connection is tried.
int Connect(std::uint32_t pid) {
    const fs::path sock = Folder() / (std::to_string(pid) + ".sock");
    struct stat st {};
    if (::stat(sock.c_str(), &st) != 0 || st.st_uid != ::getuid()) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = sock.string();
    // The comparison is >= because the copy below includes the terminating zero, which needs a
    // byte of its own.
    if (p.size() >= sizeof addr.sun_path) {
        ::close(fd);
        return -1;
    }
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The wait for a peer that does not answer a request to show or raise its
// window: such a request never holds the caller longer than this.
constexpr int kWindowRequestMs = 5000;

// One connection carries one request and one answer. True means that the peer answered, not that
// the operation succeeded; that is in *result, which is left untouched on failure. A negative
// timeout waits until the peer answers or closes the connection.
bool Request1(HWND hwnd, RequestKind kind, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, int timeoutMs = -1) {
    // The same filter as in Serve, applied before connecting, so a message with pointer parameters
    // is refused without involving the peer.
    if (!ValueMessage(msg) && kind <= kPost) return false;
    const std::uint32_t pid = HandlePid(hwnd);
    if (!Alive(pid)) return false;
    const int fd = Connect(pid);
    if (fd < 0) return false;
    Request r;
    r.kind = kind;
    r.localId = HandleLocalId(hwnd);
    r.message = msg;
    r.wParam = wp;
    r.lParam = lp;
    bool ok = WriteAll(fd, &r, sizeof r);
    std::int64_t v = 0;
    // Waits for the peer to have handled the message (a send) or queued it.
    ok = ok && ReadAllWithin(fd, &v, sizeof v, timeoutMs);
    ::close(fd);
    if (ok && result) *result = static_cast<LRESULT>(v);
    return ok;
}

}  // namespace

void EnsurePeerListener() {
    // The exchange lets only the first call through; the thread that makes it becomes the one
    // peers' requests are queued to.
    if (g_listening.exchange(true)) return;
    g_uiThread = CurrentThreadId();
    const fs::path sock = Folder() / (std::to_string(ThisPid()) + ".sock");
    std::error_code ec;
    // A socket file left by an earlier process with the same id would make bind fail, since bind
    // does not replace an existing path.
    fs::remove(sock, ec);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = sock.string();
    if (p.size() >= sizeof addr.sun_path) {
        ::close(fd);
        return;
    }
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    ::chmod(sock.c_str(), 0600);
    // The thread is detached because it blocks in accept for the life of the process and is not
    // joined.
    std::thread(ListenLoop, fd).detach();
    std::atexit(Cleanup);
}

// Builds the full text of the registry file each time and writes it only if it differs from the
// last. The order and spacing of the fields must match what ParseFile reads.
void PublishTopLevels() {
    if (!g_listening) return;
    std::ostringstream os;
    bool any = false;
    for (WindowRec* w : TopLevelWindows()) {
        if (w->destroying) continue;
        any = true;
        RECT r;
        GetWindowRect(w->hwnd, &r);
        os << "W " << w->localId << ' ' << w->activationStamp << ' ' << (w->visible ? 1 : 0) << ' '
           << (w->minimized ? 1 : 0) << ' ' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << '\n';
        os << "C " << Escape(w->cls->name) << '\n';
        os << "T " << Escape(w->text) << '\n';
        for (const auto& [name, value] : w->props)
            os << "P " << reinterpret_cast<std::intptr_t>(value) << ' ' << Escape(name) << '\n';
        os << "E\n";
    }
    const std::string text = os.str();
    if (text == g_lastPublished) return;
    g_lastPublished = text;
    const fs::path file = Folder() / (std::to_string(ThisPid()) + ".win");
    // With no windows left the file is removed rather than written empty, so peers find no entry
    // for this process.
    if (!any) {
        std::error_code ec;
        fs::remove(file, ec);
        return;
    }
    // A temporary and a rename, without syncing to disk: the registry lives
    // in the runtime folder and only has to be whole when read.
    const fs::path temp = file.string() + ".tmp";
    // The temporary's name ends in ".tmp", so ForeignTopLevels passes over it while it is being
    // written.
    if (FILE* f = std::fopen(temp.c_str(), "w")) {
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // Buffered data may fail to reach the file only when it is closed, so fclose is checked
        // too. Only a completely written file replaces the previous one.
        if (std::fclose(f) == 0 && ok) {
            std::error_code ec;
            fs::rename(temp, file, ec);
        }
    }
}

std::vector<ForeignWindowInfo> ForeignTopLevels() {
    std::vector<ForeignWindowInfo> all;
    std::error_code ec;
    const fs::path folder = Folder();
    // With the error code given, a folder that cannot be opened yields an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path p = entry.path();
        if (p.extension() != ".win") continue;
        const std::string stem = p.stem().string();
        char* end = nullptr;
        const unsigned long pid = std::strtoul(stem.c_str(), &end, 10);
        // Accepts only names that are a whole number: "12a" stops at the letter and is skipped.
        // This process's own windows are left out.
        if (!end || *end || pid == 0 || pid == ThisPid()) continue;
        if (!Alive(static_cast<std::uint32_t>(pid))) {
            std::error_code rm;
            fs::remove(p, rm);
            fs::remove(folder / (stem + ".sock"), rm);
            continue;
        }
        // The result is ignored: a peer whose file cannot be read just adds no windows.
        ParseFile(p, static_cast<std::uint32_t>(pid), &all);
    }
    return all;
}

// Reads the owning process's file anew on each call, so the answer is as recent as that peer's
// last publication. A null info only asks whether the window is listed.
bool ForeignInfo(HWND hwnd, ForeignWindowInfo* info) {
    const std::uint32_t pid = HandlePid(hwnd);
    if (!Alive(pid)) return false;
    std::vector<ForeignWindowInfo> list;
    if (!ParseFile(Folder() / (std::to_string(pid) + ".win"), pid, &list)) return false;
    for (const ForeignWindowInfo& f : list) {
        if (f.hwnd == hwnd) {
            if (info) *info = f;
            return true;
        }
    }
    return false;
}

// For a post, true means the peer tried to queue the message; what its PostMessage returned is in
// *result.
bool ForeignSend(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, bool post) {
    return Request1(hwnd, post ? kPost : kSend, msg, wp, lp, result);
}

bool ForeignSendWithin(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, unsigned timeoutMs) {
    // The cap keeps the value positive as an int. A timeout of 0xFFFFFFFF would otherwise turn
    // into -1, which Request1 takes as no limit; capped, it is about 12 days.
    return Request1(hwnd, kSend, msg, wp, lp, result, static_cast<int>(std::min<unsigned>(timeoutMs, 1u << 30)));
}

bool ForeignShow(HWND hwnd, int cmd) {
    LRESULT r = 0;
    // True needs both an answer within the limit and a nonzero result from the peer's ShowWindow.
    return Request1(hwnd, kShow, static_cast<UINT>(cmd) | 0, 0, 0, &r, kWindowRequestMs) && r;
}

bool ForeignMove(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
    LRESULT r = 0;
    // Packs x into the low half and y into the high half, as the kMove case unpacks them. Going
    // through 32 unsigned bits matters for negative values: x = -10 becomes 0xFFFFFFF6, whereas
    // widening it directly would fill the upper half with ones and destroy y.
    const std::uint64_t wp = static_cast<std::uint32_t>(x) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32);
    const std::uint64_t lp = static_cast<std::uint32_t>(cx) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cy)) << 32);
    return Request1(hwnd, kMove, flags, static_cast<WPARAM>(wp), static_cast<LPARAM>(lp), &r) && r;
}

bool ForeignForeground(HWND hwnd) {
    LRESULT r = 0;
    // WM_NULL is a filler, as the kForeground case does not use the message field.
    return Request1(hwnd, kForeground, WM_NULL, 0, 0, &r, kWindowRequestMs) && r;
}

}  // namespace win::detail

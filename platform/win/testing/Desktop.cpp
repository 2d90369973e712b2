// A private desktop (Xvfb and openbox), real input through xdotool, and the
// server's view of the windows through xcb.
#include "platform/win/testing/Desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace xtest {

namespace {

using Clock = std::chrono::steady_clock;

struct Conn {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    explicit Conn(const std::string& name) {
        int screen = 0;
        c = xcb_connect(name.c_str(), &screen);
        if (!c || xcb_connection_has_error(c)) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
        if (it.rem) root = it.data->root;
    }
    ~Conn() {
        if (c) xcb_disconnect(c);
    }
    bool Ok() const { return c && !xcb_connection_has_error(c) && root; }
    xcb_atom_t Atom(const char* name) const {
        auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> r(xcb_intern_atom_reply(c, cookie, nullptr), std::free);
        return r ? r->atom : 0;
    }
    // A property's bytes; empty when it is not set.
    std::string Property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY) const {
        auto cookie = xcb_get_property(c, 0, w, prop, type, 0, 1 << 16);
        std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> r(xcb_get_property_reply(c, cookie, nullptr), std::free);
        if (!r || r->type == XCB_NONE) return {};
        const int n = xcb_get_property_value_length(r.get());
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), static_cast<std::size_t>(n));
    }
    std::vector<std::uint32_t> Cardinals(xcb_window_t w, xcb_atom_t prop) const {
        const std::string s = Property(w, prop);
        std::vector<std::uint32_t> out(s.size() / 4);
        if (!out.empty()) std::memcpy(out.data(), s.data(), out.size() * 4);
        return out;
    }
};

}  // namespace

bool WaitFor(const std::function<bool()>& cond, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (cond()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

namespace {

// Starts a program with DISPLAY set to `display`, its output to `log` (or
// nowhere); ends with the test process if that dies first.
pid_t Spawn(const std::string& display, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, const std::string& log) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
    const int out = log.empty() ? ::open("/dev/null", O_WRONLY) : ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 40; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

}  // namespace

Desktop::Desktop(int width, int height) : display_(width, height) {
    if (!display_.Ready()) {
        error_ = display_.Error();
        return;
    }
    // openbox with its stock configuration, no session manager; it tells
    // that it manages the screen through _NET_SUPPORTING_WM_CHECK.
    wm_ = Spawn(Name(), {"openbox", "--sm-disable"}, {{"XDG_CONFIG_HOME", "/nonexistent"}}, "");
    const bool up = WaitFor(
        [&] {
            if (int status = 0; ::waitpid(wm_, &status, WNOHANG) == wm_) {
                wm_ = -1;
                return true;
            }
            Conn c(Name());
            return c.Ok() && !c.Property(c.root, c.Atom("_NET_SUPPORTING_WM_CHECK")).empty();
        },
        20000);
    if (!up || wm_ < 0) {
        error_ = "openbox did not start (are the openbox and xdotool packages installed?)";
        return;
    }
    if (!Run({"xdotool", "version"})) error_ = "xdotool does not run (is the xdotool package installed?)";
}

Desktop::~Desktop() { Stop(wm_); }

bool Desktop::Run(const std::vector<std::string>& args) const {
    const pid_t pid = Spawn(Name(), args, {}, "");
    if (pid < 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Desktop::Key(const std::string& keys) const { return Run({"xdotool", "key", "--delay", "40", keys}); }

bool Desktop::Type(const std::string& text) const { return Run({"xdotool", "type", "--delay", "30", text}); }

bool Desktop::MoveMouse(int x, int y) const {
    return Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

bool Desktop::Click(int x, int y, int button) const {
    return Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "sleep", "0.05", "click",
                std::to_string(button)});
}

bool Desktop::DoubleClick(int x, int y) const {
    return Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "sleep", "0.05", "click",
                "--repeat", "2", "--delay", "80", "1"});
}

std::vector<TopWindow> Desktop::Windows() const {
    std::vector<TopWindow> out;
    Conn c(Name());
    if (!c.Ok()) return out;
    const xcb_atom_t list = c.Atom("_NET_CLIENT_LIST"), netName = c.Atom("_NET_WM_NAME"), pidAtom = c.Atom("_NET_WM_PID"),
                     extents = c.Atom("_NET_FRAME_EXTENTS"), transient = c.Atom("WM_TRANSIENT_FOR");
    for (std::uint32_t id : c.Cardinals(c.root, list)) {
        TopWindow w;
        w.id = id;
        w.title = c.Property(id, netName);
        if (w.title.empty()) w.title = c.Property(id, XCB_ATOM_WM_NAME);
        if (auto p = c.Cardinals(id, pidAtom); !p.empty()) w.pid = static_cast<pid_t>(p[0]);
        if (auto e = c.Cardinals(id, extents); e.size() == 4) {
            w.frameLeft = static_cast<int>(e[0]);
            w.frameRight = static_cast<int>(e[1]);
            w.frameTop = static_cast<int>(e[2]);
            w.frameBottom = static_cast<int>(e[3]);
        }
        w.transient = !c.Property(id, transient).empty();
        std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> g(
            xcb_get_geometry_reply(c.c, xcb_get_geometry(c.c, id), nullptr), std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, void (*)(void*)> t(
            xcb_translate_coordinates_reply(c.c, xcb_translate_coordinates(c.c, id, c.root, 0, 0), nullptr), std::free);
        std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> a(
            xcb_get_window_attributes_reply(c.c, xcb_get_window_attributes(c.c, id), nullptr), std::free);
        if (!g || !t || !a) continue;
        w.x = t->dst_x;
        w.y = t->dst_y;
        w.width = g->width;
        w.height = g->height;
        w.mapped = a->map_state == XCB_MAP_STATE_VIEWABLE;
        out.push_back(std::move(w));
    }
    return out;
}

std::optional<TopWindow> Desktop::Find(const std::string& part, pid_t pid) const {
    for (TopWindow& w : Windows())
        if (w.mapped && w.title.find(part) != std::string::npos && (pid == 0 || w.pid == pid)) return w;
    return std::nullopt;
}

std::optional<TopWindow> Desktop::WaitWindow(const std::string& part, int ms, pid_t pid) const {
    std::optional<TopWindow> found;
    WaitFor([&] { return (found = Find(part, pid)).has_value(); }, ms);
    return found;
}

bool Desktop::WaitGone(const std::string& part, int ms, pid_t pid) const {
    return WaitFor([&] { return !Find(part, pid).has_value(); }, ms);
}

std::optional<TopWindow> Desktop::Active() const {
    std::uint32_t id = 0;
    {
        Conn c(Name());
        if (!c.Ok()) return std::nullopt;
        auto v = c.Cardinals(c.root, c.Atom("_NET_ACTIVE_WINDOW"));
        if (v.empty()) return std::nullopt;
        id = v[0];
    }
    for (TopWindow& w : Windows())
        if (w.id == id) return w;
    return std::nullopt;
}

std::vector<Popup> Desktop::Popups() const {
    std::vector<Popup> out;
    Conn c(Name());
    if (!c.Ok()) return out;
    std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
        xcb_query_tree_reply(c.c, xcb_query_tree(c.c, c.root), nullptr), std::free);
    if (!tree) return out;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> a(
            xcb_get_window_attributes_reply(c.c, xcb_get_window_attributes(c.c, kids[i]), nullptr), std::free);
        if (!a || !a->override_redirect || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> g(
            xcb_get_geometry_reply(c.c, xcb_get_geometry(c.c, kids[i]), nullptr), std::free);
        if (!g || g->width <= 1 || g->height <= 1) continue;
        out.push_back(Popup{kids[i], g->x, g->y, g->width, g->height});
    }
    return out;
}

Program::Program(const Desktop& desktop, const std::string& path, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& log)
    : log_(log) {
    std::vector<std::string> all{path};
    all.insert(all.end(), args.begin(), args.end());
    std::map<std::string, std::string> e = env;
    e.emplace("QT_QPA_PLATFORM", "xcb");
    pid_ = Spawn(desktop.Name(), all, e, log);
}

Program::~Program() {
    if (status_ < 0) Stop(pid_);
}

bool Program::Running() {
    if (status_ >= 0 || pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = DecodeStatus(status);
        return false;
    }
    return true;
}

int Program::Wait(int ms) {
    WaitFor([&] { return !Running(); }, ms);
    return status_;
}

std::string Program::Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {
unsigned Px(const ScreenImage& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    return s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)];
}
}  // namespace

int CountDiffering(const ScreenImage& shot, const Rect& r, unsigned rgb) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += Px(shot, x, y) != rgb;
    return n;
}

double Share(const ScreenImage& shot, const Rect& r, unsigned rgb) {
    const int all = std::max(1, r.Width() * r.Height());
    return 1.0 - static_cast<double>(CountDiffering(shot, r, rgb)) / all;
}

bool SavePng(const ScreenImage& shot, const std::string& path) {
    if (shot.Empty()) return false;
    QImage img(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            img.setPixel(x, y, 0xFF000000u | shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)]);
    return img.save(QString::fromStdString(path), "PNG");
}

std::vector<Rect> FindButtons(const ScreenImage& shot, const TopWindow& w) {
    (void)shot;
    (void)w;
    return {};
}

}  // namespace xtest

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

#include <algorithm>
#include <cctype>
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

bool Desktop::Key(const std::string& keys) const {
    // Chords separated by blanks are sent one after the other.
    std::vector<std::string> args{"xdotool", "key", "--delay", "40"};
    std::istringstream in(keys);
    for (std::string k; in >> k;) args.push_back(k);
    return args.size() > 4 && Run(args);
}

bool Desktop::Type(const std::string& text) const { return Run({"xdotool", "type", "--delay", "30", text}); }

// xdotool's "mousemove --sync" waits until the pointer has moved, and so
// for seconds when it is already where it is sent (two clicks on one
// place). The server takes the fake motion and the button in the order they
// are sent, so the click lands where the pointer was moved without it.
bool Desktop::MoveMouse(int x, int y) const {
    return Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.05"});
}

bool Desktop::Click(int x, int y, int button) const {
    return Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.05", "click",
                std::to_string(button)});
}

bool Desktop::DoubleClick(int x, int y) const {
    return Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.05", "click",
                "--repeat", "2", "--delay", "80", "1"});
}

bool Desktop::Drag(int x0, int y0, int x1, int y1, const std::string& holding) const {
    // Held a moment before and between the moves, so that the program sees
    // a press, several motions and a release, as a hand gives them.
    std::vector<std::string> args{"xdotool", "mousemove", std::to_string(x0), std::to_string(y0), "sleep", "0.2"};
    if (!holding.empty())
        for (const std::string& a : {std::string("keydown"), holding, std::string("sleep"), std::string("0.1")})
            args.push_back(a);
    for (const char* a : {"mousedown", "1"}) args.emplace_back(a);
    for (int i = 1; i <= 4; ++i) {
        for (const std::string& a : {std::string("sleep"), std::string("0.1"), std::string("mousemove"),
                                     std::to_string(x0 + (x1 - x0) * i / 4), std::to_string(y0 + (y1 - y0) * i / 4)})
            args.push_back(a);
    }
    for (const char* a : {"sleep", "0.2", "mouseup", "1"}) args.emplace_back(a);
    if (!holding.empty())
        for (const std::string& a : {std::string("sleep"), std::string("0.1"), std::string("keyup"), holding})
            args.push_back(a);
    return Run(args);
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

double DrawnShare(const ScreenImage& shot, const Rect& view) {
    if (shot.Empty()) return 0;
    const unsigned bg = shot.pixels[static_cast<std::size_t>(view.CenterY()) * static_cast<std::size_t>(shot.width) +
                                    static_cast<std::size_t>(view.left + 2)];
    return 1.0 - Share(shot, view, bg);
}

bool SavePng(const ScreenImage& shot, const std::string& path) {
    if (shot.Empty()) return false;
    QImage img(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            img.setPixel(x, y, 0xFF000000u | shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)]);
    return img.save(QString::fromStdString(path), "PNG");
}

namespace {
int Diff(unsigned a, unsigned b) {
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return std::abs(dr) + std::abs(dg) + std::abs(db);
}
}  // namespace

std::vector<Rect> FindButtons(const ScreenImage& shot, const TopWindow& w) {
    // A push button is drawn as a closed outline: a top edge and a bottom
    // edge of one colour, 16 to 40 pixels apart, at least 24 wide, with a
    // shaded face between them that is not white (an edit field is).
    struct Run {
        int x0, x1, y;
        unsigned c;
    };
    std::vector<Run> runs;
    const int right = std::min(shot.width, w.x + w.width), bottom = std::min(shot.height, w.y + w.height);
    const unsigned face = Px(shot, w.x + 2, w.y + 2);
    for (int y = std::max(0, w.y); y < bottom; ++y) {
        int x = std::max(0, w.x);
        while (x < right) {
            const unsigned c = Px(shot, x, y);
            int e = x + 1;
            while (e < right && Px(shot, e, y) == c) ++e;
            if (e - x >= 24 && Diff(c, face) > 60 && c != 0xFFFFFF) runs.push_back(Run{x, e, y, c});
            x = e;
        }
    }
    std::vector<Rect> out;
    for (const Run& top : runs) {
        for (const Run& low : runs) {
            const int h = low.y - top.y;
            if (h < 16 || h > 40 || low.c != top.c || std::abs(low.x0 - top.x0) > 1 || std::abs(low.x1 - top.x1) > 1)
                continue;
            // The face: mostly not white on the middle row.
            const int my = (top.y + low.y) / 2;
            int white = 0;
            for (int x = top.x0; x < top.x1; ++x) white += Px(shot, x, my) == 0xFFFFFF;
            if (white * 2 > top.x1 - top.x0) break;
            // A button's face is shaded from top to bottom; a group box's
            // inside is flat. And the face is light, of no strong colour,
            // all the way down (colour swatches are no buttons).
            const int fx = top.x0 + 4;
            if (Px(shot, fx, top.y + 3) == Px(shot, fx, low.y - 3)) break;
            auto light = [](unsigned f) {
                const int fr = static_cast<int>((f >> 16) & 0xFF), fg = static_cast<int>((f >> 8) & 0xFF),
                          fb = static_cast<int>(f & 0xFF);
                return std::min({fr, fg, fb}) >= 0xC8 && std::max({fr, fg, fb}) - std::min({fr, fg, fb}) <= 0x30;
            };
            if (!light(Px(shot, fx, top.y + 3)) || !light(Px(shot, fx, my)) || !light(Px(shot, fx, low.y - 3))) break;
            // An outline cut by the window's edge is not the window's own:
            // its buttons stand clear of the edges, and what reaches them
            // is what lies beneath a window not painted yet.
            if (top.x0 <= w.x || top.x1 >= w.x + w.width || top.y <= w.y || low.y >= w.y + w.height - 1) break;
            const Rect r{top.x0, top.y, top.x1, low.y + 1};
            bool inside = false;
            for (const Rect& o : out)
                inside = inside || (r.CenterX() >= o.left && r.CenterX() < o.right && r.CenterY() >= o.top && r.CenterY() < o.bottom);
            if (!inside) out.push_back(r);
            break;
        }
    }
    std::sort(out.begin(), out.end(), [](const Rect& a, const Rect& b) {
        if (std::abs(a.top - b.top) > 8) return a.top < b.top;
        return a.left < b.left;
    });
    return out;
}

void PressSteps(const Desktop& desktop, const std::vector<std::string>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i + 1 == steps.size()) {
            desktop.Key(steps[i]);
            break;
        }
        const ScreenImage before = desktop.Grab();
        desktop.Key(steps[i]);
        WaitFor([&] { return desktop.Grab().pixels != before.pixels; }, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

std::vector<Rect> WaitButtons(const Desktop& desktop, TopWindow& w, int ms) {
    // A window is mapped before it is painted, and until it is, its area
    // shows what lies beneath: a box over a dialog shows the dialog's
    // buttons, and a click there lands on the box's bare face. The manager
    // or a late layout may still move or resize it, too. So the buttons
    // count once two looks in a row, the window's place read afresh for
    // each, agree on the place and on the buttons.
    const auto same = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    std::vector<Rect> buttons, last;
    TopWindow lastPlace;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (bool first = true;; first = false) {
        for (const TopWindow& now : desktop.Windows())
            if (now.id == w.id) w = now;
        buttons = FindButtons(desktop.Grab(), w);
        const bool settled = !first && !buttons.empty() && w.x == lastPlace.x && w.y == lastPlace.y &&
                             w.width == lastPlace.width && w.height == lastPlace.height &&
                             std::equal(buttons.begin(), buttons.end(), last.begin(), last.end(), same);
        if (settled || Clock::now() >= end) break;
        last = buttons;
        lastPlace = w;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return buttons;
}

std::optional<TopWindow> WaitNewWindow(const Desktop& desktop, pid_t pid, const std::vector<TopWindow>& before, int ms) {
    std::optional<TopWindow> found;
    WaitFor(
        [&] {
            for (TopWindow& w : desktop.Windows()) {
                if (!w.mapped || (pid && w.pid != pid)) continue;
                bool old = false;
                for (const TopWindow& b : before) old = old || (b.id == w.id && b.mapped);
                if (!old) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        ms);
    return found;
}

namespace {
bool StillMapped(const Desktop& desktop, unsigned id) {
    for (const TopWindow& w : desktop.Windows())
        if (w.id == id && w.mapped) return true;
    return false;
}

// The screen once it has stopped changing, or after 2 s.
ScreenImage Settled(const Desktop& desktop) {
    ScreenImage last = desktop.Grab();
    for (int i = 0; i < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ScreenImage now = desktop.Grab();
        if (now.pixels == last.pixels) break;
        last = std::move(now);
    }
    return last;
}
}  // namespace

void AnswerDialog(const Desktop& desktop, Program& program, const std::string& name,
                  const std::vector<std::string>& openKeys, std::vector<std::string>& faults, DialogAnswers answers) {
    AnswerDialog(desktop, program, name, [&] { PressSteps(desktop, openKeys); }, faults, answers);
}

void AnswerDialog(const Desktop& desktop, Program& program, const std::string& name,
                  const std::function<void()>& open, std::vector<std::string>& faults, DialogAnswers answers) {
    const char* hows[] = {"a click on its OK button", "a click on its Cancel button", "Esc", "Return"};
    const bool wanted[] = {answers.ok.has_value(), answers.cancel.has_value(), answers.escape, answers.enter};
    for (int k = 0; k < 4; ++k) {
        if (!wanted[k]) continue;
        const std::string what = name + ", answered with " + hows[k] + ": ";
        if (!program.Running()) {
            faults.push_back(what + "the program no longer runs");
            return;
        }
        // The pointer off the dialog to come: a button under it is drawn
        // hovered, in other colours.
        desktop.MoveMouse(2, desktop.Grab().height - 2);
        const std::vector<TopWindow> before = desktop.Windows();
        open();
        std::optional<TopWindow> dlg = WaitNewWindow(desktop, program.Pid(), before, 5000);
        if (!dlg) {
            faults.push_back(what + "no dialog opened");
            desktop.Key("Escape");
            continue;
        }
        ScreenImage shown = Settled(desktop);
        // Where the manager has put it by now: a window is mapped before it
        // is placed and decorated.
        for (const TopWindow& w : desktop.Windows())
            if (w.id == dlg->id) dlg = w;
        // The dialog shows on the screen, drawn: its client area is not of
        // one colour. It is mapped before it is painted, and a busy machine
        // may hold the screen still meanwhile: it is given 3 s.
        const Rect client{dlg->x, dlg->y, dlg->x + dlg->width, dlg->y + dlg->height};
        const auto blank = [&](const ScreenImage& shot) {
            return Share(shot, client, shot.pixels.empty() ? 0 : shot.pixels[static_cast<std::size_t>(
                                                                     std::max(0, dlg->y + 2)) * static_cast<std::size_t>(shot.width) +
                                                                 static_cast<std::size_t>(std::max(0, dlg->x + 2))]) > 0.995;
        };
        for (int i = 0; blank(shown) && i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            shown = desktop.Grab();
        }
        if (blank(shown)) faults.push_back(what + "the dialog \"" + dlg->title + "\" shows nothing");
        if (dlg->y - dlg->frameTop < 0 || dlg->x - dlg->frameLeft < 0)
            faults.push_back(what + "the dialog's title bar is off the screen");
        bool sent = true;
        std::string clicked;
        if (k < 2) {
            // A window is mapped before it is painted, and on a busy
            // machine the screen may hold still meanwhile: its buttons are
            // waited for.
            ScreenImage now = shown;
            std::vector<Rect> buttons = FindButtons(now, *dlg);
            for (int i = 0; buttons.empty() && i < 20; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                now = desktop.Grab();
                buttons = FindButtons(now, *dlg);
            }
            // A dialog's answers are its bottom row, when it has one.
            if (!buttons.empty()) {
                const int lowest = buttons.back().CenterY();
                std::vector<Rect> row;
                for (const Rect& b : buttons)
                    if (std::abs(b.CenterY() - lowest) <= 4) row.push_back(b);
                if (row.size() >= 2) buttons = row;
            }
            if (buttons.empty()) {
                std::string shot;
                for (char c : name) shot += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                shot += "-" + std::to_string(k) + "-buttons.png";
                SavePng(now, shot);
                faults.push_back(what + "no button found in \"" + dlg->title + "\" (" + shot + ")");
                sent = false;
            } else {
                int i = k == 0 ? *answers.ok : *answers.cancel;
                if (i < 0) i += static_cast<int>(buttons.size());
                const Rect& b = buttons[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(buttons.size()) - 1))];
                clicked = "; clicked at " + std::to_string(b.CenterX() - dlg->x) + "," + std::to_string(b.CenterY() - dlg->y) +
                          " of " + std::to_string(buttons.size()) + " buttons";
                desktop.Click(b.CenterX(), b.CenterY());
            }
        } else {
            desktop.Key(k == 2 ? "Escape" : "Return");
        }
        if (sent && !WaitFor([&] { return !StillMapped(desktop, dlg->id); }, 5000)) {
            std::string shot;
            for (char c : name) shot += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            shot += "-" + std::to_string(k) + ".png";
            SavePng(desktop.Grab(), shot);
            faults.push_back(what + "\"" + dlg->title + "\" stays on the screen (" + shot + ")" + clicked);
        }
        // Whatever the answer opened (a box, a further dialog) or left is
        // closed before the next round.
        for (int i = 0; i < 4; ++i) {
            const std::optional<TopWindow> extra = WaitNewWindow(desktop, program.Pid(), before, 400);
            if (!extra) break;
            if (extra->id != dlg->id && sent)
                faults.push_back(what + "it left \"" + extra->title + "\" open");
            desktop.Key("alt+F4");
            WaitFor([&] { return !StillMapped(desktop, extra->id); }, 2000);
        }
        if (!program.Running()) faults.push_back(what + "the program ended (" + std::to_string(program.Wait(0)) + ")");
    }
}

}  // namespace xtest

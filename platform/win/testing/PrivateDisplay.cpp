// A private Xvfb server and grabs of its screen through X.
#include "platform/win/testing/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace xtest {

// Unpacks 0x00RRGGBB and repacks it in the window layer's order: a stored 0x00FF8000 comes back as
// 0x000080FF. An empty image has zero width and height, so the range test rejects every point
// before pixels is indexed.
win::COLORREF ScreenImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    return win::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

PrivateDisplay::PrivateDisplay(int width, int height) {
    int fds[2];
    // Close-on-exec keeps both ends out of an exec'd program; the child lifts it again for the
    // write end alone, which the server needs.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "no pipe for the display number";
        return;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                          "-noreset", nullptr};
    // Taken before the fork so that the child has something to compare its parent with.
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // The server goes with the test program, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal is only sent for a parent that dies after prctl. If it died before
        // that, the child has a new parent already and must leave by itself.
        if (::getppid() != parent) ::_exit(127);
        ::fcntl(fds[1], F_SETFD, 0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execvp("Xvfb", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        error_ = "cannot start Xvfb";
        return;
    }
    // Kept before the wait below, so the destructor also ends and reaps a server that never
    // reported its number.
    pid_ = pid;
    // The server writes its display number once it accepts connections.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, say "1" and then "2\n"; only the newline shows that it is
    // complete.
    while (number.empty() || number.back() != '\n') {
        // Worked out anew each round, so the 20 seconds bound the whole wait and not each read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[16];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        // Zero means end of file: the parent has closed its own write end, so a child that exits
        // ends the wait at once.
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // name_ stays empty here, which is what makes Ready() false.
    if (number.empty() || number.back() != '\n') {
        error_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    number.pop_back();
    name_ = ":" + number;
    ::setenv("DISPLAY", name_.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

PrivateDisplay::~PrivateDisplay() {
    // pid_ is still -1 if the pipe or the fork failed, and kill(-1) would signal every process the
    // user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

ScreenImage PrivateDisplay::Grab() const {
    ScreenImage out;
    if (name_.empty()) return out;
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(name_.c_str(), &screenNumber),
                                                                     xcb_disconnect);
    // xcb_connect reports failure through an error state on the connection, not by a null pointer.
    if (!c || xcb_connection_has_error(c.get())) return out;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return out;
    const xcb_screen_t* s = it.data;
    xcb_get_image_cookie_t cookie = xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0, s->width_in_pixels,
                                                  s->height_in_pixels, ~0u);
    std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(xcb_get_image_reply(c.get(), cookie, nullptr),
                                                                  std::free);
    if (!reply) return out;
    // At 1024x768 this is 786432 pixels, so the reply must hold 3145728 bytes; any other length
    // gives an empty image.
    const std::size_t count = static_cast<std::size_t>(s->width_in_pixels) * s->height_in_pixels;
    // A 24-bit screen keeps a pixel in 32 bits, blue first.
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) != count * 4) return out;
    const std::uint8_t* d = xcb_get_image_data(reply.get());
    // Set only after the last check, so a failed grab keeps zero size and no pixels.
    out.width = s->width_in_pixels;
    out.height = s->height_in_pixels;
    out.pixels.resize(count);
    // Bytes 00 80 FF become 0x00FF8000; the fourth byte is dropped.
    for (std::size_t i = 0; i < count; ++i)
        out.pixels[i] = static_cast<std::uint32_t>(d[4 * i]) | static_cast<std::uint32_t>(d[4 * i + 1]) << 8 |
                        static_cast<std::uint32_t>(d[4 * i + 2]) << 16;
    return out;
}

}  // namespace xtest

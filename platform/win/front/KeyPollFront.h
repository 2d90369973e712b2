// The Esc poll of long operations without the window system. The key-downs
// a thread has pending live in its message queue, which belongs to the
// window layer; a module that links that layer registers how its queue is
// read and posted to. A module without one keeps, for each thread, the
// key-downs posted to it here until a poll takes them. A model or fold
// library can so poll for Esc, and a console drive it with key presses, in
// a program that opens no window.
#pragma once

#include <cstddef>

namespace plat {

// Takes the calling thread's pending key-downs off its queue up to the
// first `key`; true when it was among them. Other keys met on the way are
// dropped.
using PendingKeyTaker = bool (*)(int key);
// Queues a key-down for the calling thread; false when it was refused.
using KeyDownPoster = bool (*)(int key);

// A window layer's registration of its queue's reader and poster. Each
// module keeps its own (a queue of another module's copy of the layer is
// not this module's).
class KeyPollLayer {
public:
    [[gnu::visibility("hidden")]] KeyPollLayer(PendingKeyTaker take, KeyDownPoster post);
    [[gnu::visibility("hidden")]] ~KeyPollLayer();
    KeyPollLayer(const KeyPollLayer&) = delete;
    KeyPollLayer& operator=(const KeyPollLayer&) = delete;

private:
    PendingKeyTaker take_;
    KeyDownPoster post_;
};

// Whether `key` went down since the last poll of the calling thread,
// through this module's window layer or, without one, among the key-downs
// posted here.
[[gnu::visibility("hidden")]] bool TakePendingKeyDown(int key);

// Posts a key-down to the calling thread, as a key press would arrive: to
// its message queue through this module's window layer, or, without one,
// to the thread's list here. A thread's list holds at most
// kMaxPendingKeyDowns (as a window queue has a limit): a post beyond it is
// refused and false.
inline constexpr std::size_t kMaxPendingKeyDowns = 10000;
[[gnu::visibility("hidden")]] bool PostKeyDown(int key);

}  // namespace plat

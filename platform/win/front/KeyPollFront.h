// The Esc poll of long operations without the window system. The key-downs
// a thread has pending live in its message queue, which belongs to the
// window layer; a module that links that layer registers how its queue is
// read, and a module without one has no queue, so no key can be pending.
// A model or fold library can so poll for Esc and still run in a program
// that opens no window.
#pragma once

namespace plat {

// Takes the calling thread's pending key-downs off its queue up to the
// first `key`; true when it was among them. Other keys met on the way are
// dropped.
using PendingKeyTaker = bool (*)(int key);

// A window layer's registration of its queue's reader. Each module keeps
// its own (a queue of another module's copy of the layer is not this
// module's).
class KeyPollLayer {
public:
    [[gnu::visibility("hidden")]] explicit KeyPollLayer(PendingKeyTaker take);
    [[gnu::visibility("hidden")]] ~KeyPollLayer();
    KeyPollLayer(const KeyPollLayer&) = delete;
    KeyPollLayer& operator=(const KeyPollLayer&) = delete;

private:
    PendingKeyTaker take_;
};

// Whether `key` went down since the last poll, through this module's window
// layer; false when the module links none.
[[gnu::visibility("hidden")]] bool TakePendingKeyDown(int key);

}  // namespace plat

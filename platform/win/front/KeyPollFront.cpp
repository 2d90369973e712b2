/*
 * Sends key-down polls and posts to the functions a KeyPollLayer registered, or to a list per
 * thread while none is. Keys left in a list stay there when a layer registers later.
 */
#include "platform/win/front/KeyPollFront.h"

#include <deque>

namespace plat {
namespace {

PendingKeyTaker g_moduleTaker = nullptr;
KeyDownPoster g_modulePoster = nullptr;

// The key-downs posted to this thread while the module has no window layer.
std::deque<int>& ThreadKeyDowns() {
    thread_local std::deque<int> keys;
    return keys;
}

}  // namespace

KeyPollLayer::KeyPollLayer(PendingKeyTaker take, KeyDownPoster post) : take_(take), post_(post) {
    g_moduleTaker = take;
    g_modulePoster = post;
}

KeyPollLayer::~KeyPollLayer() {
    // Each slot is cleared only while it still holds this object's function, so a later
    // registration survives.
    if (g_moduleTaker == take_) g_moduleTaker = nullptr;
    if (g_modulePoster == post_) g_modulePoster = nullptr;
}

bool TakePendingKeyDown(int key) {
    if (g_moduleTaker) return g_moduleTaker(key);
    std::deque<int>& keys = ThreadKeyDowns();
    // With 65, 27, 66 listed, polling 27 leaves only 66.
    while (!keys.empty()) {
        const int k = keys.front();
        keys.pop_front();
        if (k == key) return true;
    }
    return false;
}

bool PostKeyDown(int key) {
    if (g_modulePoster) return g_modulePoster(key);
    std::deque<int>& keys = ThreadKeyDowns();
    if (keys.size() >= kMaxPendingKeyDowns) return false;
    keys.push_back(key);
    return true;
}

}  // namespace plat

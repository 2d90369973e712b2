#include "platform/win/front/KeyPollFront.h"

namespace plat {
namespace {

PendingKeyTaker g_moduleTaker = nullptr;

}  // namespace

KeyPollLayer::KeyPollLayer(PendingKeyTaker take) : take_(take) { g_moduleTaker = take; }

KeyPollLayer::~KeyPollLayer() {
    if (g_moduleTaker == take_) g_moduleTaker = nullptr;
}

bool TakePendingKeyDown(int key) { return g_moduleTaker && g_moduleTaker(key); }

}  // namespace plat

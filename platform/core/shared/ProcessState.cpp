// The process-wide slots behind plat::ProcessSlot.
#include "platform/core/shared/ProcessState.h"

#include <map>
#include <mutex>
#include <string>

namespace plat {

__attribute__((visibility("default"))) void* ProcessSlot(const char* name, void* (*make)()) {
    // Leaked on purpose: modules may still reach their slots from their own
    // static destructors at exit.
    static std::mutex* mutex = new std::mutex;
    static auto* slots = new std::map<std::string, void*>;
    std::lock_guard<std::mutex> guard(*mutex);
    void*& slot = (*slots)[name];
    if (!slot) slot = make();
    return slot;
}

}  // namespace plat

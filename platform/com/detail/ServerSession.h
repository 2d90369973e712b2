// One client connection of a local server: the objects it holds, by handle,
// and the handling of its request frames. Kept apart from the socket loop so
// the frame reader can be driven directly (tests, the fuzz harness).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/com/detail/Wire.h"

namespace plat::com::detail {

class ServerSession final : public HandleMap {
public:
    explicit ServerSession(const std::atomic<bool>& stopping) : stopping_(stopping) {}
    ~ServerSession();  // releases every object the client held
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    // Handles one frame payload, appending the reply frame (if any) to out.
    // False when the connection must be closed (a frame that is no request).
    bool Handle(const std::uint8_t* data, std::size_t size, std::string& out);

    win::HRESULT ToHandle(win::IUnknown* itf, const win::IID& iid, std::uint64_t& handle) override;
    win::HRESULT FromHandle(std::uint64_t handle, const win::IID& iid, void** out) override;

    std::size_t ObjectCount() const { return handles_.size(); }

private:
    struct Entry {
        win::IUnknown* identity = nullptr;
        std::vector<std::pair<win::IID, void*>> itfs;
        std::uint32_t marshalled = 0;  // references the client was sent and has not released
    };
    void* InterfaceOf(Entry& e, const win::IID& iid);  // no reference added
    void Drop(std::map<std::uint64_t, Entry>::iterator it);
    void Reply(std::string& out, win::HRESULT hr, const Writer* body, const ErrorTexts* error);

    const std::atomic<bool>& stopping_;
    std::map<std::uint64_t, Entry> handles_;
    std::map<win::IUnknown*, std::uint64_t> byIdentity_;
};

}  // namespace plat::com::detail

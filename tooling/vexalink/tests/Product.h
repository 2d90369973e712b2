// What the tests see of the stand-in product: each module's call log and
// the bytes of the records its last call received, reached in the modules
// the bridge loaded from VexaAPI/ beside the test; and a store and message
// boxes of the test's own.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"
#include "tooling/vexalink/VexaAPI40Imp.h"

namespace vexatest {

class ProductModule {
public:
    explicit ProductModule(const char* file) {
        handle_ = ::dlopen((plat::ExecutableFolder() / "VexaAPI" / file).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle_) return;
        log_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "VexaCallLog"));
        clear_ = reinterpret_cast<void (*)()>(::dlsym(handle_, "VexaClearLog"));
        seen_ = reinterpret_cast<int (*)(const char*, int, unsigned char*, int)>(::dlsym(handle_, "VexaSeenRecord"));
    }
    ~ProductModule() {
        if (handle_) ::dlclose(handle_);
    }
    ProductModule(const ProductModule&) = delete;
    ProductModule& operator=(const ProductModule&) = delete;

    bool Loaded() const { return log_ && clear_ && seen_; }
    // The calls logged since the last Take.
    std::string Take() {
        std::string s = log_ ? log_() : "";
        if (clear_) clear_();
        return s;
    }
    // The index-th record of a kind the last call received (empty: none).
    std::vector<unsigned char> Seen(const char* kind, int index = 0) {
        if (!seen_) return {};
        const int n = seen_(kind, index, nullptr, 0);
        if (n < 0) return {};
        std::vector<unsigned char> bytes(static_cast<std::size_t>(n));
        seen_(kind, index, bytes.data(), n);
        return bytes;
    }

private:
    void* handle_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*clear_)() = nullptr;
    int (*seen_)(const char*, int, unsigned char*, int) = nullptr;
};

// A bridge over the stand-in product with an empty store; message boxes
// are collected instead of shown.
class Bridge {
public:
    Bridge() {
        std::filesystem::remove_all(plat::RootFolder() / "vexa");
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned) {
            messages.push_back(text);
            return 1;
        });
        api = std::make_unique<vexa::VexaAPI40Imp>();
        operation = std::make_unique<ProductModule>("libVexOperation.so");
        common = std::make_unique<ProductModule>("libVexaCommon.so");
        intParameter = std::make_unique<ProductModule>("libVexaIntParameter.so");
        operation->Take();
        common->Take();
        intParameter->Take();
    }
    ~Bridge() {
        intParameter.reset();
        common.reset();
        operation.reset();
        api.reset();
        win::SetMessageBoxHook(nullptr);
    }
    bool Ready() const { return messages.empty() && operation->Loaded() && common->Loaded() && intParameter->Loaded(); }

    std::vector<std::string> messages;
    std::unique_ptr<vexa::VexaAPI40Imp> api;
    std::unique_ptr<ProductModule> operation, common, intParameter;
};

}  // namespace vexatest

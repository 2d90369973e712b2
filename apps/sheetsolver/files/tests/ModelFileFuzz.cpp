// libFuzzer entry point of the model file's trailer: any bytes loaded as a
// .mdl file through the part files, with the part checker reading its block.
// A load either succeeds or leaves the part as it was; nothing may crash,
// hang or grow without bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/files/PartFileWindow.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/win/Dialog.h"

namespace {

class CheckerBlock : public PartCheckState {
public:
    explicit CheckerBlock(PartChecker* c) : checker_(c) {}
    int SaveState(std::FILE* f, int version) override { return checker_->SaveState(f, version); }
    int LoadState(std::FILE* f, int version) override { return checker_->LoadState(f, version); }

private:
    PartChecker* checker_;
};

class Window : public PartFileWindow {
public:
    win::CWnd* Owner() override { return nullptr; }
    std::uint32_t Reference(int) override { return 0; }
    void SetReference(int, std::uint32_t) override {}
    void SetReferencesRestored(int) override {}
    std::string WindowName() override { return "fuzz"; }
};

struct Setup {
    Setup() {
        SetToleranceSet(&tolerances);
        win::SetMessageBoxHook([](win::HWND, const std::string&, const std::string&, unsigned) { return 1; });
        char pattern[] = "/tmp/mdlfuzz-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd >= 0) ::close(fd);
        path = pattern;
    }
    ~Setup() { std::remove(path.c_str()); }
    ToleranceSet tolerances{0.001, 0.001047, 1e-6, 1e-6, 0.05};
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    std::FILE* f = std::fopen(setup.path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    PartModel part(nullptr, nullptr);
    PartChecker checker(&part, nullptr, "");
    CheckerBlock block(&checker);
    Window window;
    sheetfiles::PartFiles files(&window, nullptr, nullptr, &part, &block);
    files.LoadModel(setup.path);
    return 0;
}

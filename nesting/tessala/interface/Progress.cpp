// Progress, stop request, abort path and message box (see Progress.h).
#include "nesting/tessala/interface/Progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/nest/NestDriver.h"

namespace tsl {
namespace {

ProgressFrontEnd* g_frontEnd = nullptr;
// Written by the dialog's thread, read by the worker at its pumps.
std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_totalSent{false};
// Made on first use: the window layer may attach its box from another
// file's static initialisation.
std::function<void(const std::string&, const std::string&)>& MessageBoxHandler() {
    static std::function<void(const std::string&, const std::string&)> handler;
    return handler;
}

void WriteStatusZero(const char* name) {
    const std::string path = SystemFilePath(name);
    if (!Engine().systemDirectory.empty()) WriteEngineFileAtomic(path, "0\n");
}

}  // namespace

void SetProgressFrontEnd(ProgressFrontEnd* frontEnd) { g_frontEnd = frontEnd; }
ProgressFrontEnd* CurrentProgressFrontEnd() { return g_frontEnd; }

void ClearStopRequest() {
    g_stopRequested = false;
    g_totalSent = false;
}

bool PostStopRequest() {
    if (!g_totalSent) return false;
    g_stopRequested = true;
    return true;
}

bool StopRequested() { return g_stopRequested; }
bool ProgressTotalSent() { return g_totalSent; }

void PumpMessages() {
    if (g_stopRequested) throw EngineAbort{0};
    // Called between every two sweep events: the engine's state is the one
    // object for the whole run (a reset assigns into it), so it is looked up
    // once rather than through a call each time.
    static EngineState& engine = Engine();
    if (ProgressSink* sink = engine.progressWindow; sink && sink->StopArrived())
        throw EngineAbort{0};
}

void ProgressSheetNumber(int32_t total, int32_t stockNumber) {
    PumpMessages();
    if (ProgressSink* sink = Engine().progressWindow) {
        g_totalSent = true;
        sink->OnTotal(total, stockNumber);
    }
}

void ProgressValue(int32_t value) {
    PumpMessages();
    if (ProgressSink* sink = Engine().progressWindow) sink->OnPosition(value);
}

// The dialog does not handle these three; they still pump.
void ProgressNotify3(int32_t) { PumpMessages(); }
void ProgressNotify4(int32_t) { PumpMessages(); }
void ProgressNotify5() { PumpMessages(); }

void AbortNest(int32_t code) {
    WriteStatusZero("status.txt");
    WriteStatusZero("_quill_.sts");
    ProgressSink* sink = Engine().progressWindow;
    FreeHeapList();
    if (code != 0 && sink) sink->OnRunFailed();
    ResetEngine();
    // The input records and the modules' work lists were pool blocks too:
    // forget them with the pool.
    ResetInputStore();
    ResetNestModules();
}

void SetMessageBoxHandler(std::function<void(const std::string&, const std::string&)> handler) {
    MessageBoxHandler() = std::move(handler);
}

std::string ReadProductTitle() {
    FilePtr f = OpenEngineFile(SystemFilePath("quill.ver"), "rb");
    if (f) {
        char buf[kLineBufferSize] = {};
        if (std::fgets(buf, kMaxLineChars + 1, f.get())) {
            char word[kLineBufferSize] = {};
            if (std::sscanf(buf, "%199s", word) == 1) return word;
        }
    }
    return "Brevant";
}

void ShowEngineMessage(const std::string& text) {
    const std::string title = ReadProductTitle();
    FilePtr aut = OpenEngineFile(SystemFilePath("quill.aut"), "r");
    if (aut) {
        char buf[kLineBufferSize] = {};
        if (!ReadTextLine(buf, aut.get())) buf[0] = '\0';
        if (buf[0] != 'N' && buf[0] != 'n') return;  // automatic mode
    }
    if (const auto& box = MessageBoxHandler()) {
        box(title, text);
    } else {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
}

WindowPosition PlaceWindowOnScreen(int windowWidth, int windowHeight, int screenWidth,
                                   int screenHeight, double fx, double fy, int refLeft, int refTop,
                                   int refRight, int refBottom) {
    if (fx < 0.0001 && fy < 0.0001) {
        fx = 0.5;
        fy = 0.5;
    } else if (fx < 0.0001) {
        fx = fy;
    } else if (fy < 0.0001) {
        fy = fx;
    }
    if (refRight <= refLeft || refBottom <= refTop) {
        refLeft = 0;
        refTop = 0;
        refRight = screenWidth;
        refBottom = screenHeight;
    }
    int x = static_cast<int>((refLeft + refRight) * fx - windowWidth * fx);
    int y = static_cast<int>((refTop + refBottom) * fy - windowHeight * fy);
    if (x < 0) x = 0;
    if (x + windowWidth > screenWidth) x = screenWidth - windowWidth;
    if (y < 0) y = 0;
    if (y + windowHeight > screenHeight) y = screenHeight - windowHeight;
    return {x, y};
}

ProgressBarFill ProgressBarLayout(int32_t total, int32_t position, int innerWidth) {
    const int64_t t = total <= 0 ? 1 : total;
    const int64_t p = std::clamp<int64_t>(position, 0, t);
    ProgressBarFill fill;
    fill.filledWidth = static_cast<int>(p * innerWidth / t);
    char text[16];
    std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(p * 100 / t));
    fill.percentText = text;
    return fill;
}

std::string ProgressText(uint32_t id) {
    switch (id) {
        case kTextNestingInProcess: return "Nesting in Process :";
        case kTextProcessingStock: return "Processing Stock #";
        default: return "";
    }
}

}  // namespace tsl

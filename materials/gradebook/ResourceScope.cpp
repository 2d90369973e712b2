// GradeBook loads its resource module when it is itself loaded. A library of
// ours cannot refuse to load from its static initialiser, so without the
// module its exports refuse instead, after the same message.
#include "materials/gradebook/detail/ResourceScope.h"

#include <memory>

#include "platform/win/AfxApp.h"
#include "platform/win/AfxModule.h"
#include "platform/win/Dialog.h"

namespace gradebook {
namespace {

// One State serves the whole module, so nested scopes from different functions share one depth and
// one saved handle.
struct State {
    win::AFX_EXTENSION_MODULE extension;
    win::HINSTANCE resources = nullptr;
    std::unique_ptr<win::CDynLinkLibrary> chain;
    win::HINSTANCE saved = nullptr;
    int depth = 0;
    bool loaded = false;
};

// Being a function-local static, it is built on first use inside Attach's constructor, so it is
// destroyed after attach and is still alive when ~Attach runs.
State& TheState() {
    static State s;
    return s;
}

// Its constructor runs during static initialisation; loaded turns true only after every step has
// succeeded, so either early return leaves it false.
struct Attach {
    Attach() {
        State& s = TheState();
        if (!win::AfxInitExtensionModule(s.extension, plat::ThisModule())) return;
        s.resources = win::AfxLoadLibrary("GradeBook_RC.dll");
        if (!s.resources) {
            win::MessageBox(nullptr, "The resource dll GradeBook_RC.dll is not found", "GradeBook", win::MB_OK);
            return;
        }
        s.chain = std::make_unique<win::CDynLinkLibrary>(s.extension);
        s.loaded = true;
    }
    ~Attach() {
        State& s = TheState();
        // The chain entry goes first, while the resource module it was set up for is still loaded.
        s.chain.reset();
        if (s.resources) win::AfxFreeLibrary(s.resources);
        win::AfxTermExtensionModule(s.extension);
    }
};
const Attach attach;

}  // namespace

bool ResourcesLoaded() { return TheState().loaded; }
win::HINSTANCE ResourceModule() { return TheState().resources; }

void EnterResourceScope() {
    State& s = TheState();
    // Only the step from 0 to 1 saves the handle; saving again at depth 1 would overwrite the
    // caller's handle with our own.
    if (s.depth == 0) {
        s.saved = win::AfxGetResourceHandle();
        win::AfxSetResourceHandle(s.resources);
    }
    ++s.depth;
}

void LeaveResourceScope() {
    State& s = TheState();
    --s.depth;
    if (s.depth == 0) {
        win::AfxSetResourceHandle(s.saved);
        s.saved = nullptr;
    } else if (s.depth < 0) {
        win::MessageBox(nullptr, "POP:countRC < 0", "GradeBook", win::MB_OK);
    }
}

int ResourceScopeDepth() { return TheState().depth; }

ResourceScope::ResourceScope() { EnterResourceScope(); }
ResourceScope::~ResourceScope() { LeaveResourceScope(); }

CString LoadText(unsigned id) {
    ResourceScope scope;
    CString s;
    if (!s.LoadString(id)) s.Empty();
    return s;
}

int ShowText(const CString& text, unsigned type) {
    ResourceScope scope;
    return win::AfxMessageBox(text, type);
}

// LoadText's scope has closed before ShowText opens its own, so the two do not nest here.
int ShowMessage(unsigned id, unsigned type) { return ShowText(LoadText(id), type); }

}  // namespace gradebook

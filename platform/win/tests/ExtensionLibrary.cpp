// An extension library in the class library's manner: at load it records
// its module, loads its resource-only library and joins the module chain;
// its functions look things up inside a resource scope.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/Resources.h"
#include "platform/win/Afx.h"

using namespace win;

namespace {

const plat::StringEntry kOwnStrings[] = {{7003, "from the extension"}};
const plat::StringTableRegistrar kOwnReg("WinTestExtension.dll", kOwnStrings);

AFX_EXTENSION_MODULE extension;
HINSTANCE resources = nullptr;
std::unique_ptr<CDynLinkLibrary> chain;

struct Attach {
    Attach() {
        if (!AfxInitExtensionModule(extension, plat::ThisModule())) return;
        resources = AfxLoadLibrary("WinTestResources.dll");
        chain = std::make_unique<CDynLinkLibrary>(extension);
    }
    ~Attach() {
        chain.reset();
        if (resources) AfxFreeLibrary(resources);
        AfxTermExtensionModule(extension);
    }
} attach;

class Scope {
public:
    Scope() : saved_(AfxGetResourceHandle()) { AfxSetResourceHandle(resources); }
    ~Scope() { AfxSetResourceHandle(saved_); }

private:
    HINSTANCE saved_;
};

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void* ExtSelf() { return extension.hModule; }
EXPORT void* ExtResources() { return resources; }
EXPORT void* ExtCurrentResourceHandle() { return AfxGetResourceHandle(); }

// The string as CString::LoadString finds it, inside the scope or not.
EXPORT int ExtLoadString(unsigned id, char* buf, int size, int inScope) {
    std::unique_ptr<Scope> scope;
    if (inScope) scope = std::make_unique<Scope>();
    CString s;
    if (!s.LoadString(id) || size <= 0) return -1;
    const int n = std::min(s.GetLength(), size - 1);
    std::memcpy(buf, static_cast<LPCSTR>(s), static_cast<std::size_t>(n));
    buf[n] = '\0';
    return n;
}

// Items of the dialog template found inside the scope; -1 when none.
EXPORT int ExtDialogItems(unsigned id) {
    Scope scope;
    const DialogTemplate* t = FindDialogTemplate(nullptr, MAKEINTRESOURCE(id));
    return t ? static_cast<int>(t->items.size()) : -1;
}

// The bitmap by the resource library's handle: width * 100 + height, and
// the colour of its top-left pixel.
EXPORT int ExtBitmapSize(unsigned id, unsigned* topLeft) {
    HBITMAP b = LoadBitmap(resources, MAKEINTRESOURCE(id));
    if (!b) return -1;
    BITMAP info{};
    GetObject(b, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    *topLeft = GetPixel(dc, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    return info.bmWidth * 100 + info.bmHeight;
}

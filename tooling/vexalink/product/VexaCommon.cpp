// Stand-in for the product's VexaCommon module: the product check and the
// product's unit (settings.txt of the store, "unit N"; 0 when unset).
#include <sstream>

#include "platform/core/Paths.h"
#include "tooling/vexalink/product/Store.h"

using namespace vexa;
using namespace vexa::product;

namespace {
constexpr short kProductVersion = 40;
}

// Creates the store when missing; 1 when it is there, the product's
// version through the pointer.
VEXA_PRODUCT_API int checkVexa(const char* user, short version, short* productVersion) {
    Log("checkVexa " + Arg(user) + " " + std::to_string(version) + " " + (productVersion ? "&short" : "null"));
    if (productVersion) *productVersion = kProductVersion;
    return plat::EnsureFolder(StoreFolder()) ? 1 : 0;
}

VEXA_PRODUCT_API int getVexaUnit() {
    Log("getVexaUnit");
    const auto text = ReadFile(StoreFolder() / "settings.txt");
    if (!text) return 0;
    std::istringstream in(*text);
    std::string key;
    int value = 0;
    while (in >> key)
        if (key == "unit" && in >> value) return value;
    return 0;
}

VEXA_PRODUCT_API const char* VexaCallLog() { return LogText().c_str(); }
VEXA_PRODUCT_API void VexaClearLog() { ClearLog(); }
VEXA_PRODUCT_API int VexaSeenRecord(const char* kind, int index, unsigned char* out, int size) {
    return SeenRecord(kind, index, out, size);
}

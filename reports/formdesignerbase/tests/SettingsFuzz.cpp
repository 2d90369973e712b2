// Any bytes as the designer's settings file or as the product catalogue:
// a default font or a refusal, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "reports/formdesignerbase/FDConfigIOTool.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/fdb-fuzz-" + std::to_string(::getpid());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    fdb::CFDConfigIOTool tool;
    tool.LoadFromPath(path);
    fdb::CProductAttrMgr::Instance()->LoadProductAttrFile(path.c_str());
    fdb::CProductAttrMgr::Release();
    std::remove(path.c_str());
    return 0;
}

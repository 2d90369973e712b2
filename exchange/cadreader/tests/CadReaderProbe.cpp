// Test driver of libCadReader.so for the outside judge (ezdxf): converts
// every drawing named in LIST (a path a line) into OUTDIR/<n>.prt in one
// process and prints "ok N RECORDS WIDTH HEIGHT" or "fail N: REASON".
//
//   cadreader_probe LIST OUTDIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/drawport/DrawPort.h"
#include "platform/core/Module.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cadreader_probe LIST OUTDIR\n");
        return 2;
    }
    win::HMODULE cr = win::LoadLibrary("CadReader.dll");
    win::HMODULE dp = win::LoadLibrary("DrawPort.dll");
    if (!cr || !dp) {
        std::fprintf(stderr, "error: %s\n", plat::LastModuleError().c_str());
        return 1;
    }
    auto convert = plat::GetProc<int (*)(const char*, const char*, int)>(cr, "ConvertDXFToPart");
    auto reason = plat::GetProc<drawport::DrawPortLastErrorFn>(dp, "DrawPortLastError");
    if (!convert || !reason) return 1;
    std::ifstream list(argv[1]);
    std::string path;
    int n = 0;
    while (std::getline(list, path)) {
        if (path.empty()) continue;
        ++n;
        std::string out = std::string(argv[2]) + "/" + std::to_string(n) + ".prt";
        if (convert(path.c_str(), out.c_str(), 0) != 1) {
            std::printf("fail %d: %s\n", n, reason());
            continue;
        }
        std::ifstream in(out, std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (b.size() < 101) {
            std::printf("fail %d: short part file\n", n);
            continue;
        }
        float w, h;
        uint32_t count;
        std::memcpy(&w, &b[2], 4);
        std::memcpy(&h, &b[6], 4);
        std::memcpy(&count, &b[97], 4);
        std::printf("ok %d %u %.9g %.9g\n", n, count, w, h);
        std::fflush(stdout);
    }
    return 0;
}

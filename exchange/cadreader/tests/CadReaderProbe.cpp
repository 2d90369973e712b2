// Test driver of libCadReader.so for the outside judge (ezdxf): converts
// every drawing named in LIST (a path a line) into OUTDIR/<n>.prt in one
// process and prints "ok N RECORDS WIDTH HEIGHT" or "fail N: REASON".
// With --own the drawings go through the own DXF reader
// (Load3DToZentrova), whose part files land in the default part folder,
// set to OUTDIR/<n>/.
//
//   cadreader_probe [--own] LIST OUTDIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/drawport/DrawPort.h"
#include "platform/core/Module.h"
#include "platform/core/Profile.h"

int main(int argc, char** argv) {
    const bool own = argc == 4 && std::strcmp(argv[1], "--own") == 0;
    if (own) ++argv, --argc;
    if (argc != 3) {
        std::fprintf(stderr, "usage: cadreader_probe [--own] LIST OUTDIR\n");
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
    auto load = plat::GetProc<int (*)(int, const char*)>(cr, "Load3DToZentrova");
    if (!convert || !reason || !load) return 1;
    // The default part folder is the output folder for the run only.
    const std::string previous = win::GetProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", "");
    std::ifstream list(argv[1]);
    std::string path;
    int n = 0;
    while (std::getline(list, path)) {
        if (path.empty()) continue;
        ++n;
        std::string out = std::string(argv[2]) + "/" + std::to_string(n) + ".prt";
        if (own) {
            std::string base = path.substr(path.find_last_of('/') + 1);
            if (const size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.resize(dot);
            // A folder per drawing: paths compare without regard to case, so
            // l1.dxf and L1.dxf would share a part file.
            const std::string folder = std::string(argv[2]) + "/" + std::to_string(n) + "/";
            std::filesystem::create_directories(folder);
            win::WriteProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", folder.c_str());
            out = folder + base + ".prt";
            std::remove(out.c_str());
            if (load(1, path.c_str()) != 1) {
                std::printf("fail %d: refused\n", n);
                continue;
            }
        } else if (convert(path.c_str(), out.c_str(), 0) != 1) {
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
    if (own) win::WriteProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", previous.c_str());
    return 0;
}

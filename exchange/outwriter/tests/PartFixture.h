// Part files for the exporter's tests, samples and benchmarks, built with
// the part file codec.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/prtfile/CamPartFile.h"

namespace owtest {

struct Record {
    int kind;
    std::uint16_t flags;
    float x, y;
    std::vector<float> p;
};

// The packed file; version patched in after packing.
std::vector<std::uint8_t> PartBytes(const std::vector<Record>& records, std::int16_t version = 3);
void WritePart(const std::filesystem::path& path, const std::vector<Record>& records, std::int16_t version = 3);

// A part with one record of every kind that draws, groups and repeats: the
// demo's sample.
std::vector<Record> SamplePanel();

// A folder of its own under the system's temporary folder, removed at exit.
std::filesystem::path ScratchFolder(const std::string& name);

}  // namespace owtest

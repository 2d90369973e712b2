/*
 * Turns short lists of records into part files on disk for tests and samples. PartBytes feeds the
 * records to the codec's writer, packs them and then overwrites the version word; WritePart saves
 * those bytes unchanged. SamplePanel supplies a ready list, and ScratchFolder gives a test
 * somewhere to put its files, remembering each folder so that it can be removed at exit.
 */
#include "exchange/outwriter/tests/PartFixture.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace owtest {

// The extents stay at 100 x 50 whatever the records hold. A kind the codec refuses, or a failed
// pack, throws std::runtime_error, so a caller never gets half a part.
std::vector<std::uint8_t> PartBytes(const std::vector<Record>& records, std::int16_t version) {
    prt::CamPartWriter w;
    w.SetExtents(100.0f, 50.0f);
    for (const Record& r : records)
        if (!w.Add(r.kind, r.flags, r.x, r.y, r.p)) throw std::runtime_error("kind not in the codec");
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!w.Pack(bytes, &error)) throw std::runtime_error(error);
    // The version is stored low byte first: 3 becomes 03 00. Patching after packing lets a caller
    // ask for a version other than the one the writer packs.
    bytes[0] = static_cast<std::uint8_t>(version & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((version >> 8) & 0xFF);
    return bytes;
}

void WritePart(const std::filesystem::path& path, const std::vector<Record>& records, std::int16_t version) {
    const auto bytes = PartBytes(records, version);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<Record> SamplePanel() {
    return {
        {3, 0, 0, 0, {200, 120, 0}},              // outline
        {1, 0, 20, 20, {6}},                      // hole
        {6, 0, 100, 20, {30, 10, 0}},             // obround
        {2, 0, 100, 70, {25, 0.3f, 1.2f, 6}},     // arc slot
        {15, 0, 170, 30, {8, 6, 0}},              // single D
        {16, 0, 170, 90, {8, 6, 1.5708f}},        // double D
        {14, 0, 40, 90, {20, 10, 0.5f}},          // centred rectangle
        {20, 0, 140, 100, {24, 14, 0, 3}},        // rounded rectangle
        {21, 0, 70, 100, {14, 12, 0}},            // triangle
        {25, 0, 130, 50, {20, 10, 0.2f, 16}},     // ellipse
        {10, 0, 10, 60, {0, 8, 4}},               // four holes in a column
        {1, 0, 10, 60, {2}},
        {12, 0, 60, 55, {12, 0, 6, 0, 0, 1}},     // six turned arcs round a centre
        {5, 0, 0, 0, {3, 0, 1}},
        {4, 0x40, 0, 125, {200, 0}},              // marked bend line
        {17, 0, 190, 10, {}},                     // point
    };
}

// The process id in the name keeps parallel runs apart. A second call with the same name in one
// process empties the folder the first call returned.
std::filesystem::path ScratchFolder(const std::string& name) {
    // Every folder handed out, removed as the process ends.
    static struct Made {
        std::vector<std::filesystem::path> folders;
        ~Made() {
            // The error_code overload does not report a failed removal by throwing, which inside a
            // destructor would end the process.
            std::error_code ec;
            for (const auto& f : folders) std::filesystem::remove_all(f, ec);
        }
    } made;
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("outwriter-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    made.folders.push_back(p);
    return p;
}

}  // namespace owtest

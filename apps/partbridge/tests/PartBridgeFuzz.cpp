// Fuzz entry points of the part bridge's two readers of outside files: a
// CAD/CAM part (.prt) read as PartFetch reads it, and a text part (.3d)
// read and exported as PartCommit does. A refused file must leave the ring
// empty and say why; a part that reads must give a views file whose count
// line matches its body, and an export that succeeds a part file the record
// codec reads whole with the counts of its header.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "exchange/outwriter/TextPartLoader.h"
#include "apps/partbridge/FlatExport.h"
#include "apps/partbridge/PartTextFile.h"
#include "apps/partbridge/CamPartReader.h"
#include "apps/partbridge/ViewsFile.h"
#include "fuzz/FuzzSupport.h"
#include "lib/geometry/Part.h"
#include "lib/prtfile/CamPartFile.h"

namespace {

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "part bridge fuzz: %s\n", what);
        std::abort();
    }
}

void ReadPrt(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzzsupport::WriteInput("input.prt", data, size);
    viewkit::Seg2dRing ring;
    partbridge::CamPartReader reader(ring);
    reader.SetPath(path.string());
    // No PartDowngrade here: the newer layout fails as a failed conversion.
    reader.SetDowngradeFolder(fuzzsupport::Scratch());
    // Its temporary file stays in the scratch folder too.
    ::setenv("TEMP", fuzzsupport::Scratch().c_str(), 1);
    // A lower bound than the program's keeps each run short.
    reader.SetLimit(20000);
    int code = 0;
    if (!reader.Read(code)) {
        Require(ring.Count() == 0, "a refused part left segments");
        Require(!reader.Why().empty(), "a refused part without a reason");
        return;
    }
    const std::string text = partbridge::ViewsFileText(ring, &reader);
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    Require(lines >= 1, "a views file without its count line");
    Require(std::stoul(text) == lines - 1, "the count line disagrees with the records");
}

void ExportText(const std::uint8_t* data, std::size_t size) {
    Require(outwriter::EnsureRecordStores(), "no record stores");
    const auto path = fuzzsupport::WriteInput("part.3d", data, size);
    std::FILE* f = std::fopen(path.c_str(), "r");
    Require(f != nullptr, "cannot read the input back");
    Part part;
    std::string why;
    const int read = partbridge::ReadPartFile(&part, f, &why);
    std::fclose(f);
    Require(read == 1 || !why.empty(), "a refused text part without a reason");
    if (read != 1 || !part.Root()) return;
    std::FILE* out = std::tmpfile();
    Require(out != nullptr, "no temporary file");
    partbridge::ExportView view;
    partbridge::FlatExport exporter(part, view);
    const int ok = exporter.Export(out);
    std::fseek(out, 0, SEEK_END);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(out)));
    std::rewind(out);
    Require(std::fread(bytes.data(), 1, bytes.size(), out) == bytes.size(), "cannot read the export back");
    std::fclose(out);
    if (!ok) return;
    prt::CamPartFile parsed;
    std::string error;
    // More than 65535 records cannot be counted in the header; the codec
    // refuses those, and nothing else.
    if (!prt::ReadCamPart(bytes, parsed, &error)) {
        Require(exporter.BoundaryRing().size() + exporter.ConstructionRing().size() > 60000,
                "an export the record codec refuses");
    }
}

}  // namespace

// The first byte chooses the reader: even the part file, odd the text part.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0) ReadPrt(data + 1, size - 1);
    else ExportText(data + 1, size - 1);
    return 0;
}

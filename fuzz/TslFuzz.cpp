// The replay file through a whole job cycle: init, read, write the stores
// back as a replay, end; then init, re-read what was written, end. A file
// that reads cleanly must write a replay that reads back to the same text.
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/interface/TslReader.h"
#include "tools/host/layout/TslOutlines.h"

namespace {

struct Job {
    std::filesystem::path sys, work;
    std::string sysText, workText;
    Job() {
        const auto& root = fuzzsupport::Scratch();
        sys = root / "sys";
        work = root / "work";
        fuzzsupport::CopyFolder(fuzzsupport::SourceDir() / "nesting/tessala/data", sys);
        std::filesystem::create_directories(work);
        sysText = sys.string() + "/";
        workText = work.string() + "/";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Job job;
    // Every refused file adds to the log; it must not fill the disk.
    std::error_code ec;
    std::filesystem::remove(job.sys / "quill.err", ec);
    const std::filesystem::path in = fuzzsupport::WriteInput("in.tsl", data, size);
    if (NInitNest(job.sysText.c_str(), job.workText.c_str()) != -1) std::abort();
    std::string first, error;
    const bool read = NReadTsl(in.c_str()) == -1;
    // The host's own reading of the part outlines takes any file without harm.
    {
        hostlayout::OutlineMap outlines;
        std::string why;
        const bool parsed = hostlayout::ReadTslOutlineFile(in.string(), outlines, why);
        for (const auto& [name, o] : outlines)
            if (!std::isfinite(o.netArea)) std::abort();
        (void)parsed;
    }
    const bool written = read && tsl::WriteTslText(first, &error);
    NEndNest();
    if (!written) return 0;
    const std::filesystem::path out = job.work / "out.tsl";
    fuzzsupport::WriteText(out, first);
    if (NInitNest(job.sysText.c_str(), job.workText.c_str()) != -1) std::abort();
    if (NReadTsl(out.c_str()) != -1) {
        std::fprintf(stderr, "a written replay does not read back:\n%s\n", first.c_str());
        std::abort();
    }
    std::string second;
    if (!tsl::WriteTslText(second, &error) || second != first) {
        std::fprintf(stderr, "a replay read back writes differently:\n%s\n---\n%s\n", first.c_str(),
                     second.c_str());
        std::abort();
    }
    NEndNest();
    return 0;
}

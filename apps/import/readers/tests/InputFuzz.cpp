// Fuzz entry point over the input file and the field parser: every field
// reader of the three formats' settings runs over the input until it ends.
// Built into the seeded-mutation test here; the libFuzzer build links the
// same function.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "apps/import/readers/Imparse.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/ImpError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("input-fuzz-" + std::to_string(::getpid()))).string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    imp::SetErrorReporter([](const char*, int, const std::string&, bool) {});
    const struct {
        char field, record;
        int length;
    } settings[] = {{'\n', '\n', 256}, {',', ';', 72}, {',', '\n', 256}};
    for (const auto& s : settings) {
        imp::Impfile file(path);
        file.SetLength(1, 256);
        file.ReadLine();
        imp::Imparse p(&file, s.field, s.record, s.length);
        p.LoadLine();
        std::string text;
        // Each round consumes at least one line or field; the bound only
        // guards against a reader that would not move.
        for (int round = 0; round < 4 * static_cast<int>(size) + 16; ++round) {
            if (file.Status() != imp::Impfile::kOk || p.Failed() || p.AtEnd()) break;
            switch (round % 9) {
                case 0: p.ReadInt(); break;
                case 1: p.ReadReal(); break;
                case 2: p.ReadString(text); break;
                case 3: p.ReadWord(text); break;
                case 4: p.ReadQuoted(text); break;
                case 5: p.ReadTextNextLine(); break;
                case 6: p.ReadRealNextLine(); break;
                case 7: p.ReadIndexPair(); break;
                default: p.ReadByte(); break;
            }
        }
        file.ReadRecord(2);
        file.ReadRecord(1000);
    }
    std::remove(path.c_str());
    imp::ClearImportFatal();
    imp::SetErrorReporter({});
    return 0;
}

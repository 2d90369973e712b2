// What the fuzz entries over the drawing readers share: the input written
// to a scratch file of this process, read by the reader as a drawing to its
// end and the result walked; the file goes again.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"

namespace readerfuzz {

// `tag` names the scratch file (the process id follows).
template <class Reader>
int ReadWholeDrawing(const char* tag, const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / (tag + std::to_string(::getpid()))).string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        imp::Impfile file(path);
        Reader reader(&file, 1, 1);
        if (!reader.HasStatus()) {
            for (std::size_t step = 0; step < size + 16 && !reader.Read(); ++step) {
            }
            if (auto list = reader.TakeGeometry()) list->ComputeExtents(0);
        }
    }
    std::remove(path.c_str());
    imp::ClearImportFatal();
    return 0;
}

}  // namespace readerfuzz

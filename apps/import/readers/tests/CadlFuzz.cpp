// Fuzz entry point over the CADL reader: the input is read as a drawing to
// its end and the result walked.
#include <cstddef>
#include <cstdint>

#include "apps/import/readers/ImpCadl.h"
#include "apps/import/readers/tests/ReaderFuzz.h"

extern "C" int CadlFuzzOne(const std::uint8_t* data, std::size_t size) {
    return readerfuzz::ReadWholeDrawing<imp::ImpCadl>("cadl-fuzz-", data, size);
}

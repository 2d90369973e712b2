// The reader base.
#include "apps/import/readers/Imptask.h"

#include "apps/import/readers/Impfile.h"

namespace imp {

// Holds the input and include flags for a drawing reader, which must override Read to end the
// stepping, since the base returns 0.
Imptask::Imptask(Impfile* input, int includeDimensions, int includeText)
    : input_(input), includeDimensions_(includeDimensions), includeText_(includeText) {}

Imptask::~Imptask() = default;

int Imptask::Read() { return 0; }

void Imptask::EntityName(std::string&) const {}

void Imptask::CloseInput() {
    if (input_) input_->Close();
}

}  // namespace imp

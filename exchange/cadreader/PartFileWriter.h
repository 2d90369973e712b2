// The binary part file of one import (version word 80). Before writing it
// moves the drawing so that its lower-left corner is the origin, and moves
// the dimensions kept for the host and the separately kept spline lines
// with it, so that everything the host gets back shares the part's frame.
#pragma once

#include <memory>
#include <string>

#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/cadreader/readers/ImpStores.h"

namespace cadreader {

class PartFileWriter {
public:
    // The three values are kept for the callers and change nothing.
    PartFileWriter(std::string path, int32_t value1, int32_t value2, int32_t option);
    void SetModel(const ImpStores& stores) { stores_ = stores; }
    // True only when the whole file was written; the file is written
    // through a temporary, so a failure leaves no cut file (and keeps an
    // older one).
    bool write_file();

    float Width() const { return width_; }
    float Height() const { return height_; }

private:
    void ComputeExtents();

    std::string path_;
    int32_t values_[3];
    ImpStores stores_;
    std::unique_ptr<PatternRecogniser> ownPatterns_;
    float width_ = 0, height_ = 0;
};

}  // namespace cadreader

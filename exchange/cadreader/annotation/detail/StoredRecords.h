// The flat form of the annotation records inside an ImpDrawing: every
// field 32 bits wide, sub-objects replaced by 1-based item numbers (0 for
// none) into the store's pools and lists.
#pragma once

#include <cstdint>

#include "exchange/cadreader/annotation/AnnotationRecords.h"
#include "exchange/floatgeom/ImpGlist.h"

namespace cadreader::detail {

struct StoredWitness {
    int32_t points, pointCount, level, standalone;
};

struct StoredLeader {
    int32_t form;
    float height, width;
    AnnPoint head;
    int32_t points, pointCount, level, standalone;
};

// A note's placement: the rotation row by row, the translation, the form.
struct StoredPlacement {
    float m[12];
    int32_t form;
};

struct StoredNote {
    int32_t charCount, level;
    float width, height, angle;
    int32_t mirror, orientation, font;
    AnnPoint start;
    int32_t chars, standalone;
    StoredPlacement placement;
};

struct StoredRadial {
    int32_t level, notes, leader1, leader2;
    AnnPoint centre;
    int32_t noteCount;
};

struct StoredAngular {
    int32_t level, notes, witness1, witness2;
    AnnPoint vertex;
    float radius;
    int32_t leader1, leader2, noteCount;
    AnnPoint normal;
};

struct StoredLinear {
    int32_t level, notes, witness1, witness2, leader1, leader2, noteCount;
};

struct StoredOrdinate {
    int32_t level, notes, witness, leader, noteCount;
};

struct StoredPointDim {
    int32_t level, noteCount, notes, leader;
};

struct StoredFlagNote {
    int32_t level;
    AnnPoint position;
    float angle;
    int32_t notes, leaders, noteCount, leaderCount;
};

struct StoredLabel {
    int32_t level, notes, leaders, noteCount, leaderCount;
};

struct StoredCenterline {
    int32_t level, points, pointCount;
};

static_assert(sizeof(StoredNote) == 26 * 4 && sizeof(StoredAngular) == 14 * 4 && sizeof(StoredLeader) == 10 * 4,
              "stored annotation fields are 32 bits each");

}  // namespace cadreader::detail

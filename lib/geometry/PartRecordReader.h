// The record readers of the text part file (.3d): keywords, flange, bend,
// multi-loop, loop, line and arc records. A record reader is called after
// its keyword was read and consumes the record up to its last word.
//
// The file is outside input: words are white-space separated; a keyword
// word longer than 19 characters is a format error; every number is one
// whole word, a finite decimal number in the C locale (no "nan", "inf" or
// hexadecimal forms).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Bend.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"

// Codes of the keyword readers.
enum PartKeyword : int {
    KeywordEnd = -1,      // end of the file
    KeywordClose = -2,    // "}"
    KeywordUnknown = 0,   // any other word (also one too long for a keyword)
    KeywordArc2d = 1,
    KeywordLine2d = 5,
    KeywordLoop2d = 20,
    KeywordMultiLoop2d = 21,
    KeywordBend = 22,
    KeywordFlange = 23,
    KeywordPart = 24,
};

// "Bend", "Flange", "Part", "MultiLoop2d", "}"; other words 0; end -1.
int ReadPartKeyword(std::FILE* f);
// "Line2d", "Arc2d", "Loop2d", "MultiLoop2d", "}"; other words 0; end -1.
int ReadSeg2dKeyword(std::FILE* f);

// One flange record after its keyword: ids, both bend lines, the fold-state
// short, the bend and the outline (loops added to *outline). 1 or 0.
int ReadFlange(std::FILE* f, int* id, int* parentId, Point2d* point1, Vector2d* vector1, Point2d* point2,
               Vector2d* vector2, std::int16_t* state, Bend* bend, MultiLoop2d* outline);
// One bend record after its keyword; the default bend and *ok 0 on failure,
// also for a radius kind other than 0 (outside) or 1 (inside).
Bend ReadBend(std::FILE* f, int* ok);
// One multi-loop record after its keyword, up to its "}". 0 when a loop in
// it ends badly (cut short, an unknown word, no segment) or the record is.
int ReadMultiLoop2d(std::FILE* f, MultiLoop2d* outline);
// One loop record after its keyword: a new loop with what was read; *ok 1
// only for a loop closed by "}" after at least one segment.
Loop2d* ReadLoop2d(std::FILE* f, int* ok);
Line2d ReadLine2d(std::FILE* f, int* ok);
Arc2d ReadArc2d(std::FILE* f, int* ok);

#include <vector>

class Flange;
class Part;

// One flange record as read: its ids and the flange made for it.
struct PartTreeEntry {
    int id;
    int parentId;
    Flange* flange;
    // The bend line as stored (Point1/Vector1, Point2/Vector2) and the
    // stored state, for listings.
    Point2d point1, point2;
    Vector2d vector1, vector2;
    int state = 0;
};

// The header fields as read, for listings.
struct PartTreeHeader {
    int version = 0;
    double thickness = 0.0;
    double frame[9] = {};  // origin, normal, x axis
    bool complete = false;  // every header field was read
};

// The reading half of loading a text part file: the header (thickness and
// the base frame) and every flange record into the part's tree, the first
// flange as the root placed by the header frame, every later one under the
// earliest-read flange with its parent id. Reading stops at the end of the
// file or at a "}" where a flange keyword would stand. 0 when read, -1 for a
// file that is not accepted (flanges read before the fault stay in the
// tree): a bad header or record, more than 100 flange records, or a parent
// id that names no flange read before. The records read go to *entries in
// file order when it is given. stop, when given, is asked after every flange
// read; when it answers true reading ends there with -2 (the user's Esc).
int ReadPartTree(std::FILE* f, Part* part, std::vector<PartTreeEntry>* entries = nullptr,
                 PartTreeHeader* header = nullptr, const std::function<bool()>& stop = {});

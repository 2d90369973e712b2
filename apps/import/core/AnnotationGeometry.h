// The annotation of an imported drawing as geometry: dimensions, leaders,
// witness lines, labels and flag notes become lines, arcs and polylines of
// one annotation list, and the notes become stroke-font text in a text
// list. Both are built once per drawing and replayed on every redraw.
// Dimension text goes on layer code + 10000, general notes on + 20000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

namespace imp {
class GeomList;
class ImpDrawing;
class Polyline3d;
class PlacedPolyline3d;
class StrokeText;
}  // namespace imp

namespace importer {

inline constexpr int kDimensionTextLayer = 10000;
inline constexpr int kNoteTextLayer = 20000;

// The glyph codes of a note's text in a font. "%%" sequences (fonts below
// 20) are recognised wherever their code letter fits in the text, the end
// included: %%% 37, %%c 1110, %%d 2036, %%p 2035, %%127 2036. Codes that
// are not above 0 are dropped.
std::vector<std::int32_t> NoteGlyphCodes(const std::string& text, int font);

// The first point skipped, then pairs (2-3, 4-5, ...) as single segments.
void AddWitnessLine(imp::GeomList& list, const imp::Polyline3d& witness, int layer);
// The arrowhead (a circle for kinds 5 and 6, else a polyline) and the line:
// an arc about `centre` of the sense of `radius` for its first segment when
// a centre and a radius are given, else a polyline.
void AddLeader(imp::GeomList& list, const imp::PlacedPolyline3d& leader, const Point3d* centre, double radius,
               const Vector3d* normal, int layer);

// Every annotation list of the drawing into `list`, in the display's order:
// angular, diameter, linear, ordinate, radius and point dimensions, point
// pairs, flag notes, labels, leaders, witness lines.
void ConvertAnnotations(imp::ImpDrawing& drawing, imp::GeomList& list);

// The notes as stroke text; returns the largest text height (the text
// list's width), 0 when nothing was written.
double ConvertNotes(imp::ImpDrawing& drawing, imp::GeomList& textList, const imp::StrokeText& font);

// One text of a text list: its marker's corners and the records of its strokes.
struct TextSpan {
    Point3d lower, upper;
    int first = 0;  // first stroke record
    int last = 0;   // last record of the text
};
// The texts of a text list in order (a damaged marker ends the walk).
std::vector<TextSpan> TextSpans(const imp::GeomList& textList);

}  // namespace importer

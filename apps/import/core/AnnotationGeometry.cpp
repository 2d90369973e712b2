/*
 * Walks the annotation lists of a drawing and writes them as line, arc and polyline records into
 * one geometry list, and its notes as font strokes into another. ConvertAnnotations drives the
 * first path: each dimension or label is split into witness lines and leaders, which go through
 * AddWitnessLine and AddLeader down to the small helpers that append records. ConvertNotes drives
 * the second: text becomes glyph codes, and a StrokeText placed for that note generates the
 * strokes. TextSpans reads such a text list back and finds where each text begins and ends. The
 * lists are only appended to, so the order of the calls is the order of the records.
 */
#include "apps/import/core/AnnotationGeometry.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpItems.h"
#include "lib/geometry/Transform3d.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/StrokeText.h"

namespace importer {
namespace {

// The returned value goes with the record that opens a segment, arc or polyline, so it has to be
// fetched for the right layer before those records are added.
std::uint32_t Attribute(imp::GeomList& list, int layer) { return list.SetAttributes(0.0, 1, layer); }

void AddSegment(imp::GeomList& list, const Point3d& a, const Point3d& b, std::uint32_t attribute) {
    list.AddLinePoints(a, b, 3, attribute);
}

// The second argument of AddPoint gives the place in the chain: 0 opens it, 1 continues it, 2
// closes it, while a lone segment carries 3. Points A, B, C, D thus get 0, 1, 1, 2, and only A
// carries the attribute. Fewer than two points add nothing, so a chain is not left open.
void AddPolyline(imp::GeomList& list, const std::vector<Point3d>& points, std::uint32_t attribute) {
    if (points.size() < 2) return;
    if (points.size() == 2) {
        AddSegment(list, points[0], points[1], attribute);
        return;
    }
    list.AddPoint(points[0], 0, 1, attribute);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) list.AddPoint(points[i], 1, 1, 0);
    list.AddPoint(points.back(), 2, 1, 0);
}

// A zero vector has no direction and would divide by zero, so it yields +Z, which puts the arc in
// a plane parallel to XY.
Vector3d Unit(const Vector3d& v) {
    const double l = v.Length();
    return l > 0.0 ? v * (1.0 / l) : Vector3d(0, 0, 1);
}

// The axis vector carries both plane and sweep: its direction is the normal and its length the
// angle in radians. A normal (0,0,2) with a sweep of π/2 is passed as (0,0,π/2); a negative sweep
// flips the vector. A zero sweep would leave an axis without direction, so no arc is added.
void AddArc(imp::GeomList& list, const Point3d& centre, const Point3d& start, const Vector3d& normal, double sweep,
            std::uint32_t attribute) {
    if (sweep == 0.0) return;
    list.AddArcAxis(start, Unit(normal) * sweep, centre, 3, attribute);
}

// The sweep from a to b about c in the plane of n: (0, 2π] counterclockwise,
// [-2π, 0) clockwise.
double Sweep(const Point3d& c, const Point3d& a, const Point3d& b, const Vector3d& n, bool counterclockwise) {
    const Vector3d u(a.x() - c.x(), a.y() - c.y(), a.z() - c.z()), v(b.x() - c.x(), b.y() - c.y(), b.z() - c.z());
    const Vector3d m = Unit(n), w = Cross3d(u, v);
    const double cross = w.x() * m.x() + w.y() * m.y() + w.z() * m.z();
    const double dot = u.x() * v.x() + u.y() * v.y() + u.z() * v.z();
    // With c at the origin, a = (1,0,0), b = (0,1,0) and n = +Z, cross is 1 and dot is 0, which
    // gives π/2; clockwise, 2π is taken off and the result is -3π/2. When a and b coincide the
    // angle is 0 and becomes a full turn in either sense, not an empty arc.
    double angle = std::atan2(cross, dot);
    if (counterclockwise && angle <= 0.0) angle += 2 * std::numbers::pi;
    if (!counterclockwise && angle >= 0.0) angle -= 2 * std::numbers::pi;
    return angle;
}

template <class Item>
void EachLeader(imp::GeomList& list, const Item& leaders, int layer) {
    for (const imp::PlacedPolyline3d& l : leaders) AddLeader(list, l, nullptr, 0.0, nullptr, layer);
}

}  // namespace

std::vector<std::int32_t> NoteGlyphCodes(const std::string& text, int font) {
    std::vector<std::int32_t> codes;
    const int len = static_cast<int>(text.size());
    auto at = [&](int i) { return static_cast<unsigned char>(text[static_cast<std::size_t>(i)]); };
    int i = 0;
    while (i < len) {
        // A sequence needs its code letter inside the text; one at the very
        // end counts too.
        if (font < 20 && i + 2 < len && at(i) == '%' && at(i + 1) == '%') {
            // An unknown letter drops all three characters. "%%1" without "27" behind it does the
            // same, so "%%13" leaves only the "3" to be read as an ordinary character.
            const unsigned char c = at(i + 2);
            int code = 0, used = 3;
            switch (c) {
            case '%': code = 37; break;
            case 'c': code = 1110; break;
            case 'd': code = 2036; break;
            case 'p': code = 2035; break;
            case '1':
                if (i + 4 < len && at(i + 3) == '2' && at(i + 4) == '7') {
                    code = 2036;
                    used = 5;
                }
                break;
            default: break;
            }
            if (code > 0) codes.push_back(code);
            i += used;
            continue;
        }
        const int c = at(i);
        int code = 0;
        // Fonts below 20 pass each byte through. From 20 on, capitals, digits and most punctuation
        // keep their code, and the remaining characters below 127 are shifted by font: "a" (97)
        // becomes 1097 in font 1001 and 2097 in font 1002, while "#" (35) becomes 2035 in 1002
        // only. What no branch takes stays 0 and is dropped.
        if (font < 20 || (c >= 32 && c <= 34) || ((c == 35 || c == 36) && font != 1002) || (c >= 37 && c <= 95))
            code = c;
        else if (c < 127 && font == 1001)
            code = c + 1000;
        else if (c < 127 && font == 1002)
            code = c + 2000;
        if (code > 0) codes.push_back(code);
        ++i;
    }
    return codes;
}

void AddWitnessLine(imp::GeomList& list, const imp::Polyline3d& witness, int layer) {
    const std::vector<Point3d>& p = witness.Points();
    if (p.size() < 3) return;
    const std::uint32_t a = Attribute(list, layer);
    // Indices count from 0 here: six points give the segments p[1]-p[2] and p[3]-p[4], and p[5],
    // having no partner, is left out.
    for (std::size_t i = 1; i + 1 < p.size(); i += 2) AddSegment(list, p[i], p[i + 1], a);
}

void AddLeader(imp::GeomList& list, const imp::PlacedPolyline3d& leader, const Point3d* centre, double radius,
               const Vector3d* normal, int layer) {
    const Vector3d n = normal ? *normal : Vector3d(0, 0, 1);
    const std::uint32_t a = Attribute(list, layer);
    std::vector<Point3d> head;
    leader.ArrowOutline(head, nullptr);
    const std::vector<Point3d>& q = leader.Points();
    Point3d start;
    std::size_t next = 0;
    // With an arrowhead the line begins where the head ends and then runs through the leader's
    // points from q[0]. Without any outline q[0] itself is the start, and next = 1 keeps it from
    // being added twice.
    if (head.size() >= 2) {
        if (leader.Kind() == 5 || leader.Kind() == 6) {
            // For these kinds the outline holds the circle's centre first and a point on it
            // second; the line leaves from that second point.
            AddArc(list, head[0], head[1], n, 2 * std::numbers::pi, a);
            start = head[1];
        } else {
            AddPolyline(list, head, a);
            start = head.back();
        }
    } else if (!head.empty()) {
        start = head.back();
    } else if (!q.empty()) {
        start = q[0];
        next = 1;
    } else {
        return;
    }
    if (next >= q.size()) return;
    if (radius != 0.0 && centre) {
        // Only the sign of the radius is used, for the sense of the arc; its size follows from the
        // distance between centre and start. The points after q[next] are not drawn in this case.
        AddArc(list, *centre, start, n, Sweep(*centre, start, q[next], n, radius > 0.0), a);
        return;
    }
    std::vector<Point3d> line{start};
    line.insert(line.end(), q.begin() + static_cast<std::ptrdiff_t>(next), q.end());
    AddPolyline(list, line, a);
}

void ConvertAnnotations(imp::ImpDrawing& d, imp::GeomList& list) {
    using namespace imp;
    // ReadNext takes no position of its own, so each list is rewound before its loop; otherwise a
    // walk could begin where an earlier one stopped.
    d.Angular().Rewind();
    while (auto m = ImpIAlst::ReadNext(d)) {
        // A witness line brings no layer here, so it takes that of the first leader, or of the
        // second when the first is absent, or 0.
        const int layer = m->first ? m->first->Level() : m->second ? m->second->Level() : 0;
        if (m->firstWitness) AddWitnessLine(list, *m->firstWitness, layer);
        if (m->secondWitness) AddWitnessLine(list, *m->secondWitness, layer);
        // The sign passed with the radius makes the first leader run counterclockwise about the
        // vertex and the second clockwise. A radius of 0 makes both straight polylines.
        const double r = std::fabs(m->radius);
        if (m->first) AddLeader(list, *m->first, &m->vertex, r, &m->normal, layer);
        if (m->second) AddLeader(list, *m->second, &m->vertex, -r, &m->normal, layer);
    }
    // Diameter and radius dimensions share this walk. They have no witness lines to place, so each
    // leader keeps its own layer.
    auto radial = [&](auto& lst, auto reader) {
        lst.Rewind();
        while (auto m = reader(d)) {
            if (m->first) AddLeader(list, *m->first, nullptr, 0.0, nullptr, m->first->Level());
            if (m->second) AddLeader(list, *m->second, nullptr, 0.0, nullptr, m->second->Level());
        }
    };
    radial(d.Diameters(), &ImpIlstD::ReadNext);
    d.Linears().Rewind();
    while (auto m = ImpIlstL::ReadNext(d)) {
        const int layer = m->first ? m->first->Level() : m->second ? m->second->Level() : 0;
        if (m->firstWitness) AddWitnessLine(list, *m->firstWitness, layer);
        if (m->secondWitness) AddWitnessLine(list, *m->secondWitness, layer);
        if (m->first) AddLeader(list, *m->first, nullptr, 0.0, nullptr, layer);
        if (m->second) AddLeader(list, *m->second, nullptr, 0.0, nullptr, layer);
    }
    d.Ordinates().Rewind();
    while (auto m = ImpIOlst::ReadNext(d)) {
        const int layer = m->leader ? m->leader->Level() : 0;
        if (m->witness) AddWitnessLine(list, *m->witness, layer);
        if (m->leader) AddLeader(list, *m->leader, nullptr, 0.0, nullptr, layer);
    }
    radial(d.Radii(), &ImpIRlst::ReadNext);
    d.PointDims().Rewind();
    while (auto m = ImpIPlst::ReadNext(d))
        if (m->leader) AddLeader(list, *m->leader, nullptr, 0.0, nullptr, m->leader->Level());
    d.CentreLines().Rewind();
    while (auto m = ImpIClst::ReadNext(d)) {
        const std::uint32_t a = Attribute(list, 0);
        // Points are taken two by two as separate segments on layer 0; an odd last point is
        // ignored.
        for (std::size_t i = 0; i + 1 < m->points.size(); i += 2) AddSegment(list, m->points[i], m->points[i + 1], a);
    }
    d.FlagNotes().Rewind();
    while (auto m = ImpIFlst::ReadNext(d)) {
        const int layer = m->leaders.empty() ? 0 : m->leaders.front().Level();
        EachLeader(list, m->leaders, layer);
        std::vector<Point3d> outline;
        m->Outline(outline);
        const std::uint32_t a = Attribute(list, layer);
        // The outline is added as loose segments, and its last point is not joined to its first,
        // so it is closed only if Outline repeats the first point at the end.
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) AddSegment(list, outline[i], outline[i + 1], a);
    }
    d.Labels().Rewind();
    while (auto m = ImpIlstG::ReadNext(d)) EachLeader(list, m->leaders, m->leaders.empty() ? 0 : m->leaders.front().Level());
    // Stand-alone leaders and witness lines: the visible ones.
    for (int k = 1; k <= d.Leaders().Count(); ++k) {
        auto l = ImpILl::Read(k, d);
        if (l && l->StandAlone()) AddLeader(list, *l, nullptr, 0.0, nullptr, l->Level());
    }
    for (int k = 1; k <= d.Witnesses().Count(); ++k) {
        auto w = ImpIWl::Read(k, d);
        if (w && w->StandAlone()) AddWitnessLine(list, *w, 0);
    }
}

double ConvertNotes(imp::ImpDrawing& d, imp::GeomList& textList, const imp::StrokeText& font) {
    if (!font.HasFont()) return 0.0;
    double width = 0.0;
    for (int k = 1; k <= d.Notes().Count(); ++k) {
        std::unique_ptr<imp::DimFrame> note = imp::ImpINlst::Read(k, d);
        if (!note) continue;
        const std::string& text = note->Text();
        // Empty text and text of spaces only are skipped before they can count towards the
        // returned height.
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        const std::vector<std::int32_t> codes = NoteGlyphCodes(text, note->Font());
        if (codes.empty()) continue;
        width = std::max(width, note->Height());
        // A note on level 3 lands on layer 20003 when it stands alone and on 10003 when it belongs
        // to a dimension.
        const int layer = note->Level() + (note->StandAlone() ? kNoteTextLayer : kDimensionTextLayer);
        // Each note works on its own copy of the font object, so settings of one note do not carry
        // over to the next. SetChain is given an address, so placement must stay in scope until
        // Generate has run.
        imp::StrokeText t(font);
        t.SetL(layer);
        t.SetS(1);
        const Transform3d placement(note->Placement(), 0);
        t.SetChain(&placement);
        t.Setup(note->Height(), note->Width(), note->Angle(), note->RotateInternal(), note->Mirror(), 25, 50);
        t.SetText(note->Start(), codes.data(), static_cast<int>(codes.size()), note->Height(), note->Width(),
                  note->Angle());
        t.Generate(textList);
    }
    return width;
}

// Each text begins with three marker records: one corner, a vector whose length is a record
// number, and the other corner. In a list of 10 records whose first marker has length 11, the
// strokes are records 4 to 10; m then becomes 11 and the loop ends.
std::vector<TextSpan> TextSpans(const imp::GeomList& list) {
    std::vector<TextSpan> spans;
    int m = 1;
    const int count = list.GetCount();
    while (m + 2 <= count) {
        const imp::GeomRecord* a = list.RecordAt(m);
        const imp::GeomRecord* v = list.RecordAt(m + 1);
        const imp::GeomRecord* c = list.RecordAt(m + 2);
        if (!a || !v || !c) break;
        // The marker holds the number of the next text's first record (one
        // past the list's end for the last text).
        const int next = static_cast<int>(std::lround(v->Vector().Length()));
        // The lower bound makes every round move forward, so a bad marker cannot loop forever; the
        // upper bound keeps the span inside the list. With next equal to m + 3 the text has no
        // strokes, and last is one less than first.
        if (next < m + 3 || next > count + 1) break;
        spans.push_back({a->Point(), c->Point(), m + 3, next - 1});
        m = next;
    }
    return spans;
}

}  // namespace importer

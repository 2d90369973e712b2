/*
 * Turns the fields of one statement into geometry or annotation records. The constructor takes the
 * modal values from the state, the reading methods consume fields strictly in file order and
 * update those values, and the destructor writes them back, also after an early return. Geometry
 * is collected in a temporary list that Hand passes to the state with the group and sub-number;
 * annotation records go to the drawing. Array, view and group statements fill the tables that
 * later statements look up.
 */
#include "exchange/cadreader/readers/CadlStatement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "exchange/cadreader/curves/ConicArc.h"
#include "exchange/cadreader/curves/ParamSpline.h"
#include "exchange/cadreader/readers/LevelMap.h"
#include "exchange/floatgeom/Tolerances.h"

namespace cadreader {

using floatgeom::GeomList;
using floatgeom::Point3d;

namespace {

constexpr float kDegrees = 57.29578f;

float Rad(float degrees) { return degrees / kDegrees; }

// Fonts 3 and 4 change places as styles; a number not listed is drawn in style 1.
int StyleOfFont(int font) {
    switch (font) {
        case 2: return 2;
        case 3: return 4;
        case 4: return 3;
        default: return 1;
    }
}

}  // namespace

// The modal values are copied, so two statements alive on one state would overwrite each other's
// changes when they end.
CadlStatement::CadlStatement(cadlformat::CadlFields& fields, CadlState& state, ImpStores& stores)
    : f_(fields), state_(state), stores_(stores), level_(state.level), font_(state.font), viewNumber_(state.view),
      width_(state.width) {
    state_.LoadView(viewNumber_, view_);
}

CadlStatement::~CadlStatement() {
    state_.level = level_;
    state_.font = font_;
    state_.view = viewNumber_;
    state_.width = width_;
}

void CadlStatement::ReadViewField() {
    // Int comes first because Empty is asked about the field just read.
    const long v = f_.Int();
    if (!f_.Empty() && v != 0) viewNumber_ = static_cast<int>(v);
    state_.LoadView(viewNumber_, view_);
}

void CadlStatement::ReadLevelField() {
    const long l = f_.Int();
    if (!f_.Empty() && l != 0) level_ = static_cast<int>(l);
    // The level in force is entered even when the field was blank, since the entity is stored on
    // it.
    if (stores_.levels) stores_.levels->IndexOf(level_);
}

int CadlStatement::ReadLineAttributes() {
    // The order is a skipped field, level, font, group, sub-number, another skipped field and a
    // number that is read and dropped. Group and sub-number start at 0 in each statement, unlike
    // level and font, which carry over.
    f_.Skip();
    ReadLevelField();
    const long font = f_.Int();
    if (!f_.Empty() && font != 0) font_ = static_cast<int>(font);
    group_ = static_cast<int>(f_.Int());
    sub_ = static_cast<int>(f_.Int());
    f_.Skip();
    f_.Int();
    width_ = 0;
    return StyleOfFont(font_);
}

void CadlStatement::Hand(GeomList& elements) {
    // Without a list the geometry is dropped, but its fields have been read and the modal values
    // still carry on.
    if (stores_.list) state_.AddEntity(group_, sub_, *stores_.list, elements);
}

void CadlStatement::AddLine(GeomList& list, const Point3d& a, const Point3d& b, int style) {
    floatgeom::GeomElem e(a.x, a.y, a.z, b.x, b.y, b.z);
    // The end points must already be in model coordinates, as no transform goes with the line.
    e.Set(0.0f, style, level_, 1.0f, nullptr);
    list.AddLine(e, floatgeom::CHAIN_SINGLE);
}

void CadlStatement::ReadGeometry(int code) {
    GeomList elements;
    switch (code) {
        case 100:
        case 101: {
            float v[6];
            for (float& x : v) x = static_cast<float>(f_.Real());
            Point3d a(v[0], v[1], v[2]), b(v[3], v[4], v[5]);
            if (code == 101) {
                // Only code 101 has a view field here; reading one for code 100 would take the
                // first attribute field instead.
                ReadViewField();
                a = view_.TransformPoint(a);
                b = view_.TransformPoint(b);
            }
            // ReadLineAttributes runs as an argument, before the body of AddLine uses level_, so a
            // level given in this statement already applies to its line.
            AddLine(elements, a, b, ReadLineAttributes());
            Hand(elements);
            return;
        }
        case 102:
        case 103: {
            // Separate declarators keep the reads in order; as arguments of one call their order
            // would be unspecified.
            const float x = static_cast<float>(f_.Real()), y = static_cast<float>(f_.Real());
            const float z = static_cast<float>(f_.Real()), r = static_cast<float>(f_.Real());
            // A circle leaves both angles at 0, so its arc starts and ends at (x + r, y).
            float a1 = 0, a2 = 0;
            if (code == 102) {
                a1 = Rad(static_cast<float>(f_.Real()));
                a2 = Rad(static_cast<float>(f_.Real()));
                // An arc with practically equal angles is given up before its view and attribute
                // fields are read, so it leaves the modal values alone.
                if (std::fabs(a1 - a2) < floatgeom::ImportAngleTolerance) return;
            }
            ReadViewField();
            const int style = ReadLineAttributes();
            floatgeom::GeomArc arc(x, y, x + r * std::cos(a1), y + r * std::sin(a1), x + r * std::cos(a2),
                                   y + r * std::sin(a2), z);
            // The arc stays in view coordinates and is given the view's transform, where the lines
            // above transform their points themselves.
            arc.Set(0.0f, style, level_, 1.0f, View());
            elements.AddArc(arc, floatgeom::CHAIN_SINGLE);
            Hand(elements);
            return;
        }
        case 104: {
            float c[6];
            for (float& x : c) x = static_cast<float>(f_.Real());
            float e[5];
            for (float& x : e) x = static_cast<float>(f_.Real());
            ReadViewField();
            const int style = ReadLineAttributes();
            curves::ConicArc conic(c[0], c[1], c[2], c[3], c[4], c[5], 0);
            conic.Set(0.0f, style, level_, 1.0f, View());
            // The ends are (e[0], e[1]) and (e[2], e[3]) and share the depth e[4].
            conic.SetEnds(Point3d(e[0], e[1], e[4]), Point3d(e[2], e[3], e[4]));
            conic.Convert(elements, floatgeom::CHAIN_SINGLE, floatgeom::ImportCurveTolerance);
            Hand(elements);
            return;
        }
        case 108:
        case 109: {
            float v[3];
            for (float& x : v) x = static_cast<float>(f_.Real());
            Point3d p(v[0], v[1], v[2]);
            if (code == 108) {
                ReadViewField();
                p = view_.TransformPoint(p);
            }
            // Points have no font field, so ReadLineAttributes does not fit: group and sub-number
            // follow the level directly.
            f_.Skip();
            ReadLevelField();
            group_ = static_cast<int>(f_.Int());
            sub_ = static_cast<int>(f_.Int());
            // Points carry the solid style.
            const std::uint32_t n = elements.SetAttributes(0.0f, 1, level_);
            elements.AddPoint(p, 3, 1, n);
            Hand(elements);
            return;
        }
        case 105:
        case 106: {
            f_.Skip(code == 105 ? 1 : 3);
            const std::string name = f_.Field();
            const std::vector<float>* values = state_.FindArray(name);
            // An unknown array ends the statement before its attribute fields, so level and font
            // stay as they were.
            if (!values) return;
            if (code == 105) f_.Skip(4);
            const int style = ReadLineAttributes();
            // Values go in threes and a remainder is ignored: 10 values make 3 points.
            const std::size_t n = values->size() / 3;
            auto point = [&](std::size_t k) { return Point3d((*values)[3 * k], (*values)[3 * k + 1], (*values)[3 * k + 2]); };
            // Each line is an entity of its own.
            auto one = [&](const Point3d& a, const Point3d& b) {
                GeomList line;
                AddLine(line, a, b, style);
                Hand(line);
            };
            // Written as k + 1 < n because n is unsigned: n - 1 would wrap round for an empty
            // array.
            for (std::size_t k = 0; k + 1 < n; ++k) one(point(k), point(k + 1));
            if (code == 106 && n >= 2) one(point(n - 1), point(0));
            return;
        }
        case 107: {
            const std::string type = f_.Field();
            const std::string name = f_.Field();
            if (type.empty() || (type[0] != 'C' && type[0] != 'c')) return;
            // A second character '2' selects pieces of 8 values (x and y) and two more fields, a z
            // and a view; otherwise a piece has 12 values (x, y and z).
            const bool planar = type.size() > 1 && type[1] == '2';
            const long segments = f_.Int();
            float z = 0;
            if (planar) {
                z = static_cast<float>(f_.Real());
                ReadViewField();
            }
            const int style = ReadLineAttributes();
            // The array is looked up after the attributes, so a missing one still leaves the
            // statement's level and font in force.
            const std::vector<float>* values = state_.FindArray(name);
            if (!values) return;
            const std::size_t per = planar ? 8 : 12;
            // Pieces beyond the array's values would be all zeros: not drawn.
            const long fill = static_cast<long>((values->size() + per - 1) / per);
            // With 20 planar values fill is (20 + 7) / 8 = 3, so a count of 5 draws 3 pieces, the
            // third reading its last 4 values as 0.
            const int n = static_cast<int>(std::clamp<long>(segments, 0, fill));
            if (n == 0) return;
            auto at = [&](std::size_t k) { return k < values->size() ? (*values)[k] : 0.0f; };
            curves::ParamSpline spline(n, static_cast<float>(n), 2, 2, 2);
            spline.Set(0.0f, style, level_, 1.0f, nullptr);
            const floatgeom::MatrixT& m = view_.Matrix();
            for (int k = 0; k < n; ++k) {
                const std::size_t b = static_cast<std::size_t>(k) * per;
                // The array lists each axis's t^3, t^2, t, 1 coefficients.
                float xs[4], ys[4], zs[4] = {0, 0, 0, 0};
                for (int i = 0; i < 4; ++i) {
                    // The order is turned round so that index i holds the coefficient of t^i:
                    // xs[0] is the constant from b + 3 and xs[3] the cubic one from b.
                    xs[i] = at(b + 3 - i);
                    ys[i] = at(b + 7 - i);
                    if (!planar) zs[i] = at(b + 11 - i);
                }
                curves::ParamSpline::Coefficients c{};
                for (int i = 0; i < 4; ++i) {
                    if (planar) {
                        // A rotation is linear, so turning the coefficients turns the whole curve.
                        c[i] = m.R11 * xs[i] + m.R12 * ys[i];
                        c[4 + i] = m.R21 * xs[i] + m.R22 * ys[i];
                        c[8 + i] = m.R31 * xs[i] + m.R32 * ys[i] + (i == 0 ? z : 0.0f);
                    } else {
                        c[i] = xs[i], c[4 + i] = ys[i], c[8 + i] = zs[i];
                    }
                }
                spline.AddSegment(static_cast<float>(k), c);
            }
            spline.Convert(elements, floatgeom::CHAIN_SINGLE, floatgeom::ImportCurveTolerance);
            Hand(elements);
            return;
        }
        default:
            return;
    }
}

// ---- annotation

std::unique_ptr<NoteList> CadlStatement::ReadNote(int standalone) {
    // The fields are consumed to the end even when the text is empty, so view and level still
    // change before null is returned.
    const float x = static_cast<float>(f_.Real()), y = static_cast<float>(f_.Real());
    std::string text;
    f_.Quoted(text);
    const float angle = static_cast<float>(f_.Real());
    float height = static_cast<float>(f_.Real());
    // Only a blank height becomes 1; a written 0 stays 0.
    if (f_.Empty()) height = 1;
    f_.Skip();
    ReadViewField();
    f_.Skip();
    // A present level field sets the level, also to 0.
    const long l = f_.Int();
    if (!f_.Empty()) level_ = static_cast<int>(l);
    if (stores_.levels) stores_.levels->IndexOf(level_);
    if (text.empty()) return nullptr;
    auto notes = std::make_unique<NoteList>();
    NoteRec n(Point3d(x, y, 0), 0, height, Rad(angle), 0, 0, 1, 1.0f, View(), level_);
    n.SetText(text.c_str());
    n.standalone = standalone;
    notes->push_back(std::move(n));
    return notes;
}

std::unique_ptr<LeaderRec> CadlStatement::ReadLeader(int standalone, bool label, std::unique_ptr<NoteList>& notes) {
    const float fx = static_cast<float>(f_.Real()), fy = static_cast<float>(f_.Real());
    float mx = 0, my = 0;
    // A label has a middle point and no size field; a plain leader has a size field and no middle
    // point.
    if (label) mx = static_cast<float>(f_.Real()), my = static_cast<float>(f_.Real());
    const float hx = static_cast<float>(f_.Real()), hy = static_cast<float>(f_.Real());
    float size = 0;
    if (!label) size = static_cast<float>(f_.Real());
    f_.Skip();
    // This has to precede the records built below: the note's fields include the view that View()
    // then gives them.
    if (label) notes = ReadNote(0);
    else ReadViewField();
    if (size == 0) {
        const float nx = label ? mx : fx, ny = label ? my : fy;
        // The size is a tenth of the piece that ends at the head: from (0, 0) to (3, 4) it is 5 /
        // 10 = 0.5. A label measures from its middle point.
        size = std::hypot(nx - hx, ny - hy) / 10;
    }
    auto leader = std::make_unique<LeaderRec>(Point3d(hx, hy, 0), 11, size, size, 1.0f, View(), 1);
    if (label) leader->AddPoint(mx, my, 0, 1.0f, View());
    leader->AddPoint(fx, fy, 0, 1.0f, View());
    leader->standalone = standalone;
    return leader;
}

std::unique_ptr<WitnessLineRec> CadlStatement::ReadWitness() {
    float v[4];
    for (float& x : v) x = static_cast<float>(f_.Real());
    f_.Int();
    f_.Skip(6);
    auto w = std::make_unique<WitnessLineRec>(1);
    w->standalone = 1;
    // A gap of length 0, then the visible segment.
    w->AddPoint(v[0], v[1], 0, 1.0f, View());
    w->AddPoint(v[0], v[1], 0, 1.0f, View());
    w->AddPoint(v[2], v[3], 0, 1.0f, View());
    return w;
}

void CadlStatement::ReadGendim(ImpDrawing& d) {
    const long type = f_.Int();
    long lines = f_.Int(), arcs = f_.Int(), arrows = f_.Int();
    const std::string name = f_.Field();
    const int form = static_cast<int>(f_.Int());
    // The note is read before the array is tried, because its fields come next. For type 53 it
    // goes into the dimensions and is not standalone.
    std::unique_ptr<NoteList> notes = ReadNote(type == 53 ? 0 : 1);
    const std::vector<float>* values = state_.FindArray(name);
    if (!values) return;
    // Counts beyond the array's values would only read zeros.
    const long most = static_cast<long>(values->size());
    // A count cut down to most still puts the parts behind it past the end, where at() gives 0, so
    // their offsets do not slip into real values.
    lines = std::clamp(lines, 0L, most), arcs = std::clamp(arcs, 0L, most), arrows = std::clamp(arrows, 0L, most);
    auto at = [&](long k) { return k >= 0 && k < most ? (*values)[static_cast<std::size_t>(k)] : 0.0f; };
    // The array holds 4 values per line, then 5 per arc, then 3 per arrow: with 2 lines and 1 arc
    // the arcs start at 8 and the arrows at 13.
    const long arcBase = 4 * lines;
    if (type == 53) {
        for (long a = 0; a < std::min(arcs, 2L); ++a) {
            const long b = arcBase + 5 * a;
            const float cx = at(b), cy = at(b + 1), r = at(b + 2), t1 = Rad(at(b + 3)), t2 = Rad(at(b + 4));
            const Point3d p1(cx + r * std::cos(t1), cy + r * std::sin(t1), 0);
            const Point3d p2(cx + r * std::cos(t2), cy + r * std::sin(t2), 0);
            // The two leaders join the ends of the arc in opposite directions, so that one begins
            // at each end.
            auto l1 = std::make_unique<LeaderRec>(p1, 4, 0.1f, 0.1f, 1.0f, View(), 1);
            l1->AddPoint(p2.x, p2.y, 0, 1.0f, View());
            auto l2 = std::make_unique<LeaderRec>(p2, 4, 0.1f, 0.1f, 1.0f, View(), 1);
            l2->AddPoint(p1.x, p1.y, 0, 1.0f, View());
            // Both dimensions of a pair show the same notes.
            auto copy = notes ? std::make_unique<NoteList>(*notes) : nullptr;
            AngularDimRec dim(Point3d(cx, cy, 0), std::move(copy), nullptr, nullptr, r, std::move(l1), std::move(l2),
                              1.0f, View(), level_);
            d.Add(&dim);
        }
    } else if (notes) {
        d.AddNotes(notes.get());
    }
    const long arrowBase = 4 * lines + 5 * arcs;
    for (long k = 0; k < arrows; ++k) {
        const long b = arrowBase + 3 * k;
        const float x = at(b), y = at(b + 1), dir = Rad(at(b + 2));
        LeaderRec l(Point3d(x, y, 0), form, 0.1f, 0.1f, 1.0f, View(), 1);
        // The second point lies 0.1 along the direction, which the array gives in degrees: 90 puts
        // it at (x, y + 0.1).
        l.AddPoint(x + 0.1f * std::cos(dir), y + 0.1f * std::sin(dir), 0, 1.0f, View());
        l.standalone = 1;
        d.Add(&l);
    }
    for (long k = 0; k < lines; ++k) {
        const long b = 4 * k;
        WitnessLineRec w(1);
        w.standalone = 1;
        w.AddPoint(at(b), at(b + 1), 0, 1.0f, View());
        w.AddPoint(at(b), at(b + 1), 0, 1.0f, View());
        w.AddPoint(at(b + 2), at(b + 3), 0, 1.0f, View());
        d.Add(&w);
    }
}

void CadlStatement::ReadViewStatement() {
    const long number = f_.Int();
    float rows[9];
    for (float& r : rows) r = static_cast<float>(f_.Real());
    const bool inRange = number >= 0 && number < CadlState::kViews;
    // The view just defined becomes the current one; a number out of range makes view 0 current
    // instead. The nine values are read in both cases.
    viewNumber_ = inRange ? static_cast<int>(number) : 0;
    if (inRange) state_.StoreView(viewNumber_, rows);
    state_.LoadView(viewNumber_, view_);
}

void CadlStatement::ReadArray() {
    const std::string name = f_.Word();
    long rows = 1, perRow = 0;
    if (!f_.Brackets(rows, perRow)) return;
    // No values per row: nothing is stored. No rows stores an empty array,
    // which takes the place of one of that name read before.
    if (perRow <= 0 || rows < 0) return;
    std::vector<float> values;
    // Values past the end of the file are not stored (they would read 0).
    const long long total = static_cast<long long>(rows) * perRow;
    // Nothing is reserved from the declared size, so a huge count costs no more memory than the
    // values present.
    for (long long i = 0; i < total && !f_.AtEnd(); ++i) values.push_back(static_cast<float>(f_.Real()));
    state_.StoreArray(name, std::move(values));
}

void CadlStatement::ReadGroup() {
    std::string name;
    f_.Quoted(name);
    const long group = f_.Int();
    f_.Int();
    state_.DefineGroup(name, static_cast<int>(group));
}

void CadlStatement::ReadAnnotation(int code) {
    ImpDrawing* d = stores_.drawing;
    if (!d) return;
    switch (code) {
        case 70: {
            std::unique_ptr<NoteList> notes;
            // ReadLeader fills notes and updates level_, so it must run before the label is built
            // from both.
            auto leader = ReadLeader(0, true, notes);
            GeneralLabelRec label(std::move(notes), level_);
            label.AddLeader(std::move(leader));
            d->Add(&label);
            return;
        }
        case 71: {
            auto notes = ReadNote(1);
            if (notes) d->AddNotes(notes.get());
            return;
        }
        case 72: {
            std::unique_ptr<NoteList> none;
            auto leader = ReadLeader(1, false, none);
            // The drawing gets a plain pointer while the unique_ptr keeps the record and destroys
            // it on return.
            d->Add(leader.get());
            return;
        }
        case 73: {
            auto w = ReadWitness();
            d->Add(w.get());
            return;
        }
        case 80: ReadArray(); return;
        case 81: ReadViewStatement(); return;
        case 82: ReadGendim(*d); return;
        case 83: ReadGroup(); return;
        default: return;
    }
}

}  // namespace cadreader

// The CADL statements: geometry into the result's list, annotation into its
// drawing, and the VIEW, ARRAY and GROUP tables; then the reader itself.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpCadl.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/SplineCurve.h"

namespace imp {

namespace {
// 90 degrees gives about 1.5708.
double Rad(double degrees) { return degrees / 57.29578; }
using cadlformat::kCommaLine;
// Bounds the segment count read from the file before a spline of that size is made.
constexpr long kMaxSegments = 1000000;
}  // namespace

// Uses group_ and member_, so the statement's attribute fields must have been read before this is
// called.
void ImpCGeometry::Hand(GeomList& temp) { state_.AppendElements(group_, member_, *result_.geometry, temp); }

// The fields come from one forward-moving cursor, so every case must read them in file order,
// including those it does not use. The geometry is built in the scratch list, handed to the target
// with its group and member, and the result says whether the target grew.
int ImpCGeometry::Convert(int code) {
    GeomList& target = *result_.geometry;
    const int before = target.GetCount();
    GeomList& temp = state_.Scratch();
    switch (code) {
        case 100:
        case 101: {
            double v[6];
            for (double& x : v) x = f_.Real();
            Point3d a(v[0], v[1], v[2]), b(v[3], v[4], v[5]);
            // Code 101 gives its points in the view's coordinates, and they are turned here. That
            // is why the line below gets no placement: it would be turned a second time. Code 100
            // has no view field.
            if (code == 101) {
                ReadView();
                a = transform_.TransformPoint(a);
                b = transform_.TransformPoint(b);
            }
            const int style = ReadAttributes();
            GeomElem line(a, b);
            line.Set(0.0, style, layer_, 1.0, nullptr);
            temp.AddLine(line, CHAIN_SINGLE);
            Hand(temp);
            break;
        }
        case 102:
        case 103: {
            // Declarators are evaluated from left to right. As arguments of one call these reads
            // could happen in any order and mix up the fields.
            const double x = f_.Real(), y = f_.Real(), z = f_.Real(), r = f_.Real();
            // Code 103 keeps both angles at 0, so start and end meet at (x + r, y).
            double a1 = 0.0, a2 = 0.0;
            if (code == 102) {
                a1 = Rad(f_.Real());
                a2 = Rad(f_.Real());
                // Angles less than about 0.06 degrees apart give no arc: 10 and 10.05 are dropped,
                // 10 and 10.1 are kept. This returns before the view and attributes are read, so a
                // dropped arc leaves the modal values alone.
                if (std::fabs(a1 - a2) < 0.001047) return 0;
            }
            ReadView();
            const int style = ReadAttributes();
            GeomArc arc(x, y, x + r * std::cos(a1), y + r * std::sin(a1), x + r * std::cos(a2), y + r * std::sin(a2),
                        z);
            // The arc stays in view coordinates and Placement turns it; the placement is null when
            // the view is the identity.
            arc.Set(0.0, style, layer_, 1.0, Placement());
            temp.AddArc(arc, CHAIN_SINGLE);
            Hand(temp);
            break;
        }
        case 104: {
            double c[6];
            for (double& x : c) x = f_.Real();
            // Both end points lie at the one depth z of the view plane.
            const double x1 = f_.Real(), y1 = f_.Real(), x2 = f_.Real(), y2 = f_.Real(), z = f_.Real();
            ReadView();
            const int style = ReadAttributes();
            ConicArc conic(c[0], c[1], c[2], c[3], c[4], c[5], 0);
            conic.Set(0.0, style, layer_, 1.0, Placement());
            conic.SetPlacement(Point3d(x1, y1, z), Point3d(x2, y2, z));
            conic.AddToList(temp, CHAIN_SINGLE, 0.05);
            Hand(temp);
            break;
        }
        case 105:
        case 106: {
            // The two codes hold the array name at different places: after one field for 105, with
            // four more to skip behind it, and after three fields for 106.
            std::string name;
            if (code == 105) {
                f_.Skip();
                name = f_.Field();
            } else {
                f_.Skip(3);
                name = f_.Field();
            }
            auto array = state_.FindArray(name);
            // Without the array nothing more is read, so layer, font and view stay as they were.
            if (!array) return 0;
            if (code == 105) f_.Skip(4);
            const int style = ReadAttributes();
            // Three values make a point and a remainder is dropped: 11 values give 3 points.
            const long n = array->Count() / 3;
            auto point = [&](long k) { return Point3d(array->At(3 * k, 0), array->At(3 * k + 1, 0), array->At(3 * k + 2, 0)); };
            auto add = [&](const Point3d& a, const Point3d& b) {
                // Every line starts from an emptied scratch list and is handed on alone.
                // Collecting them without emptying would copy the earlier lines again with each
                // Hand.
                GeomList& one = state_.Scratch();
                GeomElem line(a, b);
                line.Set(0.0, style, layer_, 1.0, nullptr);
                one.AddLine(line, CHAIN_SINGLE);
                Hand(one);
            };
            // n points give n - 1 lines; code 106 then adds the line from the last point back to
            // the first.
            for (long k = 0; k + 1 < n; ++k) add(point(k), point(k + 1));
            if (code == 106) add(n > 0 ? point(n - 1) : Point3d(), n > 0 ? point(0) : Point3d());
            break;
        }
        case 107: {
            const std::string type = f_.Field();
            const std::string name = f_.Field();
            auto array = state_.FindArray(name);
            if (type.empty() || type[0] != 'C') return 0;
            // A type starting with C2 is a plane curve with 8 values per segment, a common depth
            // and a view. Any other C type has 12 values per segment and neither of those fields.
            const bool planar = type.size() > 1 && type[1] == '2';
            const long n = f_.Int();
            double z = 0.0;
            if (planar) {
                z = f_.Real();
                ReadView();
            }
            const int style = ReadAttributes();
            // Checked after the attributes, so a rejected spline still changes the modal layer and
            // font.
            if (n < 1 || n > kMaxSegments) return 0;
            SplineCurve spline(static_cast<int>(n), static_cast<double>(n), 2, 2, 2);
            spline.Set(0.0, style, layer_, 1.0, nullptr);
            if (!array) return 0;
            const Matrix3d R = transform_.RotationMatrix();
            const long s = planar ? 8 : 12;
            for (long i = 0; i < n; ++i) {
                // Segment 2 of a plane curve starts at value 16. Values past the end of the array
                // read as 0.0.
                const long b = i * s;
                auto v = [&](long k) { return array->At(b + k, 0); };
                double k[12];
                // The array holds each axis from the cubic term down.
                double x[4], y[4], zz[4] = {0, 0, 0, 0};
                // Turns the order round so that index p belongs to the power p. For 2t^3 + 5 the
                // array holds 2, 0, 0, 5 and x becomes 5, 0, 0, 2.
                for (int p = 0; p < 4; ++p) {
                    x[p] = v(3 - p);
                    y[p] = v(7 - p);
                    if (!planar) zz[p] = v(11 - p);
                }
                // A rotation is linear, so turning the coefficients of each power turns the whole
                // curve.
                if (planar) {
                    for (int p = 0; p < 4; ++p) {
                        // Copies are needed because x[p] and y[p] are overwritten while the later
                        // rows still use the old values.
                        const double px = x[p], py = y[p];
                        x[p] = R.Get(0, 0) * px + R.Get(0, 1) * py;
                        y[p] = R.Get(1, 0) * px + R.Get(1, 1) * py;
                        zz[p] = R.Get(2, 0) * px + R.Get(2, 1) * py;
                    }
                    zz[0] += z;
                }
                // The segment takes x in 0 to 3, y in 4 to 7 and z in 8 to 11, constant term
                // first.
                for (int p = 0; p < 4; ++p) {
                    k[p] = x[p];
                    k[4 + p] = y[p];
                    k[8 + p] = zz[p];
                }
                // Each segment covers one unit of the parameter, so segment i starts at i.
                spline.AddSegment(static_cast<double>(i), k);
            }
            spline.AddToList(temp, CHAIN_SINGLE, 0.05);
            Hand(temp);
            break;
        }
        case 108:
        case 109: {
            const double x = f_.Real(), y = f_.Real(), z = f_.Real();
            Point3d p(x, y, z);
            if (code == 108) {
                ReadView();
                p = transform_.TransformPoint(p);
            }
            // Points have a shorter attribute list without a font, so ReadAttributes would run
            // past it. The modal font stays as it is.
            f_.Skip();
            const long layer = f_.Int();
            if (!f_.Empty() && layer != 0) layer_ = static_cast<int>(layer);
            if (result_.layers) result_.layers->Number(static_cast<std::uint32_t>(layer_));
            group_ = static_cast<int>(f_.Int());
            member_ = static_cast<int>(f_.Int());
            const std::uint32_t a = temp.SetAttributes(0.0, 1, layer_);
            temp.AddPoint(p, 3, 1, a);
            Hand(temp);
            break;
        }
        default: return 0;
    }
    // Judged by the records that arrived, so a conversion that ran but added nothing also gives 0.
    return target.GetCount() > before ? 1 : 0;
}

// Annotation.

bool ImpCAnnotation::ReadNote(int standAlone, NoteList& out) {
    // Emptied first, so that after a failed read the list is empty, which ReadDimension tests for.
    out.clear();
    const double x = f_.Real(), y = f_.Real();
    std::string text;
    f_.Quoted(text);
    // A text that is not closed stops the statement here; ImpCadl::Read sees the same failure and
    // gives up the drawing.
    if (f_.Failed()) return false;
    const double angle = Rad(f_.Real());
    double height = f_.Real();
    // Only an empty field gives the height 1.0; a written 0 stays 0.
    if (f_.Empty()) height = 1.0;
    f_.Skip();
    ReadView();
    f_.Skip();
    const long layer = f_.Int();
    if (!f_.Empty()) layer_ = static_cast<int>(layer);
    if (result_.layers) result_.layers->Number(static_cast<std::uint32_t>(layer_));
    // Tested after all the fields, so a note without text still sets the modal view and layer, and
    // the cursor stands behind the note.
    if (text.empty()) return false;
    DimFrame note = DimFrame::Build(Point3d(x, y, 0), 0.0, height, angle, 0, 0, 1, 1.0, Placement(), layer_);
    note.SetStandAlone(standAlone);
    note.SetText(text);
    out.push_back(std::move(note));
    return true;
}

// The fields run from the end point back, while the polyline is built from T outwards. A label has
// three points (T, middle, end) and its note; a stand-alone leader has two points, a size and a
// view.
std::unique_ptr<PlacedPolyline3d> ImpCAnnotation::ReadLeader(int standAlone, NoteList& notes) {
    const double ex = f_.Real(), ey = f_.Real();
    const double mx = f_.Real(), my = f_.Real();
    double s = 0.0, tx = 0.0, ty = 0.0;
    const bool label = standAlone == 0;
    if (label) {
        tx = f_.Real();
        ty = f_.Real();
        f_.Skip();
        // Also reads the view. The polyline must be built after this, or Placement would still
        // give the view of an earlier statement. A note that fails leaves notes empty and the
        // leader is still made.
        ReadNote(0, notes);
    } else {
        tx = mx;
        ty = my;
        s = f_.Real();
        f_.Skip();
        ReadView();
    }
    const Point3d T(tx, ty, 0), next = label ? Point3d(mx, my, 0) : Point3d(ex, ey, 0);
    // Without a size, a tenth of the first segment is taken: from (0, 0) to (5, 0) that is 0.5.
    if (s == 0.0) s = Distance3d(T, next) / 10;
    auto l = std::make_unique<PlacedPolyline3d>(T, 11, s, s, 1.0, Placement(), 1);
    l->SetStandAlone(standAlone);
    if (label) l->AddPoint(mx, my, 0, 1.0, Placement());
    l->AddPoint(ex, ey, 0, 1.0, Placement());
    return l;
}

std::unique_ptr<Polyline3d> ImpCAnnotation::ReadWitness(int standAlone) {
    const double x1 = f_.Real(), y1 = f_.Real(), x2 = f_.Real(), y2 = f_.Real();
    // Read before any point is added, because Placement follows the view.
    ReadView();
    f_.Skip(6);
    auto w = std::make_unique<Polyline3d>(1);
    w->SetStandAlone(standAlone);
    w->AddPoint(x1, y1, 0, 1.0, Placement());
    // The first point goes in twice, as in the witness lines of ReadDimension, so two points give
    // a polyline of three.
    w->AddPoint(x1, y1, 0, 1.0, Placement());
    w->AddPoint(x2, y2, 0, 1.0, Placement());
    return w;
}

// The numbers lie in a named array in three blocks: 4 values for each of nw witness lines, 5 for
// each of na arcs, 3 for each of nl leaders. With nw = 2, na = 1 and nl = 2 the arc starts at 8
// and the leaders at 13 and 16.
int ImpCAnnotation::ReadDimension(ImpDrawing& d) {
    const long k = f_.Int(), nw = f_.Int(), na = f_.Int(), nl = f_.Int();
    const std::string name = f_.Field();
    const long form = f_.Int();
    auto array = state_.FindArray(name);
    NoteList notes;
    // Read before the array is tested, since it also sets the view and layer used for everything
    // below. For 53 the note belongs to the angular dimension and does not stand alone.
    ReadNote(k == 53 ? 0 : 1, notes);
    if (!array || f_.Failed()) return 0;
    // The limits keep the loops and the offsets computed from these counts within range.
    if (nw < 0 || na < 0 || nl < 0 || nw > 1000000 || na > 1000000 || nl > 1000000) return 0;
    auto v = [&](long i) { return array->At(i, 0); };
    int result = 0;
    // At most two arcs become dimensions, but the leaders' offset below still counts all na, so
    // further arcs are stepped over.
    if (k == 53)
        for (long j = 0; j < na && j < 2; ++j) {
            const long b = 4 * nw + 5 * j;
            const Point3d c(v(b), v(b + 1), 0);
            const double r = v(b + 2), a1 = Rad(v(b + 3)), a2 = Rad(v(b + 4));
            const Point3d p1 = c + Vector3d(r * std::cos(a1), r * std::sin(a1), 0);
            const Point3d p2 = c + Vector3d(r * std::cos(a2), r * std::sin(a2), 0);
            // The two lines run between the same arc ends in opposite directions, so each end is
            // the start of one of them.
            auto l1 = std::make_unique<PlacedPolyline3d>(p1, 4, 0.1, 0.1, 1.0, Placement(), 1);
            l1->AddPoint(p2.x(), p2.y(), p2.z(), 1.0, Placement());
            auto l2 = std::make_unique<PlacedPolyline3d>(p2, 4, 0.1, 0.1, 1.0, Placement(), 1);
            l2->AddPoint(p1.x(), p1.y(), p1.z(), 1.0, Placement());
            // Each dimension gets a copy of the one note list.
            ImpAngularDim dim(c, notes, nullptr, nullptr, r, std::move(l1), std::move(l2), 1.0, Placement(), layer_);
            // One successful append is enough for the result 1, and a failed one does not stop the
            // rest.
            result |= ImpIAlst::Append(dim, d) != 0;
        }
    else if (!notes.empty())
        result |= ImpINlst::AppendNotes(notes, d) != 0;
    for (long i = 0; i < nl; ++i) {
        const long b = 4 * nw + 5 * na + 3 * i;
        // The third value is a direction in degrees: at 90 the leader runs from (x, y) to (x, y +
        // 0.1).
        const double a = Rad(v(b + 2));
        PlacedPolyline3d l(Point3d(v(b), v(b + 1), 0), static_cast<int>(form), 0.1, 0.1, 1.0, Placement(), 1);
        l.AddPoint(v(b) + 0.1 * std::cos(a), v(b + 1) + 0.1 * std::sin(a), 0, 1.0, Placement());
        l.SetStandAlone(1);
        result |= ImpILl::Append(l, d) != 0;
    }
    for (long j = 0; j < nw; ++j) {
        const long b = 4 * j;
        Polyline3d w(1);
        w.SetStandAlone(1);
        w.AddPoint(v(b), v(b + 1), 0, 1.0, Placement());
        w.AddPoint(v(b), v(b + 1), 0, 1.0, Placement());
        w.AddPoint(v(b + 2), v(b + 3), 0, 1.0, Placement());
        result |= ImpIWl::Append(w, d) != 0;
    }
    return result;
}

void ImpCAnnotation::ReadViewStatement() {
    const long n = f_.Int();
    // Unlike a view field, this sets the modal view to any number, 0 included.
    view_ = static_cast<int>(n);
    ImpIMatrix m;
    for (double& x : m.r) x = f_.Real();
    m.sequence = static_cast<std::int32_t>(n);
    m.next = 0;
    // Stored before the transform is fetched, so the new matrix applies from here on. A number
    // outside the table is not stored and gives the identity.
    state_.AddView(m);
    state_.ViewTransform(view_, transform_);
}

void ImpCAnnotation::ReadArray() {
    const std::string name = f_.Word();
    long a = 1, b = 0;
    // No values per row: nothing is stored. No rows stores an empty array,
    // which takes the place of one of that name read before.
    if (!f_.Brackets(a, b) || b <= 0 || a < 0) return;
    // Multiplied as doubles, so the test itself cannot overflow. An array over the limit is not
    // stored, and one of the same name read before stays in use.
    if (static_cast<double>(a) * static_cast<double>(b) > 1e7) return;
    ImpCArray array(name, static_cast<int>(a));
    for (long i = 0; i < a * b; ++i) array.Append(f_.Real());
    state_.AddArray(array);
}

void ImpCAnnotation::ReadGroup() {
    std::string name;
    f_.Quoted(name);
    // A name left open defines no group.
    if (f_.Failed()) return;
    const long group = f_.Int();
    f_.Int();
    state_.DefineGroup(name, static_cast<int>(group));
}

// The result tells whether something entered the drawing, so the table statements give 0 even when
// they succeed.
int ImpCAnnotation::Convert(int code) {
    ImpDrawing* d = result_.drawing;
    if (d == nullptr) return 0;
    switch (code) {
        case 70: {
            NoteList notes;
            // Must come before the label is made: it fills notes and sets the layer that the label
            // takes.
            auto leader = ReadLeader(0, notes);
            ImpLabel label(std::move(notes), layer_);
            if (leader) label.AddLeader(std::move(*leader));
            return ImpIlstG::Append(label, *d) != 0;
        }
        case 71: {
            NoteList notes;
            if (!ReadNote(1, notes)) return 0;
            return ImpINlst::AppendNotes(notes, *d) != 0;
        }
        case 72: {
            NoteList none;
            // A stand-alone leader reads no note, so this list stays empty.
            auto l = ReadLeader(1, none);
            return ImpILl::Append(*l, *d) != 0;
        }
        case 73: return ImpIWl::Append(*ReadWitness(1), *d) != 0;
        case 80: ReadArray(); return 0;
        case 81: ReadViewStatement(); return 0;
        case 82: return ReadDimension(*d);
        case 83: ReadGroup(); return 0;
        default: return 0;
    }
}

// The reader.

ImpCadl::ImpCadl(Impfile* input, int includeDimensions, int includeText)
    : Imptask(input, includeDimensions, includeText) {
    int error = 0;
    // On failure the state, the lists and the fields stay null; finished_ makes Read return before
    // it touches them.
    if (!MakeWorkFile(error)) {
        SetStatus(ImpError("ImpCadl", error).Text());
        finished_ = true;
        return;
    }
    // The modal values at the start: layer 1, font 1, weight 0 and view 0, which is the identity.
    state_ = std::make_unique<ImpCState>(1, 1, 0, 0);
    geometry_ = std::make_unique<GeomList>();
    drawing_ = std::make_unique<ImpDrawing>();
    layers_ = std::make_unique<ImpLayerMap>(255);
    blocks_ = std::make_unique<ImpBlocks>();
    // result_ holds plain pointers to what the reader owns. Wherever one of these objects is
    // replaced or given away, its pointer has to be set again.
    result_.SetGeometry(geometry_.get());
    result_.SetDrawing(drawing_.get());
    result_.SetLayers(layers_.get());
    result_.SetBlocks(blocks_.get());
}

ImpCadl::~ImpCadl() {
    if (!workFileName_.empty()) std::remove(workFileName_.c_str());
}

// Works in four steps: read all lines with their keyword codes, leave out a last statement that
// was cut, write the rest with the comma lines between, and read that file back into fields_.
bool ImpCadl::MakeWorkFile(int& error) {
    error = 0;
    if (input_ == nullptr || !input_->IsOpen()) {
        error = 4;
        return false;
    }
    // Made exclusively in the user's temporary folder: nobody can have put a
    // file or a link there under our name.
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "QXCDLTMP-XXXXXX").string();
    if (ec) pattern = "/tmp/QXCDLTMP-XXXXXX";
    // mkstemp writes the final name into its argument, so it needs a changeable buffer with a
    // closing null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = 4;
        return false;
    }
    // Kept at once, so the destructor removes the file even when a later step fails.
    workFileName_ = name.data();
    std::FILE* out = ::fdopen(fd, "w");
    // Only when fdopen fails is the descriptor still ours to close; otherwise fclose does it.
    if (out == nullptr) {
        ::close(fd);
        error = 4;
        return false;
    }
    input_->SetLength(1, 256);
    input_->Seek(0);
    input_->ReadLine();
    std::vector<std::string> source;
    std::vector<int> codes;
    while (input_->Status() == Impfile::kOk) {
        source.push_back(input_->CopyLine());
        int kind = 0;
        codes.push_back(ImpCCode(source.back(), kind));
        // The first line must start with a known keyword, or the input is taken for another format
        // and refused.
        if (source.size() == 1 && kind == NoStatement) {
            std::fclose(out);
            error = 2;
            return false;
        }
        input_->ReadLine();
    }
    // A file cut inside its last statement (no line end after it): that
    // statement is left out rather than read with its missing fields as 0.
    // A last line without its line end is kept when its statement is whole
    // (editors often leave the last line end off).
    if (EndsInsideAStatement(input_->Path())) {
        if (source.empty()) cutShort_ = true;
        // Code 0 marks a continuation line, so this goes back from the last line to the one with
        // the keyword: codes 100, 101, 0, 0 give start 1.
        std::size_t start = source.empty() ? 0 : source.size() - 1;
        while (start > 0 && codes[start] == 0) --start;
        std::string statement;
        for (std::size_t i = start; i < source.size(); ++i) statement += (i > start ? "\n" : "") + source[i];
        if (!source.empty() && !cadlformat::StatementIsWhole(statement)) {
            cutShort_ = true;
            cutStatement_ = source[start].substr(0, 40);
            // codes keeps its old length, which does no harm as the loop below stops at the end of
            // source.
            source.resize(start);
        }
    }
    bool ok = true;
    for (std::size_t i = 0; ok && i < source.size(); ++i) {
        // Lines with the codes 100, 0, 101 come out as first, second, commas, third, commas: a
        // continuation line gets none in front, or it would be torn from its statement.
        if (i > 0 && codes[i] != 0) ok = std::fputs(kCommaLine, out) >= 0;
        ok = ok && std::fputs(source[i].c_str(), out) >= 0 && std::fputc('\n', out) != EOF;
    }
    ok = ok && std::fputs(kCommaLine, out) >= 0;
    // fclose stands first so that it runs even after a failed write; its own result counts because
    // buffered text may fail only then.
    ok = (std::fclose(out) == 0) && ok;
    if (!ok) {
        error = 4;
        return false;
    }
    Impfile work(workFileName_);
    if (work.Status() != Impfile::kOk) {
        error = 4;
        return false;
    }
    work.SetLength(1, 256);
    std::vector<std::string> lines;
    for (work.ReadLine(); work.Status() == Impfile::kOk; work.ReadLine()) lines.push_back(work.CopyLine());
    fields_ = std::make_unique<ImpCFields>(std::move(lines));
    return true;
}

bool ImpCadl::EndsInsideAStatement(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    int last = EOF;
    // In an empty file the seek fails and last stays EOF, which gives true. A file that cannot be
    // opened gives false.
    if (std::fseek(f, -1, SEEK_END) == 0) last = std::fgetc(f);
    std::fclose(f);
    return last != '\n';
}

// One call handles one line and returns 0 while there is more to do, 1 once the reading is over,
// after success and failure alike.
int ImpCadl::Read() {
    if (finished_) return 1;
    if (!fields_->NextLine()) {
        // The end of the work file: the groups become blocks.
        std::unique_ptr<GeomList> resolved = state_->Groups().Resolve(*geometry_, blocks_.get());
        // The assignment frees the old list, so result_ must be pointed at the new one. The move
        // keeps the list's address, and the blocks' pointers to it stay good.
        geometry_ = std::move(resolved);
        result_.SetGeometry(geometry_.get());
        finished_ = true;
        // A file cut inside its last statement (or holding nothing) was cut
        // short.
        if (input_ && cutShort_) {
            const bool drawn = geometry_->GetCount() > 0 || (drawing_ && drawing_->Notes().Count() > 0);
            const std::string which = cutStatement_.empty() ? std::string() : " (\"" + cutStatement_ + "\")";
            // With nothing drawn the cut becomes the outcome of the reading; otherwise it is only
            // a warning.
            if (!drawn) {
                SetCutShort(input_->Path() + ": the file ends inside a statement" + which +
                            " (or is empty), and nothing before it is drawn: it is cut short");
                return 1;
            }
            ReportWarning("ImpCadl", input_->Path() + ": the file ends inside a statement" + which +
                                         ": it is cut short; that statement is left out, the ones before it are read");
        }
        return 1;
    }
    entityName_.clear();
    const std::string word = fields_->Word();
    kind_ = NoStatement;
    if (word.empty()) return 0;
    const int code = ImpCCode(word, kind_);
    int enabled = 1;
    if (kind_ == Geometry) {
        // The temporary ends with this statement, and its destructor hands the modal values to the
        // next one.
        ImpCGeometry(*fields_, *state_, result_).Convert(code);
    } else if (kind_ == Annotation) {
        // Arrays, views and groups are read whatever the switches say, because geometry depends on
        // them. A statement switched off is not parsed at all, so its layer and view do not become
        // modal.
        if (code == 70 || code == 72 || code == 73 || code == 82) enabled = includeDimensions_;
        if (code == 71) enabled = includeText_;
        if (enabled) ImpCAnnotation(*fields_, *state_, result_).Convert(code);
    }
    if (fields_->Failed()) {
        // A text left open at the end, a name without its brackets: the
        // drawing is in the wrong format and gives nothing.
        SetStatus(ImpError("Impfile", 2).Text());
        geometry_ = std::make_unique<GeomList>();
        drawing_ = std::make_unique<ImpDrawing>();
        blocks_ = std::make_unique<ImpBlocks>();
        // The old objects are gone by now, so the result must get the new, empty ones.
        result_.SetGeometry(geometry_.get());
        result_.SetDrawing(drawing_.get());
        result_.SetBlocks(blocks_.get());
        finished_ = true;
        return 1;
    }
    // Stays empty for ignored, unknown and switched-off statements.
    if ((kind_ == Geometry || kind_ == Annotation) && enabled) entityName_ = word.substr(0, 33);
    return 0;
}

// To be called once Read has returned 1: until then converting geometry and resolving groups both
// use this list.
std::unique_ptr<GeomList> ImpCadl::TakeGeometry() {
    result_.SetGeometry(nullptr);
    return std::move(geometry_);
}
std::unique_ptr<ImpDrawing> ImpCadl::TakeDrawing() {
    result_.SetDrawing(nullptr);
    return std::move(drawing_);
}
// The blocks point into the geometry list without owning it, so whoever takes them must keep that
// list alive as long.
std::unique_ptr<ImpBlocks> ImpCadl::TakeBlocks() {
    result_.SetBlocks(nullptr);
    return std::move(blocks_);
}

}  // namespace imp

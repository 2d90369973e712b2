/*
 * Turns a drawing imported by the DrawPort library into a part file. ConvertDXFToPart loads the
 * line-type marks, has ReadDxfDwg import the drawing and pass its elements through FillPatterns
 * into a recogniser, and then gives that recogniser to a PartFileWriter. Dimensions take a side
 * path: visible ones are copied into the caller's list and do not reach the writer from here.
 * Visibility and line types are asked of the shared g_layList, so its state at the time of the
 * call shapes the result. The marks and the origin offset are kept in the converter, and each is
 * reset at the start of the step that sets it.
 */
#include "exchange/cadreader/Converter.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "exchange/cadreader/DrawPortLink.h"
#include "exchange/cadreader/ImpXLay.h"
#include "exchange/cadreader/PartFileWriter.h"
#include "exchange/cadreader/CadReader.h"
#include "exchange/cadreader/readers/ImpStores.h"
#include "platform/core/Crt.h"
#include "platform/core/Profile.h"

// Exported flags: ImpUnit is kept for the host only; bInventor marks a
// drawing of the flat-pattern capture (its IV_ layers).
int32_t ImpUnit = 0;
int32_t bInventor = 0;

namespace cadreader {

using namespace pattern_space;

CDimList& DimensionList() {
    static CDimList list;
    return list;
}

Converter& TheConverter() {
    static Converter c;
    return c;
}

namespace {

// Ignores case, so "bylayer" equals "ByLayer"; Holds below compares exactly.
bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool Holds(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// What is asked of the layer list by the names of an element, remembered
// per name for one drawing: drawings have few layers and line types and
// many elements, and a lookup walks the list.
template <class Value>
class NameMemo {
public:
    // compute runs only for a pair not met before, so its answer must depend on nothing but the
    // two names for as long as the memo lives.
    template <class Compute>
    Value Get(const std::string& a, const std::string& b, Compute&& compute) {
        // Neighbouring elements often share their names; a repeat of the last pair is answered
        // without building or hashing a key.
        if (has_ && a == lastA_ && b == lastB_) return last_;
        // The zero byte keeps the two names apart: without it "AB" with "C" and "A" with "BC"
        // would share one key.
        key_.assign(a).push_back('\0');
        key_.append(b);
        auto it = values_.find(key_);
        if (it == values_.end()) it = values_.emplace(key_, compute()).first;
        lastA_ = a, lastB_ = b, last_ = it->second, has_ = true;
        return last_;
    }

private:
    std::unordered_map<std::string, Value> values_;
    std::string key_, lastA_, lastB_;
    Value last_{};
    bool has_ = false;
};

// Gives a list's memory back at once.
template <class T>
void Release(std::vector<T>& list) {
    // clear() would keep the capacity. The swap moves the buffer into a temporary, which frees it
    // at the end of the statement.
    std::vector<T>().swap(list);
}

}  // namespace

// Both lists are emptied before the option is tested. With an option other than SELECT they stay
// empty, and LineKind can then give 1 only through a layer's type description.
void Converter::ReadSelection() {
    selectedLineTypes.clear();
    unselectedLineTypes.clear();
    // The layer list's settings file: the user's marks made there reach the
    // conversion.
    const std::string& file = g_layList.SettingsFile();
    std::string option = win::GetPrivateProfileString("Config", "Option", "USESOLIDONLY", file);
    if (option != "SELECT") return;
    int count = win::GetPrivateProfileInt("Config", "LTCount", 0, file.c_str());
    for (int i = 0; i < count; ++i) {
        std::string key = std::to_string(i);
        std::string name = win::GetPrivateProfileString("Name", key, "", file);
        std::string setting = win::GetPrivateProfileString("Setting", key, "N", file);
        if (name.size() > 259) name.resize(259);
        (setting == "Y" ? selectedLineTypes : unselectedLineTypes).push_back(name);
    }
}

// The base name is what follows the last slash of either kind, less its last extension:
// "in/a.b.dxf" gives "a.b". A preview ignores both the base name and the destination; a
// destination that is not empty is used as it stands; otherwise the base name goes into the
// default part folder.
std::string Converter::Destination(const char* path, const char* destination, bool preview) {
    std::string p = path ? path : "";
    size_t slash = p.find_last_of("\\/");
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // A dot in first place is no extension: ".dxf" stays whole and becomes ".dxf.prt" instead of a
    // bare ".prt".
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    if (preview) {
        char temp[1024];
        unsigned n = win::GetTempPath(sizeof temp, temp);
        // GetTempPath gives 0 on failure and the needed size when the buffer is too small. Either
        // way the folder stays empty and the preview gets the relative name "preview.prt".
        std::string folder = n > 0 && n < sizeof temp ? std::string(temp, n) : std::string();
        return folder + "preview.prt";
    }
    if (destination && *destination) return destination;
    std::string folder = win::GetProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_PART_PATH", "");
    if (folder.size() > 255) folder.resize(255);
    // Also guarantees that the folder is not empty, which back() on the next line needs.
    if (folder.empty()) folder = "C:\\MORVALEN\\PARTS\\";
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + base + ".prt";
}

// The marks must be read before the drawing, because FillPatterns asks LineKind about the lines
// while the drawing is being read.
int Converter::ConvertDXFToPart(const char* path, const char* destination, bool preview) {
    error_.clear();
    ReadSelection();
    PatternRecogniser recogniser;
    if (!ReadDxfDwg(path, recogniser, DimensionList())) return 0;
    std::string target = Destination(path, destination, preview);
    // This road yields patterns only, so the writer gets an empty geometry. The stores hold plain
    // addresses of these locals; they are declared before the writer and so are destroyed after
    // it.
    EmptyGeometry geometry;
    ImpStores stores;
    stores.geometry = &geometry;
    stores.patterns = &recogniser;
    PartFileWriter writer(target, 1, 0, 0);
    writer.SetModel(stores);
    if (!writer.write_file()) {
        error_ = "the part file \"" + target + "\" cannot be written";
        return 0;
    }
    return 1;
}

// The dimension list is emptied before anything can fail, so a failed read leaves it empty and not
// filled with the previous drawing's dimensions.
bool Converter::ReadDxfDwg(const char* path, PatternRecogniser& recogniser, CDimList& dimensions) {
    dimensions.Clear();
    DrawPortLink& dp = DrawPort();
    if (!dp.Loaded()) {
        error_ = dp.Reason();
        return false;
    }
    CDimCollection dims;
    CPatternCollection patterns;
    if (dp.importDxfDwg(&patterns, &dims, path) != 1) {
        error_ = dp.Reason();
        // Keeps LastError from being empty after a failed import for which the library gives no
        // reason.
        if (error_.empty()) error_ = "the drawing cannot be read";
        return false;
    }
    FillPatterns(patterns, recogniser);
    for (const Dim& d : dims.GetList()) {
        if (!g_layList.IsLayerVisible(d.layer.c_str())) continue;
        // The list takes the raw pointer; GetDimFromList later passes that same pointer on to the
        // host.
        CDim* c = new CDim;
        c->SetDimColor(d.colour);
        c->SetDimDist(static_cast<float>(d.distance));
        c->SetDimFlags(static_cast<char>(d.flags));
        c->SetPt1(floatgeom::Point2d(static_cast<float>(d.x1), static_cast<float>(d.y1)));
        c->SetPt2(floatgeom::Point2d(static_cast<float>(d.x2), static_cast<float>(d.y2)));
        c->SetPt3(floatgeom::Point2d(static_cast<float>(d.x3), static_cast<float>(d.y3)));
        c->SetText(d.text.c_str());
        c->SetTextAspect(static_cast<float>(d.textAspect));
        c->SetTextHeight(static_cast<float>(d.textHeight));
        c->SetTextPt(floatgeom::Point2d(static_cast<float>(d.textX), static_cast<float>(d.textY)));
        c->SetType(d.type);
        c->SetTolMinus(static_cast<float>(d.toleranceMinus));
        c->SetTolPlus(static_cast<float>(d.tolerancePlus));
        dimensions.GetDimList().push_back(c);
    }
    return true;
}

void Converter::ShiftOrigin(double& x, double& y) {
    double* v[2] = {&x, &y};
    for (int axis = 0; axis < 2; ++axis) {
        if (!decided_[axis]) {
            decided_[axis] = true;
            offset_[axis] = std::fabs(*v[axis]) > 5000 ? std::floor(*v[axis]) : 0.0;
        }
        *v[axis] -= offset_[axis];
    }
}

// Gives 1 for a bend line, else 0. "ByLayer" is resolved through the layer: an unknown layer gives
// 0, and a type description of 2 or 1 settles the answer. A description of 0 (not yet set) falls
// through to the lists with the layer's own line type.
int Converter::LineKind(const DrawElement& e) const {
    std::string type = e.lineType;
    if (Same(type, "ByLayer")) {
        ImpXLay* layer = g_layList.GetLayByName(e.layer.c_str());
        if (!layer) return 0;
        if (layer->GetTypeDesc() == 2) return 1;
        if (layer->GetTypeDesc() == 1) return 0;
        type = layer->GetLType();
    }
    if (Holds(selectedLineTypes, type)) return 1;
    // A marked "Other..." stands for the line types the file does not list, Continuous excepted.
    // With "Other..." selected and HIDDEN listed as not selected, HIDDEN gives 0 while an unlisted
    // PHANTOM gives 1.
    if (Holds(selectedLineTypes, "Other...") && !Holds(unselectedLineTypes, type) && !Same(type, "Continuous"))
        return 1;
    return 0;
}

// The order of the blocks decides the origin: the first visible element, looking at points, then
// lines, circles and so on, fixes the offset for all that follow. Hidden elements are skipped
// before their position is shifted, so they cannot decide it.
void Converter::FillPatterns(CPatternCollection& pc, PatternRecogniser& rec) {
    decided_[0] = decided_[1] = false;
    offset_[0] = offset_[1] = 0;
    // Local to the call, so that a changed layer list is asked afresh for the next drawing.
    NameMemo<bool> visibility;
    NameMemo<int> kinds;
    static const std::string kNone;
    auto visible = [&](const DrawElement& e) {
        return visibility.Get(e.layer, kNone, [&] { return g_layList.IsLayerVisible(e.layer.c_str()); });
    };
    // Works on copies and subtracts in double before narrowing. Near 1,000,000 neighbouring floats
    // lie 0.0625 apart, so narrowing first would lose the detail that the shift is meant to save.
    auto at = [&](double x, double y) {
        ShiftOrigin(x, y);
        return ComparablePoint2d(static_cast<float>(x), static_cast<float>(y));
    };
    for (const DrawPoint& p : pc.points) {
        if (!visible(p)) continue;
        pattern_point q;
        q.point = at(p.x, p.y);
        rec.AddPoint(q);
    }
    Release(pc.points);
    for (const DrawLine& l : pc.lines) {
        // Lines on IV_TANGENT are dropped whatever bInventor says, and before they can fix the
        // origin.
        if (!visible(l) || Same(l.layer, "IV_TANGENT")) continue;
        pattern_line q;
        q.start = at(l.x, l.y);
        // Only positions are shifted; dx and dy are narrowed as they are.
        q.dx = static_cast<float>(l.dx);
        q.dy = static_cast<float>(l.dy);
        bool bend = bInventor == 1 && (Same(l.layer, "IV_BEND") || Same(l.layer, "IV_BEND_DOWN"));
        // LineKind looks only at an element's layer and line type, which is why its answer can be
        // remembered under that pair.
        q.kind = bend ? 1 : kinds.Get(l.layer, l.lineType, [&] { return LineKind(l); });
        q.Normalise();
        if (l.attributes.present) {
            q.attributes.present = 1;
            for (int i = 0; i < 3; ++i) q.attributes.values[i] = static_cast<float>(l.attributes.values[i]);
            q.attributes.number = l.attributes.number;
            q.attributes.flag = l.attributes.flag;
        }
        rec.AddLine(q);
    }
    Release(pc.lines);
    for (const DrawCircle& c : pc.circles) {
        if (!visible(c)) continue;
        pattern_circle q;
        q.centre = at(c.cx, c.cy);
        q.radius = static_cast<float>(c.radius);
        rec.AddCircle(q);
    }
    Release(pc.circles);
    for (const DrawArc& a : pc.arcs) {
        if (!visible(a)) continue;
        pattern_arc q;
        q.centre = at(a.cx, a.cy);
        q.radius = static_cast<float>(a.radius);
        q.start = static_cast<float>(a.start);
        q.sweep = static_cast<float>(a.sweep);
        q.Normalise();
        rec.AddArc(q);
    }
    Release(pc.arcs);
    for (const DrawEllipse& e : pc.ellipses) {
        if (!visible(e)) continue;
        pattern_ellipse q;
        q.centre = at(e.cx, e.cy);
        q.axis1 = static_cast<float>(e.axis1);
        q.axis2 = static_cast<float>(e.axis2);
        q.angle = static_cast<float>(e.angle);
        q.segments = 60;
        q.Normalise();
        rec.AddEllipse(q);
    }
    Release(pc.ellipses);
    for (const DrawTriangle& t : pc.triangles) {
        if (!visible(t)) continue;
        pattern_triangle q;
        q.point = at(t.x, t.y);
        q.a = static_cast<float>(t.a), q.b = static_cast<float>(t.b), q.angle = static_cast<float>(t.angle);
        q.Normalise();
        rec.AddTriangle(q);
    }
    Release(pc.triangles);
    for (const DrawRectangle& r : pc.rectangles) {
        if (!visible(r)) continue;
        pattern_rectangle q;
        q.corner = at(r.x, r.y);
        q.width = static_cast<float>(r.width), q.height = static_cast<float>(r.height);
        q.angle = static_cast<float>(r.angle);
        q.Normalise();
        rec.AddRectangle(q);
    }
    Release(pc.rectangles);
    DrawPortLink& dp = DrawPort();
    CPatternCollectionList* splines = nullptr;
    // Splines come from a call of their own, after the import. When it gives no list, the other
    // patterns stand and the conversion goes on.
    if (dp.Loaded() && dp.getSplineList(&splines) && splines) {
        for (CPatternCollection& s : *splines)
            for (DrawLine& l : s.lines) {
                // The spline lines get the origin shift too, so that they
                // stay on the part.
                double x = l.x, y = l.y;
                ShiftOrigin(x, y);
                // s and l are references, so the shifted start is also written into the list that
                // the library handed out.
                l.x = x, l.y = y;
                pattern_line q;
                q.start = ComparablePoint2d(static_cast<float>(x), static_cast<float>(y));
                q.dx = static_cast<float>(l.dx);
                q.dy = static_cast<float>(l.dy);
                q.Normalise();
                rec.AddSplineLine(q);
            }
    }
}

}  // namespace cadreader

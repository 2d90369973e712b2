// The layout judge of the nesting tests (see LayoutValidator.h).
#include "nesting/tessala/nest/tests/LayoutValidator.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "nesting/tessala/Tessala.h"

namespace tsltest {
namespace {

constexpr double kPi = 3.14159265358979323846;

const TestPart* Find(const std::vector<TestPart>& parts, const std::string& name) {
    for (const TestPart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// A turned-over copy is the part at an allowed angle turned over about the
// sheet's y axis: it is read at minus that angle.
bool AngleAllowed(const TestPart& part, double a, bool mirrored) {
    if (part.angles.empty()) return true;
    for (double b : part.angles) {
        double d = std::fmod(std::fabs(mirrored ? a + b : a - b), 2 * kPi);
        if (d > kPi) d = 2 * kPi - d;
        if (d < 1e-4) return true;
    }
    return false;
}

void ExpandGrid(const std::string& text, Layout& l) {
    // "name x y angle stepX stepY countX countY itemNo mark minX minY maxX
    // maxY level": the name may hold spaces, the fourteen numbers are the
    // last fourteen words.
    constexpr std::size_t kNumbers = 14;
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.size() < kNumbers + 1) return;
    std::string name = w[0];
    for (std::size_t k = 1; k + kNumbers < w.size(); ++k) name += " " + w[k];
    std::string numbers;
    for (std::size_t k = w.size() - kNumbers; k < w.size(); ++k) numbers += w[k] + " ";
    std::istringstream in(numbers);
    double x = 0, y = 0, deg = 0, sx = 0, sy = 0;
    int cx = 0, cy = 0;
    in >> x >> y >> deg >> sx >> sy >> cx >> cy;
    bool mirrored = false;
    if (name.rfind("_M", 0) == 0) {
        mirrored = true;
        name = name.substr(2);
    }
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) l.parts.push_back({name, x + i * sx, y + j * sy, deg * kPi / 180, mirrored});
}

}  // namespace

std::vector<Layout> ReadLayouts() {
    std::vector<Layout> out;
    const int n = NGetTotalSheetNo();
    for (int s = 1; s <= n; ++s) {
        Layout l;
        char stock[TSL_TEXT_BUFFER_SIZE] = "";
        int types = 0;
        double area = 0, net = 0;
        NInqNestedSheet(s, stock, &l.width, &l.height, &types, &area, &net, &l.usedWidth, &l.usedHeight);
        l.repeat = NGetSheetRepeatNo(s);
        l.stock = stock;
        for (int g = 1; g <= NGetTotalGridNo(s); ++g) {
            char text[TSL_TEXT_BUFFER_SIZE] = "";
            NGetGridData(s, g, text);
            ExpandGrid(text, l);
        }
        for (int j = 1; j <= types; ++j) {
            char name[TSL_TEXT_BUFFER_SIZE] = "";
            int count = 0, required = 0;
            NInqNestedPart(s, j, &count, &required, name);
            l.reported[name] += count;
        }
        out.push_back(l);
    }
    return out;
}

std::vector<Layout> ReadSymLayouts(const std::string& text) {
    std::vector<Layout> out;
    std::istringstream in(text);
    std::string line;
    double x0 = 0;
    while (std::getline(in, line)) {
        if (line.rfind("USED_RECT", 0) == 0) {
            out.emplace_back();
            continue;
        }
        if (line.rfind("SHEET (", 0) == 0 && !out.empty()) {
            double len = 0, wid = 0;
            int rep = 0;
            std::sscanf(line.c_str(), "SHEET (%lf %lf) x %d", &len, &wid, &rep);
            out.back().width = wid;
            out.back().height = len;
            out.back().repeat = rep;
            continue;
        }
        if (line.size() > 1 && line[0] == '(' && line[1] != '&' && !out.empty()) {
            char name[260] = "";
            double x = 0, y = 0, deg = 0;
            if (std::sscanf(line.c_str(), "(%259s %lf %lf %lf", name, &x, &y, &deg) != 4) continue;
            std::string n = name;
            bool mirrored = false;
            if (n.rfind("_M", 0) == 0) {
                mirrored = true;
                n = n.substr(2);
            }
            // Layouts after the first are written side by side, 1.1 sheet widths apart.
            x0 = 0;
            for (std::size_t k = 0; k + 1 < out.size(); ++k) x0 += 1.1 * out[k].width;
            out.back().parts.push_back({n, x - x0, y, deg * kPi / 180, mirrored});
        }
    }
    return out;
}

BgPolygon PlacedOutline(const TestPart& part, const PlacedPart& p) {
    BgPolygon poly;
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    for (auto [x, y] : part.outline) {
        if (p.mirrored) x = -x;
        bg::append(poly.outer(), BgPoint(x * c - y * s + p.x, x * s + y * c + p.y));
    }
    for (const auto& hole : part.holes) {
        poly.inners().emplace_back();
        for (auto [x, y] : hole) {
            if (p.mirrored) x = -x;
            bg::append(poly.inners().back(), BgPoint(x * c - y * s + p.x, x * s + y * c + p.y));
        }
    }
    bg::correct(poly);
    return poly;
}

double NetArea(const TestPart& part) {
    BgPolygon poly = PlacedOutline(part, {});
    return bg::area(poly);
}

std::string CheckLayout(const Layout& layout, const std::vector<TestPart>& parts, const JobSheet& sheet,
                        bool checkReported) {
    std::ostringstream why;
    why.precision(17);
    std::vector<BgPolygon> polys;
    std::vector<const PlacedPart*> placedOf;
    std::vector<bg::model::box<BgPoint>> boxes;
    std::map<std::string, int> counts;
    const double tol = 1e-3;
    BgPolygon stock;
    if (!sheet.stock.empty()) {
        TestPart outline;
        outline.outline = sheet.stock;
        outline.holes = sheet.stockHoles;
        stock = PlacedOutline(outline, {});
    }
    for (const PlacedPart& p : layout.parts) {
        const TestPart* part = Find(parts, p.name);
        if (!part) {
            why << "unknown part " << p.name << "; ";
            continue;
        }
        ++counts[p.name];
        if (!AngleAllowed(*part, p.angle, p.mirrored)) why << p.name << " at a refused angle " << p.angle << "; ";
        polys.push_back(PlacedOutline(*part, p));
        placedOf.push_back(&p);
        bg::model::box<BgPoint> b;
        bg::envelope(polys.back(), b);
        boxes.push_back(b);
        if (!sheet.stock.empty()) {
            std::vector<BgPolygon> outside;
            bg::difference(polys.back(), stock, outside);
            double a = 0;
            for (const BgPolygon& q : outside) a += bg::area(q);
            if (a > sheet.outsideStock)
                why << p.name << " at (" << p.x << ", " << p.y << ") leaves the stock by an area of " << a << "; ";
        } else if (b.min_corner().x() < sheet.border[0] - tol || b.max_corner().x() > layout.width - sheet.border[1] + tol ||
            b.min_corner().y() < sheet.border[2] - tol || b.max_corner().y() > layout.height - sheet.border[3] + tol)
            why << p.name << " at (" << p.x << ", " << p.y << ") leaves the sheet less its borders; ";
    }
    for (std::size_t i = 0; i < polys.size(); ++i)
        for (std::size_t j = i + 1; j < polys.size(); ++j) {
            const auto& a = boxes[i];
            const auto& b = boxes[j];
            // Boxes that overlap by less than the tolerance still go to the
            // exact test: along a long edge such a sliver is a real overlap.
            const double gap = std::max(0.0, sheet.spacing - tol);
            if (a.max_corner().x() + gap <= b.min_corner().x() || b.max_corner().x() + gap <= a.min_corner().x() ||
                a.max_corner().y() + gap <= b.min_corner().y() || b.max_corner().y() + gap <= a.min_corner().y())
                continue;
            // Boost.Geometry can report a whole polygon as shared for two
            // outlines that only touch (edge and corner within 1e-9): the
            // shared area is the least over the exact place and two shifts
            // of 1e-7, which no real overlap can tell apart.
            // A corner lying a few millionths inside the other's slanted edge
            // fools those as well: shifts of 1e-5 each way along both
            // diagonals part such a contact, and change a real overlap by far
            // less than a millionth of a part's area.
            double shared = 1e300;
            for (const auto& [tx, ty] : {std::pair{0.0, 0.0}, std::pair{1e-7, 1e-7}, std::pair{-1e-7, -1e-7},
                                         std::pair{1e-5, 1e-5}, std::pair{-1e-5, -1e-5}, std::pair{1e-5, -1e-5},
                                         std::pair{-1e-5, 1e-5}}) {
                BgPolygon moved;
                bg::transform(polys[j], moved, bg::strategy::transform::translate_transformer<double, 2, 2>(tx, ty));
                std::vector<BgPolygon> common;
                bg::intersection(polys[i], moved, common);
                double a = 0;
                for (const auto& c : common) a += bg::area(c);
                shared = std::min(shared, a);
            }
            const double d = shared > 1e-6 ? 0 : bg::distance(polys[i], polys[j]);
            if (shared > sheet.overlap || (sheet.spacing > 0 && d < gap))
                why << "parts " << i << " (" << placedOf[i]->name << " at " << placedOf[i]->x << ", " << placedOf[i]->y
                    << ") and " << j << " (" << placedOf[j]->name << " at " << placedOf[j]->x << ", " << placedOf[j]->y
                    << ") overlap or come closer than the spacing (shared " << shared << ", gap " << d << "); ";
        }
    if (checkReported && counts != layout.reported) why << "the reported counts differ from the placements; ";
    return why.str();
}

}  // namespace tsltest

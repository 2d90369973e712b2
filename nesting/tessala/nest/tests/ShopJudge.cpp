// The judge of the shop jobs (see ShopJudge.h).
#include "nesting/tessala/nest/tests/ShopJudge.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace tsltest {
namespace {

constexpr double kPi = 3.14159265358979323846;
// How far a bounding polygon may stand off its arc, and the slack of every
// length judged (rounding of the engine's numbers and of the reports).
constexpr double kSagitta = 0.0005;
constexpr double kTol = 1e-3;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The host's placement rule: p -> R(a) (mirrored p) + (x, y).
struct Place {
    double x = 0, y = 0, c = 1, s = 0;
    bool mirrored = false;
    explicit Place(const PlacedPart& p) : x(p.x), y(p.y), c(std::cos(p.angle)), s(std::sin(p.angle)), mirrored(p.mirrored) {}
    Place() = default;
    BgPoint operator()(double px, double py) const {
        if (mirrored) px = -px;
        return BgPoint(px * c - py * s + x, px * s + py * c + y);
    }
};

// The corners of a polygon bounding the ring from one side: `grow` true
// bounds the material (on the ring's left) from outside, false from inside.
// An arc whose centre lies on the material side (positive sweep) is bounded
// from outside by its tangents, from inside by its chords; one of negative
// sweep the other way round.
template <typename Ring>
void BoundRing(const ShopRing& ring, bool grow, const Place& at, Ring& out) {
    for (const ShopElement& e : ring) {
        if (!e.arc) {
            bg::append(out, at(e.x, e.y));
            continue;
        }
        const double step = 2 * std::acos(1 - std::min(1.0, kSagitta / e.r));
        const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(e.sweep) / step)), 8, 40000);
        const double d = e.sweep / n;
        if ((e.sweep > 0) != grow) {
            for (int k = 0; k < n; ++k)
                bg::append(out, at(e.cx + e.r * std::cos(e.start + d * k), e.cy + e.r * std::sin(e.start + d * k)));
        } else {
            const double far = e.r / std::cos(d / 2);
            bg::append(out, at(e.cx + e.r * std::cos(e.start), e.cy + e.r * std::sin(e.start)));
            for (int k = 0; k < n; ++k)
                bg::append(out, at(e.cx + far * std::cos(e.start + d * (k + 0.5)), e.cy + far * std::sin(e.start + d * (k + 0.5))));
        }
    }
    if (!out.empty()) bg::append(out, out.front());
}

BgPolygon Bound(const ShopShape& shape, bool grow, const Place& at) {
    BgPolygon poly;
    BoundRing(shape.outline, grow, at, poly.outer());
    for (const ShopRing& h : shape.holes) {
        poly.inners().emplace_back();
        BoundRing(h, grow, at, poly.inners().back());
    }
    bg::correct(poly);
    return poly;
}

double Perimeter(const BgPolygon& p) {
    double len = 0;
    auto ring = [&](const auto& r) {
        for (std::size_t i = 0; i + 1 < r.size(); ++i) len += std::hypot(r[i + 1].x() - r[i].x(), r[i + 1].y() - r[i].y());
    };
    ring(p.outer());
    for (const auto& h : p.inners()) ring(h);
    return len;
}

// The area of the pieces of an overlay thicker than the length slack: a
// sliver along a shared edge (twice its area over its perimeter below
// kTol) is two parts touching within the rounding of their placements.
double AreaOf(const std::vector<BgPolygon>& ps) {
    double a = 0;
    for (const BgPolygon& p : ps) {
        const double piece = bg::area(p);
        if (2 * piece >= kTol * Perimeter(p)) a += piece;
    }
    return a;
}

// The least of `area(a, b)` over b as it is and moved by 1e-7 and 1e-5
// along the diagonals, asked only when the first answer is above tol.
template <class Area>
double LeastNudged(const BgPolygon& a, const BgPolygon& b, double tol, Area area) {
    double least = area(a, b);
    if (least <= tol) return least;
    for (const auto& [tx, ty] : {std::pair{1e-7, 1e-7}, std::pair{-1e-7, -1e-7}, std::pair{1e-5, 1e-5},
                                 std::pair{-1e-5, -1e-5}, std::pair{1e-5, -1e-5}, std::pair{-1e-5, 1e-5}}) {
        BgPolygon moved;
        bg::transform(b, moved, bg::strategy::transform::translate_transformer<double, 2, 2>(tx, ty));
        least = std::min(least, area(a, moved));
    }
    return least;
}

// The area two polygons share; Boost.Geometry can take two outlines that
// only touch for a whole one shared, so a large answer is tried again with
// the second moved by 1e-7 and 1e-5 along the diagonals, which no real
// overlap can tell apart.
double Shared(const BgPolygon& a, const BgPolygon& b, double tol) {
    return LeastNudged(a, b, tol, [](const BgPolygon& x, const BgPolygon& y) {
        std::vector<BgPolygon> common;
        bg::intersection(x, y, common);
        return AreaOf(common);
    });
}

// The area of `a` outside `b`. Boost.Geometry can misread an outline that
// passes a corner of one of b's holes within 1e-6 and answer more than the
// whole outline's area, so a large answer is tried again the same way.
double Outside(const BgPolygon& a, const BgPolygon& b, double tol) {
    return LeastNudged(a, b, tol, [](const BgPolygon& x, const BgPolygon& y) {
        std::vector<BgPolygon> rest;
        bg::difference(x, y, rest);
        return AreaOf(rest);
    });
}

struct Item {
    const ShopPart* part = nullptr;
    PlacedPart at;
    bool disc = false;
    double cx = 0, cy = 0, r = 0;
    BgPolygon poly;  // the outline grown, holes shrunk (empty for a disc until asked)
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const BgPolygon& Poly() {
        if (poly.outer().empty()) poly = Bound(part->shape, true, Place(at));
        return poly;
    }
};

BgPolygon BoxPolygon(double x0, double y0, double x1, double y1) {
    BgPolygon p;
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x0, y1}, std::pair{x1, y1}, std::pair{x1, y0}, std::pair{x0, y0}})
        bg::append(p.outer(), BgPoint(x, y));
    bg::correct(p);
    return p;
}

// A turned-over copy is the part at an allowed angle turned over about the
// sheet's y axis: it is read at minus that angle.
bool AngleAllowed(const ShopPart& part, double a, bool mirrored) {
    if (part.angles.empty()) return true;
    for (double b : part.angles) {
        double d = std::fmod(std::fabs(mirrored ? a + b : a - b), 2 * kPi);
        if (d > kPi) d = 2 * kPi - d;
        if (d < 1e-4) return true;
    }
    return false;
}

// The borders on the host's sheet: the start corner turns the left, right,
// bottom and top the job gave.
void HostBorders(const ShopJob& job, double out[4]) {
    static const int kFrom[5][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {3, 2, 0, 1}, {2, 3, 1, 0}, {1, 0, 3, 2}};
    const int c = job.startCorner >= 1 && job.startCorner <= 4 ? job.startCorner : 1;
    for (int i = 0; i < 4; ++i) out[i] = job.border[kFrom[c][i]];
}

class Report {
public:
    std::ostringstream& Add() {
        ++count_;
        return count_ <= 12 ? out_ : sink_;
    }
    std::string Text() const {
        std::string t = out_.str();
        if (count_ > 12) t += "... " + std::to_string(count_ - 12) + " more; ";
        return t;
    }

private:
    int count_ = 0;
    std::ostringstream out_, sink_;
};

std::string Name(const Item& it) {
    std::ostringstream s;
    s.precision(10);
    s << it.at.name << " at (" << it.at.x << ", " << it.at.y << ", " << it.at.angle * 180 / kPi << " deg)";
    return s.str();
}

// ---- The shop-floor rules ---------------------------------------------------------

bool JobHasGrain(const ShopJob& job) {
    bool any = job.sheets > 0 && job.sheetGrain != kShopNoGrain;
    for (const ShopSheet& s : job.moreSheets) any |= s.grain != kShopNoGrain;
    for (const ShopStock& s : job.irStocks) any |= s.grain != kShopNoGrain;
    return any;
}

// The direction a sheet or stock lays grain parts along: its grain when
// that is along x or y, else (none, or another angle) along x.
double UsableGrain(double g) {
    if (g == kShopNoGrain) return 0;
    const double s = std::sin(g);
    return std::fabs(s) < 1e-4 || std::fabs(std::fabs(s) - 1) < 1e-4 ? g : 0;
}

double LayoutGrain(const ShopJob& job, const Layout& layout) {
    if (!layout.stock.empty()) {
        for (const ShopStock& s : job.irStocks)
            if (Upper(s.name) == Upper(layout.stock)) return UsableGrain(s.grain);
        return 0;
    }
    for (const ShopSheet& s : job.moreSheets)
        if (std::fabs(s.x - layout.width) < kTol && std::fabs(s.y - layout.height) < kTol) return UsableGrain(s.grain);
    return UsableGrain(job.sheetGrain);
}

// A grain part lies with its grain along its sheet's: the host turns a
// copy over about its y axis (x to -x) before it turns it.
bool GrainHolds(const ShopPart& part, const PlacedPart& at, double sheetGrain) {
    const double along = at.angle + (at.mirrored ? kPi - part.grain : part.grain);
    return std::fabs(std::remainder(along - sheetGrain, kPi)) < 1e-4;
}

// The rules of one placed copy: the angle its part allows (under a grain,
// the grain's), turned over only when the part may be, and half the
// spacing off every clamp.
void CheckShopRules(const ShopJob& job, const Layout& layout, Item& it, bool onSheet, const std::string& tag,
                    Report& why) {
    const ShopPart& part = *it.part;
    const bool grain = JobHasGrain(job) && part.grain != kShopNoGrain;
    if (grain && !GrainHolds(part, it.at, LayoutGrain(job, layout)))
        why.Add() << tag << Name(it) << " lies across the grain; ";
    if (it.at.mirrored && !part.mirror) why.Add() << tag << Name(it) << " turned over, which its part may not be; ";
    if (!onSheet || job.spacing <= 0) return;
    for (const Clamp& c : job.clamps) {
        const BgPolygon box = BoxPolygon(c.xmin, c.ymin, c.xmax, c.ymax);
        const double gap = it.disc ? bg::distance(BgPoint(it.cx, it.cy), box) - it.r : bg::distance(it.Poly(), box);
        if (gap < job.spacing / 2 - kTol - kSagitta)
            why.Add() << tag << Name(it) << " stands " << gap << " off a clamp, half the spacing " << job.spacing / 2
                        << "; ";
    }
}

}  // namespace

std::string JudgeShopJob(const ShopJob& job, const JobOutcome& r) {
    Report why;
    if (r.code != -1) why.Add() << "the run ended with error " << r.code << "; ";
    std::map<std::string, const ShopPart*> parts;
    double area = 0;
    int count = 0;
    for (const ShopPart& p : job.parts) {
        parts[Upper(p.name)] = &p;
        area += bg::area(Bound(p.shape, false, Place())) * p.quantity;
        count += p.quantity;
    }
    const double overlapTol = std::max(1e-6 * area / std::max(1, count), 2e-3);
    double border[4];
    HostBorders(job, border);
    std::map<std::string, int> total;
    for (std::size_t li = 0; li < r.layouts.size(); ++li) {
        const Layout& layout = r.layouts[li];
        const std::string tag = "layout " + std::to_string(li + 1) + ": ";
        const ShopStock* stock = nullptr;
        BgPolygon stockPoly;
        if (!layout.stock.empty()) {
            for (const ShopStock& s : job.irStocks)
                if (Upper(s.name) == Upper(layout.stock)) stock = &s;
            if (!stock) {
                why.Add() << tag << "on a stock " << layout.stock << " the job has not; ";
                continue;
            }
            stockPoly = Bound(stock->shape, false, Place());
        }
        std::vector<Item> items;
        std::map<std::string, int> counts;
        for (const PlacedPart& p : layout.parts) {
            const auto found = parts.find(Upper(p.name));
            if (found == parts.end()) {
                why.Add() << tag << "unknown part " << p.name << "; ";
                continue;
            }
            Item it;
            it.part = found->second;
            it.at = p;
            ++counts[p.name];
            total[Upper(p.name)] += layout.repeat;
            // A grain part's angles are the grain's (the shop-floor rules below).
            const bool grainPart = it.part->grain != kShopNoGrain && JobHasGrain(job);
            if (!grainPart && !AngleAllowed(*it.part, p.angle, p.mirrored)) why.Add() << tag << Name(it) << " at a refused angle; ";
            if (it.part->shape.discRadius > 0) {
                it.disc = true;
                it.r = it.part->shape.discRadius;
                const BgPoint c = Place(p)(it.r, it.r);
                it.cx = c.x(), it.cy = c.y();
                it.minX = it.cx - it.r, it.maxX = it.cx + it.r, it.minY = it.cy - it.r, it.maxY = it.cy + it.r;
            } else {
                bg::model::box<BgPoint> b;
                bg::envelope(it.Poly(), b);
                it.minX = b.min_corner().x(), it.minY = b.min_corner().y();
                it.maxX = b.max_corner().x(), it.maxY = b.max_corner().y();
            }
            items.push_back(std::move(it));
        }
        if (counts != layout.reported) why.Add() << tag << "the reported counts differ from the placements; ";
        for (Item& it : items) CheckShopRules(job, layout, it, !stock, tag, why);
        for (Item& it : items) {
            if (!stock) {
                if (it.minX < border[0] - kTol || it.maxX > layout.width - border[1] + kTol || it.minY < border[2] - kTol ||
                    it.maxY > layout.height - border[3] + kTol)
                    why.Add() << tag << Name(it) << " leaves the sheet less its borders; ";
                for (const Clamp& c : job.clamps) {
                    const BgPolygon box = BoxPolygon(c.xmin, c.ymin, c.xmax, c.ymax);
                    const bool in = it.disc ? bg::distance(BgPoint(it.cx, it.cy), box) < it.r - kTol
                                            : Shared(it.Poly(), box, overlapTol) > overlapTol;
                    if (in) why.Add() << tag << Name(it) << " reaches into a clamp; ";
                }
            } else {
                const double a = Outside(it.Poly(), stockPoly, overlapTol);
                if (a > overlapTol) why.Add() << tag << Name(it) << " lies " << a << " mm2 outside the stock; ";
            }
        }
        std::vector<std::size_t> order(items.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].minX < items[b].minX; });
        const double reach = job.spacing + kTol;
        for (std::size_t i = 0; i < order.size(); ++i) {
            Item& a = items[order[i]];
            for (std::size_t j = i + 1; j < order.size(); ++j) {
                Item& b = items[order[j]];
                if (b.minX > a.maxX + reach) break;
                if (b.minY > a.maxY + reach || a.minY > b.maxY + reach) continue;
                double gap = 0, shared = 0;
                bool overlap = false;
                if (a.disc && b.disc) {
                    gap = std::hypot(a.cx - b.cx, a.cy - b.cy) - a.r - b.r;
                    overlap = gap < -kTol;
                    gap += kTol;
                } else if (a.disc || b.disc) {
                    Item& d = a.disc ? a : b;
                    Item& o = a.disc ? b : a;
                    gap = bg::distance(BgPoint(d.cx, d.cy), o.Poly()) - d.r;
                    overlap = gap < -kTol - kSagitta;
                    gap += kTol + kSagitta;
                } else {
                    shared = Shared(a.Poly(), b.Poly(), overlapTol);
                    overlap = shared > overlapTol;
                    if (!overlap && job.spacing > 0) gap = bg::distance(a.Poly(), b.Poly()) + kTol + 2 * kSagitta;
                    else gap = job.spacing;
                }
                // A part whose box lies in the other's was nested in its hole.
                auto within = [](const Item& in, const Item& out) {
                    return !out.part->shape.holes.empty() && in.minX >= out.minX && in.maxX <= out.maxX && in.minY >= out.minY && in.maxY <= out.maxY;
                };
                const char* inHole = within(a, b) || within(b, a) ? " (in a hole)" : "";
                if (overlap)
                    why.Add() << tag << Name(a) << " and " << Name(b) << " overlap"
                              << (shared > 0 ? " (shared " + std::to_string(shared) + " mm2)" : "") << inHole << "; ";
                else if (gap < job.spacing)
                    why.Add() << tag << Name(a) << " and " << Name(b) << " stand " << gap - kTol << " apart, spacing "
                              << job.spacing << inHole << "; ";
            }
        }
    }
    for (const ShopPart& p : job.parts) {
        const int on = total[Upper(p.name)];
        if (on > p.quantity + p.filler)
            why.Add() << p.name << ": " << on << " copies on the sheets, " << p.quantity << " ordered and " << p.filler
                      << " fillers; ";
    }
    if (PartsPlaced(r) != r.nested)
        why.Add() << PartsPlaced(r) << " parts on the sheets, " << r.nested << " reported nested; ";
    int fillers = 0;
    for (const ShopPart& p : job.parts) fillers += p.filler;
    if (r.nested > r.required + fillers)
        why.Add() << r.nested << " nested of " << r.required << " required and " << fillers << " fillers; ";
    const std::string books = BookedAgainstPlaced(r);
    if (!books.empty()) why.Add() << books;
    return why.Text();
}

}  // namespace tsltest

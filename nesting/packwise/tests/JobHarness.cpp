/*
 * Feeds jobs to the nesting engine through its QX_ calls and checks the layouts it reports against
 * independent GEOS geometry. SendJob turns job text into engine calls and notes in a
 * ValidationInput what the layouts must respect. Validate then asks the engine for its sheets and
 * grid lines, rebuilds each copy from the outline that was sent, and collects the differences as
 * faults. The engine holds the job between the calls, so Validate has to be given the input that
 * belongs to the job nested last.
 */
#include "nesting/packwise/tests/JobHarness.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nesting/packwise/PackWise.h"
#include "nesting/packwise/geometry/tests/GeosOracle.h"

namespace packwise::test {

namespace {

constexpr double kPi = 3.141592653589793;

// Turns about the part's own origin and then moves that origin to (x, y), which is how a grid line
// states a position. Grid lines give degrees, whereas the angle lists of the parts are in radians.
CQXPolygon Placed(const CQXPolygon& p, double angleDeg, double x, double y) {
  const double a = angleDeg * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  CQXPolygon out;
  for (const CQXPoint& v : p) out.emplace_back(c * v.x - s * v.y + x, s * v.x + c * v.y + y);
  return out;
}

CQXRectangle Box(const CQXPolygon& p) {
  CQXRectangle b;
  p.GetBoundingBox(b);
  return b;
}

std::string Str(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

CQXPolygon Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The vertices lie on the circle, so the polygon is slightly smaller than the disc. For radius 100
// and 256 points the edges fall short by about 0.0075.
CQXPolygon Circle(double cx, double cy, double r, int n) {
  CQXPolygon p;
  for (int i = 0; i < n; ++i) p.emplace_back(cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n));
  return p;
}

// QX_AddLine takes a start point and an offset, not two end points. The modulo sends the closing
// edge from the last vertex to the first.
void SendPolygon(const CQXPolygon& p, int type) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const CQXPoint& a = p[i];
    const CQXPoint& b = p[(i + 1) % p.size()];
    QX_AddLine(a.x, a.y, b.x - a.x, b.y - a.y, type);
  }
}

// The segments sent between QX_AddPart and QX_EndPart make up the part. A positive circleR
// replaces the outline by one full arc about the origin, and Validate draws its circle about the
// same point. Outlines go out as type 1 and holes as type 0.
void SendPart(const TestPart& part) {
  QX_AddPart(part.name.c_str(), part.quantity, part.second, static_cast<int32_t>(part.angles.size()),
             part.angles.empty() ? nullptr : part.angles.data(), 0, part.priority, part.grain, 0);
  if (part.circleR > 0)
    QX_AddArc(0, 0, part.circleR, 0, 2 * kPi, 1);
  else
    SendPolygon(part.outline);
  for (const CQXPolygon& h : part.holes) SendPolygon(h, 0);
  QX_EndPart();
}

// Accepts a line only if all nine fields are read and a newline is present. The name ends at the
// first blank, so a part name with a space in it fails here.
bool ParseGridLine(const char* text, GridLine& g) {
  char name[QX_TEXT_BUFFER_SIZE] = "";
  const int n = std::sscanf(text, "%299s %lf %lf %lf %lf %lf %d %d %d", name, &g.x, &g.y, &g.angle, &g.pitchX,
                            &g.pitchY, &g.columns, &g.rows, &g.zero);
  g.name = name;
  return n == 9 && std::strchr(text, '\n') != nullptr;
}

// Reads relative to SUITE_SOURCE_DIR, or to the working directory if that isn't set. A file that
// can't be opened gives an empty string.
std::string ReadSourceFile(const std::string& path) {
  const char* root = std::getenv("SUITE_SOURCE_DIR");
  std::ifstream f(std::string(root ? root : ".") + "/" + path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs through the text once and sends each record to the engine as it is read. On a bad record it
// returns false with the line number in error, and the records before it have already reached the
// engine. Blank lines and those starting with # are skipped but counted.
bool SendJob(const std::string& text, ValidationInput& in, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  // Reads an outline record's points: count, then x y pairs.
  auto points = [](std::istringstream& r, CQXPolygon& poly) {
    int n = 0;
    if (!(r >> n) || n < 3) return false;
    for (int i = 0; i < n; ++i) {
      double x = 0, y = 0;
      if (!(r >> x >> y)) return false;
      poly.emplace_back(x, y);
    }
    return true;
  };
  // The segments and outlines of a block up to "end".
  auto block = [&](CQXPolygon& outline, std::vector<CQXPolygon>& holes) {
    // Shares the stream and the line counter with the main loop, so that loop resumes after "end"
    // and line numbers stay right. L and A records go to the engine, while outline and hole
    // records are only kept for Validate. Both must therefore describe the same shape.
    while (std::getline(lines, line)) {
      ++number;
      std::istringstream r(line);
      std::string kind;
      if (!(r >> kind) || kind[0] == '#') continue;
      if (kind == "end") return true;
      if (kind == "L") {
        double x0, y0, x1, y1;
        int t = 1;
        if (!(r >> x0 >> y0 >> x1 >> y1)) return fail("bad line segment");
        // The type is optional: at the end of the line the read fails and t stays 1.
        r >> t;
        QX_AddLine(x0, y0, x1 - x0, y1 - y0, t);
      } else if (kind == "A") {
        double cx, cy, rad, a, sw;
        int t = 1;
        if (!(r >> cx >> cy >> rad >> a >> sw)) return fail("bad arc segment");
        r >> t;
        QX_AddArc(cx, cy, rad, a, sw, t);
      } else if (kind == "outline") {
        if (!points(r, outline)) return fail("bad outline");
      } else if (kind == "hole") {
        holes.emplace_back();
        if (!points(r, holes.back())) return fail("bad hole");
      } else {
        return fail("unknown record " + kind);
      }
    }
    return fail("block without end");
  };
  // No record carries this setting, so it is fixed here for each job.
  QX_SetCommonPunch(0);
  bool aroundClamps = false;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream r(line);
    std::string kind;
    if (!(r >> kind) || kind[0] == '#') continue;
    if (kind == "settings") {
      double arc, step, smooth;
      int gridFirst, fill, rect;
      if (!(r >> arc >> step >> smooth >> gridFirst >> fill >> rect)) return fail("bad settings");
      QX_SetArcAccuate(arc);
      QX_SetRotateAngleStep(step);
      QX_SetPolySmoothRate(smooth);
      QX_SetGridFirst(gridFirst);
      QX_SetFillGridSpace(fill);
      QX_SetMakePartRectangle(rect);
    } else if (kind == "machine") {
      int type, include, around;
      double beam, tol, low;
      if (!(r >> type >> beam >> include >> tol >> low >> around)) return fail("bad machine");
      QX_SetMachineType(type);
      QX_SetBeamWidth(beam);
      QX_SetIncludeBeamWidth(include);
      QX_SetTolerance(tol);
      QX_SetUtlLowLimit(low);
      QX_SetNestAroundClamp(around);
      aroundClamps = around == 1;
    } else if (kind == "sheet") {
      int corner, direction, pip;
      double gap, ml, mr, mb, mt;
      if (!(r >> corner >> direction >> pip >> gap >> ml >> mr >> mb >> mt)) return fail("bad sheet");
      QX_SetSheetInfo(corner, direction, pip, gap, ml, mr, mb, mt, 0, 0, 0);
      in.gap = gap;
      in.marginLeft = ml;
      in.marginRight = mr;
      in.marginBottom = mb;
      in.marginTop = mt;
    } else if (kind == "stock") {
      int q;
      double sx, sy, grain;
      if (!(r >> q >> sx >> sy >> grain)) return fail("bad stock");
      // The call takes sy before sx, while the record and the entry in rectStocks have sx first.
      QX_AddStockSheet(q, sy, sx, 0, grain);
      in.rectStocks.push_back({sx, sy, {}, {}});
    } else if (kind == "clamp") {
      double x0, y0, x1, y1;
      if (!(r >> x0 >> y0 >> x1 >> y1)) return fail("bad clamp");
      QX_AddClamp(x0, y0, x1, y1);
      // Clamps count as obstacles in the check only if the machine record asked to nest around
      // them, so that record has to come before the clamps.
      if (aroundClamps) in.clamps.push_back(Rect(x0, y0, x1, y1));
    } else if (kind == "irstock") {
      std::string name;
      int q;
      double grain;
      if (!(r >> name >> q >> grain)) return fail("bad irstock");
      QX_AddIrStockSheet(name.c_str(), q, 0, grain);
      SheetSpec spec;
      if (!block(spec.outline, spec.holes)) return false;
      QX_EndIrStockSheet();
      in.irStocks.push_back(spec);
    } else if (kind == "part") {
      TestPart part;
      int count = 0;
      if (!(r >> part.name >> part.quantity >> part.second >> part.priority >> part.grain >> count) || count < 0)
        return fail("bad part");
      part.angles.resize(static_cast<std::size_t>(count));
      for (double& a : part.angles)
        if (!(r >> a)) return fail("bad part angle");
      QX_AddPart(part.name.c_str(), part.quantity, part.second, count, count ? part.angles.data() : nullptr, 0,
                 part.priority, part.grain, 0);
      if (!block(part.outline, part.holes)) return false;
      QX_EndPart();
      // The segments alone would satisfy the engine calls, but Validate judges copies by the
      // outline record and needs one.
      if (part.outline.size() < 3) return fail("part without outline");
      // Parts are found again by the name in the grid lines, so names in a job must be unique; a
      // repeated one would replace the earlier entry.
      in.parts[part.name] = part;
    } else {
      return fail("unknown record " + kind);
    }
  }
  return true;
}

// Works through the sheets first and then the totals of the whole job, which it compares with the
// copies counted on the sheets. Faults don't stop the run, but a sheet, grid line or part that
// can't be resolved is passed over. The engine numbers sheets, grids and parts from 1.
ValidationResult Validate(const ValidationInput& in) {
  ValidationResult res;
  Geos geos;
  auto fault = [&](const std::string& f) {
    // Keeps the first 20 faults, as one bad layout can produce a fault for each pair of copies.
    if (res.faults.size() < 20) res.faults.push_back(f);
  };
  // The shape each part is judged by: the outline the test sent, its holes
  // cut out (a disc sent as an arc is judged as its true circle, finely
  // divided).
  std::map<std::string, Geos::ShapePtr> shapes;
  std::map<std::string, CQXPolygon> outlines;
  for (const auto& [name, part] : in.parts) {
    CQXPolygon outline = part.circleR > 0 ? Circle(0, 0, part.circleR, 256) : part.outline;
    outlines[name] = outline;
  }
  res.sheets = QX_GetTotalSheetNo();
  std::map<std::string, int> perPart;
  for (int s = 1; s <= res.sheets; ++s) {
    char stock[QX_TEXT_BUFFER_SIZE];
    double sx = 0, sy = 0, area = 0, net = 0, ux = 0, uy = 0;
    int32_t kinds = 0;
    if (QX_InqNestedSheet(s, stock, &sx, &sy, &kinds, &area, &net, &ux, &uy) != 0) fault("InqNestedSheet failed");
    // One layout can stand for several equal sheets. Its grid lines describe a single sheet, so
    // counts are multiplied by this number before they are compared with the engine's totals.
    const int repeat = QX_GetSheetRepeatNo(s);
    if (repeat < 1) fault("repeat count below 1");
    // A stock name marks an irregular sheet, and an empty one a rectangular sheet.
    const bool irregular = stock[0] != '\0';
    const SheetSpec* spec = nullptr;
    for (const SheetSpec& st : irregular ? in.irStocks : in.rectStocks) {
      const double w = irregular ? Box(st.outline).Width() : st.sizeX;
      // Stocks are matched by width alone and the last match wins, so stocks of different shape in
      // a job need different widths.
      if (std::fabs(w - sx) < 1e-6) spec = &st;
    }
    if (!spec) {
      fault("sheet " + std::to_string(s) + ": no stock of width " + Str(sx));
      // Such a sheet adds nothing to res.copies or to the part totals, so positions in res.copies
      // can then differ from sheet numbers and the job totals can report faults as well.
      continue;
    }
    // Starts at a value no sheet width has, so a call that leaves it alone shows up as a fault.
    double zone = -1;
    QX_GetTotalZone(s, &zone, 0);
    if (std::fabs(zone - sx) > 1e-9) fault("GetTotalZone differs from the sheet width");
    CQXRectangle usable;
    if (irregular) {
      const CQXRectangle bb = Box(spec->outline);
      // On irregular stock the margins are taken from the bounding box. The true outline and its
      // holes are checked separately below.
      usable.SetBox(bb.minX + in.marginLeft, bb.minY + in.marginBottom, bb.maxX - in.marginRight,
                    bb.maxY - in.marginTop);
    } else {
      usable.SetBox(in.marginLeft, in.marginBottom, spec->sizeX - in.marginRight, spec->sizeY - in.marginTop);
    }
    std::vector<CQXPolygon> copies;
    std::vector<Geos::ShapePtr> copyShapes;
    std::vector<std::string> copyNames;
    std::set<std::string> kindsSeen;
    std::map<std::string, int> onSheet;
    double areaSum = 0;
    const int grids = QX_GetTotalGridNo(s);
    for (int g = 1; g <= grids; ++g) {
      char line[QX_TEXT_BUFFER_SIZE];
      // Filled with a visible character, so the newline and the end of the string have to come
      // from the engine and not from zeros already in the buffer.
      std::memset(line, 'x', sizeof line);
      GridLine gl;
      // This call reports success with 1, unlike the inquiry calls here, which return 0.
      if (QX_GetGridData(s, g, line) != 1 || !ParseGridLine(line, gl) || gl.zero != 0) {
        fault("grid line " + std::to_string(g) + " unreadable");
        continue;
      }
      auto it = in.parts.find(gl.name);
      if (it == in.parts.end()) {
        fault("grid of an unknown part " + gl.name);
        continue;
      }
      kindsSeen.insert(gl.name);
      onSheet[gl.name] += gl.columns * gl.rows;
      const TestPart& part = it->second;
      for (int j = 0; j < gl.rows; ++j)
        for (int i = 0; i < gl.columns; ++i) {
          // The grid position is that of its first copy. With x = 10, pitchX = 50 and 3 columns
          // the copies stand at 10, 60 and 110.
          const double x = gl.x + i * gl.pitchX, y = gl.y + j * gl.pitchY;
          CQXPolygon c = Placed(outlines[gl.name], gl.angle, x, y);
          Geos::ShapePtr shape = geos.Polygon(c);
          // Cutting the holes out lets a small part lie inside a larger one without counting as
          // overlap. The list copies keeps the outer outlines only.
          for (const CQXPolygon& h : part.holes) shape = geos.Difference(shape, geos.Polygon(Placed(h, gl.angle, x, y)));
          areaSum += geos.Area(shape);
          copies.push_back(c);
          copyShapes.push_back(shape);
          copyNames.push_back(gl.name);
        }
    }
    if (static_cast<int>(kindsSeen.size()) != kinds) fault("part kinds differ from the grid lines");
    // The engine's area is that of its own (flattened, smoothed) outline.
    if (std::fabs(net - areaSum) > 0.01 * areaSum + 1e-6)
      fault("sheet " + std::to_string(s) + ": net area " + Str(net) + " against " + Str(areaSum));
    for (int k = 1; k <= kinds; ++k) {
      int32_t nested = 0, ordered = 0;
      char name[QX_TEXT_BUFFER_SIZE] = "";
      if (QX_InqNestedPart(s, k, &nested, &ordered, name) != 0) fault("InqNestedPart failed");
      // A grid of 4 by 3 on a layout repeated twice must be reported as 24. A name without grid
      // lines counts as 0.
      if (nested != onSheet[name] * repeat) fault("nested count of " + std::string(name) + " differs");
    }
    for (const auto& [name, n] : onSheet) perPart[name] += n * repeat;
    const Geos::ShapePtr outline = irregular ? geos.Polygon(spec->outline) : nullptr;
    for (std::size_t a = 0; a < copies.size(); ++a) {
      const CQXRectangle ba = Box(copies[a]);
      if (ba.minX < usable.minX - 1e-6 || ba.minY < usable.minY - 1e-6 || ba.maxX > usable.maxX + 1e-6 ||
          ba.maxY > usable.maxY + 1e-6)
        fault("copy of " + copyNames[a] + " outside the usable sheet at " + Str(ba.minX) + "," + Str(ba.minY));
      if (irregular) {
        // Measures how much of the copy sticks out of the stock. The small area allowed absorbs
        // rounding along shared edges.
        if (geos.Area(geos.Difference(copyShapes[a], outline)) > 1e-4)
          fault("copy of " + copyNames[a] + " off the stock outline");
        for (const CQXPolygon& h : spec->holes)
          if (geos.Area(geos.Intersection(copyShapes[a], geos.Polygon(h))) > 1e-4)
            fault("copy of " + copyNames[a] + " on a stock hole");
      }
      for (const CQXPolygon& c : in.clamps)
        if (geos.Area(geos.Intersection(copyShapes[a], geos.Polygon(c))) > 1e-6) fault("copy on a clamp");
      for (std::size_t b = a + 1; b < copies.size(); ++b) {
        const CQXRectangle bb = Box(copies[b]);
        // Boxes further apart than the gap in x or y can't hold shapes closer than the gap, so the
        // costly exact test is left out for them.
        if (ba.maxX + in.gap < bb.minX || bb.maxX + in.gap < ba.minX || ba.maxY + in.gap < bb.minY ||
            bb.maxY + in.gap < ba.minY)
          continue;
        const double d = geos.Distance(copyShapes[a], copyShapes[b]);
        const double overlap = geos.Area(geos.Intersection(copyShapes[a], copyShapes[b]));
        // Overlap and distance are judged separately. With a gap of 5 a distance of 4.98 still
        // passes. With a gap of 0 the distance test can't fail, so touching copies pass and only a
        // real overlap counts.
        if (overlap > 1e-6 || d < in.gap - 0.02)
          fault("copies of " + copyNames[a] + " and " + copyNames[b] + " " + Str(d) + " apart, overlap " +
                Str(overlap));
      }
    }
    res.copies.push_back(copies);
  }
  // Taken before the loop below, whose lookups can add parts with a count of 0 to perPart.
  res.nested = perPart;
  const int total = QX_InqTotalPartNoInJob();
  for (int p = 1; p <= total; ++p) {
    int32_t nested = -1, ordered = -1;
    char name[QX_TEXT_BUFFER_SIZE] = "";
    if (QX_InqTotalNestedPartNoInJob(p, &nested, &ordered, name) != 0) fault("InqTotalNestedPartNoInJob failed");
    if (nested != perPart[name]) fault("job total of " + std::string(name) + " differs from the layouts");
    auto it = in.parts.find(name);
    if (it == in.parts.end()) continue;
    if (ordered != it->second.quantity) fault("ordered quantity of " + std::string(name));
    // The second quantity is the number of copies allowed beyond the order: with 10 ordered and 3
    // more allowed, 13 pass and 14 are a fault.
    if (nested > it->second.quantity + it->second.second) fault("more copies of " + std::string(name) + " than ordered");
    // The first call, with no arrays, asks for the number of points, and the second fills arrays
    // of that size. The lower limit of 1 keeps a negative count from becoming a huge vector size.
    const int32_t n = QX_GetExpandedPartBoundary(name, -1, nullptr, nullptr);
    std::vector<double> xs(static_cast<std::size_t>(std::max(n, 1))), ys(xs.size());
    if (n < 3 || QX_GetExpandedPartBoundary(name, n, xs.data(), ys.data()) != n) {
      fault("no boundary for " + std::string(name));
      continue;
    }
    CQXPolygon boundary;
    for (int i = 0; i < n; ++i) boundary.emplace_back(xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)]);
    // Both polygons are in the part's own coordinates, so no placement is needed. Up to a
    // thousandth of the part's area may lie outside the boundary; a boundary that is too large
    // isn't reported.
    const double outside = geos.Area(geos.Difference(geos.Polygon(outlines[name]), geos.Polygon(boundary)));
    if (outside > 1e-3 * std::fabs(outlines[name].Area()) + 1e-6)
      fault("boundary of " + std::string(name) + " does not enclose the part (" + Str(outside) + " outside)");
  }
  return res;
}

}  // namespace packwise::test

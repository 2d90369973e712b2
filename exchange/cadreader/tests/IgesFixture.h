// Hand-made IGES files for the reader's tests, fuzz target and benchmark:
// entities with their parameters and directory fields written in the
// fixed 80-column form, and the geometry a reader produced as elements.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/readers/ImpStores.h"
#include "exchange/floatgeom/GeomList.h"

namespace igesfixture {

// The list and the annotation store a reader hands out with its stores,
// taken the way the import driver takes them and freed with this.
struct Taken {
    std::unique_ptr<floatgeom::GeomList> list;
    std::unique_ptr<cadreader::ImpDrawing> drawing;
    void From(cadreader::ImpStores& s) {
        list.reset(s.list);
        drawing.reset(s.drawing);
    }
};

struct Entity {
    int type = 110;
    std::string params;  // after the type number, without the record delimiter
    int form = 0;
    int matrix = 0;       // DE pointer of a 124, 0 none
    int subordinate = 0;  // 0 independent, 1 physically dependent ...
    int blank = 0;
    int level = 0;
    int font = 0;
    int weight = 0;
};

struct Options {
    std::string units = "2,2HMM";  // units flag and name (parameters 14, 15)
    std::string scale = "1.";       // model scale (parameter 13)
    std::string weights = "1,0.1";  // gradations, maximum width (parameters 16, 17)
    std::string delimiters = ",,";  // how the Global section opens
    char field = ',';
    char record = ';';
    const char* eol = "\n";
};

inline std::string Seq(char section, int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%c%7d", section, n % 10000000);
    return b;
}

inline std::string Pad(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, n);
    r.append(n - r.size(), ' ');
    return r;
}

// DE pointer of entity i (0-based): 2i + 1.
inline int De(int i) { return 2 * i + 1; }

inline std::string Write(const std::vector<Entity>& entities, const Options& o = {}) {
    std::string out;
    auto line = [&](const std::string& body, char section, int n) { out += Pad(body, 72) + Seq(section, n) + o.eol; };
    line("hand-made drawing", 'S', 1);
    const std::string f(1, o.field), r(1, o.record);
    std::string g = o.delimiters + "4Htest" + f + "8Htest.igs" + f + "4Hnone" + f + "4Hnone" + f + "32" + f + "38" + f +
                    "6" + f + "308" + f + "15" + f + "4Htest" + f + o.scale + f + o.units + f + o.weights + f +
                    "13H260101.000000" + f + "1E-06" + f + "100." + f + "4Hnone" + f + "4Hnone" + f + "11" + f + "0" + r;
    int gl = 0;
    for (std::size_t i = 0; i < g.size(); i += 72) line(g.substr(i, 72), 'G', ++gl);
    std::vector<std::string> plines;
    std::vector<int> pstart, pcount;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const std::string text = std::to_string(entities[i].type) + (entities[i].params.empty() ? "" : f) +
                                 entities[i].params + r;
        pstart.push_back(static_cast<int>(plines.size()) + 1);
        int n = 0;
        for (std::size_t k = 0; k < text.size(); k += 64) {
            char back[16];
            std::snprintf(back, sizeof back, "%8d", De(static_cast<int>(i)));
            plines.push_back(Pad(text.substr(k, 64), 64) + back);
            ++n;
        }
        pcount.push_back(n);
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        char a[128], b[128];
        std::snprintf(a, sizeof a, "%8d%8d%8d%8d%8d%8d%8d%8d%02d%02d%02d%02d", e.type, pstart[i], 0, e.font, e.level, 0,
                      e.matrix, 0, e.blank, e.subordinate, 0, 0);
        std::snprintf(b, sizeof b, "%8d%8d%8d%8d%8d%8s%8s%8s%8d", e.type, e.weight, 0, pcount[i], e.form, "", "", "", 0);
        line(a, 'D', De(static_cast<int>(i)));
        line(b, 'D', De(static_cast<int>(i)) + 1);
    }
    for (std::size_t i = 0; i < plines.size(); ++i) out += plines[i] + Seq('P', static_cast<int>(i) + 1) + o.eol;
    char t[128];
    std::snprintf(t, sizeof t, "S%7dG%7dD%7dP%7d", 1, gl, static_cast<int>(2 * entities.size()),
                  static_cast<int>(plines.size()));
    line(t, 'T', 1);
    return out;
}

// One element of a geometry list, in world coordinates.
struct Element {
    int kind = 0;  // floatgeom::GLINE, GARC, GSINGLE_POINT
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;  // line ends; arc start and end; the point
    double cx = 0, cy = 0, cz = 0, r = 0, sweep = 0;        // arcs
    double nx = 0, ny = 0, nz = 1;
    int layer = 0, style = 0;
    double width = 0;
};

inline std::vector<Element> Elements(floatgeom::GeomList& list) {
    std::vector<Element> out;
    list.EndChain();
    list.Rewind();
    for (int k = list.NextElement(); k != floatgeom::GDONE; k = list.NextElement()) {
        Element e;
        e.kind = k;
        if (k == floatgeom::GSINGLE_ELEMENT) continue;
        const auto p = list.GetPoint();
        e.x1 = p.x, e.y1 = p.y, e.z1 = p.z;
        if (k == floatgeom::GLINE) {
            const auto q = list.GetSecondPoint();
            e.x2 = q.x, e.y2 = q.y, e.z2 = q.z;
        } else if (k == floatgeom::GARC) {
            std::unique_ptr<floatgeom::Arc3d> a(list.MakeArc3d());
            const auto q = a->EndPoint();
            e.x2 = q.x, e.y2 = q.y, e.z2 = q.z;
            e.cx = a->location.x, e.cy = a->location.y, e.cz = a->location.z;
            e.r = a->Radius, e.sweep = a->Angle;
            const auto n = floatgeom::Unit3dT(a->Normal);
            e.nx = n.x, e.ny = n.y, e.nz = n.z;
        } else {
            e.x2 = e.x1, e.y2 = e.y1, e.z2 = e.z1;
        }
        const auto& at = list.CurrentAttributes();
        e.layer = at.layer, e.style = at.style, e.width = at.width;
        out.push_back(e);
    }
    return out;
}

}  // namespace igesfixture

// A seeded generator of hostile jobs for the input conversion: outlines that
// cross themselves, doubled and open outlines, tiny and 1,500-vertex ones,
// arcs of any sweep, non-finite numbers, hits of missing tools. Used by the
// conversion tests (a short run) and by the benchmark (a long one).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "nesting/tessala/Tessala.h"

namespace tsltest {

inline void HostileOutline(std::mt19937& rng, int kind, double scale) {
    std::uniform_real_distribution<double> u(0, 1);
    auto code = [&] { return u(rng) < 0.9 ? 1 : (u(rng) < 0.5 ? 0 : -1); };
    switch (kind) {
        case 0: {  // random corners: crossing edges likely
            const int n = 3 + static_cast<int>(u(rng) * 30);
            double x0 = u(rng) * scale, y0 = u(rng) * scale, x = x0, y = y0;
            for (int i = 1; i < n; ++i) {
                const double nx = u(rng) * scale, ny = u(rng) * scale;
                NAddLine(x, y, nx - x, ny - y, code());
                x = nx;
                y = ny;
            }
            NAddLine(x, y, x0 - x, y0 - y, code());
            break;
        }
        case 1:  // a square given twice
            for (int k = 0; k < 2; ++k) {
                NAddLine(0, 0, scale, 0, 1);
                NAddLine(scale, 0, 0, scale, 1);
                NAddLine(scale, scale, -scale, 0, 1);
                NAddLine(0, scale, 0, -scale, 1);
            }
            break;
        case 2:  // open
            NAddLine(0, 0, scale, 0, 1);
            NAddLine(scale, 0, 0, scale, 1);
            NAddLine(scale, scale, -scale * u(rng), 0, code());
            break;
        case 3: {  // tiny
            const double t = 1e-7 + u(rng) * 1e-4;
            NAddLine(0, 0, t, 0, 1);
            NAddLine(t, 0, 0, t, 1);
            NAddLine(t, t, -t, -t, 1);
            break;
        }
        case 4: {  // 1,500 corners on a wavy circle
            const int n = 1500;
            const double r = scale / 2;
            double px = r, py = 0;
            for (int i = 1; i <= n; ++i) {
                const double a = 2 * M_PI * i / n;
                const double rr = r * (1 + 0.05 * std::sin(17 * a));
                const double nx = i == n ? r : rr * std::cos(a), ny = i == n ? 0 : rr * std::sin(a);
                NAddLine(px, py, nx - px, ny - py, 1);
                px = nx;
                py = ny;
            }
            break;
        }
        case 5: {  // a number that is not finite
            const double bad = u(rng) < 0.5 ? std::numeric_limits<double>::quiet_NaN()
                                            : std::numeric_limits<double>::infinity();
            NAddLine(0, 0, scale, 0, 1);
            NAddLine(scale, 0, 0, scale, 1);
            NAddArc(scale / 2, scale, scale / 2, 0, u(rng) < 0.5 ? bad : M_PI, 1);
            NAddLine(0, scale, u(rng) < 0.5 ? bad : 0, -scale, 1);
            break;
        }
        case 6: {  // arcs of random sweeps and radii
            double x = 0, y = 0;
            const int n = 2 + static_cast<int>(u(rng) * 6);
            for (int i = 0; i < n; ++i) {
                const double r = (u(rng) + 1e-6) * scale / 4;
                const double a0 = u(rng) * 2 * M_PI, s = (u(rng) - 0.5) * 4 * M_PI;
                NAddArc(x, y, r, a0, s, code());
                x += u(rng) * scale / 4;
                y += u(rng) * scale / 4;
            }
            break;
        }
        default: {  // a square with zero-length edges and a hit of a missing tool
            NAddLine(0, 0, scale, 0, 1);
            NAddToolhit(u(rng) < 0.5 ? 1 : 99);
            NAddToolLocation(scale / 2, 0, u(rng));
            NAddToolLocation(scale / 2 + 1, 0.5, 0);
            NEndToolhit();
            NAddLine(scale, 0, 0, 0, 1);
            NAddLine(scale, 0, 0, scale, 1);
            NAddLine(scale, scale, -scale, 0, 1);
            NAddLine(0, scale, 0, -scale, 1);
            break;
        }
    }
}

// One whole job of 1 to 3 hostile parts on one sheet, with a tool.
inline void HostileJob(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    NSetBeamWidth(u(rng) < 0.5 ? 0 : 0.3);
    NSetMachineType(u(rng) < 0.5 ? 1 : 2);
    NAddStockSheet(1, 1000 + u(rng) * 1000, 1000 + u(rng) * 2000, 1, -999);
    NAddTool(1);
    NAddArc(0, 0, 2, 0, 2 * M_PI, 0);
    NEndTool();
    const int parts = 1 + static_cast<int>(u(rng) * 3);
    for (int p = 0; p < parts; ++p) {
        const std::string name = "H" + std::to_string(p);
        NAddPart(name.c_str(), 1 + static_cast<int>(u(rng) * 5), 0, 0, nullptr, 0, 1, -999,
                 u(rng) < 0.3 ? 1 : 0);
        HostileOutline(rng, static_cast<int>(u(rng) * 8), 10 + u(rng) * 300);
        NEndPart();
    }
}

}  // namespace tsltest

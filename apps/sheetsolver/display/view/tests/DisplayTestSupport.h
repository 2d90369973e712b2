// Random models for the display tests and benchmarks: flat and 3D models of
// lines, arcs, circles and points, with or without their bin tree.
#pragma once

#include <cmath>
#include <memory>
#include <random>

#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace displaytest {

// Elements spread over a square of side `size` from the origin (a cube in 3D).
// Without arcs, the arcs become circles.
inline std::unique_ptr<ModelDb> RandomModel(int mode, int n, bool bins, unsigned seed, double size = 1000.0,
                                            bool arcs = true) {
    auto db = std::make_unique<ModelDb>(mode, 6, 0.02);
    if (bins) {
        Box3d root;
        root.Set(Point3d(-10, -10, mode == 8 ? -10 : 0), Point3d(size + 10, size + 10, mode == 8 ? size + 10 : 0));
        db->GetTable(5, 1);
        db->SetRootBox(&root);
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0, size), len(1, size / 30), ang(0, 6.283185307179586);
    for (int i = 0; i < n; ++i) {
        int kind = i % 7;  // mostly lines, some arcs, circles and points
        if (!arcs && kind == 4) kind = 5;
        if (mode == 8) {
            Entity3d e;
            const Point3d a(pos(rng), pos(rng), pos(rng));
            const Vector3d axis = Unit3d(Vector3d(std::cos(ang(rng)), std::sin(ang(rng)), 0.5));
            const Vector3d radial = Unit3d(Cross3d(axis, Vector3d(0.3, 0.1, 1)));
            const double r = len(rng);
            if (kind < 4)
                e.SetLine(a, Point3d(a.x() + len(rng), a.y() - len(rng), a.z() + len(rng)));
            else if (kind == 4)
                e.SetArcByAxis(a + radial * r, a, axis * (ang(rng) * 0.9 + 0.2));
            else if (kind == 5)
                e.SetArcByAxis(a + radial * r, a, axis * 6.283185307179586);
            else
                e.SetPoint(a);
            db->AddElement3d(e, 0, 0);
        } else {
            Entity2d e;
            const Point2d a(pos(rng), pos(rng));
            const double r = len(rng);
            const double s = ang(rng);
            if (kind < 4)
                e.SetLine(a, Point2d(a.x() + len(rng), a.y() - len(rng)));
            else if (kind == 4)
                e.SetArcByAngle(Point2d(a.x() + r * std::cos(s), a.y() + r * std::sin(s)), a,
                                (kind % 2 ? 1 : -1) * (ang(rng) * 0.9 + 0.2));
            else if (kind == 5)
                e.SetArcByAngle(Point2d(a.x() + r, a.y()), a, 6.283185307179586);
            else
                e.SetPoint(a);
            db->AddElement2d(e, 0, 0);
        }
    }
    return db;
}

}  // namespace displaytest

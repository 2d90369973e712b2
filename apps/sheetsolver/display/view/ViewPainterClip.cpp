// Arc clipping against the window square, quadrant by quadrant in the frame
// of the arc's ellipse, so that every visible piece still reaches the
// device as one arc.
#include <cmath>

#include "apps/sheetsolver/display/view/ViewPainter.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A position relative to the ellipse centre: u along the minor axis, w along the major axis.
struct Uw {
    double u, w;
};

// Quadrants count counter-clockwise from 1 to 4. Points on an axis follow the strict tests: (5, 0)
// is in 4 and (0, 5) in 2.
int Quadrant(const Uw& p) {
    if (p.u > 0.0) return p.w > 0.0 ? 1 : 4;
    return p.w > 0.0 ? 2 : 3;
}

int NextQuadrant(int q) { return q == 4 ? 1 : q + 1; }

// Square roots of values that rounding made slightly negative.
double Root(double v) { return v > 0.0 ? std::sqrt(v) : 0.0; }

}  // namespace

// Walks the quadrants counter-clockwise from the start's to the end's. run is where the current
// visible stretch begins and piece where it ends; a stretch is drawn when it leaves the window,
// the last one after the loop. A circle of radius 100 about the window centre with half size 80
// gives four arcs, one of them from (80, 60) to (60, 80).
int ViewPainter::ClipArc(double cx, double cy, double sx, double sy, double ex, double ey, double nx, double ny,
                         double major, double nz, double sweep, const AttributeBlock* a, std::uint32_t colour) {
    const double h = halfSize_;
    const double bB = major, aA = major * nz;
    double co = 1.0, si = 0.0;
    const double r = std::sqrt(nx * nx + ny * ny);
    // Seen nearly face-on, (nx, ny) is too short to give a direction, so the frame keeps the
    // screen axes.
    if (r * bB >= 1.0) {
        co = nx / r;
        si = ny / r;
    }
    auto frame = [&](double x, double y) {
        return Uw{(x - cx) * co + (y - cy) * si, -(x - cx) * si + (y - cy) * co};
    };
    const double u0 = co * cx + si * cy, w0 = -si * cx + co * cy;
    // The window limits as seen from the ellipse centre, with the square turned to the ellipse's
    // axes. For a centre at (300, 0), h 400 and no turn, u runs from -700 to 100.
    const double uL = -u0 - h, uH = -u0 + h, wL = -w0 - h, wH = -w0 + h;
    if (uL > aA || uH < -aA || wL > bB || wH < -bB) return 0;
    if (uL < -aA && uH > aA && wL < -bB && wH > bB) return 1;

    const Uw start = frame(sx, sy), end = frame(ex, ey);
    const int qs = Quadrant(start), qe = Quadrant(end);
    // Pieces are drawn about the absolute ellipse centre.
    const double acx = cx + centre_.x(), acy = cy + centre_.y();
    bool penChosen = false;
    auto drawPiece = [&](const Uw& p0, const Uw& p1) {
        if (!penChosen) {
            if (!SelectEntityPen(a, colour)) return false;
            penChosen = true;
        }
        device_->DrawArc(acx, acy, co * p0.u - si * p0.w + acx, si * p0.u + co * p0.w + acy,
                         co * p1.u - si * p1.w + acx, si * p1.u + co * p1.w + acy, nx, ny, aA, bB, colour);
        return true;
    };
    // Points on the ellipse at a given u (upper or lower half) or w.
    auto atU = [&](double u, double sign) { return Uw{u, sign * Root(aA * aA - u * u) / nz}; };
    // With aA 30 and nz 0.5, bB is 60: atU takes u 18 to w 48, and atW takes w 48 back to u 18.
    auto atW = [&](double w, double sign) { return Uw{sign * nz * Root(bB * bB - w * w), w}; };
    const Uw quadStart[5] = {{0, 0}, {aA, 0}, {0, bB}, {-aA, 0}, {0, -bB}};
    const Uw quadEnd[5] = {{0, 0}, {0, bB}, {-aA, 0}, {0, -bB}, {aA, 0}};

    // Start and end in one quadrant mean either a short arc or nearly a full turn. From 10 to 80
    // degrees is a sweep of 70, so the end is ahead; from 80 to 10 is 290, so the walk must go
    // round first.
    bool endAhead = sweep < 1.5 * kPi;
    bool entering = true;
    bool first = true;
    Uw run = start, piece = start;
    int q = qs;
    // Each pass handles one quadrant; a full turn and a bit is the most an
    // arc can take, the bound only guards against a broken frame.
    for (int guard = 0; q != 0 && guard < 16; ++guard) {
        if (entering) {
            if (!first) run = quadStart[q];
            first = false;
            // In quadrant 1 u falls and w rises. beyond: the run is past the left side, and u
            // cannot exceed uL again before quadrant 4, hence the jump. outside: the run is above
            // the top for the rest of the quadrant. The other cases are this rule turned by
            // quarter turns.
            bool beyond = false, outside = false;
            int jump = 0;
            switch (q) {
            case 1: beyond = run.u < uL; jump = 4; outside = run.w > wH; break;
            case 2: beyond = run.w < wL; jump = 1; outside = run.u < uL; break;
            case 3: beyond = run.u > uH; jump = 2; outside = run.w < wL; break;
            default: beyond = run.w > wH; jump = 3; outside = run.u > uH; break;
            }
            if (beyond) {
                if (qe == jump || (qe == q && !endAhead)) {
                    entering = true;
                    endAhead = true;
                    q = jump;
                    continue;
                }
                return 0;
            }
            // First crossing: the arc enters the square through one side.
            switch (q) {
            case 1:
                if (0 < uH && uH < run.u) {
                    run = atU(uH, 1);
                    if (0 < wH && wH < run.w) outside = true;
                }
                break;
            case 2:
                if (0 < wH && wH < run.w) {
                    run = atW(wH, -1);
                    if (uL < 0 && run.u < uL) outside = true;
                }
                break;
            case 3:
                if (uL < 0 && run.u < uL) {
                    run = atU(uL, -1);
                    if (wL < 0 && run.w < wL) outside = true;
                }
                break;
            default:
                if (wL < 0 && run.w < wL) {
                    run = atW(wL, 1);
                    if (0 < uH && uH < run.u) outside = true;
                }
                break;
            }
            // Second crossing: through the other side, or not at all.
            switch (q) {
            case 1:
                if (0 < wL && run.w < wL) {
                    run = atW(wL, 1);
                    // With both limits positive the window faces quadrant 1 alone, and its corner
                    // nearest the ellipse centre lies outside the ellipse, so no later quadrant
                    // can show anything.
                    if (0 < uL && run.u < uL) return 0;
                }
                break;
            case 2:
                if (uH < 0 && run.u > uH) {
                    run = atU(uH, 1);
                    if (0 < wL && run.w < wL) return 0;
                }
                break;
            case 3:
                if (wH < 0 && run.w > wH) {
                    run = atW(wH, -1);
                    if (uH < 0 && run.u > uH) return 0;
                }
                break;
            default:
                if (0 < uL && run.u < uL) {
                    run = atU(uL, -1);
                    if (wH < 0 && run.w > wH) return 0;
                }
                break;
            }
            if (outside) {
                if (q == qe && endAhead) return 0;
                entering = true;
                endAhead = true;
                q = NextQuadrant(q);
                continue;
            }
        }
        piece = (q == qe && endAhead) ? end : quadEnd[q];
        // skip: the curve has not reached the window by the end of this quadrant. giveUp can hold
        // only for the arc's own end, since the extent test at the top rules it out for quadrant
        // ends.
        bool skip = false, giveUp = false;
        switch (q) {
        case 1: skip = piece.u > uH; giveUp = piece.w < wL; break;
        case 2: skip = piece.w > wH; giveUp = piece.u > uH; break;
        case 3: skip = piece.u < uL; giveUp = piece.w > wH; break;
        default: skip = piece.w < wL; giveUp = piece.u < uL; break;
        }
        if (skip) {
            if (q == qe && endAhead) return 0;
            entering = true;
            endAhead = true;
            q = NextQuadrant(q);
            continue;
        }
        if (giveUp) return 0;
        entering = false;
        switch (q) {
        case 1:
            // The second cut tests the point left by the first, so the crossing that comes earlier
            // on the path wins. Setting entering marks the stretch as closed.
            if (0 < uL && piece.u < uL) piece = atU(uL, 1), entering = true;
            if (0 < wH && piece.w > wH) piece = atW(wH, 1), entering = true;
            break;
        case 2:
            if (uL < 0 && piece.u < uL) piece = atU(uL, 1), entering = true;
            if (0 < wL && piece.w < wL) piece = atW(wL, -1), entering = true;
            break;
        case 3:
            if (uH < 0 && piece.u > uH) piece = atU(uH, -1), entering = true;
            if (wL < 0 && piece.w < wL) piece = atW(wL, -1), entering = true;
            break;
        default:
            if (0 < uH && piece.u > uH) piece = atU(uH, -1), entering = true;
            if (wH < 0 && piece.w > wH) piece = atW(wH, 1), entering = true;
            break;
        }
        if (q == qe && endAhead) {
            q = 0;
            break;
        }
        // A stretch still open is not drawn yet and keeps its run, so a curve across several
        // quadrants reaches the device as one arc.
        if (entering && !drawPiece(run, piece)) return 0;
        endAhead = true;
        q = NextQuadrant(q);
    }
    drawPiece(run, piece);
    return 0;
}

// font: lays a text out with a stroke font file, as the part document loads
// it (fonts 0 to 2, sizes 0, character spacing 25, line spacing 50), and
// prints the segments.
//
//   font FONT.txt TEXT [--height H] [--angle DEG] [--at X Y] [--mirror M]
//                      [--fit L] [--vertical]
//
// Prints "seg X1 Y1 X2 Y2" per segment in the order the font emits them.
#ifdef HOST_HAS_DISPLAY

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/display/view/ModelTextTarget.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Crt.h"
#include "tools/host/Command.h"

namespace {

std::string Num(double v) {
    // Half a unit of the sixth decimal: anything smaller would print as zero anyway, and clearing
    // it stops -3e-10 from coming out as "-0.000000".
    if (std::fabs(v) < 5e-10) v = 0.0;
    return plat::FormatC("%.6f", v);
}

// Receives the entities the font draws through ModelTextTarget and writes the two end points of
// each. It holds only a reference to the stream, which must outlive it.
class Printer : public ModelVisitor {
public:
    explicit Printer(std::ostream& out) : out_(out) {}
    int VisitEntity2d(ModelDb*, std::int32_t, const Entity2d* e, int) override {
        out_ << "seg " << Num(e->StartPoint()->x()) << " " << Num(e->StartPoint()->y()) << " "
             << Num(e->EndPoint()->x()) << " " << Num(e->EndPoint()->y()) << "\n";
        return 1;
    }

private:
    std::ostream& out_;
};

bool Real(const std::string& s, double& out) {
    std::size_t used = 0;
    // The number must use up the whole string, so "12x" fails, and infinities and NaN are refused.
    return plat::ParseDouble(s, out, &used) && used == s.size() && std::isfinite(out);
}

int Run(host::Context& ctx, const host::Args& args) {
    double height = 0, angle = 0, x = 0, y = 0, fit = 0;
    int mirror = 0, vertical = 0;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the value before parsing it, so two calls in a row take two arguments, as
        // --at needs, and a negative number is never mistaken for an option. The reference a stays
        // on the option, which is what the error names.
        auto value = [&](double& out) { return i + 1 < args.size() && Real(args[++i], out); };
        bool ok = true;
        if (a == "--height") ok = value(height);
        else if (a == "--angle") ok = value(angle);
        else if (a == "--fit") ok = value(fit);
        else if (a == "--at") ok = value(x) && value(y);
        else if (a == "--mirror") ok = i + 1 < args.size() && host::ParseIntArg(args[++i], mirror) && mirror >= 0 && mirror <= 2;
        else if (a == "--vertical") vertical = 1;
        else ok = false;
        if (!ok) {
            ctx.err << "font: bad option " << a << "\n";
            return host::kUsage;
        }
    }
    std::FILE* f = plat::FOpen(args[0], "r");
    if (!f) {
        ctx.err << "font: cannot open " << args[0] << "\n";
        return host::kFailed;
    }
    ToleranceSet tolerances(1e-9, 1e-9, 1e-9, 1e-9, 1e-9);
    ToleranceSet* previous = GlobalToleranceSet;
    // The set is a local object, so the global pointer must be put back before Run returns.
    // Failures from here on therefore set rc instead of returning early.
    SetToleranceSet(&tolerances);
    StrokeFont font(f, 2, 0, 0, 0, 25, 50, vertical, mirror, args[0].c_str());
    int rc = host::kOk;
    if (!font.Loaded()) {
        ctx.err << "font: " << font.LoadError() << "\n";
        rc = host::kFailed;
    } else {
        Printer printer(ctx.out);
        ModelTextTarget target;
        // The target ties the font to the printer, so it is set before Draw; both locals live
        // until drawing is done.
        target.SetTarget(font, nullptr, &printer, nullptr);
        const std::string& text = args[1];
        // The angle is given in degrees and passed in radians: 90 becomes about 1.570796. Height
        // and fit go in as 0 when their options are absent.
        font.SetText(Point2d(x, y), text.data(), static_cast<int>(text.size()), 0, height, fit,
                     angle * 3.141592653589793 / 180.0);
        font.Draw(0);
    }
    SetToleranceSet(previous);
    return rc;
}

const host::CommandRegistrar reg({"font", "FONT.txt TEXT [--height H] [--angle DEG] [--at X Y] [--mirror M] [--fit L] [--vertical]",
                                   "lay a text out with a stroke font and print its segments", 2, -1, Run});

}  // namespace

#endif  // HOST_HAS_DISPLAY

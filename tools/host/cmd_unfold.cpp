// unfold: the flat pattern of a bent part held as a 3D model image, and the
// part folded again from it.
//
//   unfold MODEL.mdl|PART.3d [--thickness T] [--thickness-change T]
//          [--flat OUT.mdl] [--refold OUT.mdl]
//
// A text part (.3d) is read as the part file command reads it: its 3D
// model is written, the flat pattern built and the part folded again from
// it. --thickness-change gives the whole part a new thickness through the
// flat pattern (refused when a bend's radius is below it).
// The image is loaded into a part model's 3D database; the sheet thickness
// is the double that follows the image (as SheetSolver's model files store
// it) unless given. The flat pattern is built without bend tables; each
// flat flange-table record is printed with its placement (bends with their
// values, allowance and deduction), then the extent of the flat pattern.
// --refold empties the 3D model and folds it again from the flat pattern.
// Each image written is followed by the thickness; a step that fails is
// named and the command exits 1.
#ifdef HOST_HAS_FOLD

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Num(double v) {
    if (std::fabs(v) < 5e-10) v = 0.0;  // no "-0"
    char b[48];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

bool Number(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(*out);
}

void PutF64(std::FILE* f, double v) {
    unsigned char b[8];
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    std::fwrite(b, 1, 8, f);
}

bool GetF64(std::FILE* f, double* v) {
    unsigned char b[8];
    if (std::fread(b, 1, 8, f) != 8) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    std::memcpy(v, &u, 8);
    return true;
}

bool Save(ModelDb& db, double thickness, const std::string& path, std::string* error) {
    plat::AtomicFile file(plat::MapPath(path));
    if (!file.Open(error)) return false;
    const int ok = db.WriteImage(file.Stream(), 2, 1);
    db.EndIdMap();
    if (!ok) {
        *error = "the model image could not be written";
        return false;
    }
    // The image writer leaves the file behind its count block.
    if (std::fseek(file.Stream(), 0, SEEK_END) != 0) {
        *error = "the file could not be positioned";
        return false;
    }
    PutF64(file.Stream(), thickness);
    return file.Commit(error);
}

int Run(host::Context& ctx, const host::Args& args) {
    std::string input, flatOut, refoldOut;
    double thickness = 0.0, newThickness = 0.0;
    bool haveThickness = false, changeThickness = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--thickness" && hasValue) {
            if (!Number(args[++i], &thickness) || thickness < 0) {
                ctx.err << "unfold: bad thickness \"" << args[i] << "\"\n";
                return host::kUsage;
            }
            haveThickness = true;
        } else if (a == "--thickness-change" && hasValue) {
            if (!Number(args[++i], &newThickness) || newThickness <= 0) {
                ctx.err << "unfold: bad thickness \"" << args[i] << "\"\n";
                return host::kUsage;
            }
            changeThickness = true;
        } else if (a == "--flat" && hasValue) {
            flatOut = args[++i];
        } else if (a == "--refold" && hasValue) {
            refoldOut = args[++i];
        } else if (a.rfind("--", 0) == 0 || !input.empty()) {
            ctx.err << "unfold: unexpected argument \"" << a << "\"\n";
            return host::kUsage;
        } else {
            input = a;
        }
    }
    if (input.empty()) {
        ctx.err << "unfold: no model image given\n";
        return host::kUsage;
    }
    // The image brings its own tolerances into the current set.
    ToleranceSet tolerances(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    ToleranceSet* previous = GlobalToleranceSet;
    GlobalToleranceSet = &tolerances;
    struct Restore {
        ToleranceSet* p;
        ~Restore() { GlobalToleranceSet = p; }
    } restore{previous};

    PartModel part(nullptr, nullptr);
    part.SetFlatDb(nullptr);
    const bool text = input.size() > 3 && input.compare(input.size() - 3, 3, ".3d") == 0;
    if (text) {
        std::FILE* f = std::fopen(plat::MapPath(input).c_str(), "r");
        if (!f) {
            ctx.err << "unfold: " << input << ": cannot open the file\n";
            return host::kFailed;
        }
        int result;
        {
            PartTextReader reader(&part);
            result = reader.Load(f);
        }
        std::fclose(f);
        if (result == -1) {
            ctx.err << "unfold: " << input << ": Loaded file is in wrong format. File cannot be loaded!\n";
            return host::kFailed;
        }
        if (result != 0) {
            ctx.err << "unfold: " << input << ": building the part failed\n";
            return host::kFailed;
        }
        if (!part.FlatDb() || !part.FlatDb()->HasRecords(4)) {
            ctx.err << "unfold: " << input << ": the part has no flange\n";
            return host::kFailed;
        }
        thickness = part.Thickness();
    } else {
        std::FILE* f = std::fopen(plat::MapPath(input).c_str(), "rb");
        if (!f) {
            ctx.err << "unfold: " << input << ": cannot open the file\n";
            return host::kFailed;
        }
        const int version = part.ModelDb()->ReadImage(f);
        double stored = 0.0;
        const bool hasStored = version > 0 && GetF64(f, &stored);
        std::fclose(f);
        if (version <= 0) {
            ctx.err << "unfold: " << input << ": not a readable 3D model image\n";
            return host::kFailed;
        }
        if (!haveThickness) {
            if (!hasStored || !std::isfinite(stored) || stored < 0) {
                ctx.err << "unfold: " << input << ": no thickness after the image (give --thickness)\n";
                return host::kFailed;
            }
            thickness = stored;
        }
        part.SetThickness(thickness);
        DudevuProcessor dudevu(&part);
        if (!dudevu.Dudevu(0)) {
            ctx.err << "unfold: " << input << ": flat-pattern generation failed\n";
            return host::kFailed;
        }
    }
    if (changeThickness) {
        OperationVisitor op(&part, nullptr);
        std::int32_t bend = 0;
        const int r = op.ChangeThickness(newThickness, &bend);
        if (r == 7) {
            ctx.err << "refused: thickness greater than the radius of bend " << bend << "\n";
            return host::kFailed;
        }
        if (r != 0) {
            ctx.err << "unfold: " << input << ": changing the thickness failed\n";
            return host::kFailed;
        }
        thickness = newThickness;
    }
    ModelDb& flat = *part.FlatDb();
    ctx.out << "unfold: " << input << ": thickness " << Num(thickness) << ", flange-table records " << flat.Count(4)
            << "\n";
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(4)); ++id) {
        FlangeHandle h(&flat, id);
        if (h.Id() <= 0) continue;
        Point2d o(0, 0);
        Vector2d x(1, 0);
        h.GetFrame2d(nullptr, nullptr, &o, &x);
        const bool bend = h.Buffer().Type() == 11;
        ctx.out << "flat " << (bend ? "BEND " : "FLANGE ") << id << " origin " << Num(o.x()) << " " << Num(o.y())
                << " dir " << Num(x.x()) << " " << Num(x.y());
        if (bend) {
            double R = 0, A = 0, k = 0;
            h.Buffer().GetBendValues(&R, &A, &k);
            const double rn = A > 0 ? R + (k - 1) * thickness : R + k * thickness;
            const double allowance = std::fabs(A) * rn;
            const double outside = A > 0 ? R : R + thickness;
            const double setback = outside * std::tan(std::fabs(A) / 2);
            ctx.out << " angle " << Num(A * 180 / kPi) << " radius " << Num(R) << " k " << Num(k) << " allowance "
                    << Num(allowance) << " deduction " << Num(2 * setback - allowance);
        }
        ctx.out << "\n";
    }
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(1)); ++id) {
        Entity2d e;
        if (flat.ReadElementEntity2d(&e, id, 0, nullptr) <= 0) continue;
        for (const Point2d* p : {e.StartPoint(), e.EndPoint()}) {
            if (!p) continue;
            lo[0] = std::min(lo[0], p->x());
            lo[1] = std::min(lo[1], p->y());
            hi[0] = std::max(hi[0], p->x());
            hi[1] = std::max(hi[1], p->y());
        }
    }
    if (lo[0] <= hi[0])
        ctx.out << "flat extent " << Num(lo[0]) << " " << Num(lo[1]) << " " << Num(hi[0]) << " " << Num(hi[1]) << "\n";
    std::string error;
    if (!flatOut.empty() && !Save(flat, thickness, flatOut, &error)) {
        ctx.err << "unfold: " << flatOut << ": writing the flat pattern failed: " << error << "\n";
        return host::kFailed;
    }
    if (!refoldOut.empty()) {
        part.ModelDb()->Reset(7);
        FoldProcessor fold(&part);
        if (!fold.Fold()) {
            ctx.err << "unfold: " << input << ": refolding failed\n";
            return host::kFailed;
        }
        if (!Save(*part.ModelDb(), thickness, refoldOut, &error)) {
            ctx.err << "unfold: " << refoldOut << ": writing the refolded model failed: " << error << "\n";
            return host::kFailed;
        }
    }
    return host::kOk;
}

const host::CommandRegistrar reg({"unfold", "MODEL.mdl|PART.3d [--thickness T] [--thickness-change T] [--flat OUT.mdl] [--refold OUT.mdl]",
                                  "flat pattern of a 3D model image, and the part folded again from it", 1, 9, Run});

}  // namespace

#endif  // HOST_HAS_FOLD

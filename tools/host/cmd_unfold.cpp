// unfold: the flat pattern of a bent part held as a 3D model image, and the
// part folded again from it.
//
//   unfold MODEL.mdl|PART.3d [--thickness T] [--build]
//          [--modify-bend ID R ANGLE K [--inside] [--keep] [--others]]
//          [--thickness-change T] [--outline] [--flat OUT.mdl] [--refold OUT.mdl]
//
// --build makes the flat pattern of an image as a text part gets it (bend
// strips bounded by bend lines, the part folded again). --modify-bend gives
// the 3D bend ID the radius R (outside, or inside with --inside), ANGLE
// degrees and the factor K; --keep keeps the flange positions, --others
// changes every bend like it. --outline collects the whole flat outline with
// the bend's mold lines and prints it ("outline X1 Y1 X2 Y2" or "arc CX CY R
// START SWEEP" per element, "mold X1 Y1 X2 Y2" per mold line, its extent
// and area). Images are written after every step has succeeded.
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
#include <vector>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Bend.h"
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

// The export record: outline elements by figure, export lines apart.
class OutlinePrinter : public ModelVisitor {
public:
    explicit OutlinePrinter(host::Context& ctx) : ctx_(ctx) {
        Reset(kEntity | kElements | kBeginFigure | kEndFigure);
    }
    int BeginFigure(ModelDb*, std::int32_t, FigureRecord* r, int) override {
        types_.push_back(r->Type());
        return 2;
    }
    int EndFigure(ModelDb*, std::int32_t, FigureRecord*, int) override {
        if (!types_.empty()) types_.pop_back();
        return 2;
    }
    int VisitElement(ModelDb*, std::int32_t, ElementRecord*, void* entity, int) override {
        if (!entity || types_.empty()) return 2;
        const Entity2d& e = *static_cast<const Entity2d*>(entity);
        const Point2d* s = e.StartPoint();
        if (!s) return 2;
        const Point2d t = e.EndPoint() ? *e.EndPoint() : *s;
        const int figure = types_.back();
        if (figure == 14 || figure == 18 || figure == 21) {
            for (const Point2d& p : {*s, t}) {
                lo_[0] = std::min(lo_[0], p.x());
                lo_[1] = std::min(lo_[1], p.y());
                hi_[0] = std::max(hi_[0], p.x());
                hi_[1] = std::max(hi_[1], p.y());
            }
            area_ += (s->x() * t.y() - t.x() * s->y()) / 2;
            if (Entity2d::IsArc(e.Type()) && e.Center()) {
                const Point2d c = *e.Center();
                double sweep = e.Angle();
                if (e.Type() == Entity2d::CIRCLE && std::fabs(sweep) < 1e-12) sweep = 2 * kPi;
                const double r = std::hypot(s->x() - c.x(), s->y() - c.y());
                area_ += r * r / 2 * (sweep - std::sin(sweep));
                const double start = std::atan2(s->y() - c.y(), s->x() - c.x());
                ctx_.out << "arc " << Num(c.x()) << " " << Num(c.y()) << " " << Num(r) << " "
                         << Num(start * 180 / kPi) << " " << Num(sweep * 180 / kPi) << "\n";
                // The extent of an arc reaches its extreme points.
                for (int q = 0; q < 4; ++q) {
                    const double a = q * kPi / 2;
                    double d = a - start;
                    if (sweep >= 0) {
                        while (d < 0) d += 2 * kPi;
                        while (d >= 2 * kPi) d -= 2 * kPi;
                    } else {
                        while (d > 0) d -= 2 * kPi;
                        while (d <= -2 * kPi) d += 2 * kPi;
                    }
                    if (std::fabs(d) <= std::fabs(sweep)) {
                        const double x = c.x() + r * std::cos(a), y = c.y() + r * std::sin(a);
                        lo_[0] = std::min(lo_[0], x);
                        lo_[1] = std::min(lo_[1], y);
                        hi_[0] = std::max(hi_[0], x);
                        hi_[1] = std::max(hi_[1], y);
                    }
                }
            } else {
                ctx_.out << "outline " << Num(s->x()) << " " << Num(s->y()) << " " << Num(t.x()) << " " << Num(t.y())
                         << "\n";
            }
        } else if (figure != 13) {
            ctx_.out << "mold " << Num(s->x()) << " " << Num(s->y()) << " " << Num(t.x()) << " " << Num(t.y()) << "\n";
        }
        return 2;
    }
    void Finish() {
        if (lo_[0] <= hi_[0]) ctx_.out << "extent " << Num(hi_[0] - lo_[0]) << " " << Num(hi_[1] - lo_[1]) << "\n";
        ctx_.out << "area " << Num(area_) << "\n";
    }

private:
    host::Context& ctx_;
    std::vector<int> types_;
    double lo_[2] = {1e300, 1e300}, hi_[2] = {-1e300, -1e300};
    double area_ = 0.0;
};

void PrintOutline(host::Context& ctx, ModelDb& flat, std::int32_t id) {
    ctx.out << "export flange " << id << "\n";
    OutlinePrinter printer(ctx);
    flat.WalkFlange(&printer, id, id, 2);
    printer.Finish();
}

int Run(host::Context& ctx, const host::Args& args) {
    std::string input, flatOut, refoldOut;
    double thickness = 0.0, newThickness = 0.0;
    bool haveThickness = false, changeThickness = false, build = false, outline = false;
    bool modify = false, inside = false, keep = false, others = false;
    double modifyValues[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--build") {
            build = true;
        } else if (a == "--outline") {
            outline = true;
        } else if (a == "--inside") {
            inside = true;
        } else if (a == "--keep") {
            keep = true;
        } else if (a == "--others") {
            others = true;
        } else if (a == "--modify-bend" && i + 4 < args.size()) {
            for (int k = 0; k < 4; ++k)
                if (!Number(args[i + 1 + static_cast<std::size_t>(k)], &modifyValues[k])) {
                    ctx.err << "unfold: bad bend value \"" << args[i + 1 + static_cast<std::size_t>(k)] << "\"\n";
                    return host::kUsage;
                }
            i += 4;
            if (modifyValues[0] < 1 || modifyValues[0] != std::floor(modifyValues[0]) || modifyValues[0] > 65535) {
                ctx.err << "unfold: bad bend id\n";
                return host::kUsage;
            }
            modify = true;
        } else if (a == "--thickness" && hasValue) {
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
        std::string failure;
        {
            PartTextReader reader(&part);
            result = reader.Load(f);
            failure = reader.Failure();
        }
        std::fclose(f);
        if (result == -1) {
            ctx.err << "unfold: " << input << ": Loaded file is in wrong format. File cannot be loaded!\n";
            return host::kFailed;
        }
        if (result == -3) {
            ctx.err << "unfold: " << input << ": " << failure << "\n";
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
        if (build) {
            OperationVisitor op(&part, nullptr);
            if (op.BuildFlat() != 0) {
                ctx.err << "unfold: " << input << ": flat-pattern generation failed\n";
                return host::kFailed;
            }
        } else {
            DudevuProcessor dudevu(&part);
            if (!dudevu.Dudevu(0)) {
                ctx.err << "unfold: " << input << ": flat-pattern generation failed\n";
                return host::kFailed;
            }
        }
    }
    if (modify) {
        OperationVisitor op(&part, nullptr);
        const int r = op.ModifyBend(static_cast<std::int32_t>(modifyValues[0]), modifyValues[1], inside ? 1 : 0,
                                    modifyValues[2] * kPi / 180, modifyValues[3], keep ? 1 : 0, others ? 1 : 0, 0, 0, 0);
        if (r != 0) {
            const char* text =
                r == 3    ? "Modified bend should not exceed the boundaries of flange or flanges it is connected with. "
                            "Operation canceled!"
                : r == 4  ? "Modified bend should not intersect other bends in part. Operation canceled!"
                : r == 10 ? "Modified bend need to be connected with a flange in order to obtain additional material. "
                            "Operation canceled!"
                          : "Failed to modify part. Try to decrease value for Coordinate Tolerance and try again!";
            ctx.err << "refused: " << text << "\n";
            if (!op.Failure().empty()) ctx.err << "refused: " << op.Failure() << "\n";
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
    // The records the pattern holds: the places of work records the strip
    // edits freed stay in the table but hold nothing.
    std::int32_t records = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(4)); ++id) {
        FlangeHandle h(&flat, id);
        if (h.RawId() > 0) ++records;
    }
    ctx.out << "unfold: " << input << ": thickness " << Num(thickness) << ", flange-table records " << records
            << "\n";
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(4)); ++id) {
        FlangeHandle h(&flat, id);
        if (h.RawId() <= 0) continue;
        Point2d o(0, 0);
        Vector2d x(1, 0);
        h.GetFrame2d(nullptr, nullptr, &o, &x);
        const bool bend = h.Buffer().Type() == 11;
        ctx.out << "flat " << (bend ? "BEND " : "FLANGE ") << id << " origin " << Num(o.x()) << " " << Num(o.y())
                << " dir " << Num(x.x()) << " " << Num(x.y());
        if (bend) {
            double R = 0, A = 0, k = 0;
            h.Buffer().GetBendValues(&R, &A, &k);
            // The flat record holds the outside radius of an upward bend and
            // the inside one of a downward bend; beyond a right angle the
            // setback stops at the outside radius, which Bend knows.
            const Bend values(A, R, A > 0 ? 0 : 1, k);
            ctx.out << " angle " << Num(A * 180 / kPi) << " radius " << Num(R) << " k " << Num(k) << " allowance "
                    << Num(values.Allowance(thickness)) << " deduction " << Num(values.Deduction(thickness));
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
    if (!refoldOut.empty()) {
        // Before the export record joins the flat model: it is no flange.
        part.ModelDb()->Reset(7);
        FoldProcessor fold(&part);
        if (!fold.Fold()) {
            ctx.err << "unfold: " << input << ": refolding failed\n";
            return host::kFailed;
        }
    }
    if (outline) {
        OperationVisitor op(&part, nullptr);
        const std::uint32_t id = op.CollectFlatLoops(1, 0, 0, 0);
        if (id == 0) {
            ctx.err << "unfold: " << input << ": Operation failed due internal software error!\n";
            return host::kFailed;
        }
        PrintOutline(ctx, flat, static_cast<std::int32_t>(id));
    }
    if (!flatOut.empty() && !Save(flat, thickness, flatOut, &error)) {
        ctx.err << "unfold: " << flatOut << ": writing the flat pattern failed: " << error << "\n";
        return host::kFailed;
    }
    if (!refoldOut.empty()) {
        if (!Save(*part.ModelDb(), thickness, refoldOut, &error)) {
            ctx.err << "unfold: " << refoldOut << ": writing the refolded model failed: " << error << "\n";
            return host::kFailed;
        }
    }
    return host::kOk;
}

const host::CommandRegistrar reg({"unfold", "MODEL.mdl|PART.3d [--thickness T] [--build] [--modify-bend ID R ANGLE K [--inside] [--keep] [--others]] "
                                  "[--thickness-change T] [--outline] [--flat OUT.mdl] [--refold OUT.mdl]",
                                  "flat pattern of a 3D model image or text part, bend and thickness edits, the export outline",
                                  1, 20, Run});

}  // namespace

#endif  // HOST_HAS_FOLD

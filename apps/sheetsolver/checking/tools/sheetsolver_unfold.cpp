// sheetsolver-unfold: the automatic unfold of an imported wireframe without
// the SheetSolver windows. It loads a wireframe text file (.imp), sets the
// base flange from two of its records (the line on the outer side of the
// material, then the one on the inner side), runs the unfold with the check
// tables and prints the flanges, bends and the flat pattern's size; or it
// resumes a model image saved by an earlier run (--load).
//
// Exit status: 0 the run ended, 2 it stopped on an issue, 1 an error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "apps/import/readers/ImpOut.h"
#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/CheckerImageBlock.h"
#include "apps/sheetsolver/checking/IssueTexts.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/UnfoldModels.h"
#include "apps/sheetsolver/files/PartFileWindow.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Arc3d.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Line3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/WireframeReader.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"

namespace {

constexpr const char* kUsage =
    "usage: sheetsolver-unfold PART.imp --base I,J [--tables DIR] [--neutral-axis K]\n"
    "                          [--cutouts off|thick|thin] [--resolve ask|first]\n"
    "                          [--save OUT.mdl] [--flat OUT.imp] [--json OUT.json]\n"
    "       sheetsolver-unfold --load IN.mdl [the same options but --base]\n";

struct Options {
    std::string part, load, tables, save, flat, json;
    long outer = 0, inner = 0;
    double k = 0.44;
    int cutouts = 2;
    bool first = false;
};

// The issues shown: the run stops at each (the answer is always 0), the
// tool answers with the chosen resolution.
class Sink : public ModelVisitor {
public:
    int ReportIssue(std::int32_t, std::int32_t, void* problem, int kind) override {
        if (kind == 0 && problem) {
            auto* issue = static_cast<CheckIssue*>(problem);
            codes.push_back(issue->Code());
            messages.push_back(issue->MessageId());
            details.push_back(issue->Detail());
        }
        return 0;
    }
    std::vector<int> codes, messages;
    std::vector<std::string> details;
};

bool ParseBase(const std::string& text, long* a, long* b) {
    char* end = nullptr;
    *a = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != ',') return false;
    const char* second = end + 1;
    *b = std::strtol(second, &end, 10);
    return end != second && *end == '\0' && *a > 0 && *b > 0;
}

bool ParseArgs(int argc, char** argv, Options* o, std::string* error) {
    bool base = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--base") {
            if (!value(&v)) return false;
            if (!ParseBase(v, &o->outer, &o->inner)) {
                *error = "--base takes two record numbers I,J";
                return false;
            }
            base = true;
        } else if (a == "--tables") {
            if (!value(&o->tables)) return false;
        } else if (a == "--neutral-axis") {
            if (!value(&v)) return false;
            char* end = nullptr;
            o->k = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end || !std::isfinite(o->k) || o->k < 0 || o->k > 1) {
                *error = "--neutral-axis takes a factor from 0 to 1";
                return false;
            }
        } else if (a == "--cutouts") {
            if (!value(&v)) return false;
            if (v == "off") o->cutouts = 0;
            else if (v == "thick") o->cutouts = 2;
            else if (v == "thin") o->cutouts = 6;
            else {
                *error = "--cutouts takes off, thick or thin";
                return false;
            }
        } else if (a == "--resolve") {
            if (!value(&v)) return false;
            if (v != "ask" && v != "first") {
                *error = "--resolve takes ask or first";
                return false;
            }
            o->first = v == "first";
        } else if (a == "--save") {
            if (!value(&o->save)) return false;
        } else if (a == "--flat") {
            if (!value(&o->flat)) return false;
        } else if (a == "--json") {
            if (!value(&o->json)) return false;
        } else if (a == "--load") {
            if (!value(&o->load)) return false;
        } else if (!a.empty() && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else if (o->part.empty()) {
            o->part = a;
        } else {
            *error = "one part file only";
            return false;
        }
    }
    if (o->load.empty() == o->part.empty()) {
        *error = "give either PART.imp with --base or --load IN.mdl";
        return false;
    }
    if (!o->part.empty() && !base) {
        *error = "PART.imp needs --base I,J";
        return false;
    }
    if (!o->load.empty() && base) {
        *error = "--load resumes with the base lines kept in the image; --base does not apply";
        return false;
    }
    return true;
}

bool HasTables(const std::filesystem::path& folder) {
    for (const char* name : {"pctable1.dat", "pctable2.dat", "pcerror.dat"})
        if (!std::filesystem::is_regular_file(folder / name)) return false;
    return true;
}

// --tables, else the PCHECK_PATH setting, else C:\korven3d\sys when it
// holds the tables, else the ones shipped beside the program.
std::string CheckFolder(const Options& o) {
    if (!o.tables.empty()) return plat::MapPath(o.tables).string();
    const std::string setting = win::GetProfileString("Morvalen", "PCHECK_PATH", "");
    if (!setting.empty()) return plat::MapPath(setting).string();
    const std::filesystem::path standard = plat::MapPath("C:\\korven3d\\sys");
    if (HasTables(standard)) return standard.string();
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "sheetsolver").string();
}

bool LoadWireframe(const std::string& path, ModelDb& db, std::vector<std::int32_t>* ids, std::string* error) {
    imp::GeomList list;
    imp::WireframeLoad load;
    // A folder read as a file reads as empty: said as what it is.
    std::error_code ec;
    const std::filesystem::path file = plat::MapPath(path);
    if (std::filesystem::is_directory(file, ec)) {
        *error = path + ": is a folder, not a wireframe file";
        return false;
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        *error = path + ": no such file";
        return false;
    }
    if (!imp::LoadWireframeFile(file.string(), list, imp::WireframeRule::Exporter, &load)) {
        *error = path + ": " + load.error;
        return false;
    }
    // A line or an arc of the list as an element; false for other records.
    auto make = [&list](int k, Entity3d& e) {
        if (k == imp::GLINE) {
            std::unique_ptr<Line3d> l(list.MakeLine3d());
            e.SetLine(l->StartPoint(), l->EndPoint());
        } else if (k == imp::GARC) {
            std::unique_ptr<Arc3d> a(list.MakeArc3d());
            Vector3d n = a->Normal();
            n.Normalize();
            if (!e.SetArcByAxis(a->StartPoint(), a->Loc(), n * a->Angle())) e.SetPoint(a->StartPoint());
        } else {
            return false;
        }
        return true;
    };
    // The file is read whole before the part takes its elements: the bin
    // tree's root grows for all their boxes at once, instead of the tree
    // being built again each time the loading part outgrows its root.
    // (Each element is made again as it enters, when the tolerances have
    // followed the part's size as far as the elements before it.)
    std::vector<Box3d> boxes;
    list.Rewind();
    for (int k = list.NextElement(0); k != imp::GDONE; k = list.NextElement(0)) {
        Entity3d e;
        if (!make(k, e)) continue;
        ExtendBox3d(boxes.emplace_back(), e);
    }
    db.PlanRoot(boxes);
    std::int32_t none = 0;
    list.Rewind();
    for (int k = list.NextElement(0); k != imp::GDONE; k = list.NextElement(0)) {
        Entity3d e;
        if (!make(k, e)) continue;
        db.SetCurrent(&none, &none, &none);
        const std::int32_t id = db.AddElement3d(e, 1, 1);
        if (id <= 0) {
            *error = path + ": the model cannot take more elements";
            return false;
        }
        ids->push_back(id);
    }
    db.SetCurrent(&none, &none, &none);
    if (ids->empty()) {
        *error = path + ": holds no lines or arcs";
        return false;
    }
    return true;
}

int CountRecords(ModelDb& db, int type, std::vector<std::string>* lines) {
    int n = 0;
    JournalledStore* s = db.Table(4);
    for (std::uint32_t i = 1; s && i <= s->Count(); ++i) {
        std::int32_t state = 0;
        s->TrailerWords(static_cast<std::int32_t>(i), &state, nullptr);
        if (state > 0) continue;
        FlangeHandle h(&db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0 || h.Buffer().Type() != type) continue;
        ++n;
        if (lines) {
            char buf[160];
            if (type == 11)
                std::snprintf(buf, sizeof buf, "bend %u: angle %.4f deg, radius %.4f, neutral axis %.4f, parent %u", i,
                              h.Buffer().Angle() * 180.0 / 3.14159265358979323846, h.Buffer().Radius(),
                              h.Buffer().NeutralAxis(), h.Buffer().Parent());
            else
                std::snprintf(buf, sizeof buf, "flange %u: parent %u", i, h.Buffer().Parent());
            lines->push_back(buf);
        }
    }
    return n;
}

bool FlatSize(ModelDb* flat, double* w, double* h) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool any = false;
    for (std::uint32_t i = 1; flat && i <= flat->Count(1); ++i) {
        Entity2d e;
        if (!flat->ReadElementEntity2d(&e, static_cast<std::int32_t>(i), 0, nullptr) || !e.StartPoint()) continue;
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const Point2d q = e.PointAt(t);
            x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
            y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
            any = true;
        }
    }
    *w = any ? x1 - x0 : 0.0;
    *h = any ? y1 - y0 : 0.0;
    return any;
}

std::string FlatText(ModelDb* flat) {
    std::string text;
    for (std::uint32_t i = 1; flat && i <= flat->Count(1); ++i) {
        Entity2d e;
        if (!flat->ReadElementEntity2d(&e, static_cast<std::int32_t>(i), 0, nullptr) || !e.StartPoint()) continue;
        const Point2d s = *e.StartPoint();
        if (e.Center() && e.Type() != Entity2d::LINE && e.Type() != Entity2d::POINT) {
            const Point2d c = *e.Center();
            const double sweep = e.Angle();
            const Vector3d sv(s.x() - c.x(), s.y() - c.y(), 0);
            text += imp::FormatArcRecord(2, Point3d(c.x(), c.y(), 0), Vector3d(0, 0, sweep < 0 ? -1 : 1), sv,
                                         sv.Length(), std::fabs(sweep == 0 ? 2 * 3.14159265358979323846 : sweep));
        } else if (e.EndPoint()) {
            const Point2d t = *e.EndPoint();
            text += imp::FormatLineRecord(1, Point3d(s.x(), s.y(), 0), Vector3d(t.x() - s.x(), t.y() - s.y(), 0));
        }
    }
    return text;
}

// The model image as the part files write it, made in memory (a seekable
// temporary stream) so that it joins the run's other outputs.
bool ModelImage(sheetfiles::PartFiles& files, std::string* image) {
    std::FILE* f = std::tmpfile();
    if (!f) return false;
    bool ok = files.WriteModel(f) == 1 && std::fflush(f) == 0 && std::fseek(f, 0, SEEK_SET) == 0;
    char chunk[65536];
    for (std::size_t n; ok && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) image->append(chunk, n);
    ok = ok && !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The part window's side of the model image: the two base lines (kind 1 the
// outer, kind 0 the inner) and the window's name, as the program writes them.
struct ImageWindow : PartFileWindow {
    std::uint32_t refs[2] = {0, 0};
    win::CWnd* Owner() override { return nullptr; }
    std::uint32_t Reference(int kind) override { return kind == 0 || kind == 1 ? refs[kind] : 0; }
    void SetReference(int kind, std::uint32_t id) override {
        if (kind == 0 || kind == 1) refs[kind] = id;
    }
    void SetReferencesRestored(int) override {}
    std::string WindowName() override { return "Main Graphics Window"; }
};

std::string IssueLine(int code, int message, const std::string& detail) {
    const char* title = IssueText(message);
    std::string text;
    int lines = 0;
    if (!title || !CheckIssue::FormatTitle(title, code, &text, &lines)) text = title ? title : "";
    std::string out = "issue " + std::to_string(code) + ": " + text;
    const char* description = IssueText(message + 1);
    if (!detail.empty())
        out += " - " + detail;
    else if (description)
        out += " - " + std::string(description);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // The run builds its models in one go and ends: page faults, not the
    // unfold, would be most of a large part's time without a heap readied
    // for them (a part of 500 bends with cut-outs takes some 20 MB).
    plat::ReserveHeap(std::size_t{32} << 20);
    Options o;
    std::string error;
    if (!ParseArgs(argc, argv, &o, &error)) {
        std::fprintf(stderr, "sheetsolver-unfold: %s\n%s", error.c_str(), kUsage);
        return 1;
    }
    ToleranceSet tolerances(0.001, 1e-6, 1e-6, 1e-6, 0.05);
    GlobalToleranceSet = &tolerances;

    const std::string folder = CheckFolder(o);
    if (!HasTables(folder)) {
        std::fprintf(stderr, "sheetsolver-unfold: the check tables are missing in %s\n", folder.c_str());
        return 1;
    }
    unfoldprofile::UnfoldModels models;
    std::unique_ptr<ModelDb>& db = models.part;
    std::unique_ptr<ModelDb>& flat = models.flat;
    std::vector<std::int32_t> ids;
    if (!o.part.empty()) {
        if (!LoadWireframe(o.part, *db, &ids, &error)) {
            std::fprintf(stderr, "sheetsolver-unfold: %s\n", error.c_str());
            return 1;
        }
    }
    PartModel model(db.get(), flat.get());
    Sink sink;
    PartChecker checker(&model, &sink, folder);
    checker.SetBendDefaults(o.k, 0);
    checker.OnEvent(o.cutouts);
    // Model images are read and written by the program's own part files.
    win::SetMessageBoxHook([](win::HWND, const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "sheetsolver-unfold: %s\n", text.c_str());
        return 1;
    });
    ImageWindow window;
    CheckerImageBlock block(&checker);
    sheetfiles::PartFiles files(nullptr, &model, &block, &window);
    int result = 0;
    if (!o.part.empty()) {
        if (o.outer > static_cast<long>(ids.size()) || o.inner > static_cast<long>(ids.size())) {
            std::fprintf(stderr, "sheetsolver-unfold: --base: the file has %zu records\n", ids.size());
            return 1;
        }
        if (!checker.SetBaseFlange(ids[o.outer - 1], ids[o.inner - 1])) {
            std::fprintf(stderr,
                         "sheetsolver-unfold: The two geometries are not parallel or have different length and "
                         "therefore are inappropriate for base flange. Select other geometries!\n");
            return 1;
        }
        window.refs[1] = static_cast<std::uint32_t>(ids[o.outer - 1]);
        window.refs[0] = static_cast<std::uint32_t>(ids[o.inner - 1]);
        result = checker.Dudevu(1);
    } else {
        if (!files.LoadModel(o.load)) {
            std::fprintf(stderr, "sheetsolver-unfold: %s: not a model image\n", o.load.c_str());
            return 1;
        }
        // An image of version 1 keeps no thickness: it is the distance
        // between the two base lines, the first members of the base
        // flange's outer and inner outline.
        if (model.Thickness() <= 0) {
            FlangeHandle root(db.get(), 1);
            const EntityRef face = root.Id() > 0 ? root.Buffer().FirstFigure() : EntityRef();
            root.Release(0);
            Point3d ends[2];
            bool found = face.Table() == 2;
            for (int side = 0; side < 2 && found; ++side) {
                int dir = 0;
                const std::int32_t border = db->ChildFigureOfType(14 + side, face.Id(), &dir);
                ModelCursor c(1);
                int d = 2;
                Entity3d e;
                found = border > 0 && db->ContourFirst(border, &d, &c) > 0 && db->GetEntity3d(&e, d, &c) &&
                        e.StartPoint();
                if (found) ends[side] = *e.StartPoint();
                c.ReleaseAll();
            }
            if (found) model.SetThickness(Distance3d(ends[0], ends[1]));
        }
        if (model.Thickness() <= 0) {
            std::fprintf(stderr, "sheetsolver-unfold: %s: no base flange to take the thickness from\n", o.load.c_str());
            return 1;
        }
        checker.OnEvent(o.cutouts);
        result = checker.Dudevu(2048);
    }
    // --resolve first: each issue is answered with its first resolution.
    for (int round = 0; o.first && result == 0 && round < 10000; ++round) {
        CheckIssue* issue = checker.Tables()->Issue();
        if (!issue || issue->Code() == 0) break;
        int firstBit = 0;
        const int code = issue->Code();
        CheckIssue probe(issue->Path());
        if (!probe.Load(code, &firstBit) || firstBit == 2) break;
        result = checker.Dudevu(firstBit);
    }

    std::vector<std::string> flanges, bends;
    const int nFlanges = CountRecords(*db, 9, &flanges);
    const int nBends = CountRecords(*db, 11, &bends);
    double fw = 0, fh = 0;
    const bool hasFlat = FlatSize(flat.get(), &fw, &fh);
    std::printf("result %d\n", result);
    {
        const Box3d& box = db->Extent();
        std::printf("thickness %.4f\npart box %.4f %.4f %.4f %.4f %.4f %.4f\n", model.Thickness(), box.Min().x(),
                    box.Min().y(), box.Min().z(), box.Max().x(), box.Max().y(), box.Max().z());
    }
    for (const std::string& l : flanges) std::printf("%s\n", l.c_str());
    for (const std::string& l : bends) std::printf("%s\n", l.c_str());
    if (hasFlat) std::printf("flat pattern %.4f x %.4f\n", std::min(fw, fh), std::max(fw, fh));
    for (std::size_t i = 0; i < sink.codes.size(); ++i)
        std::printf("%s\n", IssueLine(sink.codes[i], sink.messages[i], sink.details[i]).c_str());

    // The outputs of the run appear together or not at all: each is made
    // whole first, and none replaces its target until all could be written.
    bool ok = true;
    std::vector<plat::FileOutput> outputs;
    if (!o.flat.empty()) outputs.push_back({plat::MapPath(o.flat), FlatText(flat.get())});
    if (!o.save.empty()) {
        std::string image;
        if (!ModelImage(files, &image)) {
            error = o.save + ": the model image could not be written";
            ok = false;
        } else {
            outputs.push_back({plat::MapPath(o.save), std::move(image)});
        }
    }
    if (ok && !o.json.empty()) {
        std::ostringstream j;
        j << "{\n  \"result\": " << result << ",\n  \"flanges\": " << nFlanges << ",\n  \"bends\": " << nBends
          << ",\n  \"issues\": [";
        for (std::size_t i = 0; i < sink.codes.size(); ++i) j << (i ? ", " : "") << sink.codes[i];
        char k[64];
        std::snprintf(k, sizeof k, "%.6g", o.k);
        j << "],\n  \"neutral_axis\": " << k;
        if (hasFlat) {
            char size[96];
            std::snprintf(size, sizeof size, ",\n  \"flat\": [%.6f, %.6f]", std::min(fw, fh), std::max(fw, fh));
            j << size;
        }
        j << "\n}\n";
        outputs.push_back({plat::MapPath(o.json), j.str()});
    }
    std::string why;
    if (ok && !outputs.empty() && !plat::WriteFilesAtomic(outputs, &why)) {
        error = "the outputs cannot be written: " + why;
        ok = false;
    }
    GlobalToleranceSet = nullptr;
    if (!ok) {
        std::fprintf(stderr, "sheetsolver-unfold: %s\n", error.c_str());
        return 1;
    }
    return result == 0 ? 2 : 0;
}

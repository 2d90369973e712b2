// sheetsolver-render: draws a part file (.3d, .mdl or .imp) offscreen into
// a PNG, for people and for checks: the whole model in its layer colours,
// or with --hidden the hidden-line display, and on request a linear
// dimension and a note, whose texts --texts prints.
//
//   sheetsolver-render PART --out OUT.png [--size WxH]
//     [--eye X,Y,Z --up X,Y,Z --centre X,Y,Z --scale S] [--hidden]
//     [--thickness on|off] [--cutouts on|off] [--colors on|off]
//     [--units in|mm] [--dim linear P1 P2 DIR TEXT] [--note TEXT P]
//     [--texts] [--bench N] [--info]
//
// The view's Z axis points from the scene toward the eye direction, Y is
// up made perpendicular to it, X = Y x Z; without --centre and --scale the
// model is fitted. --bench N prints the build time and the mean of N
// redraws in milliseconds. --info prints the part's thickness, the box of
// its geometry and the size of its flat pattern.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/sheetsolver/display/dimensions/DimensionSet.h"
#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"
#include "apps/sheetsolver/display/hidden/HiddenLineView.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "lib/strokefont/FontPath.h"
#include "apps/sheetsolver/display/view/ModelTextTarget.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Crt.h"
#include "platform/win/Dialog.h"

using namespace sheetdisplay;

namespace {

// Returns the exit code, so Parse can pass it straight on. Code 2 stands for unusable arguments, 1
// for a part that cannot be loaded or a picture that cannot be written.
int Usage() {
    std::cerr << "usage: sheetsolver-render PART (.3d, .mdl or .imp) --out OUT.png [--size WxH]\n"
                 "  [--eye X,Y,Z --up X,Y,Z --centre X,Y,Z --scale S] [--hidden]\n"
                 "  [--thickness on|off] [--cutouts on|off] [--colors on|off] [--units in|mm]\n"
                 "  [--dim linear P1 P2 DIR TEXT] [--note TEXT P] [--texts] [--bench N] [--info]\n";
    return 2;
}

// Accepts a string only if all of it is one finite number: "12x" is refused because a character is
// left over. *out is not touched on failure.
bool Number(const std::string& s, double* out) {
    std::size_t used = 0;
    double v = 0;
    if (!plat::ParseDouble(s, v, &used) || used != s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Reads "X,Y,Z" and writes *out only when all three numbers are good.
bool Triple(const std::string& s, Vector3d* out) {
    double v[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = s.find(',', start);
        // The last part takes the rest of the string, so "1,2,3,4" hands "3,4" to Number as one
        // value. When a comma is missing the count is huge, but substr cuts it to the string's end
        // and the next line refuses the text.
        const std::string part = s.substr(start, i < 2 ? comma - start : std::string::npos);
        if ((i < 2 && comma == std::string::npos) || !Number(part, &v[i])) return false;
        start = comma + 1;
    }
    *out = Vector3d(v[0], v[1], v[2]);
    return true;
}

bool Point(const std::string& s, Point3d* out) {
    Vector3d v;
    if (!Triple(s, &v)) return false;
    *out = Point3d(v.x(), v.y(), v.z());
    return true;
}

// Writes 1 or 0, which leaves the starting value -1 in Options to mean that the option was not
// given.
bool OnOff(const std::string& s, int* out) {
    if (s == "on") return *out = 1, true;
    if (s == "off") return *out = 0, true;
    return false;
}

// Packs red into the lowest byte and blue into the third: red 255, green 128, blue 0 gives
// 0x0080FF.
std::uint32_t Rgb(const ColorTable& t, int index) {
    const Color c = t.GetColor(index);
    return c.Red() | c.Green() << 8 | c.Blue() << 16;
}

// The layer colours of the normal display: outside 3, inside 6, thickness 9.
int ColourIndexOfLayer(int layer) {
    // Layers 1 to 10 are covered; any other layer gets index 0.
    switch (layer) {
    case 1: case 4: case 6: case 9: return 3;
    case 2: case 5: case 7: case 10: return 6;
    case 3: case 8: return 9;
    default: return 0;
    }
}

// The element of the part nearest to a model point (as a pick would find
// it), 0 when the model has none.
std::int32_t NearestElement(ModelDb* db, const Point3d& p) {
    // 0 can stand for no element because only ids above 0 are considered. On equal distances the
    // element found first stays, as the comparison is strict.
    std::int32_t best = 0;
    double bestDistance = 1e308;
    for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
        ElementHandle h(db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0) continue;
        Entity3d e;
        if (!h.GetEntity(&e, 0) || e.Type() < 2) continue;
        const double d = e.Distance(p);
        if (d < bestDistance) bestDistance = d, best = h.Id();
    }
    return best;
}

// The command line as read. Values that mean "not given" are -1 for the three switches and 0 for
// scale, units and bench; main then leaves the matching setting alone, fits the view or skips the
// benchmark.
struct Options {
    std::string part, out;
    int width = 800, height = 600;
    Vector3d eye{1, -2, 1.5}, up{0, 0, 1};
    Point3d centre;
    double scale = 0;
    bool haveCentre = false, hidden = false, texts = false;
    int thickness = -1, cutOuts = -1, colours = -1;
    double units = 0;
    bool dim = false;
    Point3d p1, p2, textAt;
    Vector3d dir;
    bool note = false;
    std::string noteText;
    Point3d noteAt;
    int bench = 0;
    bool info = false;
};

// Returns 0 to go on, otherwise the exit code. Each good option ends in `continue`; one with a
// missing or bad value matches no branch fully and drops to the message at the bottom of the loop.
// An option given twice keeps its last value.
int Parse(int argc, char** argv, Options* o) {
    if (argc < 2) return Usage();
    o->part = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument as the value and moves i past it, so it is not read as an
        // option in turn. `a` keeps the option's name for the error message.
        auto next = [&](std::string* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--out" && next(&o->out)) continue;
        if (a == "--size" && next(&v)) {
            // Splits "800x600" at the x. Both sides must lie in 16 to 8192, and fractions are cut
            // off by the cast.
            const std::size_t x = v.find('x');
            double w = 0, h = 0;
            if (x != std::string::npos && Number(v.substr(0, x), &w) && Number(v.substr(x + 1), &h) && w >= 16 &&
                h >= 16 && w <= 8192 && h <= 8192) {
                o->width = static_cast<int>(w), o->height = static_cast<int>(h);
                continue;
            }
        } else if (a == "--eye" && next(&v) && Triple(v, &o->eye)) {
            continue;
        } else if (a == "--up" && next(&v) && Triple(v, &o->up)) {
            continue;
        } else if (a == "--centre" && next(&v) && Point(v, &o->centre)) {
            o->haveCentre = true;
            continue;
        } else if (a == "--scale" && next(&v) && Number(v, &o->scale) && o->scale > 0) {
            continue;
        } else if (a == "--hidden") {
            o->hidden = true;
            continue;
        } else if (a == "--info") {
            o->info = true;
            continue;
        } else if (a == "--texts") {
            o->texts = true;
            continue;
        } else if (a == "--thickness" && next(&v) && OnOff(v, &o->thickness)) {
            continue;
        } else if (a == "--cutouts" && next(&v) && OnOff(v, &o->cutOuts)) {
            continue;
        } else if (a == "--colors" && next(&v) && OnOff(v, &o->colours)) {
            continue;
        } else if (a == "--units" && next(&v) && (v == "in" || v == "mm")) {
            // Factor from model lengths to shown ones: a length of 2 becomes 50.8 in mm.
            o->units = v == "in" ? 1.0 : 25.4;
            continue;
        } else if (a == "--dim" && i + 5 < argc && std::string(argv[i + 1]) == "linear" && Point(argv[i + 2], &o->p1) &&
                   Point(argv[i + 3], &o->p2) && Triple(argv[i + 4], &o->dir) && Point(argv[i + 5], &o->textAt)) {
            // Here TEXT is the point where the dimension's text goes, while in --note it is the
            // wording itself. The bound on i is tested before the arguments are read, so a short
            // command line ends in the error message.
            o->dim = true;
            i += 5;
            continue;
        } else if (a == "--note" && i + 2 < argc && Point(argv[i + 2], &o->noteAt)) {
            o->note = true;
            o->noteText = argv[i + 1];
            i += 2;
            continue;
        } else if (a == "--bench" && next(&v)) {
            double n = 0;
            // Only whole numbers from 1 to 100000 are taken, so the mean never divides by zero.
            if (Number(v, &n) && n >= 1 && n <= 100000 && n == std::floor(n)) {
                o->bench = static_cast<int>(n);
                continue;
            }
        }
        std::cerr << "sheetsolver-render: bad option " << a << "\n";
        return Usage();
    }
    if (o->out.empty()) return Usage();
    // A scale above 0 marks --scale as given, so this refuses either option without the other.
    if (o->haveCentre != (o->scale > 0)) {
        std::cerr << "sheetsolver-render: --centre and --scale go together\n";
        return 2;
    }
    return 0;
}


// Lowers the case of s only, so the suffix must be passed in lower case: "PLATE.3D" then matches
// ".3d".
bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    // Without this test s.size() - n would wrap round for a short name.
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

// Collects the strokes the font lays out.
class Strokes : public ModelVisitor {
public:
    // Every call adds to the same edge set, so the strokes of all texts gather there and main
    // draws them in one go.
    int VisitEntity3d(ModelDb*, std::int32_t, const Entity3d* e, int) override {
        if (e) edges.Add(*e, 0);
        return 1;
    }
    EdgeSet edges;
};

// The stroke font: where the part document looks for it, else the copy
// beside the program.
std::unique_ptr<StrokeFont> LoadFont(const char* program) {
    std::vector<std::string> paths = {DefaultFontPath().string()};
    std::string self = program;
    const std::size_t slash = self.rfind('/');
    // The directory comes from the program path as it was typed: "bin/sheetsolver-render" gives
    // "bin/sheetsolver/font.txt", and a name without a slash gives the current directory.
    paths.push_back((slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/sheetsolver/font.txt");
    for (const std::string& p : paths) {
        std::FILE* f = std::fopen(p.c_str(), "r");
        if (!f) continue;
        auto font = std::make_unique<StrokeFont>(f, 0, 1.0, 1.0, 0.0, 0, 0, 0, 0, p.c_str());
        // A file that opens but does not load as a font is passed over for the next path. When
        // none works the result is null, and main goes on without drawing the texts.
        if (font->Loaded()) return font;
    }
    return nullptr;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

// The order of the steps matters. The settings and tolerances are in place before the part is
// loaded, the view is set before anything is drawn or sized by its scale, and the dimensions come
// after the part so that they are drawn over it. The picture is saved last.
int main(int argc, char** argv) {
    Options o;
    if (const int r = Parse(argc, argv, &o)) return r;
    // Messages of the loads go to stderr; nothing waits for an answer.
    win::SetMessageBoxHook([](win::HWND, const std::string& text, const std::string&, unsigned) {
        std::cerr << "sheetsolver-render: " << text << "\n";
        return 1;
    });
    AppSettings settings;
    // Only switches given on the command line replace the values AppSettings starts with.
    if (o.thickness >= 0) settings.SetDisplayThickness(o.thickness);
    if (o.cutOuts >= 0) settings.SetDisplayCutOuts(o.cutOuts);
    if (o.colours >= 0) settings.SetDisplayColors(o.colours);
    if (o.units > 0) settings.SetUnitsFactor(o.units);
    ToleranceSet tolerances(0.001, 1e-6, 1e-6, 1e-6, 0.05);
    // The global points at a local of main, so it is good only until main returns.
    GlobalToleranceSet = &tolerances;

    PartModel part(nullptr, nullptr);
    part.SetModelDb(nullptr);
    part.SetFlatDb(nullptr);
    sheetfiles::PartFiles files(nullptr, &settings, nullptr, &part, nullptr);
    int loaded = 0;
    // The suffix alone picks the reader. Each of these loads returns 0 for failure, the reverse of
    // PartTextReader::Load, where 0 is success.
    if (EndsWith(o.part, ".3d"))
        loaded = files.LoadPartText(o.part);
    else if (EndsWith(o.part, ".mdl"))
        loaded = files.LoadModel(o.part);
    else if (EndsWith(o.part, ".imp"))
        loaded = files.ReadImported(o.part);
    else {
        std::cerr << "sheetsolver-render: " << o.part << ": not a .3d, .mdl or .imp file\n";
        return 1;
    }
    // Whatever the load left in the global, the steps from here on use this tool's tolerances.
    GlobalToleranceSet = &tolerances;
    if (!loaded || !part.ModelDb() || !part.ModelDb()->HasRecords(1)) {
        std::cerr << "sheetsolver-render: " << o.part << ": the part could not be loaded\n";
        return 1;
    }
    ModelDb* db = part.ModelDb();
    if (o.info) {
        // The part as read: thickness, the box of its 3D geometry and the
        // size of its flat pattern (developed here when the file has none).
        const Box3d& box = db->Extent();
        std::printf("thickness %.4f\npart box %.4f %.4f %.4f %.4f %.4f %.4f\n", part.Thickness(), box.Min().x(),
                    box.Min().y(), box.Min().z(), box.Max().x(), box.Max().y(), box.Max().z());
        ModelDb* flat = part.FlatDb();
        // The flat pattern is worked out only if the file brought none and the model has flange
        // records to unfold.
        if (flat && !flat->HasRecords(1) && db->HasRecords(4))
            DudevuProcessor(&part).Dudevu(settings.ConsiderBendTables());
        // The box starts inside out, so the first point sets all four limits, and x1 >= x0 later
        // tells whether there was any point.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (std::uint32_t i = 1; flat && i <= flat->Count(1); ++i) {
            Entity2d e;
            if (!flat->ReadElementEntity2d(&e, static_cast<std::int32_t>(i), 0, nullptr) || !e.StartPoint()) continue;
            // The ends are enough for a straight line; the samples between them are for curves,
            // whose extent can reach beyond their ends.
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                const Point2d q = e.PointAt(t);
                x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
                y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
            }
        }
        // The smaller side is printed first, so a pattern 80 wide and 50 high reads 50 x 80 and
        // its orientation does not matter.
        if (x1 >= x0)
            std::printf("flat pattern %.4f x %.4f\n", std::min(x1 - x0, y1 - y0), std::max(x1 - x0, y1 - y0));
    }

    HiddenLineView view(o.width, o.height);
    // With a given centre the scale is known to be above 0, as Parse accepts the two only
    // together.
    const bool viewOk = o.haveCentre ? view.SetView(o.centre, o.eye, o.up, o.scale)
                                     : view.Fit(db->Extent(), o.eye, o.up);
    if (!viewOk) {
        std::cerr << "sheetsolver-render: the eye direction is zero or parallel to up\n";
        return 2;
    }
    const ColorTable& colours = *settings.ColorTable();
    // The background goes in first because everything after it is drawn on top.
    view.FillBackground(Rgb(colours, 45));

    HiddenLineModel model;
    model.SetPartModel(&part);
    if (o.hidden) {
        model.SetSettings(&settings);
        // Only Build lies between t0 and t1. The first Draw comes after t1 and before t2, so it
        // counts neither as build time nor as a redraw.
        const auto t0 = std::chrono::steady_clock::now();
        model.Build();
        const auto t1 = std::chrono::steady_clock::now();
        model.Draw(&view);
        if (o.bench > 0) {
            const auto t2 = std::chrono::steady_clock::now();
            for (int i = 0; i < o.bench; ++i) {
                // Each round sets the settings again and draws, without calling Build here, so the
                // printed mean covers these two calls.
                model.SetSettings(&settings);
                model.Draw(&view);
            }
            const auto t3 = std::chrono::steady_clock::now();
            std::printf("faces %zu\nbuild %.3f ms\nredraw %.3f ms\n", model.FlangeIds().size() + model.BendIds().size(),
                        Ms(t1 - t0), Ms(t3 - t2) / o.bench);
        }
    } else {
        // The plain display takes the elements in record order. Each gets an edge set of its own
        // because DrawEdges takes one colour per call and the colour depends on the layer.
        for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
            ElementHandle h(db, static_cast<std::int32_t>(i));
            if (h.Id() <= 0) continue;
            Entity3d e;
            if (!h.GetEntity(&e, 0)) continue;
            EdgeSet one;
            one.Add(e, 0);
            view.DrawEdges(one, Rgb(colours, ColourIndexOfLayer(h.Buffer().Layer())));
        }
    }

    if (o.dim || o.note || o.texts) {
        // The text height below is in model units and comes from the view's scale: at 10 pixels
        // per unit it is 20 / 10 * 0.7 = 1.4, so the text has the same size on the picture at any
        // scale.
        DimensionSet set(&part, &view, &settings, 0);
        // Text sizes as the commands make them: the height of an "A" of 20
        // pixels times 0.7, arrowheads 0.2 by 0.07.
        const double h = 20.0 / view.Scale() * 0.7;
        if (o.dim) {
            // The points from the command line stand in for mouse picks: each is tied to its
            // nearest element, and 0 for either one means no dimension.
            const std::int32_t e1 = NearestElement(db, o.p1), e2 = NearestElement(db, o.p2);
            DimGraphic item;
            const std::string estimate = plat::FormatC("%.3lf", Distance3d(o.p1, o.p2) * settings.UnitsFactor());
            // Guesses the text's width from its length, with at least one character. "12.500" has
            // 6 characters, 6 * 0.8 = 4.8 is cut to 4, and with h = 1.4 the width passed on is 4 *
            // 1.4 / 0.7 = 8.
            const double chars = std::max(1.0, std::floor(estimate.size() * 0.8));
            if (e1 && e2 && set.BuildLinear(&item, e1, e2, o.p1, o.p2, o.dir, o.textAt, chars * h / 0.7, h, 0.2,
                                            0.07)) {
                // The item must be added first, since DrawLastLinear works on the last one in the
                // set.
                set.AddLinear(&item);
                set.DrawLastLinear(1);
            } else {
                // A dimension that cannot be built gives only a message; the picture is still
                // written and the exit code is unaffected.
                std::cerr << "sheetsolver-render: no linear dimension between those picks\n";
            }
        }
        if (o.note) {
            DimText text;
            if (set.MakeNoteText(&text, o.noteText.c_str(), o.noteAt, 0, h)) {
                set.AddNote(&text);
                set.DrawLastNote();
            }
        }
        // The dimension database drawn like the part, in the selection colour.
        EdgeSet drawn;
        ModelDb* ddb = set.Db();
        // Table(1) is tested before Count(1) because the set may hold no elements, as when --texts
        // is given alone.
        for (std::uint32_t i = 1; ddb->Table(1) && i <= ddb->Count(1); ++i) {
            ElementHandle hd(ddb, static_cast<std::int32_t>(i));
            Entity3d e;
            if (hd.Id() > 0 && hd.GetEntity(&e, 0)) drawn.Add(e, 0);
        }
        view.DrawEdges(drawn, Rgb(colours, 36));
        // Every text in its box, through the stroke font, as the window draws them.
        std::unique_ptr<StrokeFont> font = LoadFont(argv[0]);
        // Puts the set back to its start so that NextText runs through all of its texts.
        set.RewindAll();
        DimText text;
        Strokes strokes;
        ModelTextTarget target;
        while (set.NextText(&text)) {
            std::unique_ptr<char[]> s = text.NewString();
            if (!s) continue;
            // Printed before the font is looked at, so --texts gives its output even when no font
            // was found.
            if (o.texts) std::printf("%s\n", s.get());
            if (!font) continue;
            const MatrixT placement = text.Placement().Matrix();
            // The target is given the addresses of `strokes` and `placement`, so both must live
            // until Draw has run. It has to be set up before SetText and Draw, and again for each
            // text because the placement differs.
            target.SetTarget(*font, nullptr, &strokes, &placement);
            font->SetText(Point2d(0, 0), s.get(), static_cast<int>(std::strlen(s.get())), 0, text.Height(),
                          text.Width(), 0.0);
            font->Draw(0);
        }
        // The strokes of all the texts are drawn together, once the loop has gathered them.
        view.DrawEdges(strokes.edges, Rgb(colours, 36));
        if (!font) std::cerr << "sheetsolver-render: no stroke font: the texts are not drawn\n";
    }
    std::string error;
    if (!view.SavePng(o.out, &error)) {
        std::cerr << "sheetsolver-render: " << error << "\n";
        return 1;
    }
    // Goes to stderr, which keeps stdout for the results of --info, --texts and --bench. A
    // benchmark run leaves the line out.
    if (!o.bench) std::fprintf(stderr, "sheetsolver-render: wrote %s\n", o.out.c_str());
    return 0;
}

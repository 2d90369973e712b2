// draw and pick: the model display on a model image. The model is loaded
// into a database of its own mode and the whole of it fitted into the
// client area of an offscreen view window, inset by a tenth on every side
// (flat view, or the top view for a 3D model).
//
//   draw MODEL.mdl OUT.png [--size W H]
//     draws with a screen device whose palette gives every code black on
//     white and saves the client area as PNG.
//   pick MODEL.mdl X Y [Z] [--key [--centres] [--middles]] [--size W H]
//     the nearest element to the model point within one pixel's tolerance:
//     "element ID" (0: none), or with --key the nearest key point:
//     "key KIND element ID point X Y [Z]".
#if defined(HOST_HAS_DISPLAY) && defined(HOST_HAS_MODEL_IMAGE)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/display/view/DisplayVisitor.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/Palette.h"
#include "lib/window/ScreenDevice.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screenshot.h"
#include "tools/host/Command.h"
#include "tools/host/detail/WindowCommandText.h"

namespace {

std::string Num(double v) {
    if (std::fabs(v) < 5e-10) v = 0.0;
    return plat::FormatC("%.6f", v);
}

bool Real(const std::string& s, double& out) {
    std::size_t used = 0;
    return plat::ParseDouble(s, out, &used) && used == s.size() && std::isfinite(out);
}

// The model of an image file, in a database of the image's mode.
std::unique_ptr<ModelDb> LoadImage(host::Context& ctx, const std::string& path) {
    // A model image holds records of a part: one past the bar is refused
    // before its records are read (a tail of zeros would read as records).
    if (std::string why; !plat::WithinReadLimit(plat::MapPath(path), std::uint64_t{256} << 20, &why)) {
        ctx.err << why << "\n";
        return nullptr;
    }
    std::FILE* f = plat::FOpen(path, "rb");
    if (!f) {
        ctx.err << "cannot open " << path << "\n";
        return nullptr;
    }
    unsigned char head[24];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) {
        std::fclose(f);
        ctx.err << path << " is not a model image\n";
        return nullptr;
    }
    const int mode = head[22] | head[23] << 8;
    if (mode != 4 && mode != 8) {
        std::fclose(f);
        ctx.err << path << ": model mode " << mode << " is neither 4 nor 8\n";
        return nullptr;
    }
    std::rewind(f);
    auto db = std::make_unique<ModelDb>(mode, 6, 0.02);
    const int version = db->ReadImage(f);
    std::fclose(f);
    if (version < 1) {
        ctx.err << path << " is not a model image this reader accepts (" << version << ")\n";
        return nullptr;
    }
    return db;
}

// The whole model fitted into a client area of w x h pixels, inset by a tenth.
void FitView(DisplayVisitor& d, const ModelDb& db, int w, int h) {
    if (db.Mode() == 8)
        d.SetStandardView(-1, nullptr);  // the top view: x to the right, y up
    else
        d.SetFlatView(nullptr, nullptr);
    d.Zoom(Point2d(w / 10.0, h / 10.0), Point2d(w * 9 / 10.0, h * 9 / 10.0), 0);
}

bool SizeOption(const host::Args& args, std::size_t& i, int& w, int& h) {
    return i + 2 < args.size() && host::ParseIntArg(args[i + 1], w) && host::ParseIntArg(args[i + 2], h) && w > 0 &&
           h > 0 && w <= 8192 && h <= 8192 && (i += 2, true);
}

struct Tolerances {
    // The model image brings its own tolerances; a set must be current
    // while it is read.
    ToleranceSet set{1e-9, 1e-9, 1e-9, 1e-9, 1e-9};
    ToleranceSet* previous = GlobalToleranceSet;
    Tolerances() { SetToleranceSet(&set); }
    ~Tolerances() { SetToleranceSet(previous); }
};

int Draw(host::Context& ctx, const host::Args& args) {
    int w = 400, h = 400;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--size" && SizeOption(args, i, w, h)) continue;
        ctx.err << "draw: bad option " << args[i] << "\n";
        return host::kUsage;
    }
    Tolerances tolerances;
    std::unique_ptr<ModelDb> db = LoadImage(ctx, args[0]);
    if (!db) return host::kFailed;
    ChildAppWindow window(nullptr, 0, 2);
    win::RECT frame, client;
    win::GetWindowRect(window.GetSafeHwnd(), &frame);
    win::GetClientRect(window.GetSafeHwnd(), &client);
    win::SetWindowPos(window.GetSafeHwnd(), nullptr, 0, 0, w + (frame.right - frame.left) - client.right,
                      h + (frame.bottom - frame.top) - client.bottom,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    {
        win::HDC dc = win::GetDC(window.Handle());
        win::RECT r{0, 0, w, h};
        win::HBRUSH white = win::CreateSolidBrush(0xFFFFFF);
        win::FillRect(dc, &r, white);
        win::DeleteObject(white);
        win::ReleaseDC(window.Handle(), dc);
    }
    Palette palette;  // every element black
    for (std::size_t e = 0; e < 46; ++e) palette.SetColor(e, 0x000000);
    ScreenDevice device(&window, &palette);
    DisplayVisitor d(db.get(), nullptr);
    d.SetDevice(&device);
    FitView(d, *db, w, h);
    d.DrawAll();
    std::string error;
    if (!win::SaveWindowImage(window.Handle(), args[1], &error)) {
        ctx.err << "draw: " << error << "\n";
        return host::kFailed;
    }
    ctx.out << "drew " << db->Count(1) << " elements into " << args[1] << "\n";
    return host::kOk;
}

int Pick(host::Context& ctx, const host::Args& args) {
    int w = 400, h = 400;
    double x = 0, y = 0, z = 0;
    if (!Real(args[1], x) || !Real(args[2], y)) return host::kUsage;
    std::size_t i = 3;
    bool hasZ = false;
    if (i < args.size() && Real(args[i], z)) hasZ = true, ++i;
    bool key = false, centres = false, middles = false;
    for (; i < args.size(); ++i) {
        if (args[i] == "--key") key = true;
        else if (args[i] == "--centres") centres = true;
        else if (args[i] == "--middles") middles = true;
        else if (args[i] == "--size" && SizeOption(args, i, w, h)) continue;
        else {
            ctx.err << "pick: bad option " << args[i] << "\n";
            return host::kUsage;
        }
    }
    if ((centres || middles) && !key) return host::kUsage;
    Tolerances tolerances;
    std::unique_ptr<ModelDb> db = LoadImage(ctx, args[0]);
    if (!db) return host::kFailed;
    DisplayVisitor d(db.get(), nullptr);
    FitView(d, *db, w, h);
    const double tolerance = d.PixelsToModel(1.0);
    const bool flat = db->Mode() != 8;
    if (!key) {
        const std::int32_t id = flat ? d.PickNearestFlat(Point2d(x, y), tolerance)
                                     : d.PickNearest(Point3d(x, y, hasZ ? z : 0.0), tolerance);
        ctx.out << "element " << id << "\n";
        return host::kOk;
    }
    EntityRef ref;
    if (flat) {
        const Point2d p = d.PickKeyPointFlat(Point2d(x, y), tolerance, centres, middles, &ref);
        ctx.out << "key " << ref.Table() << " element " << ref.Id() << " point " << Num(p.x()) << " " << Num(p.y())
                << "\n";
    } else {
        const Point3d p = d.PickKeyPoint(Point3d(x, y, hasZ ? z : 0.0), tolerance, centres, middles, &ref);
        ctx.out << "key " << ref.Table() << " element " << ref.Id() << " point " << Num(p.x()) << " " << Num(p.y())
                << " " << Num(p.z()) << "\n";
    }
    return host::kOk;
}

const host::CommandRegistrar drawReg(host::detail::WithRun(host::detail::kDrawText, Draw));
const host::CommandRegistrar pickReg(host::detail::WithRun(host::detail::kPickText, Pick));

}  // namespace

#endif

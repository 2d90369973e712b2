// The unloader library (PickArm) from the command line:
//
//   unloader-record IN VERSION [--save OUT]
//       reads the unloader's binary record written by a host file of that
//       version into a fresh unloader (id 0, default settings) and prints
//       its settings, arms and cups one per line; --save writes the record
//       again to OUT. Exit 1 when the record cannot be read.
//   unloader-pick IN VERSION PARTS [YLIMIT]
//       the unloader of the record picks every part of PARTS, a text file of
//       lines "ID LEFT BOTTOM RIGHT TOP REFX REFY" (a rectangle on the sheet
//       and the reference position relative to its bottom-left corner; '#'
//       starts a comment). A cup is on a part when its circle lies inside
//       the rectangle. The arms search up to YLIMIT, by default each part's
//       top, on the outer track. Prints each part's arm locations and the
//       cups switched on.
#ifdef HOST_HAS_PICKARM

#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"
#include "tooling/pickarm/TkManager.h"
#include "tooling/pickarm/TkUnloader.h"

namespace {
using namespace pickarm;

std::string G(double v) { return plat::FormatC("%g", v); }

// A whole word as a number.
bool Number(const std::string& text, double& out) {
    std::size_t used = 0;
    return plat::ParseDouble(text, out, &used) && used == text.size();
}

// Reads the record into a new unloader attached to the manager.
bool LoadRecord(host::Context& ctx, const std::string& path, const std::string& versionText) {
    int version = 0;
    if (!host::ParseIntArg(versionText, version) || version < -32768 || version > 32767) {
        ctx.err << "error: VERSION must be a 16-bit number: " << versionText << "\n";
        return false;
    }
    std::FILE* f = plat::FOpen(path, "rb");
    if (!f) {
        ctx.err << "error: cannot open " << path << "\n";
        return false;
    }
    TkManager* m = TkManager::GetSingleton();
    m->AttachUnloader(new TkUnloader(0));
    const bool ok = m->LoadUnloader(f, static_cast<short>(version));
    std::fclose(f);
    if (!ok) ctx.err << "error: " << path << ": the unloader record could not be read (version " << version << ")\n";
    return ok;
}

void Print(std::ostream& out, const TkUnloader& u) {
    out << "settings cut-divided=" << u.IsCutDiv() << " auto-detect=" << u.IsAutoDetect()
        << " table=" << G(u.GetTableLength()) << "x" << G(u.GetTableHeight())
        << " max-storage=" << G(u.GetMaxStroageHeight()) << " arm-distance=" << G(u.GetDist()) << " min="
        << G(u.GetMinDist()) << " max=" << G(u.GetMaxDist()) << " speed=" << u.GetStoredSpeed()
        << " moved-speed=" << u.GetStoredMovedSpeed() << "\n";
    out << "offsets x=" << G(u.GetXDirection()) << " y-outer=" << G(u.GetYDirectionOuter())
        << " y-centre=" << G(u.GetYDirectionCenter()) << " y-inner=" << G(u.GetYDirectionInner()) << " m383="
        << G(u.GetXDirectionM383()) << "," << G(u.GetYDirectionM383()) << " m384=" << G(u.GetXDirectionM384())
        << "," << G(u.GetYDirectionM384()) << "\n";
    for (auto a = u.GetArmsBegin(); a != u.GetArmsEnd(); ++a) {
        const TkArm& arm = **a;
        out << "arm " << arm.GetId() << " length=" << G(arm.GetLength()) << " width=" << G(arm.GetWidth())
            << " cups=" << arm.GetNumberOfCups() << "\n";
        for (auto c = arm.GetCupsBegin(); c != arm.GetCupsEnd(); ++c) {
            const TkCup& cup = **c;
            out << "cup " << arm.GetId() << "." << cup.GetId() << " group=" << cup.GetGroupId()
                << " link=" << cup.GetLinkId() << " plc=" << cup.GetPlcCode() << " model=" << cup.GetModelType()
                << " radius=" << G(cup.GetShape().GetRadius()) << " x=" << G(cup.GetShape().GetCenter().x)
                << " y=" << G(cup.GetShape().GetCenter().y) << "\n";
        }
    }
}

int RunRecord(host::Context& ctx, const host::Args& args) {
    std::string out;
    if (args.size() == 4 && args[2] == "--save") out = args[3];
    else if (args.size() != 2) return host::kUsage;
    struct Release {
        ~Release() { TkManager::Release(); }
    } release;
    if (!LoadRecord(ctx, args[0], args[1])) return host::kFailed;
    TkManager* m = TkManager::GetSingleton();
    Print(ctx.out, *m->GetUnloader());
    if (out.empty()) return host::kOk;
    plat::AtomicFile file(plat::MapPath(out));
    std::string error;
    if (!file.Open(&error) || !m->SaveUnloader(file.Stream()) || !file.Commit(&error)) {
        file.Abandon();
        ctx.err << "error: cannot write " << out << (error.empty() ? "" : ": " + error) << "\n";
        return host::kFailed;
    }
    ctx.out << "saved: " << out << "\n";
    return host::kOk;
}

// Parts are rectangles on the sheet; positions relative to a part are
// offsets from its bottom-left corner.
class SheetClient : public TkClient {
public:
    bool CupOnPart(const TkCircle& c) override {
        const TkPoint& p = c.GetCenter();
        const float r = c.GetRadius();
        return p.x - r >= part.Left() && p.x + r <= part.Right() && p.y - r >= part.Bottom() && p.y + r <= part.Top();
    }
    int PollKey() override { return 0; }
    void GetPartLocation(const TkPartInstId& id, TkPoint& out) override {
        out = TkPoint(id.PartRect().Left(), id.PartRect().Bottom());
    }
    void DrawPart(const TkPartInstId&, const TkPoint&, int) override {}
    void DrawPartRb(const TkPartInstId&, const TkPoint&) override {}
    void BeginRbDraw(int&, int&) override {}
    void EndRbDraw(int&, int&) override {}
    void PartToSheet(const TkPartInstId& id, TkPoint& p) override {
        p += TkPoint(id.PartRect().Left(), id.PartRect().Bottom());
    }
    void SheetToPart(const TkPartInstId& id, TkPoint& p) override {
        p -= TkPoint(id.PartRect().Left(), id.PartRect().Bottom());
    }
    void MapStackLocation(TkPoint&) override {}
    void LoadData() override {}
    bool IsPartShown(const TkPartInstId&) override { return true; }

    TkRect part;
};

struct PartLine {
    int id;
    float l, b, r, t, refX, refY;
};

bool ReadParts(host::Context& ctx, const std::string& path, std::vector<PartLine>& parts) {
    // A sheet's parts list is a line a part: a huge file is refused before a
    // line of it is held.
    if (std::string why; !plat::WithinReadLimit(plat::MapPath(path), std::uint64_t{64} << 20, &why)) {
        ctx.err << "error: " << why << "\n";
        return false;
    }
    std::ifstream in(plat::MapPath(path));
    if (!in) {
        ctx.err << "error: cannot open " << path << "\n";
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words;
        std::istringstream ws(line);
        for (std::string w; ws >> w;) words.push_back(w);
        if (words.empty()) continue;
        PartLine p{};
        double v[6];
        bool ok = words.size() == 7 && host::ParseIntArg(words[0], p.id);
        for (int i = 0; ok && i < 6; ++i) ok = Number(words[i + 1], v[i]);
        if (!ok) {
            ctx.err << "error: " << path << ":" << n << ": want ID LEFT BOTTOM RIGHT TOP REFX REFY\n";
            return false;
        }
        p.l = float(v[0]), p.b = float(v[1]), p.r = float(v[2]), p.t = float(v[3]), p.refX = float(v[4]),
        p.refY = float(v[5]);
        parts.push_back(p);
    }
    return true;
}

int RunPick(host::Context& ctx, const host::Args& args) {
    double yLimit = 0;
    const bool hasLimit = args.size() == 4;
    if (hasLimit && !Number(args[3], yLimit)) {
        ctx.err << "error: YLIMIT must be a number: " << args[3] << "\n";
        return host::kUsage;
    }
    std::vector<PartLine> parts;
    if (!ReadParts(ctx, args[2], parts)) return host::kFailed;
    struct Release {
        ~Release() { TkManager::Release(); }
    } release;
    if (!LoadRecord(ctx, args[0], args[1])) return host::kFailed;
    TkManager* m = TkManager::GetSingleton();
    auto* client = new SheetClient;
    m->SetClient(client);
    const TkUnloader& u = *m->GetUnloader();
    std::unique_ptr<TkUnloaderState> base(u.CreateState(0, 0));
    int picked = 0;
    for (const PartLine& p : parts) {
        TkPartInstId id(p.id, 0, 0, p.id);
        id.SetPartRect(p.l, p.b, p.r, p.t);
        client->part = id.PartRect();
        base->SetLastHitLocation(TkPoint(p.refX, p.refY));
        std::unique_ptr<TkUnloaderState> s(
            m->ComputeDefaultTkLocation(id, *base, hasLimit ? float(yLimit) : p.t, 3, 0));
        if (!s) {
            ctx.out << "part " << p.id << ": no position\n";
            continue;
        }
        ++picked;
        m->AddUnloaderOperation(TkUnloadOperation(id, *s));
        ctx.out << "part " << p.id << ":";
        for (auto a = u.GetArmsBegin(); a != u.GetArmsEnd(); ++a) {
            const TkPoint at = s->GetArmLocation((*a)->GetId());
            ctx.out << " arm " << (*a)->GetId() << " at " << G(at.x) << "," << G(at.y) << " cups";
            int on = 0;
            for (auto c = (*a)->GetCupsBegin(); c != (*a)->GetCupsEnd(); ++c)
                if (s->GetCupState((*a)->GetId(), (*c)->GetId())) ctx.out << (on++ ? "," : " ") << (*c)->GetId();
            if (on == 0) ctx.out << " none";
            ctx.out << ";";
        }
        ctx.out << "\n";
    }
    ctx.out << "picked " << picked << " of " << parts.size() << " parts\n";
    return host::kOk;
}

const host::CommandRegistrar regRecord({"unloader-record", "IN VERSION [--save OUT]",
                                        "prints an unloader's binary record (PickArm); --save writes it again", 2,
                                        4, RunRecord});
const host::CommandRegistrar regPick({"unloader-pick", "IN VERSION PARTS [YLIMIT]",
                                      "where the unloader of a record picks each part of a sheet (PickArm)", 3, 4,
                                      RunPick});

}  // namespace

#endif

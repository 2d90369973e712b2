// The turret library (TurretLayout) from the command line:
//
//   turret-layout round|rack|clamp MAXSIZE SIZE... [--png FILE]
//
// Places stations of the given sizes (numbered 1, 2, ... in order) on a
// turret whose largest station is MAXSIZE: a round turret through
// InitRoundTrtStn, a rack through InitRackTrtStn; a clamp turret places
// its stations by position, at a pitch of 1.5 MAXSIZE from a first
// position at MAXSIZE, with clamps MAXSIZE wide. Prints one line per station
// with its centre; --png draws the turret with its numbers on a page image
// (60 dots per inch) and saves it as a PNG file.
#ifdef HOST_HAS_TURRETLAYOUT

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Crt.h"
#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "platform/core/Paths.h"
#include "platform/win/Print.h"
#include "platform/win/Screenshot.h"
#include "tools/host/Command.h"
#include "tools/host/detail/WindowCommandText.h"
#include "tooling/turretlayout/TurretLayout.h"

namespace {
using turret::CTurretLayout;

bool Number(const std::string& text, double& out) {
    std::size_t used = 0;
    return plat::ParseDouble(text, out, &used) && used == text.size() && out >= 0;
}

// Draws the turret on a page-image print job through the view's device
// context form and keeps the page as the picture.
bool SavePicture(host::Context& ctx, const std::string& file) {
    win::SetPrintTarget(win::PrintTarget::Images);
    win::HDC dc = win::CreatePrinterDC();
    win::SetPrintTarget(win::PrintTarget::Automatic);
    if (!dc) {
        ctx.err << "error: no page to draw on\n";
        return false;
    }
    win::DOCINFO doc;
    doc.lpszDocName = "turret";
    doc.lpszOutput = nullptr;
    bool ok = win::StartDoc(dc, &doc) > 0 && win::StartPage(dc) > 0;
    if (ok) {
        const int w = win::GetDeviceCaps(dc, win::HORZRES);
        const int h = std::min(win::GetDeviceCaps(dc, win::VERTRES), CTurretLayout::trtType == turret::kRound ? w : w / 2);
        win::CDC cdc;
        cdc.Attach(dc);
        CTurretLayout::InitTurretView(&cdc, win::CRect(0, 0, w, h));
        CTurretLayout::DrawTrtandStn(false, 0);
        CTurretLayout::RealseStationView();
        cdc.Detach();
        ok = win::EndPage(dc) > 0 && win::EndDoc(dc) > 0;
    }
    win::DeleteDC(dc);
    // The page is kept in memory and written whole, or not at all.
    const std::vector<win::PrintedPage> pages = ok ? win::LastPrintedPages() : std::vector<win::PrintedPage>{};
    std::string error;
    if (pages.empty() || !win::SavePageImage(pages.front(), file, &error)) {
        ctx.err << "error: cannot write " << file << (error.empty() ? "" : ": " + error) << "\n";
        return false;
    }
    return true;
}

int Run(host::Context& ctx, const host::Args& args) {
    std::vector<std::string> words = args;
    std::string png;
    if (words.size() >= 2 && words[words.size() - 2] == "--png") {
        png = words.back();
        words.resize(words.size() - 2);
    }
    if (words.size() < 3) return host::kUsage;
    int kind = -1;
    if (words[0] == "round") kind = turret::kRound;
    else if (words[0] == "rack") kind = turret::kRack;
    else if (words[0] == "clamp") kind = turret::kClamp;
    double maxSize = 0;
    if (kind < 0 || !Number(words[1], maxSize)) {
        ctx.err << "error: want round|rack|clamp and a maximum station size\n";
        return host::kUsage;
    }
    struct Reset {
        ~Reset() { CTurretLayout::ResetAll(); }
    } reset;
    CTurretLayout::ResetAll();
    CTurretLayout::trtType = kind;
    CTurretLayout::maxStnSize = static_cast<float>(maxSize);
    CTurretLayout::IsviewStationNumbers = 1;
    for (std::size_t i = 2; i < words.size(); ++i) {
        double size = 0;
        if (!Number(words[i], size)) {
            ctx.err << "error: not a station size: " << words[i] << "\n";
            return host::kUsage;
        }
        auto* s = new CTurretLayout(0);
        s->m_size = static_cast<float>(size);
        s->m_ID = static_cast<int>(i - 1);
        CTurretLayout::stnList.AddTail(s);
    }
    const int count = CTurretLayout::stnList.GetCount();
    if (kind == turret::kRound) {
        CTurretLayout::InitRoundTrtStn();
    } else if (kind == turret::kRack) {
        CTurretLayout::InitRackTrtStn();
    } else {
        const float m = static_cast<float>(maxSize);
        CTurretLayout::SetInterval(m * 1.5f);
        CTurretLayout::SetClampRefLoc(m);
        CTurretLayout::stnNum = count;
        CTurretLayout::SetLength(m * 1.5f * static_cast<float>(count) + m);
        CTurretLayout::SetWidth(m * 2);
        CTurretLayout::clampWidth = m;
        CTurretLayout::clampHeight = m * 0.6f;
        CTurretLayout::InitClampTrtStn();
    }
    int n = 0;
    for (win::POSITION p = CTurretLayout::stnList.GetHeadPosition(); p;) {
        auto* s = static_cast<CTurretLayout*>(CTurretLayout::stnList.GetNext(p));
        ++n;
        CTurretLayout::InitStaNumPostion(s, n);
        float x = 0, y = 0;
        s->InqStnCenter(x, y, n);
        ctx.out << plat::FormatC("station %d radius=%.9g angle=%.9g x=%.9g y=%.9g\n", n, double(s->InqOrgRadius()),
                                 double(s->InqOrgAngle()), double(x), double(y));
    }
    if (!png.empty()) {
        if (!SavePicture(ctx, png)) return host::kFailed;
        ctx.out << "picture: " << png << "\n";
    }
    return host::kOk;
}

const host::CommandRegistrar reg(host::detail::WithRun(host::detail::kTurretLayoutText, Run));

}  // namespace

#endif

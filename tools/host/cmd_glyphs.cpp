// glyphs: trace the outlines of a text through GlyphTrace (linked, since its
// interface is a class) on a memory DC, and print its contours.
//
//   glyphs TEXT [FACE [EMHEIGHT]]
//
// The font is FACE (default "DejaVu Sans") with lfHeight -EMHEIGHT (default
// 100); the text is drawn at (0, 0). Prints "contours N", then per contour
// "contour I M" and its M vertices as "x y angle".
#ifdef HOST_HAS_GLYPHTRACE
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "geomlibs/glyphtrace/GlyphTrace.h"
#include "platform/win/Gdi.h"
#include "tools/host/Command.h"
#include "tools/host/detail/WindowCommandText.h"

namespace {

int Run(host::Context& ctx, const host::Args& args) {
  const std::string face = args.size() > 1 ? args[1] : "DejaVu Sans";
  const int em = args.size() > 2 ? std::atoi(args[2].c_str()) : 100;
  if (em <= 0) {
    ctx.err << "error: EMHEIGHT must be a positive number\n";
    return host::kUsage;
  }
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  win::HFONT font = win::CreateFont(-em, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
  win::HGDIOBJ old = win::SelectObject(dc, font);
  GlyphOutline outline;
  outline.TextOutA(dc, 0, 0, em, args[0].c_str(), static_cast<int>(args[0].size()));
  ctx.out << "contours " << outline.GetContourCount() << "\n";
  char buf[128];
  for (unsigned long i = 0; i < outline.GetContourCount(); ++i) {
    outline.GetContour(i);
    ctx.out << "contour " << i << " " << outline.GetVertexCount() << "\n";
    for (unsigned long k = 0; k < outline.GetVertexCount(); ++k) {
      const TexteVertex v = outline.GetVertex(k);
      std::snprintf(buf, sizeof buf, "%.6f %.6f %.6f\n", v.x, v.y, v.angle);
      ctx.out << buf;
    }
  }
  win::SelectObject(dc, old);
  win::DeleteObject(font);
  win::DeleteDC(dc);
  return host::kOk;
}

const host::CommandRegistrar reg(host::detail::WithRun(host::detail::kGlyphsText, Run));

}  // namespace
#endif

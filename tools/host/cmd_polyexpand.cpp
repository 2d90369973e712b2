// polyexpand: grow a part outline through PolyExpand.dll (libPolyExpand.so,
// opened by name) and print the grown polygon.
//
//   polyexpand OUTLINE.txt
//
// One instruction per line, given to the exports in file order:
//   line X0 Y0 DX DY OFFSET        AddLine
//   arc CX CY R START SWEEP OFFSET AddArc (radians)
//   accuracy A                     SetArcAccuracy
//   tolerance T                    SetConnectTolerance
//   linetype N                     SetConnOffsetLineType
// Blank lines and lines starting with # are skipped. Prints "count N" and one
// "x y" line per point, or "error: CODE" when the count is 0.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include "platform/core/AtomicFile.h"
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "geomlibs/polyexpand/PolyExpand.h"
#include "tools/host/Command.h"

namespace {

struct Api {
  decltype(&Reset) reset = nullptr;
  decltype(&AddLine) addLine = nullptr;
  decltype(&AddArc) addArc = nullptr;
  decltype(&SetArcAccuracy) accuracy = nullptr;
  decltype(&SetConnectTolerance) tolerance = nullptr;
  decltype(&SetConnOffsetLineType) lineType = nullptr;
  decltype(&GetExpandedPolygon) get = nullptr;
  decltype(&GetLastErrorCode) error = nullptr;
};

template <class F>
bool Resolve(host::Context& ctx, win::HMODULE h, const char* name, F& out) {
  out = reinterpret_cast<F>(win::GetProcAddress(h, name));
  if (!out) ctx.err << "error: " << name << " not found in PolyExpand.dll\n";
  return out != nullptr;
}

int Run(host::Context& ctx, const host::Args& args) {
  win::HMODULE h = ctx.Library("PolyExpand.dll");
  if (!h) return host::kFailed;
  Api a;
  if (!(Resolve(ctx, h, "Reset", a.reset) && Resolve(ctx, h, "AddLine", a.addLine) &&
        Resolve(ctx, h, "AddArc", a.addArc) && Resolve(ctx, h, "SetArcAccuracy", a.accuracy) &&
        Resolve(ctx, h, "SetConnectTolerance", a.tolerance) &&
        Resolve(ctx, h, "SetConnOffsetLineType", a.lineType) && Resolve(ctx, h, "GetExpandedPolygon", a.get) &&
        Resolve(ctx, h, "GetLastErrorCode", a.error)))
    return host::kFailed;
  // An outline file is a few lines: a huge one is refused before a line of
  // it is held.
  if (std::string why; !plat::WithinReadLimit(args[0], std::uint64_t{64} << 20, &why)) {
    ctx.err << "error: " << why << "\n";
    return 2;
  }
  std::ifstream in(args[0]);
  if (!in) {
    ctx.err << "error: cannot read '" << args[0] << "'\n";
    return host::kFailed;
  }
  a.reset();
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::istringstream line(text);
    std::string word;
    if (!(line >> word) || word[0] == '#') continue;
    std::vector<double> v;
    for (double d; line >> d;) v.push_back(d);
    const bool complete = line.eof();
    auto need = [&](size_t n) {
      if (complete && v.size() == n) return true;
      ctx.err << "error: " << args[0] << ":" << number << ": '" << word << "' takes " << n << " numbers\n";
      return false;
    };
    if (word == "line") {
      if (!need(5)) return host::kFailed;
      a.addLine(v[0], v[1], v[2], v[3], v[4]);
    } else if (word == "arc") {
      if (!need(6)) return host::kFailed;
      a.addArc(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (word == "accuracy") {
      if (!need(1)) return host::kFailed;
      a.accuracy(v[0]);
    } else if (word == "tolerance") {
      if (!need(1)) return host::kFailed;
      a.tolerance(v[0]);
    } else if (word == "linetype") {
      if (!need(1)) return host::kFailed;
      a.lineType(static_cast<int32_t>(v[0]));
    } else {
      ctx.err << "error: " << args[0] << ":" << number << ": unknown instruction '" << word << "'\n";
      return host::kFailed;
    }
  }
  const int32_t n = a.get(0, nullptr, nullptr);
  ctx.out << "count " << n << "\n";
  if (n == 0) {
    ctx.out << "error: " << a.error() << "\n";
    return host::kFailed;
  }
  std::vector<double> xs(n), ys(n);
  a.get(n, xs.data(), ys.data());
  char buf[64];
  for (int32_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%.6f %.6f\n", xs[i], ys[i]);
    ctx.out << buf;
  }
  return host::kOk;
}

const host::CommandRegistrar reg({"polyexpand", "OUTLINE.txt",
                                  "grow a part outline through PolyExpand.dll and print the polygon", 1, 1, Run});

}  // namespace

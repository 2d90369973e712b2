// Glyphs traced per second for a 1,000-character text.
#include <benchmark/benchmark.h>

#include <string>

#include "geomlibs/glyphtrace/GlyphTrace.h"
#include "platform/win/Gdi.h"

namespace {

void BM_TraceText(benchmark::State& state) {
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  win::HFONT font = win::CreateFont(-100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
  win::SelectObject(dc, font);
  std::string text;
  while (text.size() < 1000) text += "Sheet metal 0123456789 ";
  // The phrase has 23 characters, so the loop stops at 44 copies, 1,012 characters; the cut makes
  // it exactly 1,000.
  text.resize(1000);
  for (auto _ : state) {
    // A new object for each pass: TextOutA appends, so a shared one would keep growing.
    GlyphOutline g;
    g.TextOutA(dc, 0, 0, 100, text.c_str(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(g.GetContourCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  // The context goes first because the font is still selected into it.
  win::DeleteDC(dc);
  win::DeleteObject(font);
}
BENCHMARK(BM_TraceText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

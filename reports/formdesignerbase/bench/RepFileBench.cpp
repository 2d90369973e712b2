// Saving and loading a large template: 20 pages, 2,000 shapes, a 1 MB bitmap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "reports/formdesignerbase/BmpControl.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/TextLabel.h"

namespace {
// Fills the shared document and returns its file image, or an empty vector when the bitmap is
// refused; the size test in BM_SaveAndLoad turns that into a skipped run.
std::vector<std::uint8_t> BigTemplate() {
    using namespace fdb;
    CFormDesigner* doc = CReportFactory::InitInstance();
    doc->CreateNewReport(0);
    CFDCtrlFactory f;
    for (int p = 1; p < 20; ++p) doc->InqPageSet()->AddPage();
    for (int i = 0; i < 2000; ++i) {
        CShape* s = f.Create(i % 7);
        // The cycle runs through types 0 to 6, and a label replaces each bitmap, so the large one
        // added below is the only one in the template.
        if (i % 7 == kShapeBitmap) {
            s->Release();
            s = f.Create(kShapeTextLabel);
        }
        s->SetRect(CRect(i % 500, i % 700, i % 500 + 50, i % 700 + 30));
        doc->InqPageSet()->InqPage(i % 20)->AddPatternToTail(s);
    }
    auto* bmp = static_cast<CBmpControl*>(f.Create(kShapeBitmap));
    // A row of 512 pixels takes 1536 bytes, already a multiple of four, so the rows need no
    // padding: 1,049,088 bytes of pixels, just over 1 MB.
    std::vector<std::uint8_t> dib(40 + 512 * 683 * 3, 0x55);
    const std::uint32_t hdr[] = {40, 512, 683};
    std::memcpy(dib.data(), hdr, sizeof hdr);
    // Clearing the rest of the header also sets the compression field to 0, meaning uncompressed
    // rows.
    std::fill(dib.begin() + 12, dib.begin() + 40, 0);
    dib[12] = 1;   // planes
    dib[14] = 24;  // bits per pixel
    if (!bmp->SetPackedDib(dib)) return {};
    doc->InqPageSet()->InqPage(0)->AddPatternToTail(bmp);
    return doc->BuildImage();
}

void BM_SaveAndLoad(benchmark::State& state) {
    const std::vector<std::uint8_t> image = BigTemplate();
    fdb::CFormDesigner* doc = fdb::CFormDesigner::Instance();
    if (image.size() < (1u << 20)) {
        state.SkipWithError("the template was not built");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc->LoadFromBytes(image));
        // Shapes are edited in view units, so the loaded ones are converted before the next save,
        // and the measured time includes that.
        doc->InqPageSet()->CoordConvert_PrintToView();
        benchmark::DoNotOptimize(doc->BuildImage());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

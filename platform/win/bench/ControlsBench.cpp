// The common controls at the sizes the programs fill them: 10,000 list rows
// inserted and sorted, and a 50 x 20 grid redrawn (goal: each under 100 ms
// on one core).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/win/Afx.h"
#include "platform/win/System.h"

using namespace win;

namespace {

// SortItems hands over the two rows' item data, not their indexes or text. Comparing instead of
// subtracting avoids cutting a wide LPARAM difference down to int.
int ByData(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }

void BM_ListInsertAndSort(benchmark::State& state) {
    CWnd owner;
    owner.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr);
    CListCtrl list;
    list.Create(LVS_REPORT, RECT{0, 0, 580, 380}, &owner, 1);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    list.InsertColumn(1, "Value", LVCFMT_RIGHT, 100);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Without this, rows would pile up from pass to pass; the clearing is timed too.
        list.DeleteAllItems();
        for (int i = 0; i < n; ++i) {
            // 7919 shares no factor with 10000, so the keys are 0 to 9999 shuffled, without
            // duplicates: i = 1 gives 7919, i = 2 gives 15838 % 10000 = 5838.
            const int key = (i * 7919) % n;
            const int at = list.InsertItem(i, ("item " + std::to_string(key)).c_str());
            list.SetItemText(at, 1, std::to_string(i).c_str());
            list.SetItemData(at, static_cast<DWORD_PTR>(key));
        }
        list.SortItems(ByData, 0);
        benchmark::DoNotOptimize(list.GetItemData(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
    owner.DestroyWindow();
}
BENCHMARK(BM_ListInsertAndSort)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GridRedraw(benchmark::State& state) {
    CWnd owner;
    owner.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 1400, 1100, nullptr, nullptr);
    CGridCtrl grid;
    grid.Create(CRect(0, 0, 1380, 1080), &owner, 1);
    grid.SetRowCount(50);
    grid.SetColumnCount(20);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    // Filled before the timed loop, so formatting the texts is not measured; row 3, column 4 gets
    // "4.375000".
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 20; ++c) grid.SetItemText(r, c, std::to_string(r * 0.125 + c).c_str());
    grid.AutoSizeColumns();
    grid.SetFocusCell(3, 4);
    for (auto _ : state) {
        // UpdateWindow sends a paint only when some area is invalid, so each pass must invalidate
        // again.
        grid.Invalidate();
        grid.UpdateWindow();
    }
    owner.DestroyWindow();
}
BENCHMARK(BM_GridRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

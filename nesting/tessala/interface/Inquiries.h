// The result inquiries: read-only walks over the final layouts that a run
// left on the stock records. Layouts are numbered from 1: every stock
// sheet's layouts in list order, then every irregular stock's.
#pragma once

#include <cstdint>
#include <string>

namespace tsl {

struct NestLayout;

int32_t TotalLayouts();
// nullptr when there is no layout n. `stockName` gets the irregular stock's
// name (empty for a rectangular sheet), `xExtent`/`yExtent` the nesting area.
const NestLayout* FindLayout(int32_t n, std::string* stockName = nullptr, double* xExtent = nullptr,
                             double* yExtent = nullptr);

int32_t LayoutRepeat(int32_t n);
// At most min(maximum, 100) values into zones; the count written.
int32_t LayoutZones(int32_t n, double* zones, int32_t maximum);
int32_t LayoutGridCount(int32_t n);
bool LayoutGridText(int32_t n, int32_t g, std::string& text);

struct NestedSheetInfo {
    std::string stockName;
    double xExtent = 0, yExtent = 0;
    int32_t partCount = 0;
    double contourArea = 0, netContourArea = 0;
    double usedWidth = 0, usedHeight = 0;
};
bool NestedSheet(int32_t n, NestedSheetInfo& info);
bool NestedPart(int32_t n, int32_t j, int32_t& placements, int32_t& required, std::string& name);
int32_t TotalPartTypes();
bool TotalNestedPart(int32_t j, int32_t& nested, int32_t& required, std::string& name);

}  // namespace tsl

// The importer's string table: the texts of its prompts, messages and tool
// tips by id. The window and the run without one show the same texts.
#pragma once

#include <string>

namespace importer {
namespace strings {

inline constexpr int kStrVorda = 1600;
inline constexpr int kStrProduct = 1603;
inline constexpr int kStrWarning = 1607;
inline constexpr int kStrLayers = 1608;
inline constexpr int kStrInquire = 1609;
inline constexpr int kStrZoomWindow = 1610;
inline constexpr int kStrLayerHeaders = 1700;  // 1700-1704, column buttons 1705-1709
inline constexpr int kStrZoomIn = 1800;
inline constexpr int kStrZoomOut = 1801;
inline constexpr int kStrSaving = 1802;
inline constexpr int kStrCentering = 1804;
inline constexpr int kStrPrinting = 1815;
inline constexpr int kStrChecking = 1816;
inline constexpr int kStrProcessing = 1818;
inline constexpr int kStrProcessedEntity = 1819;
inline constexpr int kStrInvalidName = 1820;
inline constexpr int kStrSelectDelete = 1822;
inline constexpr int kStrSelectInquire = 1823;
inline constexpr int kStrNoUndo = 1824;
inline constexpr int kStrPan = 1825;
inline constexpr int kStrDisplaying = 1826;
inline constexpr int kStrNoBlocks = 1827;
inline constexpr int kStrSelectBlock = 1828;
inline constexpr int kStrInitSelection = 1829;
inline constexpr int kStrNoData = 1830;
inline constexpr int kStrBadAngle = 1831;
inline constexpr int kStrBadCoord = 1832;
inline constexpr int kStrBuilding = 1833;
inline constexpr int kStrDisplayCancelled = 1834;
inline constexpr int kStrMaybeMm = 1836;
inline constexpr int kStrMaybeInch = 1837;
inline constexpr int kStrIgesInch = 1838;
inline constexpr int kStrIgesMm = 1839;
inline constexpr int kStr3dPatterns = 1840;
inline constexpr int kStrNoFont = 1841;
inline constexpr int kStrLoadedInch = 1864;
inline constexpr int kStrBadBulge = 1865;
inline constexpr int kStrWrongFormat = 1866;
inline constexpr int kStrError = 1867;
inline constexpr int kStrRemoving = 1868;
inline constexpr int kStrRemoved = 1869;
inline constexpr int kStrRemoveFailed = 1870;
inline constexpr int kStrNoDuplicates = 1871;


}  // namespace strings
using namespace strings;

// The text of a string id as the program shows it (at most 259 characters;
// empty for an unknown id).
std::string ImportText(int id);

// Referenced by whatever needs the table, so that its registration is linked in.
int ImportStringsLinked();

}  // namespace importer

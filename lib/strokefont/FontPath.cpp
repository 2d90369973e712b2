// The stroke font's file name from the settings.
#include "lib/strokefont/FontPath.h"

#include <string>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

std::filesystem::path DefaultFontPath() {
    // A key that is absent reads as this marker, which no folder is named.
    const std::string absent = "\x01";
    const std::string folder = win::GetProfileString("Morvalen", "FONTPATH", absent);
    if (folder == absent) return plat::MapPath("\\korven3d\\morvalen\\font.txt");
    return plat::MapPath(folder + "font.txt");
}

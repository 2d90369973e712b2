// Where the part document finds the stroke font: the folder named by the
// key FONTPATH of [Morvalen] in WIN.INI with "font.txt" appended, else
// "\korven3d\morvalen\font.txt", mapped like every Windows path.
#pragma once

#include <filesystem>

std::filesystem::path DefaultFontPath();

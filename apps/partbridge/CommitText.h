// PartCommit's texts by string id (the program's string table is made from
// this list, and the export formats its progress prompts from it).
#pragma once
#include <span>

#include "platform/core/Resources.h"

namespace partbridge {

enum CommitTextId : int {
    kTxtTitle = 1603,
    kTxtNoPart3d = 1803,
    kTxtSaveFailed = 1804,
    kTxtOpenFailed = 1806,
    kTxtWriting = 1902,
    kTxtCreatingDialog = 1903,
    kTxtRemoving = 1904,
    kTxtRemoved = 1905,
    kTxtConstruction = 1906,
    kTxtBoundary = 1907,
    kTxtGenerating = 1908,
};

const char* CommitText(int id);
std::span<const plat::StringEntry> CommitTexts();

}  // namespace partbridge

// ToolRoster's exported functions: the host loads the tool catalogue, picks
// machine makers and asks for their keywords. The host is built against this
// header with the same string and list classes.
#pragma once

#include <vector>

#include "platform/core/CString.h"
#include "platform/win/AfxColl.h"
#include "tooling/toolroster/ToolInventory.h"

class CMacMfrKeywords {
public:
    CString name;
    std::vector<CString> keywords;
};

// 1 when the catalogue file was read (any earlier catalogue and selection
// are dropped first), else 0.
TOOLROSTER_API int SetXmlFile(const CString& path);
// 1 when a maker is selected whose keyword occurs in a machine name.
TOOLROSTER_API int SetFilterMachines(const win::CStringList& machineNames);
// 1 when one of the listed makers exists (names compared exactly).
TOOLROSTER_API int SetFilterMacMfrs(const win::CStringList& makerNames);
// Appends one entry per maker, in name order; out is not cleared.
TOOLROSTER_API void GetKeywordsVec(std::vector<CMacMfrKeywords>& out);
// Drops the catalogue; always 1.
TOOLROSTER_API int Reset();

// ToolRoster's exported functions: the host loads the tool catalogue, picks
// machine makers and asks for their keywords, has inventories made for the
// chosen makers, adds catalogue tools to an inventory of its own and picks
// die clearances for one tool. The host is built against this header with
// the same string, list and rectangle classes.
#pragma once

#include <vector>

#include "platform/core/CString.h"
#include "platform/win/AfxColl.h"
#include "platform/win/AfxTypes.h"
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
// Shows the inventory dialog on the selected makers (all when none is
// selected) and writes their inventories into folder on "Next >". rect
// places the dialog and receives its last screen rectangle; focusCode 2
// puts the first focus on "Next >", any other on "< Back". 1 "< Back",
// 2 "Next >", 0 "Cancel".
TOOLROSTER_API int CreateToolInvs(const CString& folder, win::CRect& rect, int focusCode);
// Reads the default catalogue (0 when it cannot be read), runs the tool
// setup wizard on the host's inventory, drops the catalogue; 1 whether the
// user finished or cancelled.
TOOLROSTER_API int MergeToolInv(const CString& machineName, toolroster::ToolInventory* inventory);
// The die clearance dialog for one tool of the host with the first maker's
// standard list (the default catalogue is read when none is loaded), values
// in millimetres when millimetres is not 0; 1 when the user applied them.
TOOLROSTER_API int AddDieClearances(toolroster::Tool* tool, int millimetres);
// Drops the catalogue; always 1.
TOOLROSTER_API int Reset();

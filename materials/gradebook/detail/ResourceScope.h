// GradeBook's resource module and the scope in which its strings and dialogs
// are looked up first.
#pragma once

#include "platform/core/CString.h"
#include "platform/win/WinDefs.h"

namespace gradebook {

// False when GradeBook_RC could not be loaded: every export then refuses.
bool ResourcesLoaded();
win::HINSTANCE ResourceModule();

// Only the outermost scope switches the resource handle and puts it back.
class ResourceScope {
public:
    ResourceScope();
    ~ResourceScope();
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;
};
void EnterResourceScope();
void LeaveResourceScope();
int ResourceScopeDepth();

// A string of the resource module ("" when missing) and a message box with it.
CString LoadText(unsigned id);
int ShowMessage(unsigned id, unsigned type = win::MB_OK);
int ShowText(const CString& text, unsigned type = win::MB_OK);

}  // namespace gradebook

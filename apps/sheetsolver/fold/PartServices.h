// PartServices: what the bend and thickness dialogs need of SheetSolver's
// part document: its settings, its status line and its message box (a box
// titled "Plianta Message" with the given text, or else the string of the
// id). The part document implements it; tests give a fake.
#pragma once

#include <cstdint>

class AppSettings;
class PromptWind;
namespace win {
class CWnd;
}

class PartServices {
public:
    virtual ~PartServices() = default;
    virtual AppSettings* Settings() = 0;
    // Null when the document shows no status line.
    virtual PromptWind* StatusLine() = 0;
    virtual void ShowMessage(win::CWnd* owner, std::int32_t stringId, const char* text) = 0;
};

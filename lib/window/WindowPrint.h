// The print job: one page at a time on a printer chosen in the print
// dialog. StartPrinting maps the drawing's own coordinates onto the page,
// centred, aspect kept, as large as the page allows, with y growing
// upwards; the drawing calls then take drawing coordinates. The job is one
// set of process-wide values on the user-interface thread.
#pragma once

#include <cstdint>

#include "platform/win/WinDefs.h"

namespace win {
class CWnd;
}

// 1 when a page is ready to draw on, 0 when the dialog was cancelled (no
// message) or the printer could not start a page (a message box owned by
// the owner window says so). A drawing without area prints nothing: 0.
int StartPrinting(win::CWnd* owner, std::int32_t drawingWidth, std::int32_t drawingHeight);
void PrintMoveTo(std::int32_t x, std::int32_t y);
void PrintLineTo(std::int32_t x, std::int32_t y);
void PrintText(const char* text, std::int32_t x, std::int32_t y);
// Selects a new pen and returns the one it displaced (the caller's to
// keep); nullptr when the pen cannot be made or no page is started.
win::HPEN PrintSelectPen(std::int32_t style, std::int32_t width, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue);
// Selects the stock black pen and deletes the pen it displaced.
void PrintRestorePen();
// Ends the page and the job and frees the printer context; nothing when no
// page was started.
void EndPrinting();
// Whether a page has been started and not yet ended.
bool IsPrinting();

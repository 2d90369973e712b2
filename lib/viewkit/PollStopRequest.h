// The stop poll of long loops: it looks only at messages already queued
// for the thread, so a loop can poll once per element.
#pragma once

namespace win {
class CWnd;
}

namespace viewkit {

inline constexpr int kPollFiles = 0;    // Alt+S or a click on the menu bar
inline constexpr int kPollDisplay = 1;  // the Esc key

// 1 when the user asked to stop since the last poll. The messages looked at
// on the way (other Alt keys, other key presses, clicks on other frame
// parts) are consumed; messages after the one found stay queued. The window
// is the one polled for and does not change the result.
int PollStopRequest(win::CWnd* window, int mode);

}  // namespace viewkit

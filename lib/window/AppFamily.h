// The program family: seven classic programs of which only one runs at a
// time. A member calls ActivateAppFamily early in its start-up, before it
// creates its main frame, and ends when the answer is 0; once its frame is
// shown it marks the frame with its family name, and unmarks it when the
// frame is destroyed. Names come from the member table, never from argv[0],
// and only the user's own processes are seen (the platform's per-user
// runtime folder, peers checked by user id).
#pragma once

#include "platform/win/WinDefs.h"

// Members: 1 importer "IMPORT", 2 unfold "DUDEVU", 3 "LINEMENDER",
// 4 "SHAPETUNE", 5 "PARTCOMMIT", 6 "PARTFETCH", 7 "VIEWLIFTER".
inline constexpr int kAppFamilyMembers = 7;
inline constexpr int kAppFamilyPartCommit = 5;

// The family name of a member; nullptr outside 1..7.
const char* AppFamilyName(int member);

// 1: start-up may go on; 0: the caller is to end at once.
// - A copy of the same program runs: it is restored and raised; 0. A copy
//   still starting (its lock held, no marked window yet) is waited for up
//   to five seconds and then raised.
// - Another member runs: the first one in number order is asked to close
//   (WM_CLOSE, waiting while its user answers); when it is still there five
//   seconds after its close handler returned, it is raised and the caller
//   ends (0), so that two members never run together. PartCommit (5) is
//   never closed: its presence ends the caller.
// `unattended` (a scripted run, or one whose work the command line names)
// bounds the close request as well: when the other member's handler has
// not returned within the closing wait (its user still being asked), the
// caller ends (0) without waiting on.
int ActivateAppFamily(int member, bool unattended = false);

// Sets (value 1) or removes the member's property on its main frame.
bool MarkAppFamilyFrame(win::HWND frame, int member);
void UnmarkAppFamilyFrame(win::HWND frame, int member);

// Waits used by ActivateAppFamily, in milliseconds (tests shorten them).
void SetAppFamilyWaits(unsigned startingCopyMs, unsigned closingMemberMs);

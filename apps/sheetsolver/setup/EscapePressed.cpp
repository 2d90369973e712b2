// EscapePressed over the platform's message queue, read through the window
// layer's front: a run without windows has no queue and so no key pending,
// and needs no window system.
#include "apps/sheetsolver/setup/EscapePressed.h"

#include "platform/win/WinDefs.h"
#include "platform/win/front/KeyPollFront.h"

std::int32_t EscapePressed() { return plat::TakePendingKeyDown(win::VK_ESCAPE) ? 1 : 0; }

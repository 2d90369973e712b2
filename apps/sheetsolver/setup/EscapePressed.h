// EscapePressed: the keyboard abort poll of long walks. Takes the pending
// key-down messages of the calling thread one at a time until none is left
// or one is Esc; 1 when Esc was among them. Other keys taken are dropped.
#pragma once

#include <cstdint>

std::int32_t EscapePressed();

// Names the unloader library exports from libPickArm.so; everything else
// stays hidden.
#pragma once

#define PICKARM_API __attribute__((visibility("default")))

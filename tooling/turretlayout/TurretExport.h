// Names the turret library exports from libTurretLayout.so; everything
// else stays hidden.
#pragma once

#define TURRET_API __attribute__((visibility("default")))

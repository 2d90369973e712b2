// The type codes of the typed 3D and flange-plane entities (Entity3d,
// Entity2d), kept in bits 0-2 of an entity's flags word, and the flag bits
// that say which stored points are valid.
#pragma once

#include <cstdint>

struct EntityTypes {
    enum : int {
        DONE = 0,    // empty entity
        POINT = 1,
        LINE = 2,
        ARC_LP = 3,  // sweep below a half turn
        ARC_GP = 4,  // sweep above a half turn
        ARC_EP = 5,  // sweep of a half turn within the angle tolerance
        CIRCLE = 6,  // sweep of a full turn less the angle tolerance, or more
    };
    static constexpr std::uint32_t TypeMask = 7;
    static constexpr std::uint32_t StartValid = 8;
    static constexpr std::uint32_t CentreValid = 16;
    static constexpr std::uint32_t EndValid = 32;
    static constexpr std::uint32_t AxisValid = 64;

    static bool IsArc(int type) { return type >= ARC_LP && type <= CIRCLE; }
};

// Codes shared by the entity attribute blocks Gbase and Gbase2d: line styles,
// transformation kinds and coordinate systems, and the attribute block of
// style, width and layer that entities hand around by pointer.
#pragma once

#include <cstdint>

// Line styles; the names are those the dumps print.
enum class LineStyle : std::int32_t { EMPTY = 0, SOLID = 1, DASHED = 2, PHANTOM = 3, CENTERLINE = 4, DOTTED = 5 };

// What a placement matrix does (MatrixT::Kind, MatrixP::Kind).
enum class TransformationKind : int { VOIDTRAN = 0, TRANSLATION = 1, ROTATION = 2, TRANSFORMATION = 3 };

// Handedness of a placement matrix (only RIGHT and LEFT are ever derived);
// the other three exist for the dump and are copied like any value.
enum class CoordinateSystem : int { RIGHT = 0, LEFT = 1, CARTESIAN = 2, CYLINDRICAL = 3, SPHERICAL = 4 };

// The contiguous attribute block: 32-bit style, double width, 32-bit layer.
struct AttributeBlock {
    std::int32_t style = 1;
    double width = 0.0;
    std::int32_t layer = 0;
};

// The id of an entity that has none yet: the largest 32-bit signed value.
inline constexpr std::int32_t kNoEntityId = 2147483647;

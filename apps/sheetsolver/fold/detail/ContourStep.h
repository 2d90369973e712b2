// One step along a closed contour in the direction it runs, wrapping from
// its last element to its first (or back from its first to its last).
#pragma once

#include <cstdint>

class ModelCursor;
class ModelDb;

namespace fold_detail {

// The element after x (forward) or before it in contour's running order;
// past an end the walk goes on from the other end, so a contour of one
// element gives x itself. 0 when the records cannot be read.
std::int32_t ContourStep(ModelDb* db, std::int32_t contour, std::int32_t x, bool forward, ModelCursor* cursor);

}  // namespace fold_detail

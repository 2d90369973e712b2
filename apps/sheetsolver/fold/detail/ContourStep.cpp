#include "apps/sheetsolver/fold/detail/ContourStep.h"

#include "apps/sheetsolver/model/ModelDb.h"

namespace fold_detail {

std::int32_t ContourStep(ModelDb* db, std::int32_t contour, std::int32_t x, bool forward, ModelCursor* cursor) {
    int dir = 2;
    std::int32_t n = forward ? db->ContourNext(contour, x, &dir, cursor) : db->ContourPrevious(contour, x, &dir, cursor);
    if (n > 0) return n;
    // The wrap starts the walk again from the contour figure itself, with
    // the direction the figures around it give: a contour walk asked to work
    // its direction out from a figure takes that figure's own reversed flag
    // in before it enters it, and the flag is applied once more on entry, so
    // a reversed contour would wrap to the end of its chain as stored rather
    // than to the end it runs to.
    dir = db->AncestorReversal(2, 2, contour);
    return forward ? db->ContourFirst(contour, &dir, cursor) : db->ContourLast(contour, &dir, cursor);
}

}  // namespace fold_detail

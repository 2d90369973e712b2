/*
 * Holds loose flanges for the object's lifetime: construction appends one per requested type,
 * Taken() holds only when each id is positive, and destruction drops them.
 */
#include "apps/sheetsolver/fold/detail/WorkFlanges.h"

#include "apps/sheetsolver/fold/detail/FlatPieces.h"

namespace fold_detail {

WorkFlanges::WorkFlanges(ModelDb* db, std::initializer_list<int> types) : db_(db) {
    ids_.reserve(types.size());
    for (int type : types) ids_.push_back(AppendLooseFlange(db_, type));
}

WorkFlanges::~WorkFlanges() {
    for (std::int32_t id : ids_) DropFlange(db_, id);
}

bool WorkFlanges::Taken() const {
    for (std::int32_t id : ids_)
        if (id <= 0) return false;
    return true;
}

}  // namespace fold_detail

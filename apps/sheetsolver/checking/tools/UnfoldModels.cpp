/*
 * Creates the two models and asks the part for its table 5 straight away.
 */
#include "apps/sheetsolver/checking/tools/UnfoldModels.h"

#include "apps/sheetsolver/model/ModelDb.h"

namespace unfoldprofile {

UnfoldModels::UnfoldModels()
    : part(std::make_unique<ModelDb>(8, 5, 0.02)), flat(std::make_unique<ModelDb>(4, 5, 0.02)) {
    part->GetTable(5, 1);
}

// Defined here because unique_ptr needs the complete ModelDb to delete it.
UnfoldModels::~UnfoldModels() = default;

}  // namespace unfoldprofile

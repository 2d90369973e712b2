// Loose flanges one try of a cut-and-join takes to cut into and join from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ModelDb;

namespace fold_detail {

// The flanges are taken outside the flange tree when the try starts and all
// dropped again when it ends, however it ends: the records keep only what
// the try wrote into the flanges it was given. One the records could not
// give is 0 (Taken() is false then; dropping it is nothing).
class WorkFlanges {
public:
    WorkFlanges(ModelDb* db, std::initializer_list<int> types);
    ~WorkFlanges();
    WorkFlanges(const WorkFlanges&) = delete;
    WorkFlanges& operator=(const WorkFlanges&) = delete;

    bool Taken() const;
    std::int32_t operator[](std::size_t i) const { return ids_[i]; }

private:
    ModelDb* db_;
    std::vector<std::int32_t> ids_;
};

}  // namespace fold_detail

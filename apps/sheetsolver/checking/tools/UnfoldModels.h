// The two models of the headless unfold as sheetsolver-unfold makes them:
// the 3D part with its bin tree up before the first element enters (the
// tree's root box then follows the part as it loads), and the flat pattern.
// The benchmark and the tests of the program's set-up make theirs here too.
#pragma once

#include <memory>

class ModelDb;

namespace unfoldprofile {

struct UnfoldModels {
    UnfoldModels();
    ~UnfoldModels();
    std::unique_ptr<ModelDb> part;
    std::unique_ptr<ModelDb> flat;
};

}  // namespace unfoldprofile

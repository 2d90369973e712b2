// ModelTextTarget: the model side of the stroke font. It stands as the
// font's sink and feeds a model database (the whole text becomes one TEXT
// figure), a model visitor (each segment as an entity step, placed in 3D
// when a placement is given), or both.
#pragma once

#include <cstdint>

#include "lib/strokefont/StrokeFont.h"
#include "lib/strokefont/StrokeSink.h"
#include "lib/geometry/MatrixT.h"

class ModelDb;
class ModelVisitor;

class ModelTextTarget final : public strokefont::StrokeSink {
public:
    ModelTextTarget() = default;

    // Stores the three targets (each may be none) and aims the font at
    // them; with neither a database nor a visitor the font has no target
    // and draws nothing. The font keeps this adapter: it must stay alive
    // while the font draws.
    void SetTarget(StrokeFont& font, ModelDb* db, ModelVisitor* visitor, const MatrixT* placement);

    std::int32_t BeginText(std::int32_t parameter) override;
    void Segment(const Entity2d& line, std::int32_t parameter) override;
    void EndText() override;

private:
    ModelDb* db_ = nullptr;
    ModelVisitor* visitor_ = nullptr;
    const MatrixT* placement_ = nullptr;
};

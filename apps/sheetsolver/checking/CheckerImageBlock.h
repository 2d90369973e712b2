// CheckerImageBlock: the part checker as the keeper of the checker block of
// a model image. The part files write and read the block through their own
// small interface; this hands both calls to the checker, so a block the
// checker refuses makes the part files refuse the whole image.
#pragma once

#include <cstdio>

#include "apps/sheetsolver/files/PartFileWindow.h"

class PartChecker;

class CheckerImageBlock : public PartCheckState {
public:
    explicit CheckerImageBlock(PartChecker* checker) : checker_(checker) {}
    int SaveState(std::FILE* file, int version) override;
    int LoadState(std::FILE* file, int version) override;
    int SaveTail(std::FILE* file) override;
    int LoadTail(std::FILE* file) override;

private:
    PartChecker* checker_;
};

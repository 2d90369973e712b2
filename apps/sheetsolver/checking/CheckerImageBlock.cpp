/*
 * Passes the four save and load calls for a model image on to the part checker and returns its
 * result unchanged, or 0 when there is no checker.
 */
#include "apps/sheetsolver/checking/CheckerImageBlock.h"

#include "apps/sheetsolver/checking/PartChecker.h"

int CheckerImageBlock::SaveState(std::FILE* file, int version) {
    return checker_ ? checker_->SaveState(file, version) : 0;
}

int CheckerImageBlock::LoadState(std::FILE* file, int version) {
    return checker_ ? checker_->LoadState(file, version) : 0;
}

int CheckerImageBlock::SaveTail(std::FILE* file) { return checker_ ? checker_->SaveWalkState(file) : 0; }

int CheckerImageBlock::LoadTail(std::FILE* file) { return checker_ ? checker_->LoadWalkState(file) : 0; }

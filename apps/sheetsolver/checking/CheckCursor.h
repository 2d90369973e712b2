// CheckCursor: a walk over the element chain of one spatial bin that splits
// it in two as it goes: elements kept in the front part, and elements moved
// to the back part (those that passed the search's element test). The bin
// remembers where its back part starts and the stamp of the search that
// ordered it, so a later search with the same stamp walks only the back
// part. Links are rewritten in place; nothing is allocated.
#pragma once

#include <cstdint>

class ModelDb;

class CheckCursor {
public:
    // Over the database's current bin.
    CheckCursor(ModelDb* db, std::int32_t stamp);

    // The next element to look at, 0 at the end. With *first set (it is
    // cleared) the walk starts: at the bin's first element when the bin was
    // ordered by another search (or its order is not valid), else at the
    // back part that search left.
    std::int32_t Next(int* first);
    // The same start rule for face searches.
    std::int32_t Step(int* first) { return Next(first); }
    // Keeps the element handed out last in the front part, or moves it to
    // the back part.
    void Walk1(std::int32_t id);
    void Walk2(std::int32_t id);
    // Closes the chain (the elements not handed out stay in front of the
    // back part) and tells the tree the bin changed.
    void Finish();

    int State() const { return state_; }

private:
    void Link(std::int32_t from, std::int32_t to);

    ModelDb* db_;
    std::int32_t bin_ = 0;
    std::int32_t stamp_;
    int state_ = 0;
    std::int32_t lastFront_ = 0;
    std::int32_t firstBack_ = 0;
    std::int32_t lastBack_ = 0;
    std::int32_t next_ = 0;  // the element after the one handed out last
    // The links of the element handed out last, as Next read them (nothing
    // changes them before it is walked), and the next link of the last
    // front element when it is known: a front element that stays where it
    // is needs no second reading of either.
    std::int32_t handed_ = 0;
    std::int32_t handedLinks_[2] = {0, 0};
    std::int32_t frontNext_ = 0;
    bool frontNextKnown_ = false;
    bool untouched_ = false;
};

#include "apps/sheetsolver/checking/CheckCursor.h"

#include "apps/sheetsolver/model/BinRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"

CheckCursor::CheckCursor(ModelDb* db, std::int32_t stamp) : db_(db), stamp_(stamp < 0 ? -stamp : stamp) {
    const std::int32_t b = *db_->CurrentBinId();
    bin_ = b < 0 ? -b : b;
}

// from's next link and to's previous link; 0 on either side stands for the
// bin itself (its first element, or the end of the chain).
void CheckCursor::Link(std::int32_t from, std::int32_t to) {
    BinRecord* bin = db_->BinBuffer();
    if (from > 0) {
        std::int32_t l[2] = {0, 0};
        db_->GetBinLinks(from, l);
        const std::int32_t want = to > 0 ? to : -bin_;
        if (l[1] != want) db_->SetBinLink(from, want, 1);
    } else if (bin->Start() != to) {
        bin->SetStart(to);
    }
    if (to > 0) {
        std::int32_t l[2] = {0, 0};
        db_->GetBinLinks(to, l);
        const std::int32_t want = from > 0 ? from : -bin_;
        if (l[0] != want) db_->SetBinLink(to, want, 0);
    }
}

std::int32_t CheckCursor::Next(int* first) {
    BinRecord* bin = db_->BinBuffer();
    std::int32_t e;
    if (first && *first) {
        *first = 0;
        const bool fresh = bin->Step() != static_cast<std::uint16_t>(stamp_ & 0xFFFF) || bin->Work() < 0 ||
                           stamp_ == 0;
        lastFront_ = 0;
        firstBack_ = lastBack_ = 0;
        untouched_ = false;
        handed_ = 0;
        frontNextKnown_ = false;
        if (fresh) {
            e = bin->Start();
        } else if (bin->Work() == 0) {
            // The earlier search kept nothing here: nothing to walk or relink.
            untouched_ = true;
            e = 0;
        } else {
            e = bin->Work();
            // The front part before it stays as it is.
            std::int32_t l[2] = {0, 0};
            db_->GetBinLinks(e, l);
            lastFront_ = l[0] > 0 ? l[0] : 0;
        }
        state_ = 1;
    } else if (untouched_) {
        e = 0;
    } else {
        e = next_;
    }
    if (e <= 0) {
        next_ = 0;
        return 0;
    }
    std::int32_t l[2] = {0, 0};
    if (!db_->GetBinLinks(e, l)) {
        next_ = 0;
        handed_ = 0;
        return 0;
    }
    next_ = l[1] > 0 ? l[1] : 0;
    handed_ = e;
    handedLinks_[0] = l[0];
    handedLinks_[1] = l[1];
    return e;
}

void CheckCursor::Walk1(std::int32_t id) {
    state_ = 1;
    const bool known = id > 0 && id == handed_;
    // Already linked behind the last front element, both ways: what Link
    // would find, without reading the two elements again.
    const bool linked = known && handedLinks_[0] == (lastFront_ > 0 ? lastFront_ : -bin_) &&
                        (lastFront_ > 0 ? frontNextKnown_ && frontNext_ == id : db_->BinBuffer()->Start() == id);
    if (!linked) Link(lastFront_, id);
    lastFront_ = id;
    // Link changed only its previous link.
    frontNext_ = handedLinks_[1];
    frontNextKnown_ = known;
}

void CheckCursor::Walk2(std::int32_t id) {
    state_ = -1;
    if (lastBack_ > 0)
        Link(lastBack_, id);
    else
        firstBack_ = id;
    lastBack_ = id;
}

void CheckCursor::Finish() {
    BinRecord* bin = db_->BinBuffer();
    if (untouched_) {
        state_ = 0;
        return;
    }
    // Elements never handed out (a search that stopped early) follow the
    // front part.
    std::int32_t tail = lastFront_;
    if (next_ > 0) {
        Link(lastFront_, next_);
        tail = next_;
        for (std::uint32_t guard = 0; guard < 0x7FFFFFFF; ++guard) {
            std::int32_t l[2] = {0, 0};
            if (!db_->GetBinLinks(tail, l) || l[1] <= 0) break;
            tail = l[1];
        }
    }
    Link(tail, firstBack_);
    if (lastBack_ > 0) Link(lastBack_, 0);
    else if (tail > 0) Link(tail, 0);
    else if (firstBack_ == 0) bin->SetStart(0);
    bin->SetWork(firstBack_);
    state_ = 0;
    // Always stored: the search writes its stamp into every bin it changed.
    db_->MarkBinModified();
}

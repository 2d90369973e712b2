// Seg2dRing: a closed ring of 2-D segments held by value, with one cursor.
// Segments go in as Seg2d objects and come out as new ones the caller owns.
//
// A walk is First() then Next() until it yields nothing; the Next() after
// that starts again at the head. While the restart flag is set the cursor is
// on the head and GetIndex() is 0. The ring owns its nodes and frees them
// when destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/geometry/Rect2d.h"
#include "lib/geometry/Seg2d.h"
#include "lib/viewkit/Seg2dRecord.h"

namespace viewkit {

class Seg2dRing {
public:
    Seg2dRing();
    Seg2dRing(const Seg2dRing& source);
    Seg2dRing& operator=(const Seg2dRing&) = delete;
    ~Seg2dRing();

    void RemoveAll();
    std::int32_t Count() const { return count_; }
    int First();
    Seg2d* Next();
    Seg2d* Prev();
    Seg2d* GetCurrent() const;
    std::int32_t GetIndex() const;
    // n = 0 is First(); beyond the count the walk goes on round the circle
    // and the index is the position of the node it stops on.
    int GoTo(std::uint32_t n);
    int Append(const Seg2d& segment);
    void ReplaceCurrent(const Seg2d& segment);
    void RemoveCurrent();
    // Union of the segments' boxes; the zero rectangle when empty. Leaves
    // the ring restarted.
    Rect2d Box();
    int Error() const { return error_; }
    int ClearError() { return error_ = 0; }
    // The record under the cursor (nullptr while restarted or empty), for
    // readers that want the values without a new object.
    const Seg2dRecord* CurrentRecord() const;

private:
    struct Node {
        Seg2dRecord record;
        Node* next;
        Node* prev;
    };
    bool Usable() const { return error_ == 0 && count_ > 0; }
    // Nodes live in blocks of the ring's own: one allocation per block, not
    // per segment (a part of a million segments spent half its load in
    // malloc). Freed nodes are reused.
    Node* NewNode(const Seg2d& segment);
    void FreeNode(Node* node);
    struct Slot {
        alignas(Node) unsigned char bytes[sizeof(Node)];
    };
    static constexpr std::size_t kBlockNodes = 4096;
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::size_t blockUsed_ = kBlockNodes;
    std::vector<Node*> freeNodes_;

    std::int32_t nodeSize_;
    std::int32_t count_ = 0;
    std::int32_t restart_ = 1;
    std::int32_t error_ = 0;
    Node* current_ = nullptr;
    Node* head_ = nullptr;
    std::int32_t index_ = 0;
};

}  // namespace viewkit

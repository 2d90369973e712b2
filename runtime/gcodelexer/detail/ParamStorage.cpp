// Block storage of an action's parameters.
#include "runtime/gcodelexer/detail/ParamStorage.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace gcodelexer::detail {
namespace {

constexpr std::size_t kAlign = ParamStorage::kAlignment;
constexpr std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// The first block of an action is as large as the need of the last action
// that outgrew its first block: actions priced by one specification look up
// much the same names, so after a few actions one block holds them all.
// Bounded so that one unusual action does not make every later one large.
constexpr std::size_t kFirstBlock = 512;
constexpr std::size_t kMaxFirstBlock = 8192;
std::atomic<std::size_t> g_firstBlock{kFirstBlock};

}  // namespace

ParamStorage::~ParamStorage() {
    while (m_head != nullptr) {
        Block* next = m_head->next;
        ::operator delete(m_head);
        m_head = next;
    }
}

void* ParamStorage::Allocate(std::size_t size) {
    size = RoundUp(size);
    if (m_head == nullptr || m_head->capacity - m_head->used < size) {
        std::size_t capacity;
        if (m_head == nullptr) {
            capacity = std::max(g_firstBlock.load(std::memory_order_relaxed), size);
        } else {
            capacity = std::max(m_head->capacity, size);
            g_firstBlock.store(std::min(kMaxFirstBlock, m_total + size), std::memory_order_relaxed);
        }
        void* raw = ::operator new(RoundUp(sizeof(Block)) + capacity);
        m_head = ::new (raw) Block{m_head, capacity, 0};
    }
    unsigned char* base = reinterpret_cast<unsigned char*>(m_head) + RoundUp(sizeof(Block));
    void* p = base + m_head->used;
    m_head->used += size;
    m_total += size;
    return p;
}

}  // namespace gcodelexer::detail

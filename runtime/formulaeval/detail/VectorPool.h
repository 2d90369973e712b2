// Reuse of the evaluator's stacks across evaluations: a vector handed back
// keeps its capacity for the next evaluator that asks.
#pragma once

#include <utility>
#include <vector>

namespace formulaeval::detail {

template <class T>
class VectorPool {
public:
    static void Acquire(std::vector<T>& into) {
        auto& idle = Idle();
        if (!idle.empty()) {
            into.swap(idle.back());
            idle.pop_back();
        }
    }

    static void Release(std::vector<T>& from) {
        from.clear();
        auto& idle = Idle();
        // Nesting is bounded, and so is what the pool keeps.
        if (idle.size() < kMaxIdle && from.capacity() > 0) idle.push_back(std::move(from));
    }

private:
    static constexpr std::size_t kMaxIdle = 256;

    static std::vector<std::vector<T>>& Idle() {
        // Leaked on purpose: evaluators may still run during static destruction.
        static auto* idle = new std::vector<std::vector<T>>;
        return *idle;
    }
};

}  // namespace formulaeval::detail

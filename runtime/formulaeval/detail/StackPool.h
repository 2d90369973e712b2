// Reuse of the evaluator's stacks across evaluations: the stacks handed back
// keep their capacity for the next evaluator that asks, so that the steady
// state allocates nothing for them. Nesting is bounded, and so is what the
// pool keeps.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace formulaeval::detail {

// Three stacks of one element type and one of another, taken and handed back
// together.
template <class A, class B>
class StackPool {
public:
    static void Acquire(std::vector<A>& a1, std::vector<A>& a2, std::vector<A>& a3, std::vector<B>& b) {
        Idle& idle = TheIdle();
        if (idle.count == 0) return;
        Set& s = idle.sets[--idle.count];
        a1.swap(s.a1);
        a2.swap(s.a2);
        a3.swap(s.a3);
        b.swap(s.b);
    }

    static void Release(std::vector<A>& a1, std::vector<A>& a2, std::vector<A>& a3, std::vector<B>& b) {
        a1.clear();
        a2.clear();
        a3.clear();
        b.clear();
        Idle& idle = TheIdle();
        if (idle.count == idle.sets.size()) {
            if (idle.sets.size() >= kMaxIdle) return;
            idle.sets.emplace_back();
        }
        Set& s = idle.sets[idle.count++];
        a1.swap(s.a1);
        a2.swap(s.a2);
        a3.swap(s.a3);
        b.swap(s.b);
    }

private:
    static constexpr std::size_t kMaxIdle = 256;

    struct Set {
        std::vector<A> a1, a2, a3;
        std::vector<B> b;
    };
    // Sets [0, count) hold stacks to hand out; the rest are empty.
    struct Idle {
        std::vector<Set> sets;
        std::size_t count = 0;
    };

    static Idle& TheIdle() {
        // Leaked on purpose: evaluators may still run during static destruction.
        static auto* idle = new Idle;
        return *idle;
    }
};

}  // namespace formulaeval::detail

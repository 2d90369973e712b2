// A pattern GCC 12.2 (Debian 12) compiles wrongly at -O1 and above: a
// lambda copies records into a local, a member function called through
// `this` sets two of its fields from two others, and the lambda then reads
// one of the fields set. The interprocedural mod/ref analysis
// (-fipa-modref) lets the read see the value from before the call, so every
// edge lands in the list of vertex 0. The nesting engine's boundary tracer
// has this shape. Exits 1 when the compiler got it wrong.
#include <cstdio>
#include <vector>

namespace {

struct Ev {
    double x = 0, y = 0;
    int contact = 0;
    int vertex = 0;
};
struct Edge {
    int number = 0;
    Ev lo, hi;
    int polygon = 0;
    Ev start, end;
    int successor = -1;
};

struct Tracer {
    std::vector<Edge> pieces;
    std::vector<Ev> vertices;
    std::vector<std::vector<int>> lowerOf;
    // Out of line, as in the tracer: inlined at -O3 it hides the fault.
    __attribute__((noinline)) void SetEnds(Edge& p) {
        if (p.end.x < p.start.x) {
            p.lo = p.end;
            p.hi = p.start;
        } else {
            p.lo = p.start;
            p.hi = p.end;
        }
    }
    void Build(int n) {
        for (int i = 0; i < n; ++i) {
            Ev e;
            e.x = (i * 7) % 5;
            e.y = i;
            e.vertex = i;
            vertices.push_back(e);
        }
        lowerOf.assign(static_cast<std::size_t>(n), {});
        auto add = [&](int number, int s, int e) {
            Edge p;
            p.number = number;
            p.start = vertices[static_cast<std::size_t>(s)];
            p.end = vertices[static_cast<std::size_t>(e)];
            SetEnds(p);
            pieces.push_back(p);
            lowerOf[static_cast<std::size_t>(p.lo.vertex)].push_back(number);
        };
        for (int i = 0; i < n; ++i) add(i, i, (i + 1) % n);
    }
};

}  // namespace

int main() {
    Tracer t;
    t.Build(6);
    // The lower ends of the six edges: vertices 0, 1, 3, 3, 5, 5.
    const std::size_t expected[6] = {1, 1, 0, 2, 0, 2};
    bool right = true;
    for (std::size_t i = 0; i < 6; ++i) {
        std::printf("%zu:%zu ", i, t.lowerOf[i].size());
        right = right && t.lowerOf[i].size() == expected[i];
    }
    std::printf("\n%s\n", right ? "compiled right" : "miscompiled (interprocedural mod/ref analysis)");
    return right ? 0 : 1;
}

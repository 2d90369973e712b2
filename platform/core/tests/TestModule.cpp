// A tiny library the loader tests open by its Windows name.
extern "C" {
__attribute__((visibility("default"))) int CoreTestAdd(int a, int b) { return a + b; }
__attribute__((visibility("default"))) int coreTestLoads = 0;
}

namespace {
struct CountLoads {
    CountLoads() { ++coreTestLoads; }
} countLoads;
}  // namespace

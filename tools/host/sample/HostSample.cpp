// A small library for the host's demonstration: plain C exports taking and
// returning ints, the shape the host's call command drives.
extern "C" {

__attribute__((visibility("default"))) int HostSampleAdd(int a, int b) { return a + b; }

// Wraps like 32-bit C arithmetic instead of overflowing into undefined behaviour.
__attribute__((visibility("default"))) int HostSampleScale(int value, int factor) {
    return static_cast<int>(static_cast<unsigned>(value) * static_cast<unsigned>(factor));
}

__attribute__((visibility("default"))) int HostSampleVersion() { return 1; }
}

// The library the host tests drive, as a host program would drive the suite's.
extern "C" {
__attribute__((visibility("default"))) int HostTestZero() { return 7; }
__attribute__((visibility("default"))) int HostTestNegate(int a) { return -a; }
__attribute__((visibility("default"))) int HostTestSum4(int a, int b, int c, int d) { return a + b + c + d; }
}

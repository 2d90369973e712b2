// A stand-in for PartDowngrade in the loader's tests: copies the part with
// the version word 3 (STUB_OK), reports failure (STUB_ZERO), or lacks the
// function altogether (STUB_NOFUNC).
#include <cstdint>
#include <cstdio>
#include <vector>

#if !defined(STUB_NOFUNC)
extern "C" __attribute__((visibility("default"))) std::int16_t ConvertPartFrom52To51(const char* source,
                                                                                     const char* destination) {
#if defined(STUB_ZERO)
    (void)source;
    (void)destination;
    return 0;
#else
    if (source == nullptr || destination == nullptr) return 0;
    std::FILE* in = std::fopen(source, "rb");
    if (in == nullptr) return 0;
    std::vector<unsigned char> bytes;
    unsigned char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(in);
    if (bytes.size() < 2) return 0;
    bytes[0] = 3;
    bytes[1] = 0;
    std::FILE* out = std::fopen(destination, "wb");
    if (out == nullptr) return 0;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return (std::fclose(out) == 0 && ok) ? 1 : 0;
#endif
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
#endif

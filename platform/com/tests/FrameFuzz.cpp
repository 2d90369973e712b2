// The server's frame reader under hostile input: seeded mutations of valid
// requests must give an error reply or a closed connection, never a crash, a
// leak or a reference left behind (run under ASan/UBSan). The same entry
// point serves libFuzzer builds.
#include <atomic>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/com/Com.h"
#include "platform/com/detail/Runtime.h"
#include "platform/com/detail/ServerSession.h"
#include "platform/com/sample/ComSample.h"
#include "platform/com/sample/SampleObject.h"

namespace comsample {
void ModuleLock() { win::CoAddRefServerProcess(); }
void ModuleUnlock() { win::CoReleaseServerProcess(); }
}  // namespace comsample

namespace {

using namespace win;
using plat::com::detail::Kind;
using plat::com::detail::Writer;

// The sample class announced in this process, as the server does, until exit.
struct ClassObject {
    DWORD cookie = 0;
    ClassObject() {
        CoInitialize(nullptr);
        IClassFactory* f = comsample::NewSampleFactory();
        CoRegisterClassObject(comsample::CLSID_ComSample, f, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        f->Release();
    }
    ~ClassObject() { CoRevokeClassObject(cookie); }
};

void EnsureClassObject() { static ClassObject object; }

// Feeds a byte stream to a fresh session the way the server loop does; every
// reply must be a well-formed reply frame.
void FeedStream(const std::uint8_t* data, std::size_t size) {
    EnsureClassObject();
    const std::atomic<bool> stopping{false};
    {
        plat::com::detail::ServerSession session(stopping);
        std::size_t pos = 0;
        while (size - pos >= 4) {
            std::uint32_t len;
            std::memcpy(&len, data + pos, 4);
            if (len == 0 || len > plat::com::detail::kMaxFrame || size - pos - 4 < len) break;
            std::string out;
            if (!session.Handle(data + pos + 4, len, out)) break;  // the connection would close
            std::size_t o = 0;
            while (o < out.size()) {
                ASSERT_GE(out.size() - o, 9u);
                std::uint32_t n;
                std::memcpy(&n, out.data() + o, 4);
                ASSERT_LE(n, out.size() - o - 4);
                ASSERT_EQ(std::uint8_t(out[o + 4]), 0x81);
                o += 4 + n;
            }
            pos += 4 + len;
        }
    }
    EXPECT_EQ(plat::com::detail::ServerCount(), 0u) << "a reference outlived its connection";
}

std::string Frame(const Writer& w) { return w.Frame(); }

// Valid requests: create, then every method (the handle of the first object
// of a fresh session is guessed wrong on purpose in some seeds: the reader
// must refuse it the same way).
std::vector<std::string> Seeds(std::uint64_t handle) {
    std::vector<std::string> seeds;
    Writer create;
    create.U8(std::uint8_t(Kind::Create));
    create.Guid(comsample::CLSID_ComSample);
    create.Guid(comsample::IID_IComSample);
    auto call = [&](int slot, auto&& args) {
        Writer w;
        w.U8(std::uint8_t(Kind::Call));
        w.U64(handle);
        w.Guid(comsample::IID_IComSample);
        w.U16(std::uint16_t(slot));
        args(w);
        return Frame(w);
    };
    const std::string c = Frame(create);
    seeds.push_back(c + call(3, [](Writer& w) {  // Echo(array of BSTR)
                        w.U16(VT_ARRAY | VT_BSTR);
                        w.I32(0);
                        w.U32(2);
                        w.Text("a");
                        w.U32(0xFFFFFFFFu);
                    }));
    seeds.push_back(c + call(4, [](Writer& w) {  // Concat
                        w.Text("x");
                        w.Text("y");
                    }));
    seeds.push_back(c + call(5, [](Writer& w) {  // Add
                        w.I32(1);
                        w.I32(2);
                    }));
    seeds.push_back(c + call(6, [](Writer& w) { w.Text("fail"); }));
    seeds.push_back(c + call(8, [&](Writer& w) { w.U64(handle); }));  // IsSame(self)
    Writer q;
    q.U8(std::uint8_t(Kind::Query));
    q.U64(handle);
    q.Guid(IID_ISupportErrorInfo);
    Writer rel;
    rel.U8(std::uint8_t(Kind::Release));
    rel.U64(handle);
    rel.U32(1);
    seeds.push_back(c + Frame(q) + Frame(rel) + call(5, [](Writer& w) {
                        w.I32(1);
                        w.I32(2);
                    }));
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FeedStream(data, size);
    return 0;
}

TEST(FrameReader, SeedsAreServed) {
    for (const std::string& s : Seeds(1)) FeedStream(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(FrameReader, HostileMutationsGetAnErrorOrAClosedConnection) {
    const unsigned seed = 20261215u;  // fixed: CI stays repeatable
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<std::string> seeds = Seeds(1);
    for (const std::string& s : Seeds(0x7FFFFFFFFFFFull)) seeds.push_back(s);
    for (int round = 0; round < 3000; ++round) {
        std::string s = seeds[rng() % seeds.size()];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 5) {
            case 0: s[at] = char(rng()); break;                         // flip a byte
            case 1: s.resize(at); break;                                 // cut short
            case 2: s.insert(at, 1 + rng() % 8, char(rng())); break;     // insert junk
            case 3: {                                                     // a huge count
                const std::uint32_t big = 0xFFFFFFF0u + (rng() % 16);
                if (at + 4 <= s.size()) std::memcpy(&s[at], &big, 4);
                break;
            }
            default: s.erase(at, 1 + rng() % 4); break;                  // drop bytes
            }
        }
        FeedStream(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}

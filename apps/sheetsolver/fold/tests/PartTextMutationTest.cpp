// Mutated text parts: the seed files with bytes flipped, cut, repeated and
// numbers changed, under a fixed seed (FOLD_SEED=<n> replays another run).
// Every load must end (no crash, hang or sanitizer report); a refused file
// leaves the 3D model empty; an accepted part with a flange has a flat
// pattern.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ModelDb.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Mutate(std::string s, std::mt19937& rng) {
    static const char* const kWords[] = {"}", "{", "Flange", "Bend", "Loop2d", "Line2d", "Arc2d", "MultiLoop2d",
                                         "-1", "0", "1e308", "nan", "6.2831853", "-0", "99999999999"};
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
        case 0: s[at] = static_cast<char>(rng() % 256); break;
        case 1: s.erase(at, 1 + rng() % 40); break;
        case 2: s.insert(at, s.substr(at, 1 + rng() % 80)); break;
        case 3: s.resize(at); break;
        case 4: s.insert(at, std::string(" ") + kWords[rng() % (sizeof kWords / sizeof *kWords)] + " "); break;
        default: {
            // A number of the file changed to another.
            const std::size_t d = s.find_first_of("0123456789", at);
            if (d != std::string::npos) s.replace(d, 1, std::to_string(rng() % 1000));
            break;
        }
        }
    }
    return s;
}

class PartTextMutationTest : public foldtest::FoldTest {};

TEST_F(PartTextMutationTest, MutatedFilesLoadOrAreRefusedCleanly) {
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::string root = src;
    std::vector<std::string> seeds;
    for (const char* file :
         {"/fuzz/corpus/part_text/l.3d", "/fuzz/corpus/part_text/u.3d", "/samples/parts/bracket.3d"}) {
        seeds.push_back(Slurp(root + file));
        ASSERT_FALSE(seeds.back().empty()) << file;
    }
    unsigned seed = 20261215u;
    if (const char* s = std::getenv("FOLD_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    std::printf("FOLD_SEED=%u\n", seed);
    std::mt19937 rng(seed);
    int accepted = 0, refused = 0;
    for (int i = 0; i < 240; ++i) {
        const std::string text = Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rng);
        PartModel part(nullptr, nullptr);
        const int r = foldtest::LoadPartText(part, text);
        if (r == -1 || r == -3) {
            ++refused;
            EXPECT_EQ(part.ModelDb()->HasRecords(4), 0) << "mutation " << i;
            EXPECT_EQ(part.ModelDb()->HasRecords(1), 0) << "mutation " << i;
        } else if (r == 0) {
            ++accepted;
            if (part.ModelDb()->HasRecords(4)) {
                ASSERT_NE(part.FlatDb(), nullptr) << "mutation " << i;
                EXPECT_TRUE(part.FlatDb()->HasRecords(4)) << "mutation " << i;
            }
        }
    }
    // Both outcomes occur, or the mutations test nothing.
    EXPECT_GT(accepted, 3);
    EXPECT_GT(refused, 3);
}

}  // namespace

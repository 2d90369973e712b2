// Seeded mutations of datai.cfg and colors.cfg through their readers (run
// under the sanitizers by make test). The seed is printed and can be given
// again with SHEETSETUP_SEED; SHEETSETUP_ROUNDS makes the run longer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "apps/sheetsolver/setup/tests/SetupTestSupport.h"

namespace {

// Saves one good pair of files, then in each round damages a copy of both, loads them and repeats
// the start-up's repair, checking that whole files result. Randomness comes from one generator
// seeded here, so the same seed and round count repeat the same damage. An unset or empty variable
// gives the fallback.
unsigned EnvNumber(const char* name, unsigned fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : fallback;
}

std::string Mutate(std::string s, std::mt19937& rng) {
    // Gives an index from 0 to n - 1. For n = 0 it returns 0, because n - 1 would wrap to a huge
    // bound.
    auto pick = [&](std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0; };
    const int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
        switch (pick(7)) {
        case 0:  // flip a byte
            if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
            break;
        case 1:  // cut short
            // The + 1 lets the full length be drawn, which cuts nothing.
            s.resize(pick(s.size() + 1));
            break;
        case 2:  // grow
            s.append(pick(300), static_cast<char>(pick(256)));
            break;
        case 3:  // insert digits (huge numbers)
            s.insert(pick(s.size() + 1), std::string(1 + pick(40), static_cast<char>('0' + pick(10))));
            break;
        case 4:  // insert separators and signs
            s.insert(pick(s.size() + 1), std::string(1 + pick(4), "\n\r -+\t"[pick(6)]));
            break;
        case 5:  // drop a run
            if (!s.empty()) {
                const std::size_t at = pick(s.size());
                // The length is drawn from what remains after the start, so the run ends at the
                // text's end at the latest.
                s.erase(at, pick(s.size() - at + 1));
            }
            break;
        default:  // a very long line
            s.insert(pick(s.size() + 1), std::string(2000 + pick(3000), 'x'));
            break;
        }
    }
    return s;
}

class SettingsMutationTest : public setup_test::RootFolder {};

TEST_F(SettingsMutationTest, ReadersTakeDamagedFilesAndStartUpRepairsThem) {
    UseConfigFolder();
    {
        AppSettings s;
        s.SetMaterialName("stainless 1.4301");
        s.SetAutoSave(-1);
        ASSERT_EQ(s.Save(), 1);
    }
    const std::string data = Text(ConfigFile("datai.cfg"));
    const std::string colors = Text(ConfigFile("colors.cfg"));
    const unsigned seed = EnvNumber("SHEETSETUP_SEED", 20261215u);
    const unsigned rounds = EnvNumber("SHEETSETUP_ROUNDS", 150);
    std::printf("settings mutation seed %u (%u rounds)\n", seed, rounds);
    SCOPED_TRACE(::testing::Message() << "SHEETSETUP_SEED=" << seed);
    std::mt19937 rng(seed);
    for (unsigned round = 0; round < rounds; ++round) {
        // Each round starts from the good files, so damage does not pile up from round to round.
        const std::string d = Mutate(data, rng);
        const std::string c = Mutate(colors, rng);
        Write(ConfigFile("datai.cfg"), d);
        Write(ConfigFile("colors.cfg"), c);
        AppSettings s;
        const int colorsRead = s.LoadColors();
        const int dataRead = s.Load();
        // Only the length decides the result: 849 bytes or more load with 1, whatever values they
        // hold.
        ASSERT_EQ(dataRead, d.size() >= 849 ? 1 : 0) << "round " << round;
        ASSERT_TRUE(colorsRead == 0 || colorsRead == 1);
        for (const char* text : {s.MaterialName(), s.PunchId(), s.DieId()}) ASSERT_LE(std::strlen(text), 254u);
        // The colours are read without a check on their values; the reads are there for the
        // sanitizers.
        for (int offset = 0; offset <= 45; offset += 3) s.ColorTable()->GetColor(offset);
        // The start-up's repair gives whole files again.
        if (!colorsRead) { ASSERT_EQ(s.SaveColors(), 1); }
        if (!dataRead) { ASSERT_EQ(s.Save(), 1); }
        if (!colorsRead || !dataRead) {
            // Saving colours alone leaves datai.cfg at its damaged length; only a failed load gets
            // it rewritten to 849 bytes.
            ASSERT_EQ(Bytes(ConfigFile("datai.cfg")).size(), dataRead ? d.size() : 849u);
            AppSettings again;
            ASSERT_EQ(again.LoadColors(), 1);
        }
    }
}

}  // namespace

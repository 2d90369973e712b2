/*
 * Builds SPT files in memory, reads them back and checks the record list that results, then drives
 * the list's own storage directly. The reading tests mostly take one path: Make fills records,
 * File lays them out as bytes, Read hands the bytes to ReadSpt, and At fetches a record by its
 * number, counted from 1. The tests share no state. Where one list is read into twice, the second
 * read replaces what the first one left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>

#include "exchange/patternfeed/SptFile.h"
#include "exchange/patternfeed/tests/SptBuilder.h"

namespace {

using namespace patternfeed;
using sptbuild::File;
using sptbuild::Make;
using sptbuild::Rec;

bool Read(const std::string& bytes, PatternList& list) {
    return ReadSpt(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), list);
}

// A failed read is recorded with its number and the default record is returned, so the caller's
// own checks still run. ASSERT_TRUE cannot stand here, because it returns without a value.
SptPatternRecord At(const PatternList& list, std::size_t n) {
    SptPatternRecord r;
    EXPECT_TRUE(list.Read(n, r)) << n;
    return r;
}

TEST(SptFile, VersionWords) {
    // The accepted versions are a list and not a range: 52 and 54 are read while 53 between them
    // is refused below.
    const int accepted[] = {52, 54, 60, 90, 91, 92, 100, 101, 102, 110, 111, 112, 120, 121};
    for (int v : accepted) {
        PatternList list;
        EXPECT_TRUE(Read(File({Make(1, 3, 4, {2})}, v), list)) << v;
        EXPECT_EQ(list.Count(), 1u) << v;
    }
    // Versions 0 and 1 end after the version word and read as an empty list, which is a success
    // and not a short read.
    for (int v : {0, 1}) {
        PatternList list;
        EXPECT_TRUE(Read(File({}, v), list)) << v;
        EXPECT_EQ(list.Count(), 0u);
    }
    for (int v : {53, 2, -1, 122, 200}) {
        PatternList list;
        EXPECT_FALSE(Read(File({Make(1, 3, 4, {2})}, v), list)) << v;
    }
    PatternList list;
    // One byte cannot fill the two-byte version word, even though 0x64 is the low byte of the
    // accepted version 100.
    EXPECT_FALSE(Read(std::string("\x64", 1), list));
}

// Where the record count stands, worked out by hand from the layout: the
// 24-byte block only for kind 108 from version 90, the 8-byte block from 60.
TEST(SptFile, HeaderVariants) {
    struct Case {
        int version, kind;
        std::size_t countAt;
    } cases[] = {{90, 108, 182}, {90, 107, 158}, {120, 108, 182}, {60, 108, 158}, {60, 107, 158},
                 {52, 108, 150}, {54, 107, 150}, {100, 5, 158}};
    // The plain header from version 60 takes 150 bytes and the two words after it 8, so the count
    // stands at 158. The 24-byte block moves it to 182, and leaving out the 8-byte block moves it
    // to 150. Kind 5 shows that kinds other than 108 share the plain layout.
    for (const Case& c : cases) {
        // With no records the file ends right after the four-byte count, so its size gives away
        // where the count stands.
        std::string bytes = File({}, c.version, c.kind, 7, 9);
        ASSERT_EQ(bytes.size(), c.countAt + 4) << c.version << "/" << c.kind;
        // A record behind the count is found there.
        bytes = File({Make(1, 5, 6, {2})}, c.version, c.kind, 7, 9);
        PatternList list;
        ASSERT_TRUE(Read(bytes, list)) << c.version << "/" << c.kind;
        EXPECT_EQ(list.word1, 7);
        EXPECT_EQ(list.word2, 9);
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(At(list, 1).x, 5.0f);
        EXPECT_EQ(At(list, 1).values[0], 2.0f);
    }
}

// Version 112 with kind 108 brings in both the 24-byte header block and the real at the end of a
// record, so cuts fall inside those too. The file is 312 bytes: 186 up to and including the count,
// then records of 61 and 65. Even a file lacking only its last byte must be refused.
TEST(SptFile, EveryShortReadFails) {
    const std::string whole = File({Make(4, 1, 2, {3, 4}), Make(5, 0, 0, {1, 0, 2})}, 112, 108);
    for (std::size_t n = 2; n < whole.size(); ++n) {
        PatternList list;
        EXPECT_FALSE(Read(whole.substr(0, n), list)) << n;
    }
    PatternList list;
    EXPECT_TRUE(Read(whole, list));
}

// Records follow each other without markers, so a wrong length in one shows up as wrong fields in
// the next. Reading 6 from the second record proves that the text block of the first was skipped
// whole, and the third record proves that a negative text length has no block behind it.
TEST(SptFile, RecordFields) {
    Rec texted = Make(1, 1, 1, {5});
    texted.textLength = 5;
    Rec negativeText = Make(1, 2, 2, {6});
    negativeText.textLength = -3;
    Rec words = Make(4, 0, 0, {1, 2});
    words.word1 = 11, words.word2 = 12, words.extra = {13, 14}, words.word3 = 15, words.word4 = 16;
    words.word5 = 17;
    Rec empty = Make(1, 0, 0, {});
    PatternList list;
    ASSERT_TRUE(Read(File({texted, negativeText, words, empty}), list));
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(At(list, 1).values[0], 5.0f);
    EXPECT_EQ(At(list, 1).textLength, 5);
    EXPECT_EQ(At(list, 2).values[0], 6.0f);
    const SptPatternRecord w = At(list, 3);
    EXPECT_EQ(w.word1, 11);
    EXPECT_EQ(w.extra[1], 14);
    EXPECT_EQ(w.word4, 16);
    EXPECT_EQ(w.word5, 17);
    // A record that gives no values reads as zeros, not as what the record before it held.
    for (float v : At(list, 4).values) EXPECT_EQ(v, 0.0f);
}

// Versions 112 and 120 are the two ends of the range that carries the extra real, and 111 and 121
// lie just outside it. For the type 4 record the real takes the place of word5. The type 1 record
// keeps its word5 of 98, though the real is in its bytes as well and has to be read past.
TEST(SptFile, ExtraRealOfVersions112And120) {
    for (int v : {112, 120, 121, 111}) {
        Rec line = Make(4, 0, 0, {1, 1});
        line.word5 = 99;
        line.extraReal = 2.5f;
        Rec circle = Make(1, 0, 0, {1});
        circle.word5 = 98;
        circle.extraReal = 3.5f;
        PatternList list;
        ASSERT_TRUE(Read(File({line, circle}, v), list)) << v;
        float got;
        const std::int32_t w5 = At(list, 1).word5;
        // word5 is an integer field holding the bits of a float, so the bits are copied; a
        // conversion would give a different number.
        std::memcpy(&got, &w5, 4);
        if (v == 112 || v == 120) EXPECT_EQ(got, 2.5f) << v;
        else EXPECT_EQ(w5, 99) << v;
        EXPECT_EQ(At(list, 2).word5, 98) << v;
    }
}

// Ten values or three extras are one case too many each, and negative counts are refused as well.
TEST(SptFile, DamagedCountsAreRefused) {
    struct Case {
        std::int32_t values, extras;
    } cases[] = {{10, 0}, {-1, 0}, {0, 3}, {0, -1}};
    for (const Case& c : cases) {
        Rec r = Make(1, 0, 0, {});
        r.valueCount = c.values;
        r.extraCount = c.extras;
        std::string bytes = File({r});
        // Ten values need 40 bytes more than the record holds. With 64 spare bytes the read would
        // not run short, so a refusal can only come from the check of the count itself.
        bytes.append(64, '\0');  // room for what a wrong count would read
        PatternList list;
        EXPECT_FALSE(Read(bytes, list)) << c.values << " " << c.extras;
    }
}

TEST(SptFile, AnglesMendedOnReading) {
    PatternList list;
    ASSERT_TRUE(Read(File({Make(15, 0, 0, {2, 1, 7.0f}), Make(15, 0, 0, {2, 1, -10.0f}), Make(9, 0, 0, {2, 0, 0, 0, 0}),
                           Make(9, 0, 0, {2, 0, 0, 0, -1}), Make(15, 0, 0, {2, 1, INFINITY})}),
                     list));
    // 7 lies above a full turn and comes back as about 0.717. The difference is taken in double
    // and rounded to float once, which is what makes an exact comparison possible.
    EXPECT_EQ(At(list, 1).values[2], static_cast<float>(7.0f - 6.28318530718));
    // -10 needs two full turns added, giving about 2.566, so adding a single turn would not pass.
    EXPECT_NEAR(At(list, 2).values[2], -10.0 + 2 * 6.28318530718, 1e-5);
    // In a type 9 record a fifth value of 0 or -1 is replaced by 1.5707964, a quarter turn.
    EXPECT_EQ(At(list, 3).values[4], 1.5707964f);
    EXPECT_EQ(At(list, 4).values[4], 1.5707964f);
    // No number of turns brings infinity into range, so it must come through unchanged and the
    // reading must still end.
    EXPECT_TRUE(std::isinf(At(list, 5).values[2]));
}

TEST(SptFile, ArraysAreFollowedByTheirBases) {
    // 1 circle, 2 linear array of 4, 3 base-only rectangle, 4 array of 1.
    PatternList list;
    ASSERT_TRUE(Read(File({Make(1, 0, 0, {1}), Make(10, 0, 0, {1, 0, 2}, 0x1, 3), Make(14, 0, 0, {2, 1, 0}, 0x2),
                           Make(10, 5, 5, {0, 1, 2}, 0x1, 1)}),
                     list));
    ASSERT_EQ(list.Count(), 5u);
    // The rectangle has flag 0x2 and appears only behind the array that uses it. The circle lacks
    // the flag, so it keeps place 1 and a copy of it follows the second array. That array named
    // record 1 in the file and now links to 5: links are rewritten to the numbers of the new list.
    const int types[] = {1, 10, 14, 10, 1};
    const int links[] = {0, 3, 0, 5, 0};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(At(list, i + 1).type, types[i]) << i;
        EXPECT_EQ(At(list, i + 1).link, links[i]) << i;
    }
    // A chain of arrays brings every base along; a link of 0 a record not drawn.
    ASSERT_TRUE(Read(File({Make(10, 0, 0, {1, 0, 2}, 0x1, 2), Make(10, 0, 0, {0, 1, 2}, 0x3, 3),
                           Make(1, 0, 0, {1}, 0x2), Make(11, 0, 0, {1, 1, 2, 2}, 0, 0)}),
                     list));
    ASSERT_EQ(list.Count(), 5u);
    EXPECT_EQ(At(list, 1).type, 10);
    EXPECT_EQ(At(list, 2).type, 10);
    EXPECT_EQ(At(list, 2).link, 3);
    EXPECT_EQ(At(list, 3).type, 1);
    EXPECT_EQ(At(list, 4).type, 11);
    // The type 11 array had link 0, so a record of type 0 takes the place of its base.
    EXPECT_EQ(At(list, 5).type, 0);
}

// A group, type 7, holds the number of its first member and the count of its members. Links and
// ranges must stay within the list and must not lead back to where they started, or following them
// would never end.
TEST(SptFile, LinksAndGroupsNamingNoRecordAreRefused) {
    const std::vector<std::vector<Rec>> bad = {
        {Make(10, 0, 0, {1, 0, 2}, 0x1, 5), Make(1, 0, 0, {1})},                               // past the end
        {Make(10, 0, 0, {1, 0, 2}, 0x1, -1), Make(1, 0, 0, {1})},                              // negative
        {Make(10, 0, 0, {1, 0, 2}, 0x1, 2), Make(12, 0, 0, {1, 0, 2}, 0x1, 1)},                // cycle
        {Make(10, 0, 0, {1, 0, 2}, 0x1, 1)},                                                   // itself
        {Make(7, 0, 0, {1, 2}), Make(1, 0, 0, {1}, 0x80)},                                     // contains itself
        {Make(7, 0, 0, {2, 5}), Make(1, 0, 0, {1}, 0x80)},                                     // past the end
        {Make(7, 0, 0, {0, 1}), Make(1, 0, 0, {1}, 0x80)},                                     // record 0
        {Make(7, 0, 0, {2, 1}), Make(7, 0, 0, {1, 1}, 0x80)},                                  // two in a ring
        {Make(7, 0, 0, {NAN, 1}), Make(1, 0, 0, {1})},
        // A group whose member array repeats the group (the base-only record
        // left the list, so the range names the array).
        {Make(7, 0, 0, {2, 2}, kBaseOnly), Make(1, 1, 1, {1}, 0x80), Make(4, 2, 2, {1, 0}, 0x80),
         Make(10, 0, 0, {10, 0, 2}, 0x1, 1)},
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        PatternList list;
        EXPECT_FALSE(Read(File(bad[i]), list)) << i;
    }
    PatternList list;
    // Nesting is allowed: group 1 covers records 2 and 3, and group 2 covers record 3 again.
    // Sharing a member is no ring.
    EXPECT_TRUE(Read(File({Make(7, 0, 0, {2, 2}), Make(7, 0, 0, {3, 1}, 0x80), Make(1, 0, 0, {1}, 0x80)}), list));
    EXPECT_TRUE(Read(File({Make(7, 0, 0, {2, 0}), Make(1, 0, 0, {1})}), list));  // no members
}

TEST(SptFile, EmptyRecordListAndMissingFile) {
    PatternList list;
    EXPECT_TRUE(Read(File({}, 100, 107, 0, 0), list));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_FALSE(ReadSptFile("/no/such/folder/x.spt", list));
}

// Copies are held as changes to the record they were made from: changing
// that record, or a copy beyond what a copy can hold, must leave every other
// record reading as it was written.
TEST(PatternListStore, CopiesKeepWhatTheyWereMadeFrom) {
    PatternList list;
    SptPatternRecord base;
    base.type = 14;
    base.link = 5;
    base.flags = 0x82;
    base.values[0] = 10, base.values[1] = 6, base.values[2] = 0.5f;
    base.word3 = 9;
    list.Append(base);
    // The copy differs from its source in place, flags and a single value, which is still within
    // what a copy can hold.
    SptPatternRecord copy = base;
    copy.x = 3, copy.y = -4, copy.flags = 0x80, copy.values[2] = 1.5f;
    list.AppendCopyOf(1, copy);
    SptPatternRecord ofCopy = copy;  // a copy of the copy, turned again
    ofCopy.x = 7, ofCopy.values[2] = 2.5f;
    list.AppendCopyOf(2, ofCopy);

    // Values are compared by their bytes, so the whole array has to match, including entries the
    // type does not use. TypeAt is checked against the full read because it answers without one.
    auto expectRecords = [&](std::initializer_list<SptPatternRecord> want) {
        ASSERT_EQ(list.Count(), want.size());
        std::size_t n = 0;
        for (const SptPatternRecord& w : want) {
            const SptPatternRecord got = At(list, ++n);
            EXPECT_EQ(got.type, w.type) << n;
            EXPECT_EQ(got.flags, w.flags) << n;
            EXPECT_EQ(got.word3, w.word3) << n;
            EXPECT_EQ(got.word4, w.word4) << n;
            EXPECT_EQ(std::memcmp(got.values, w.values, sizeof got.values), 0) << n;
            EXPECT_EQ(got.x, w.x) << n;
            EXPECT_EQ(got.y, w.y) << n;
            EXPECT_EQ(list.TypeAt(n), w.type) << n;
        }
    };
    expectRecords({base, copy, ofCopy});

    // Both copies were made from this record, directly or through the other copy, so they must
    // keep the old type 14 and first value 10 after it changes.
    SptPatternRecord changedBase = base;
    changedBase.type = 17, changedBase.values[0] = 99, changedBase.word4 = 1;
    list.Update(1, changedBase);
    expectRecords({changedBase, copy, ofCopy});

    SptPatternRecord twoValues = ofCopy;  // more than a copy holds
    twoValues.values[0] = 11, twoValues.values[1] = 12;
    list.Update(3, twoValues);
    // A changed type goes beyond a copy too. Record 3 was made from record 2 and must not follow
    // it.
    SptPatternRecord expanded = copy;
    expanded.type = 17;
    list.Update(2, expanded);
    expectRecords({changedBase, expanded, twoValues});
}

// The drawn records come out in list order however they are stored: read
// from the file, generated, copied, or generated and then changed.
TEST(PatternListStore, DrawnRecordsInListOrder) {
    PatternList list;
    SptPatternRecord circle;
    circle.type = 1;
    circle.values[0] = 2;
    list.AppendGenerated(4, 0, 0, 1, 1, 0);
    list.Append(circle);
    list.AppendGenerated(5, 1, 1, 3, 0, 1);
    circle.x = 8;
    list.AppendCopyOf(2, circle);
    list.AppendGenerated(4, 2, 2, 1, 0, 0);
    SptPatternRecord moved;
    // The generated record is read back whole before the change, so the fields other than x return
    // to the list as they were.
    list.Read(3, moved);
    moved.x = 5;
    list.Update(3, moved);  // a generated arc that became a whole record
    // Taking the drawn records empties the list, as the count of 0 below shows, and the same list
    // is then filled again.
    const DrawnList drawn = list.TakeDrawn();
    const float xs[] = {0, 0, 5, 8, 2};
    const std::int8_t types[] = {4, 1, 5, 1, 4};
    ASSERT_EQ(drawn.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(drawn[i].type, types[i]) << i;
        EXPECT_EQ(drawn[i].x, xs[i]) << i;
    }
    EXPECT_EQ(list.Count(), 0u);

    // Only generated records: the store is handed over as it is.
    list.AppendGenerated(4, 1, 2, 3, 4, 0);
    list.AppendGenerated(5, 5, 6, 7, 8, 9);
    const DrawnList whole = list.TakeDrawn();
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[1].type, 5);
    EXPECT_EQ(whole[1].v2, 9);
}

}  // namespace

// Little-endian writers and readers.
#include "platform/core/BinaryIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plat {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pins the little-endian layout ByteWriter produces against bytes written out by hand, then feeds
// written buffers to ByteReader to show that both sides agree. The hand-made table matters because
// a round trip alone would pass if both sides shared the same mistake. The remaining tests cover
// what happens at the end of the data and with malformed text, where the calls give zeros, empty
// strings or replacement characters instead of throwing.
TEST(BinaryIO, WritersProduceExactBytes) {
    ByteWriter w;
    w.WriteU8(0xAB);
    w.WriteU16(0x1234);
    w.WriteI16(-2);
    w.WriteU32(0xDEADBEEF);
    w.WriteI32(-1);
    w.WriteF32(1.0f);
    w.WriteF64(-2.5);
    w.WriteUtf16(u"A\u00e9");
    w.WriteFixedString("abc", 5);
    w.WriteFixedString("toolong", 3);
    const Bytes want = {
        0xAB,                                            // u8
        0x34, 0x12,                                      // u16
        0xFE, 0xFF,                                      // i16 -2
        0xEF, 0xBE, 0xAD, 0xDE,                          // u32
        0xFF, 0xFF, 0xFF, 0xFF,                          // i32 -1
        0x00, 0x00, 0x80, 0x3F,                          // f32 1.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,  // f64 -2.5
        0x41, 0x00, 0xE9, 0x00,                          // UTF-16 "Aé"
        'a',  'b',  'c',  0x00, 0x00,                    // fixed 5
        't',  'o',  'o',                                 // fixed 3, cut
    };
    EXPECT_EQ(w.Bytes(), want);
}

TEST(BinaryIO, PatchedHeaderCounts) {
    ByteWriter w;
    w.WriteU16(2);
    w.WriteU32(0);  // count, known only at the end
    for (int i = 0; i < 3; ++i) w.WriteI32(i);
    // Offset 2 is where the count starts, right after the two bytes of the U16. The patch
    // overwrites in place, so the values written since then keep their positions.
    w.PatchU32(2, 3);
    ByteReader r(w.Bytes());
    EXPECT_EQ(r.ReadU16(), 2);
    EXPECT_EQ(r.ReadU32(), 3u);
}

TEST(BinaryIO, ReaderRoundTripsEveryWidth) {
    ByteWriter w;
    w.WriteU8(200);
    w.WriteI8(-100);
    w.WriteU16(65535);
    w.WriteI16(-32768);
    w.WriteU32(4000000000u);
    w.WriteI32(std::numeric_limits<std::int32_t>::min());
    w.WriteU64(0x0123456789ABCDEFull);
    w.WriteI64(-5);
    w.WriteF32(-0.0f);
    w.WriteF64(std::numeric_limits<double>::denorm_min());
    // U+1F600 lies outside the 16-bit range and takes a surrogate pair, so this text is three
    // units long. ReadUtf16 below counts units, not characters.
    w.WriteUtf16(u"z\U0001F600");
    ByteReader r(w.Bytes());
    EXPECT_EQ(r.ReadU8(), 200);
    EXPECT_EQ(r.ReadI8(), -100);
    EXPECT_EQ(r.ReadU16(), 65535);
    EXPECT_EQ(r.ReadI16(), -32768);
    EXPECT_EQ(r.ReadU32(), 4000000000u);
    EXPECT_EQ(r.ReadI32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.ReadU64(), 0x0123456789ABCDEFull);
    EXPECT_EQ(r.ReadI64(), -5);
    const float nz = r.ReadF32();
    // -0.0f compares equal to 0.0f, so only the sign bit shows that the exact pattern came back.
    EXPECT_TRUE(nz == 0.0f && std::signbit(nz));
    EXPECT_EQ(r.ReadF64(), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(r.ReadUtf16(3), u"z\U0001F600");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(r.Ok());
}

TEST(BinaryIO, ReadingPastTheEndFailsAndSticks) {
    const Bytes data = {1, 2, 3};
    ByteReader r(data);
    EXPECT_EQ(r.ReadU16(), 0x0201);
    // Four bytes are wanted and one is left. The failed read returns 0 and also gives up that last
    // byte, which is why the following ReadU8 yields 0 and not 3.
    EXPECT_EQ(r.ReadU32(), 0u);  // only one byte left
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.ReadU8(), 0);
    EXPECT_FALSE(r.Ok());

    ByteReader r2(data);
    // Five units need ten bytes and only three exist, so the result is empty rather than a
    // shortened string.
    EXPECT_TRUE(r2.ReadUtf16(5).empty());
    EXPECT_FALSE(r2.Ok());
    ByteReader r3(data);
    // Position 3, just past the last byte, is a valid place to stand; position 4 is not.
    EXPECT_FALSE(r3.Seek(4));
    EXPECT_TRUE(ByteReader(data).Seek(3));
    ByteReader r4(data);
    EXPECT_EQ(r4.ReadFixedString(3), std::string("\x01\x02\x03"));
}

TEST(BinaryIO, Utf8Conversions) {
    // Holds sequences of two, three and four bytes. The literal is split before "e" because a hex
    // escape would otherwise swallow that letter as another digit.
    const std::string text = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(text)), text);
    EXPECT_EQ(Utf16FromUtf8("\xFF" "a"), u"\uFFFDa");  // a bad byte is replaced, not fatal
    // A high surrogate with no partner becomes U+FFFD, which is EF BF BD in UTF-8, and the "b"
    // after it survives.
    EXPECT_EQ(Utf8FromUtf16(u"\xD800" "b"), "\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace plat

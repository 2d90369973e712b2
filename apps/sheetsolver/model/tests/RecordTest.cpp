// Model records: byte-exact layouts against hex written out by hand, the
// buffers' modified flags, the copy rules, the stored forms and the dump
// lines.
#include <string>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"

namespace {

using modeltest::Capture;

// Bytes are shown in memory order, two digits each with one space between, so a number appears low
// byte first: 0x11223344 gives "44 33 22 11".
std::string Hex(const std::uint8_t* p, std::size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

TEST(RecordLayoutTest, FlangeFieldsSitAtTheirOffsets) {
    FlangeBuffer f;
    // The word after the id is 0x350B: type 11 (0B) in the low byte, then 0x05 from the flags 1,
    // 0, 1, 0 and 0x30 from the fold state and flag F set below. The frame id 9 follows, and six
    // zero bytes bring the three doubles to offset 16. The flagged reference to figure 4 is stored
    // as 0A 00 04 00, kind 2 plus 8 for the flag.
    f.SetAll(0x11223344, 11, 1, 0, 1, 0, 5, 6, 7, 9, EntityRef(2, 3, 0), EntityRef(2, 4, 1));
    f.SetBendValues(1.5, 2.0, 0.25);
    f.SetFoldState(1);
    f.SetFlagF(1);
    f.SetRef(-2);
    EXPECT_EQ(Hex(f.Data(), FlangeRecord::kSize),
              "44 33 22 11 0B 35 09 00 00 00 "
              "00 00 00 00 00 00 F8 3F 00 00 00 00 00 00 00 40 00 00 00 00 00 00 D0 3F "
              "05 00 00 00 06 00 00 00 07 00 00 00 02 00 03 00 0A 00 04 00 FE FF FF FF");
    double r = 0, a = 0, na = 0;
    // SetBendValues takes the angle first, while this call gives the radius first. All are
    // doubles, so a swap would compile without a warning.
    f.GetBendValues(&r, &a, &na);  // radius first
    EXPECT_EQ(r, 2.0);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(na, 0.25);
    EXPECT_EQ(f.LastFigure().Flag(), 1);
    const FlangeImage image = FlangeImage::FromRecord(f);
    EXPECT_EQ(Hex(image.Data(), 58), Hex(f.Data(), 58));
    EXPECT_EQ(Hex(FlangeRecord::FromImage(image).Data(), 58), Hex(f.Data(), 58));
}

TEST(RecordLayoutTest, FigureFieldsSitAtTheirOffsets) {
    FigureBuffer g;
    // Byte 5 is 0xB5: the six flags give 0x35 and the mark 2, in the top two bits, adds 0x80. The
    // frame id 3 is stored at byte 6, ahead of the references, although SetAll takes it after the
    // first three.
    g.SetAll(7, 14, 1, 0, 1, 0, 1, 1, EntityRef(3, 2, 0), EntityRef(1, 5, 0), EntityRef(2, 2, 0), 3,
             EntityRef(1, 8, 0), EntityRef(1, 9, 0));
    g.SetMark(2);
    g.SetRef(5);
    EXPECT_EQ(Hex(g.Data(), FigureRecord::kSize),
              "07 00 00 00 0E B5 03 00 00 00 03 00 02 00 01 00 05 00 02 00 02 00 "
              "01 00 08 00 01 00 09 00 05 00 00 00");
    EXPECT_EQ(g.Mark(), 2);
    EXPECT_EQ(g.Reversed(), 1);
    EXPECT_EQ(g.FrameZ(), 1);
    EXPECT_EQ(g.FrameX(), 0);
}

TEST(RecordLayoutTest, ElementWordsAndTheStoredFormsTwentyFourBitField) {
    ElementBuffer e;
    // The 32-bit word after the id is 4 | 2 << 3 | 200 << 6 | 50 << 16 | 1 << 22 | 5 << 23 =
    // 0x02F23214: type, line style, layer, width index, reversed and point mode.
    e.SetAll(3, 4, 2, 200, 50, 1, 5, EntityRef(1, 2, 0), EntityRef(3, 1, 0), EntityRef(2, 1, 0), -4, 6, 10, 11, 12);
    e.SetRef(-1);
    EXPECT_EQ(Hex(e.Data(), ElementRecord::kSize),
              "03 00 00 00 14 32 F2 02 01 00 02 00 03 00 01 00 02 00 01 00 FC FF FF FF 06 00 00 00 "
              "0A 00 00 00 0B 00 00 00 0C 00 00 00 FF FF FF FF");
    // Bits 14 and 15 are left empty in the record. The stored form closes that gap, so width,
    // reversed and point mode move down by two and the word becomes 0xBCB214, which fits three
    // bytes; the record shrinks from 44 bytes to 43.
    const ElementImage image = ElementImage::FromRecord(e);
    EXPECT_EQ(Hex(image.Data(), ElementImage::kSize),
              "03 00 00 00 14 B2 BC 01 00 02 00 03 00 01 00 02 00 01 00 FC FF FF FF 06 00 00 00 "
              "0A 00 00 00 0B 00 00 00 0C 00 00 00 FF FF FF FF");
    const ElementRecord back = ElementRecord::FromImage(image);
    EXPECT_EQ(Hex(back.Data(), 44), Hex(e.Data(), 44));
    EXPECT_EQ(back.Layer(), 200);
    EXPECT_EQ(back.WidthIndex(), 50);
    EXPECT_EQ(back.PointMode(), 5);
}

TEST(RecordBufferTest, SettersMarkAndPointerFormsKeepFields) {
    FlangeBuffer f;
    f.SetAll(1, 9, 0, 0, 0, 0, 3, 4, 8, 0, EntityRef(), EntityRef());
    f.SetModified(0);
    // kKeep leaves a link as it is, while 0 is a real value that clears it: the brother stays 4
    // and the child goes from 8 to 0.
    f.SetLinks(5, FlangeRecord::kKeep, 0);
    EXPECT_TRUE(f.IsModified());
    EXPECT_EQ(f.Parent(), 5u);
    EXPECT_EQ(f.Brother(), 4u);
    EXPECT_EQ(f.Child(), 0u);

    ElementBuffer e;
    EXPECT_FALSE(e.IsModified());
    e.SetFields(nullptr, nullptr, nullptr, nullptr);
    e.SetStyleFields(nullptr, nullptr, nullptr);
    EXPECT_FALSE(e.IsModified()) << "no pointer given, nothing marked";
    const int layer = 17;
    e.SetStyleFields(&layer, nullptr, nullptr);
    EXPECT_TRUE(e.IsModified());
    EXPECT_EQ(e.Layer(), 17);
    e.SetType(ElementType::LINE);
    e.SetGeometry(4, 5, 6);
    // Only the end changes here. The centre is signed, as it can hold a negated partner, hence the
    // cast of kKeep.
    e.SetGeometry(ElementRecord::kKeep, 9, static_cast<std::int32_t>(ElementRecord::kKeep));
    EXPECT_EQ(e.Start(), 4u);
    EXPECT_EQ(e.End(), 9u);
    EXPECT_EQ(e.Centre(), 6);
    // The partner of a paired line is its negated centre.
    e.SetPartner(3, 42);
    int mode = 0;
    EXPECT_EQ(e.Partner(&mode), 42);
    EXPECT_EQ(mode, 3);
    // The centre still holds -42, but in an ARCL it is a centre and no partner.
    e.SetType(ElementType::ARCL);
    EXPECT_EQ(e.Partner(nullptr), 0);
    // Bin upkeep leaves the flag alone.
    e.SetModified(0);
    e.PutBinLinks(-2, 7);
    EXPECT_FALSE(e.IsModified());
    EXPECT_EQ(e.BinNext(), 7);
}

TEST(RecordBufferTest, CopyRulesKeepIdentityAndLinks) {
    FigureBuffer src, dst;
    src.SetAll(1, 16, 1, 1, 0, 1, 0, 0, EntityRef(), EntityRef(), EntityRef(), 12, EntityRef(), EntityRef());
    src.SetMark(3);
    src.SetRef(99);
    dst.SetAll(2, 7, 0, 0, 0, 0, 0, 1, EntityRef(1, 4, 0), EntityRef(1, 5, 0), EntityRef(2, 6, 0), 0,
               EntityRef(1, 7, 0), EntityRef(1, 8, 0));
    dst.SetModified(0);
    // Without the frame the copy takes type, mark and reference value; the target's id, neighbours
    // and reversed bit belong to its place in the tree and stay.
    src.CopyTo(dst, 0);
    EXPECT_TRUE(dst.IsModified());
    EXPECT_EQ(dst.Type(), 16);
    EXPECT_EQ(dst.Mark(), 3);
    EXPECT_EQ(dst.Ref(), 99);
    EXPECT_EQ(dst.Reversed(), 1) << "keeps its own reversed bit";
    EXPECT_EQ(dst.FlagC(), 0) << "flagC only with the frame";
    EXPECT_EQ(dst.FrameId(), 0u);
    EXPECT_EQ(dst.Id(), 2u);
    EXPECT_EQ(dst.Next(), EntityRef(1, 5, 0));
    src.CopyTo(dst, 1);
    EXPECT_EQ(dst.FlagC(), 1);
    EXPECT_EQ(dst.FrameC(), 1);
    EXPECT_EQ(dst.FrameX(), 1);
    EXPECT_EQ(dst.FrameId(), 12u);

    FlangeBuffer fs, fd;
    fs.SetAll(1, 11, 1, 1, 1, 1, 0, 0, 0, 30, EntityRef(), EntityRef());
    fs.SetBendValues(0.5, 3.0, 0.4);
    fs.SetFoldState(1);
    fs.SetFlagF(1);
    fd.SetAll(5, 9, 0, 0, 0, 0, 2, 3, 4, 0, EntityRef(2, 1, 0), EntityRef(2, 2, 0));
    fs.CopyTo(fd, 0);
    EXPECT_EQ(fd.Type(), 11);
    EXPECT_EQ(fd.FoldState(), 1);
    EXPECT_EQ(fd.FlagF(), 1);
    EXPECT_EQ(fd.Radius(), 3.0);
    EXPECT_EQ(fd.FrameId(), 0u);
    EXPECT_EQ(fd.Id(), 5u);
    EXPECT_EQ(fd.Child(), 4u);

    ElementBuffer es, ed;
    es.SetAll(1, 3, 2, 8, 4, 1, 2, EntityRef(), EntityRef(), EntityRef(), 0, 0, 10, 11, 12);
    ed.SetAll(9, 2, 1, 1, 0, 0, 0, EntityRef(1, 8, 0), EntityRef(1, 10, 0), EntityRef(2, 1, 0), -1, -1, 1, 2, 0);
    // The two records differ in each attribute checked, so a check shows which side the value came
    // from. The reversed bit stays 0 and the bin link stays -1, since both describe where the
    // target sits.
    es.CopyAttributesTo(ed);
    EXPECT_EQ(ed.Type(), 3);
    EXPECT_EQ(ed.LineStyle(), 2);
    EXPECT_EQ(ed.Layer(), 8);
    EXPECT_EQ(ed.WidthIndex(), 4);
    EXPECT_EQ(ed.PointMode(), 2);
    EXPECT_EQ(ed.Centre(), 12);
    EXPECT_EQ(ed.Reversed(), 0);
    EXPECT_EQ(ed.Id(), 9u);
    EXPECT_EQ(ed.BinPrev(), -1);
    EXPECT_EQ(ed.Prev(), EntityRef(1, 8, 0));
}

TEST(RecordDumpTest, LinesHaveFixedColumns) {
    FigureBuffer g;
    g.SetAll(4, 14, 1, 0, 0, 0, 0, 0, EntityRef(3, 2, 0), EntityRef(1, 5, 0), EntityRef(2, 2, 0), 0,
             EntityRef(1, 6, 0), EntityRef(1, 7, 0));
    g.SetMark(3);
    // The last argument is the line number. Here 3 prints no heading, 1 prints it, and the element
    // dump below prints it for 0 with the number left blank.
    EXPECT_EQ(Capture([&](std::FILE* f) { g.Dump(f, 1, 3); }),
              "   3) 1    4 BOR_OT   1 0     2F    2S    5E  0 0 0 0    0      6E    7E     0\n");
    EXPECT_EQ(Capture([&](std::FILE* f) { g.Dump(f, 0, 1); }),
              "   #  S   ID Type     C D  Prnt  PFln  NFln   C Z X S View      S     T    Ref\n"
              "   1) 0    4 BOR_OT   1 0     2F    2S    5E  0 0 0 0    0      6E    7E     0\n");

    FlangeBuffer fl;
    fl.SetAll(2, 23, 1, 0, 0, 0, 1, 0, 3, 5, EntityRef(2, 1, 0), EntityRef(2, 4, 1));
    fl.SetBendValues(1.5708, 2.0, 0.33);
    // Type 23 prints no name, so its column stays blank, and the backquote after 4F is the
    // reference's flag.
    EXPECT_EQ(Capture([&](std::FILE* f) { fl.Dump(f, 1, 2); }),
              "   2) 1    2         0 0      1    0    3  1 0 0 0    5      1F    4F`   1.57  2.0000e+00  0.33      0\n");

    ElementBuffer e;
    e.SetAll(5, 2, 1, 1, 0, 0, 0, EntityRef(3, 1, 0), EntityRef(1, 6, 0), EntityRef(2, 1, 0), -2, 7, 10, 11, 0);
    EXPECT_EQ(Capture([&](std::FILE* f) { e.Dump(f, 1, 0); }),
              "   #  S   ID Type Style   L  W D S Prnt  PFig  NFig   PBin NBin     S    T    C    Ref\n"
              "      1    5 LINE SOLID   1  0 0 0    1F    1S    6E    -2    7    10   11    0      0\n");
    e.SetType(7);
    e.SetLineStyle(6);
    EXPECT_EQ(Capture([&](std::FILE* f) { e.Dump(f, 0, 2); }),
              "   2) 0    5   1  0 0 0    1F    1S    6E    -2    7    10   11    0      0\n");
    // The stored form prints the record's line.
    EXPECT_EQ(Capture([&](std::FILE* f) { ElementImage::FromRecord(e).Dump(f, 0, 2); }),
              Capture([&](std::FILE* f) { e.Dump(f, 0, 2); }));
}

TEST(EntityRefTest, PacksKindFlagAndIndex) {
    // The sign of the index is dropped, so -7 is kept as 7.
    const EntityRef r(4, -7, 1);
    EXPECT_EQ(r.Table(), 4);
    EXPECT_EQ(r.Flag(), 1);
    EXPECT_EQ(r.Id(), 7);
    EXPECT_EQ(r.Raw(), (7u << 16) | 8u | 4u);
    EXPECT_EQ(Capture([&](std::FILE* f) { r.Dump(f); }), "   7G`");
    EXPECT_EQ(Capture([&](std::FILE* f) { EntityRef(0, 12, 0).Dump(f); }), "  12  ");
    EXPECT_EQ(Capture([&](std::FILE* f) { EntityRef(6, 1, 0).Dump(f); }), "   1X ");
    EXPECT_NE(EntityRef(2, 5, 0), EntityRef(2, 5, 1));
    EntityRef t = EntityRef(2, 5, 0);
    t.ToggleFlag();
    EXPECT_EQ(t, EntityRef(2, 5, 1));
    // The offset field counts against the index.
    EXPECT_EQ(EntityRef::FromRaw((9u << 16) | (2u << 4) | 1u).Id(), 7);
    EXPECT_EQ(EntityRef::Pack(1, 65535, 0) >> 16, 65535u);
}

TEST(EntityRefDeathTest, AnIndexBeyond65535IsAProgrammingError) {
    // The index has 16 bits, so 65536 would not fit; the constructor ends the process, and
    // EXPECT_DEATH runs it in a child so that the other tests go on.
    EXPECT_DEATH(EntityRef(1, 65536, 0), "EntityRef index beyond 65535");
}

}  // namespace

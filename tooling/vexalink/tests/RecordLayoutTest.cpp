// The bytes of the records the bridge hands the product: every field at its
// documented offset, little-endian, and the initial values of new records.
// The expected bytes come from an encoder of the test's own that writes the
// documented offsets as literals.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tooling/vexalink/VexaRecords.h"
#include "tooling/vexalink/tests/Product.h"

namespace {

using vexatest::Bridge;

// Builds an expected record by chained writes into zeroed bytes. Offsets that no call writes are
// therefore expected to be 0, so a stray write into a gap shows up too. Nothing checks the bounds:
// offset plus width must fit the size given.
struct Bytes {
    explicit Bytes(std::size_t n) : b(n, 0) {}
    Bytes& I32(std::size_t off, std::int32_t v) {
        // The lowest byte goes first, whatever the machine's own order: 4096 (0x1000) becomes 00
        // 10 00 00. The cast to unsigned makes the shift of a negative value bring in zeros.
        for (int i = 0; i < 4; ++i) b[off + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i));
        return *this;
    }
    Bytes& I16(std::size_t off, std::int16_t v) {
        b[off] = static_cast<unsigned char>(v);
        // The high byte follows the low one, so -3 (0xFFFD) becomes FD FF.
        b[off + 1] = static_cast<unsigned char>(static_cast<std::uint16_t>(v) >> 8);
        return *this;
    }
    // The bits are kept and not converted: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    Bytes& F32(std::size_t off, float v) { return I32(off, std::bit_cast<std::int32_t>(v)); }
    Bytes& F64(std::size_t off, double v) {
        const auto u = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) b[off + i] = static_cast<unsigned char>(u >> (8 * i));
        return *this;
    }
    Bytes& U8(std::size_t off, unsigned char v) {
        b[off] = v;
        return *this;
    }
    Bytes& Text(std::size_t off, const char* s) {
        // The terminator is not copied. The zero fill supplies it, as long as no other write
        // touches the byte after the text.
        std::memcpy(&b[off], s, std::strlen(s));
        return *this;
    }
    std::vector<unsigned char> b;
};

// The first differing offset, for a readable failure.
std::string Diff(const std::vector<unsigned char>& want, const std::vector<unsigned char>& got) {
    // Sizes are compared first, so the loop can index both vectors. A record the product did not
    // receive comes back empty and reads as "size 0 instead of 199".
    if (want.size() != got.size())
        return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i])
            return "offset " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    // Equal records give an empty string, which is what the tests compare with.
    return "";
}

// Records are created and sent with no field set, so the bytes the product received are the
// initial values alone.
TEST(VexaRecordBytes, NewRecordsHoldTheirInitialValues) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;

    v.ZqVexaCreateMacInfo();
    v.ZqVexaMacInfoUpward();  // refused (no name), but the product saw the record
    // The three -1 values sit where the next test finds the machine type (20), the holder shape
    // (139) and the work chute drop side (195). The rest of the 199 bytes is 0.
    EXPECT_EQ(Diff(Bytes(199).I32(20, -1).I32(139, -1).I32(195, -1).b, b.intParameter->Seen("MacInfo")), "");

    v.ZqVexaCreateZqToolInv();
    v.ZqVexaCreateResToolInv();
    v.ZqVexaCreateToolInfo();
    v.AttachToolInfoToZqInv();
    v.ZqVexaCreateZqTurret();
    v.ZqVexaCreateStation();
    v.AttachStationToOrgZqTurret();
    v.ZqVexaToolLayoutUpward("initial");
    // Both IDs start at -1. The same bytes are expected twice, for the tool inside a station and
    // for the one in the inventory.
    const auto tool = Bytes(608).I32(0, -1).I32(4, -1).b;
    EXPECT_EQ(Diff(tool, b.intParameter->Seen("VexaStation.tool")), "");
    // Seen shows what the module's last call received, so the station's tool had to be read before
    // this call.
    v.ZqVexaToolInvDownward();
    EXPECT_EQ(Diff(tool, b.intParameter->Seen("VexaToolInfo")), "");
    v.ReleaseTurret();
    v.ReleaseToolInv();

    v.ZqVexaCreateSheetInfo();
    // Create makes a record that the setters then fill, and Attach adds it to the sheet. Without
    // Attach it would not travel with the sheet, and Seen would find none.
    v.CreateSheetInfo_SPmPncInfo5();
    v.AttachSPmPncInfo5();
    v.CreateRepeatPartInfo();
    v.AttachRepeatPartInfo();
    v.CreateCmpPartInfo();
    v.AttachCmpPartInfo();
    // Used here to hand the sheet to the product; its answer does not matter.
    v.ZqCheckSheetInfo();
    EXPECT_EQ(Diff(Bytes(133).b, b.operation->Seen("SPmPncInfo5")), "");
    EXPECT_EQ(Diff(Bytes(105).b, b.operation->Seen("RepeatPartInfo")), "");
    EXPECT_EQ(Diff(Bytes(61).b, b.operation->Seen("CmpPartInfo")), "");
    v.ReleaseSheetInfoList();
}

// Gives the fields distinct values where it can, so that two swapped fields fail the comparison as
// well as a shifted one.
TEST(VexaRecordBytes, MachineFieldsLandAtTheirOffsets) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    v.ZqVexaCreateMacInfo();
    v.SetMacName("PX-1250 north bay 2 extra");  // cut to 19 characters and the terminator
    v.SetMacType(7);
    v.SetPDCFlag(true);
    v.SetMacroMemoryFlag(true);
    v.SetMacroMemory(4096);
    v.SetTableSize(2500, 1250.5f);
    v.SetAutoRepositionFlag(true);
    v.SetMinYForRep(12.25f);
    v.SetMaxReposition(-3.5f);
    v.SetClampCount(3);
    // All eight slots are filled although the count is 3: the setter goes by the slots there are,
    // not by the count.
    for (int i = 0; i < 8; ++i) v.SetClampLocation(i, 100.0f * static_cast<float>(i + 1));
    v.SetClampSize(80, 45);
    v.SetClampMaxPos(1800);
    v.SetClampMinDist(220);
    v.SetHolderShape(2);
    v.SetHolderSize(30, 60);
    v.SetWorkChuteCount(2);
    v.SetWorkChuteSize(0, 1, 2, 3, 4);
    v.SetWorkChuteSize(1, 5, 6, 7, 8);
    v.SetWorkChuteDropSide(1);
    v.ZqVexaMacInfoUpward();

    Bytes want(199);
    // The record is packed: the flags at 24 and 25 are followed directly by an integer at 26, with
    // no padding to align it.
    want.Text(0, "PX-1250 north bay 2").I32(20, 7).U8(24, 1).U8(25, 1).I32(26, 4096).F32(30, 2500).F32(34, 1250.5f);
    // Bytes 38 to 69 are written by none of the setters used here and are expected to stay 0.
    want.U8(70, 1).F32(71, 12.25f).F32(75, -3.5f).I32(79, 3);
    // Slot i lies at 83 + 4i. The last one, slot 7, is at 111 with the value 800 and ends at 115,
    // where the clamp size begins.
    for (int i = 0; i < 8; ++i) want.F32(83 + 4 * static_cast<std::size_t>(i), 100.0f * static_cast<float>(i + 1));
    want.F32(115, 80).F32(119, 45).F32(123, 1800).F32(127, 220).I32(139, 2).F32(143, 30).F32(147, 60);
    want.I32(159, 2);
    // The two chutes are four floats each, one after the other, set to 1 to 8. Chute 1 starts at
    // 163 + 16 = 179 with the value 5, and the last float ends at 195, where the drop side begins.
    for (int i = 0; i < 8; ++i) want.F32(163 + 4 * static_cast<std::size_t>(i), static_cast<float>(i + 1));
    want.I32(195, 1);
    EXPECT_EQ(Diff(want.b, b.intParameter->Seen("MacInfo")), "");
}

// One expected tool record serves both halves, so the inventory's setters and the station's
// setters must produce the same 608 bytes.
TEST(VexaRecordBytes, ToolFieldsLandAtTheirOffsetsInAnInventoryAndAStation) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    Bytes want(608);
    // The file path at 28 has 256 bytes up to the dimensions at 284, and the comment at 352 has
    // 256 up to the end of the record.
    want.I32(0, 12).I32(4, 9).Text(8, "RO10SQX").F32(16, 10.5f).I32(20, 3).I32(24, 17).Text(28, "c:\\spt\\ro10.spt");
    // The six angles run from 300 to 324 and the six clearances from 328 to 352. Angle slot 1 is
    // therefore at 304, and the count of clearances sits between the two arrays.
    want.F32(284, 1).F32(288, 2).F32(292, 3).I32(296, 2).F32(300, 0).F32(304, 45).I32(324, 1).F32(328, 0.2f);
    want.Text(352, "round 10");

    v.ZqVexaCreateZqToolInv();
    v.ZqVexaCreateResToolInv();
    v.ZqVexaCreateToolInfo();
    v.SetToolInfo_ToolID(12);
    v.SetToolInfo_OldToolID(9);
    v.SetToolInfo_ToolName("RO10SQXL");  // 8 characters: the field keeps 7
    v.SetToolInfo_ToolSize(10.5f);
    v.SetToolInfo_ToolType(3);
    v.SetToolInfo_ShapeID(17);
    v.SetToolInfo_SPTFilePath("c:\\spt\\ro10.spt");
    v.SetToolInfo_ToolDimension(1, 2, 3);
    v.SetToolInfo_ToolAngleCount(2);
    v.SetToolInfo_ToolAngle(1, 45);
    // If it were written, this angle would land at 300 + 4 * 6 = 324, on the clearance count.
    v.SetToolInfo_ToolAngle(6, 99);  // outside the six slots
    v.SetToolInfo_ToolClearenceCnt(1);
    v.SetToolInfo_ToolClearence(0, 0.2f);
    // A negative slot is dropped as well: -1 would mean 328 - 4 = 324, again the clearance count.
    v.SetToolInfo_ToolClearence(-1, 99);
    v.SetToolInfo_ToolComment("round 10");
    v.AttachToolInfoToZqInv();
    v.ZqVexaToolInvDownward();
    EXPECT_EQ(Diff(want.b, b.intParameter->Seen("VexaToolInfo")), "");

    v.ZqVexaCreateZqTurret();
    v.ZqVexaCreateResTurret();
    v.ZqVexaCreateStation();
    v.SetStation_VKToolToolID(12);
    v.SetStation_VKToolOldToolD(9);
    // This is the name already cut to 7 characters, so it matches what the inventory kept of the
    // longer one.
    v.SetStation_VKToolToolName("RO10SQX");
    v.SetStation_VKToolToolSize(10.5f);
    v.SetStation_VKToolToolType(3);
    v.SetStation_VKToolShapeID(17);
    v.SetStation_VKToolSPTFilePath("c:\\spt\\ro10.spt");
    v.SetStation_VKToolToolDimension(1, 2, 3);
    v.SetStation_VKToolToolAngleCount(2);
    v.SetStation_VKToolToolAngle(1, 45);
    v.SetStation_VKToolToolClearenceCnt(1);
    v.SetStation_VKToolToolClearence(0, 0.2f);
    v.SetStation_VKToolToolComment("round 10");
    v.AttachStationToOrgZqTurret();
    v.ZqVexaToolLayoutUpward("bytes");
    EXPECT_EQ(Diff(want.b, b.intParameter->Seen("VexaStation.tool")), "");
    v.ReleaseTurret();
    v.ReleaseToolInv();
}

// Fills one punch, one repeat part and one component part, then sends the sheet once; the three
// records are read from that single call.
TEST(VexaRecordBytes, SheetPartRecordsLandAtTheirOffsets) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    v.ZqVexaCreateSheetInfo();
    v.CreateSheetInfo_SPmPncInfo5();
    v.SetSheetInfo_SPmPncInfo5_AtcHolder(-2);
    v.SetSheetInfo_SPmPncInfo5_FlgAtcZone('Z');
    v.SetSheetInfo_SPmPncInfo5_StationID(14);
    v.SetSheetInfo_SPmPncInfo5_StationRange(3);
    v.SetSheetInfo_SPmPncInfo5_ToolShape(5);
    v.SetSheetInfo_SPmPncInfo5_ToolDimension(10, 20.5, 0.125);
    v.SetSheetInfo_SPmPncInfo5_Angle(90);
    v.SetSheetInfo_SPmPncInfo5_VexToolName("SQ20ABC");  // the field keeps 6
    v.SetSheetInfo_SPmPncInfo5_ShapeSubCode(6);
    v.SetSheetInfo_SPmPncInfo5_AirBlowFlg(1);
    v.SetSheetInfo_SPmPncInfo5_MCode(102, 103);
    v.SetSheetInfo_SPmPncInfo5_FlgUses('u');
    v.SetSheetInfo_SPmPncInfo5_angTool(-45.5);
    v.SetSheetInfo_SPmPncInfo5_AiFlag(7);
    v.SetSheetInfo_SPmPncInfo5_EcTool(8);
    v.SetSheetInfo_SPmPncInfo5_AxisSpeed(9);
    v.SetSheetInfo_SPmPncInfo5_ToolType(10);
    v.SetSheetInfo_SPmPncInfo5_UpDownMcode(11);
    v.SetSheetInfo_SPmPncInfo5_MnfPattern(12);
    v.SetSheetInfo_SPmPncInfo5_LengthStroke(2.75);
    v.SetSheetInfo_SPmPncInfo5_FlagStay(-3);
    v.SetSheetInfo_SPmPncInfo5_StorageNo(13);
    v.SetSheetInfo_SPmPncInfo5_FlagStation(4);
    v.SetSheetInfo_SPmPncInfo5_StationNo(15);
    v.SetSheetInfo_SPmPncInfo5_DieClearance(0.3);
    v.AttachSPmPncInfo5();
    v.CreateRepeatPartInfo();
    v.SetSheetInfo_RepeatPartInfo_PartName("bracket-left-0123456789-abcdefghijk");  // the field keeps 32
    v.SetSheetInfo_RepeatPartInfo_LeftBottomX(1);
    v.SetSheetInfo_RepeatPartInfo_LeftBottomY(2);
    v.SetSheetInfo_RepeatPartInfo_RightTopX(3);
    v.SetSheetInfo_RepeatPartInfo_RightTopY(4);
    v.SetSheetInfo_RepeatPartInfo_BaseXY(5, 6);
    v.SetSheetInfo_RepeatPartInfo_PitchXY(7, 8);
    v.SetSheetInfo_RepeatPartInfo_NumXY(9, 10);
    v.AttachRepeatPartInfo();
    v.CreateCmpPartInfo();
    v.SetSheetInfo_CmpPartInfo_PartName("cover");
    v.SetSheetInfo_CmpPartInfo_Size(120.5, 80.25);
    v.SetSheetInfo_CmpPartInfo_numParts(4);
    v.AttachCmpPartInfo();
    v.ZqCheckSheetInfo();

    Bytes punch(133);
    // These fields are packed too: the one-byte zone flag at 4 is followed by the station ID at 5,
    // and the doubles start at 17.
    punch.I32(0, -2).U8(4, 'Z').I32(5, 14).I32(9, 3).I32(13, 5).F64(17, 10).F64(25, 20.5).F64(33, 0.125).F64(41, 90);
    // The name at 49 takes 7 bytes, 6 characters and the terminator, which leads to the next field
    // at 56.
    punch.Text(49, "SQ20AB").I32(56, 6).I32(60, 1).I32(64, 102).I32(68, 103).U8(72, 'u').F64(73, -45.5).I32(81, 7);
    // The two-byte value at 113 is followed by a four-byte one at 115; a layout with natural
    // alignment would put them further apart.
    punch.I32(85, 8).I32(89, 9).I32(93, 10).I32(97, 11).I32(101, 12).F64(105, 2.75).I16(113, -3).I32(115, 13);
    punch.I16(119, 4).I32(121, 15).F64(125, 0.3);
    EXPECT_EQ(Diff(punch.b, b.operation->Seen("SPmPncInfo5")), "");
    Bytes repeat(105);
    // The name keeps 32 characters and a terminator, 33 bytes in all, so the first double starts
    // at 33.
    repeat.Text(0, "bracket-left-0123456789-abcdefgh").F64(33, 1).F64(41, 2).F64(49, 3).F64(57, 4).F64(65, 5);
    repeat.F64(73, 6).F64(81, 7).F64(89, 8).I32(97, 9).I32(101, 10);
    EXPECT_EQ(Diff(repeat.b, b.operation->Seen("RepeatPartInfo")), "");
    // The count ends at 53; the last 8 bytes have no setter in this test and are expected to be 0.
    EXPECT_EQ(Diff(Bytes(61).Text(0, "cover").F64(33, 120.5).F64(41, 80.25).I32(49, 4).b, b.operation->Seen("CmpPartInfo")),
              "");
    v.ReleaseSheetInfoList();
}

// The list is a ring closed by a sentinel node. When it is empty the sentinel points to itself
// both ways, and a walk ends on reaching head again, not on a null pointer.
TEST(VexaListObject, RingThroughItsSentinelAndLengthLimit) {
    vexa::VexaList<int> list;
    EXPECT_EQ(list.head->next, list.head);
    EXPECT_EQ(list.head->prev, list.head);
    for (int v : {4, 5, 6}) list.Append(v);
    EXPECT_EQ(list.count, 3);
    std::vector<int> forward, backward;
    for (auto* n = list.head->next; n != list.head; n = n->next) forward.push_back(n->value);
    // The walk backward checks the prev links on their own; a wrong one would not show in the
    // forward walk.
    for (auto* n = list.head->prev; n != list.head; n = n->prev) backward.push_back(n->value);
    EXPECT_EQ(forward, std::vector<int>({4, 5, 6}));
    EXPECT_EQ(backward, std::vector<int>({6, 5, 4}));
    list.count = vexa::VexaList<int>::kMaxCount;  // as if it were that long
    EXPECT_THROW(list.Append(7), std::length_error);
    // The true number of nodes is put back before Clear, as the refused Append must not have added
    // one.
    list.count = 3;
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head->next, list.head);
}

// Hosts call the bridge through its table of virtual functions, so each
// operation's slot is part of the contract (Itanium ABI: a pointer to a
// virtual member holds 1 + the slot's byte offset).
template <class F>
std::ptrdiff_t Slot(F member) {
    // Mirrors a pointer to member function under that ABI: one word for the function or slot, one
    // for the adjustment of this.
    struct Raw {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    // Stops the build where such a pointer has another size, since the copy below would then read
    // the wrong bytes.
    static_assert(sizeof(F) == sizeof(Raw));
    Raw raw;
    std::memcpy(&raw, &member, sizeof raw);
    // With 8-byte pointers, slot 33 is held as 1 + 33 * 8 = 265, and (265 - 1) / 8 gives 33 again.
    return (raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// A virtual function added or removed in the middle shifts those after it. The checked slots are
// spread from the first to 242, so the first one to fail narrows down where the table changed.
TEST(VexaInterfaceTable, OperationsKeepTheirSlots) {
    using I = vexa::VexaInterface;
    EXPECT_EQ(Slot(&I::SetResourceHandle), 0);
    EXPECT_EQ(Slot(&I::ZqVexaCreateMacInfo), 33);
    EXPECT_EQ(Slot(&I::SetMacName), 52);
    EXPECT_EQ(Slot(&I::ZqVexaToolInvDownward), 54);
    EXPECT_EQ(Slot(&I::ZqVexaSettingPlan), 158);
    EXPECT_EQ(Slot(&I::ZqCheckSheetInfo), 175);
    EXPECT_EQ(Slot(&I::SetSheetInfo_SPmPncInfo5_DieClearance), 225);
    EXPECT_EQ(Slot(&I::ReleaseSheetInfoList), 242);
    // The implementation overrides every one in place.
    EXPECT_EQ(Slot(&vexa::VexaAPI40Imp::ReleaseSheetInfoList), 242);
}

}  // namespace

// Tools, inventories and the bytes of their .inv file. The expected bytes
// come from an encoder of this test that places each field at its offset in
// a zeroed record, independently of the library's sequential writer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tooling/toolroster/ToolInventory.h"

namespace {
using namespace toolroster;
namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// The bounds check catches a wrong offset in the expected layout before it could write past the
// record. A failure leaves only this helper, and the caller goes on.
void At(Bytes& b, std::size_t off, const void* p, std::size_t n) {
    ASSERT_LE(off + n, b.size());
    std::memcpy(b.data() + off, p, n);  // the test machine is little-endian, as the file
}
void I32(Bytes& b, std::size_t off, int v) { At(b, off, &v, 4); }
void F32(Bytes& b, std::size_t off, float v) { At(b, off, &v, 4); }
void I16(Bytes& b, std::size_t off, short v) { At(b, off, &v, 2); }
void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

// Builds one tool record of 380 bytes. Shape 108 inserts 24 bytes of special data after the shape
// type, which moves the later fields by s: the name index sits at 8, or at 32 in a special tool's
// 404-byte record.
Bytes ToolRecord(const Tool& t) {
    const bool special = t.shapeType == 108;
    const std::size_t s = special ? 24 : 0;
    Bytes b(380 + s, 0);
    F32(b, 0, t.size);
    I32(b, 4, t.shapeType);
    if (special) At(b, 8, t.specialData, 24);
    I32(b, 8 + s, t.nameIndex);
    I32(b, 12 + s, t.infoIndex);
    float d[3] = {t.dimX, t.dimY, t.dimZ};
    // Shape 107 is stored with y before x.
    if (t.shapeType == 107) std::swap(d[0], d[1]);
    // For shape 108 the third dimension is replaced by a number taken from the flags. Bit 1 is
    // tested first, so flags 3 gives 1 and not 2.
    if (special) d[2] = (t.flags & 1) ? 1.0f : (t.flags & 2) ? 2.0f : 0.0f;
    for (int i = 0; i < 3; ++i) F32(b, 16 + s + 4 * i, d[i]);
    I32(b, 28 + s, t.angleCount);
    // Six angles are written whatever the count says, which keeps the record's length fixed; the
    // die clearances are handled alike.
    for (int i = 0; i < 6; ++i) F32(b, 32 + s + 4 * i, t.angles[i]);
    I32(b, 56 + s, t.dieCount);
    for (int i = 0; i < 6; ++i) F32(b, 60 + s + 4 * i, t.dieClearances[i]);
    F32(b, 84 + s, t.auxFloatA);
    F32(b, 88 + s, t.auxFloatB);
    F32(b, 92 + s, t.auxPair[0]);
    F32(b, 96 + s, t.auxPair[1]);
    F32(b, 100 + s, t.auxFloatC);
    F32(b, 104 + s, t.auxFloatD);
    F32(b, 108 + s, t.auxFloatE);
    F32(b, 112 + s, t.auxFloatF);
    At(b, 116 + s, t.shortText, 8);
    At(b, 124 + s, t.longText, 256);
    return b;
}

// Builds one info record of 803 bytes plus 7 for each slot in use, so two slots give 817. The
// slots lie before the last two bytes, whose offsets therefore depend on the slot count.
Bytes InfoRecord(const ToolInfo& r) {
    const int n = r.slotCount;
    Bytes b(803 + 7 * n, 0);
    I16(b, 0, 256);
    I32(b, 2, r.id);
    At(b, 6, r.text1, 256);
    b[262] = r.byteA;
    b[263] = r.byteB;
    At(b, 264, r.text2, 256);
    I16(b, 520, r.shortA);
    I16(b, 522, r.shortB);
    At(b, 524, r.text3, 256);
    I32(b, 780, r.infoValue);
    At(b, 784, r.infoPair, 8);
    I32(b, 792, r.infoInt);
    F32(b, 796, r.infoFloat);
    b[800] = static_cast<unsigned char>(n);
    for (int i = 0; i < n; ++i) {
        b[801 + 7 * i] = r.slotCode[i];
        F32(b, 802 + 7 * i, r.slotValue[i]);
        b[806 + 7 * i] = r.slotByteA[i];
        b[807 + 7 * i] = r.slotByteB[i];
    }
    b[801 + 7 * n] = r.innerFlag;
    b[802 + 7 * n] = r.innerTail;
    return b;
}

// One entry of the file's group index: the position of the group's first tool, counted from 1, and
// the number of tools in it.
struct Group {
    int first, count;
};

// Puts a whole file together: a 166-byte head (2 bytes, a 4-byte tool count, 20 groups of 8
// bytes), the tool records, then the infos and the names, each list preceded by its own count.
Bytes File(const std::vector<Tool>& tools, const Group (&groups)[20], const std::vector<ToolInfo>& infos,
           const std::vector<std::string>& names) {
    Bytes b(166, 0);
    I16(b, 0, 130);
    I32(b, 2, static_cast<int>(tools.size()));
    for (int i = 0; i < 20; ++i) {
        I32(b, 6 + 8 * i, groups[i].first);
        I32(b, 10 + 8 * i, groups[i].count);
    }
    for (const Tool& t : tools) Append(b, ToolRecord(t));
    Bytes m(4, 0);
    I32(m, 0, static_cast<int>(infos.size()));
    Append(b, m);
    for (const ToolInfo& r : infos) Append(b, InfoRecord(r));
    Bytes k(4, 0);
    I32(k, 0, static_cast<int>(names.size()));
    Append(b, k);
    for (const std::string& n : names) {
        Bytes f(512, 0);
        // A name takes a fixed 512 bytes. Copying at most 511 leaves at least one zero at the end,
        // so a name of 600 letters is cut.
        At(f, 0, n.data(), std::min<std::size_t>(n.size(), 511));
        Append(b, f);
    }
    return b;
}

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Tool Make(int shape, float x, float y = 0, float z = 0) {
    Tool t;
    t.shapeType = shape;
    t.size = 0.5f;
    t.dimX = x;
    t.dimY = y;
    t.dimZ = z;
    return t;
}

class InventoryFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("toolroster-inv-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Deals with the one read-only file a test may leave. The error code form does not throw
        // when the file is absent, as in the other tests.
        fs::permissions(dir / "ro.inv", fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST(Tools, ShapeNamesCountsAndCopies) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"Round", 1},     {"round", 1},     {"RECTANGLE", 3},  {"Square", 103}, {"single d", 104},
                 {"Double D", 105}, {"Obround", 106}, {"Triangle", 107}, {"CornerR", 109}, {"ROUNDEDC", 110},
                 {"", 0},           {"Hexagon", 0},   {"Round ", 0},     {"SingleD", 0}};
    // Names must match exactly apart from case: "Round " with a trailing blank and "SingleD"
    // without its inner blank both give 0, as an unknown shape does.
    for (const Case& c : cases) EXPECT_EQ(CTFConvert::ShapeType(c.name), c.code) << c.name;

    Tool t;
    // Counts on either side of the range 0 to 6 become 0 and are not clamped to the nearest limit.
    for (int n : {7, -1}) {
        t.SetAngleCount(n);
        EXPECT_EQ(t.GetAngleCount(), 0) << n;
    }
    t.SetAngleCount(6);
    EXPECT_EQ(t.GetAngleCount(), 6);

    t.auxFloatF = 3.5f;
    t.auxIndexB[2] = 9;
    std::strcpy(t.longText, "host text");
    t.extraBuffer = new char[16];
    Tool copy(t);
    EXPECT_EQ(copy.auxFloatF, 3.5f);
    EXPECT_EQ(copy.auxIndexB[2], 9);
    EXPECT_STREQ(copy.longText, "host text");
    // The copy starts without a buffer instead of pointing to the original's, so two tools do not
    // share one allocation.
    EXPECT_EQ(copy.extraBuffer, nullptr);
    Tool assigned;
    assigned.extraBuffer = new char[4];
    char* own = assigned.extraBuffer;
    assigned = t;
    EXPECT_EQ(assigned.extraBuffer, own) << "assignment keeps the tool's own buffer";
    EXPECT_EQ(Tool().auxIndexA[0], -1);
    EXPECT_EQ(ToolInfo().slotCode[34], 255);
    EXPECT_EQ(ToolInfo().slotByteA[0], 1);
    EXPECT_EQ(ToolInfo().infoInt, 1);
}

TEST(Tools, AddAndInsertToolsWithInfoAndNames) {
    ToolInventory inv;
    ToolInfo info;
    info.id = 4;
    inv.AddTool(Make(1, 0.1f), &info);
    inv.AddTool(Make(1, 0.2f), &info);
    Tool withIndex = Make(1, 0.3f);
    withIndex.infoIndex = 99;
    inv.AddTool(withIndex, nullptr);
    for (int i = 4; i <= 5; ++i) inv.AddTool(Make(1, 0.1f * i), nullptr);
    // Inserted at position 1, which moves the other tools up by one. Its info is appended as the
    // third record, since two tools were added with info before.
    inv.InsertTool(Make(3, 2.0f), 1, &info);

    Tool t;
    inv.Rewind();
    ASSERT_TRUE(inv.ReadNext(t));
    EXPECT_EQ(t.shapeType, 3);
    EXPECT_EQ(t.infoIndex, 3) << "the info list held two records";
    // The tool given index 99 was added third and is now fourth.
    ASSERT_TRUE(inv.ReadAt(4, t));
    EXPECT_EQ(t.infoIndex, 0) << "no info clears the caller's index";
    EXPECT_EQ(inv.Count(), 6);

    inv.nameList->Append("Louver");
    std::string name = "x";
    inv.GetToolName(1, name);
    EXPECT_EQ(name, "Louver");
    // Names count from 1. With one name stored, 0 and 2 lie on either side, and the string is
    // emptied rather than left as it was.
    for (int n : {0, 2}) {
        inv.GetToolName(n, name);
        EXPECT_EQ(name, "") << n;
    }
    Tool named;
    named.nameIndex = 1;
    named.GetName(name);
    EXPECT_EQ(name, "") << "no current inventory";
    Tool::s_currentInventory = &inv;
    named.GetName(name);
    // The static pointer is cleared again at once, because inv is a local and the pointer would
    // outlive it.
    Tool::s_currentInventory = nullptr;
    EXPECT_EQ(name, "Louver");

    inv.Clear();
    EXPECT_EQ(inv.Count(), 0);
    EXPECT_EQ(inv.infoList->Count(), 0);
    EXPECT_EQ(inv.nameList->Count(), 0);
}

TEST_F(InventoryFile, EmptyInventoryIs174Bytes) {
    ToolInventory inv;
    // The remaining 19 entries are zero. Group 0 holds {0, 1} even when the inventory is empty.
    const Group groups[20] = {{0, 1}};
    ASSERT_EQ(inv.Save((dir / "empty.inv").string()), kSaved);
    const Bytes bytes = ReadFile(dir / "empty.inv");
    EXPECT_EQ(bytes.size(), 174u);
    EXPECT_EQ(bytes, File({}, groups, {}, {}));
}

TEST_F(InventoryFile, ToolsInfosNamesAndTheGroupIndex) {
    ToolInventory inv;
    std::vector<Tool> expect;
    // Adds a tool and keeps a copy for the expected file. AddTool decides the info index itself,
    // so the copy is given the same one: the length of the info list, or 0 without info.
    auto add = [&](Tool t, const ToolInfo* info = nullptr) {
        inv.AddTool(t, info);
        t.infoIndex = info ? inv.infoList->Count() : 0;
        expect.push_back(t);
    };
    Tool round = Make(1, 0.25f);
    round.angleCount = 0;
    round.dieCount = 2;
    round.dieClearances[0] = 0.004f;
    round.dieClearances[1] = 0.008f;
    round.auxFloatF = 7.0f;
    round.auxPair[1] = 2.5f;
    std::strcpy(round.shortText, "RND");
    std::strcpy(round.longText, "kept as held");
    add(round);
    ToolInfo info;
    info.id = 12;
    info.slotCount = 2;
    info.slotCode[0] = 3;
    info.slotValue[0] = 1.5f;
    info.slotCode[1] = 4;
    info.slotByteB[1] = 9;
    info.innerFlag = 1;
    info.innerTail = 2;
    std::strcpy(info.text2, "second");
    info.shortB = -2;
    add(Make(1, 0.5f), &info);
    add(Make(103, 1.0f));
    Tool tri = Make(107, 1.0f, 2.0f, 0.1f);
    tri.angleCount = 1;
    tri.angles[0] = 1.0471976f;
    add(tri);
    for (int flags : {1, 2, 3, 0}) {
        Tool sp = Make(108, 3.0f, 4.0f, 5.0f);
        sp.flags = flags;
        sp.nameIndex = 1;
        sp.specialData[0] = 0xAB;
        sp.specialData[23] = 0xCD;
        add(sp);
    }
    inv.nameList->Append("Louver");
    inv.nameList->Append(std::string(600, 'n'));  // cut to 511 and a zero

    // Positions follow the order of adding: two Round, one Square, one Triangle, then four special
    // tools from position 5.
    Group groups[20] = {{0, 1}};
    groups[6] = {1, 2};   // Round
    groups[8] = {3, 1};   // Square
    groups[9] = {4, 1};   // Triangle
    groups[10] = {5, 4};  // special tools
    const Bytes expected = File(expect, groups, {info}, {"Louver", std::string(600, 'n')});
    ASSERT_EQ(inv.Save((dir / "t.inv").string()), kSaved);
    const Bytes bytes = ReadFile(dir / "t.inv");
    // Four ordinary and four special tools, one info record with two slots and two names, 5151
    // bytes in all.
    EXPECT_EQ(bytes.size(), 166u + 4 * 380 + 4 * 404 + 4 + 817 + 4 + 2 * 512);
    EXPECT_EQ(bytes, expected);

    // The special tools' stored third dimensions: flags 1, 2, 3, 0.
    const float third[4] = {1.0f, 2.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        float v;
        // Skips the head and the four ordinary records, then within a special record the 24
        // inserted bytes and the 24 bytes before the third dimension.
        std::memcpy(&v, bytes.data() + 166 + 4 * 380 + 404 * i + 24 + 24, 4);
        EXPECT_EQ(v, third[i]) << i;
    }
    // The triangle is stored with y first; the inventory's own tools are
    // left unchanged by Save.
    float y;
    std::memcpy(&y, bytes.data() + 166 + 3 * 380 + 16, 4);
    EXPECT_EQ(y, 2.0f);
    Tool back;
    // Tool 5 is the first special one. The file holds 1.0 for its third dimension, while the
    // inventory still has 5.0.
    ASSERT_TRUE(inv.ReadAt(5, back));
    EXPECT_EQ(back.dimZ, 5.0f);
    EXPECT_EQ(inv.groupIndex[10][1], 4);
}

TEST_F(InventoryFile, SaveFailuresKeepWhatWasThere) {
    ToolInventory inv;
    inv.AddTool(Make(1, 0.5f), nullptr);
    // A read-only file keeps its content, even for root.
    const fs::path ro = dir / "ro.inv";
    { std::ofstream(ro) << "old"; }
    fs::permissions(ro, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(inv.Save(ro.string()), kCannotCreate);
    EXPECT_EQ(ReadFile(ro), Of("old"));
    // Save must not make the file writable to get its way, so the permission is checked as well as
    // the content.
    EXPECT_EQ(fs::status(ro).permissions() & fs::perms::owner_write, fs::perms::none);

    EXPECT_EQ(inv.Save((dir / "no-such-folder" / "x.inv").string()), kCannotCreate);
    // This Linux device can be opened but refuses the data as if the disk were full, which
    // separates a failed write from a failed open.
    if (fs::exists("/dev/full")) { EXPECT_EQ(inv.Save("/dev/full"), kWriteFailed); }
}

}  // namespace

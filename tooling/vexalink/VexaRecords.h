// The records VexaLink and the Vexa product modules hand each other: the
// wire format of the bridge. Both sides build against this one header.
//
// Records without pointers (MacInfo, VexaToolInfo, SPmPncInfo5,
// RepeatPartInfo, CmpPartInfo) are byte buffers of their exact packed
// sizes, little-endian, read and written field by field at fixed offsets:
// the product may keep or copy them byte for byte. Records that hold
// pointers or lists (VexaStation, VexaTurret, the list objects and nodes,
// SettingPlanData, SheetInfo) keep the field order of the 32-bit product
// with native 8-byte pointers; each field notes its 32-bit offset and the
// static_asserts below pin the native ones.
//
// Ownership: a list owns its nodes, never the records its nodes point to;
// records are freed by the bridge's Release operations (delete). Text
// pointers in SettingPlanData and SheetInfo belong to the caller.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vexa {

// A packed record of N bytes; every field is read and written through the
// accessors at its offset (never a compiler-laid struct).
template <std::size_t N>
struct ByteRecord {
    static constexpr std::size_t kSize = N;
    std::array<unsigned char, N> bytes{};

    std::uint8_t U8(std::size_t off) const { return bytes[off]; }
    void SetU8(std::size_t off, std::uint8_t v) { bytes[off] = v; }
    std::uint16_t U16(std::size_t off) const {
        return static_cast<std::uint16_t>(bytes[off] | (bytes[off + 1] << 8));
    }
    void SetU16(std::size_t off, std::uint16_t v) {
        bytes[off] = static_cast<unsigned char>(v);
        bytes[off + 1] = static_cast<unsigned char>(v >> 8);
    }
    std::uint32_t U32(std::size_t off) const {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[off + i];
        return v;
    }
    void SetU32(std::size_t off, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[off + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    std::uint64_t U64(std::size_t off) const {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[off + i];
        return v;
    }
    void SetU64(std::size_t off, std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes[off + i] = static_cast<unsigned char>(v >> (8 * i));
    }

    bool Bool(std::size_t off) const { return bytes[off] != 0; }
    void SetBool(std::size_t off, bool v) { bytes[off] = v ? 1 : 0; }
    char Char(std::size_t off) const { return static_cast<char>(bytes[off]); }
    void SetChar(std::size_t off, char v) { bytes[off] = static_cast<unsigned char>(v); }
    std::int16_t I16(std::size_t off) const { return static_cast<std::int16_t>(U16(off)); }
    void SetI16(std::size_t off, std::int16_t v) { SetU16(off, static_cast<std::uint16_t>(v)); }
    std::int32_t I32(std::size_t off) const { return static_cast<std::int32_t>(U32(off)); }
    void SetI32(std::size_t off, std::int32_t v) { SetU32(off, static_cast<std::uint32_t>(v)); }
    float F32(std::size_t off) const { return std::bit_cast<float>(U32(off)); }
    void SetF32(std::size_t off, float v) { SetU32(off, std::bit_cast<std::uint32_t>(v)); }
    double F64(std::size_t off) const { return std::bit_cast<double>(U64(off)); }
    void SetF64(std::size_t off, double v) { SetU64(off, std::bit_cast<std::uint64_t>(v)); }

    // A zero-terminated text in a field of `size` bytes: the stored text
    // stops at the first NUL or the field's end, whichever comes first.
    std::string Text(std::size_t off, std::size_t size) const {
        std::size_t n = 0;
        while (n < size && bytes[off + n] != 0) ++n;
        return std::string(reinterpret_cast<const char*>(&bytes[off]), n);
    }
    // Cuts the text to size - 1 characters and fills the rest with NULs, so
    // the field always ends in a terminator.
    void SetText(std::size_t off, std::size_t size, const char* text) {
        std::size_t n = text ? std::strlen(text) : 0;
        if (n > size - 1) n = size - 1;
        std::memset(&bytes[off], 0, size);
        if (n) std::memcpy(&bytes[off], text, n);
    }
    // Copies the field's text with its terminator into out (at most `size`
    // bytes), when out is not null.
    void CopyText(std::size_t off, std::size_t size, char* out) const {
        if (!out) return;
        const std::string s = Text(off, size);
        std::memcpy(out, s.c_str(), s.size() + 1);
    }
};

// One punch machine (199 bytes).
struct MacInfo : ByteRecord<199> {
    static constexpr std::size_t kName = 0, kNameSize = 20;
    static constexpr std::size_t kMacType = 20;
    static constexpr std::size_t kPdcFlag = 24;
    static constexpr std::size_t kMacroMemoryFlag = 25;
    static constexpr std::size_t kMacroMemory = 26;
    static constexpr std::size_t kTableSizeX = 30, kTableSizeY = 34;
    static constexpr std::size_t kCuttingOT = 38;  // four floats
    static constexpr std::size_t kPunchOT = 54;    // four floats
    static constexpr std::size_t kAutoRepositionFlag = 70;
    static constexpr std::size_t kMinYForRep = 71;
    static constexpr std::size_t kMaxReposition = 75;
    static constexpr std::size_t kClampCount = 79;
    static constexpr std::size_t kClampLocations = 83, kClampLocationCount = 8;
    static constexpr std::size_t kClampSizeX = 115, kClampSizeY = 119;
    static constexpr std::size_t kClampMaxPos = 123;
    static constexpr std::size_t kClampMinDist = 127;
    static constexpr std::size_t kClampDZX = 131, kClampDZY = 135;
    static constexpr std::size_t kHolderShape = 139;
    static constexpr std::size_t kHolderSizeX = 143, kHolderSizeY = 147;
    static constexpr std::size_t kLeftHolderDis = 151, kRightHolderDis = 155;
    static constexpr std::size_t kWorkChuteCount = 159;
    static constexpr std::size_t kWorkChuteRects = 163, kWorkChuteSlots = 2;  // four floats each
    static constexpr std::size_t kWorkChuteDropSide = 195;

    MacInfo() {
        SetI32(kMacType, -1);
        SetI32(kHolderShape, -1);
        SetI32(kWorkChuteDropSide, -1);
    }
};

// One tool (608 bytes).
struct VexaToolInfo : ByteRecord<608> {
    static constexpr std::size_t kToolID = 0;
    static constexpr std::size_t kOldToolID = 4;
    static constexpr std::size_t kToolName = 8, kToolNameSize = 8;
    static constexpr std::size_t kToolSize = 16;
    static constexpr std::size_t kToolType = 20;
    static constexpr std::size_t kShapeID = 24;
    static constexpr std::size_t kSptFilePath = 28, kSptFilePathSize = 256;
    static constexpr std::size_t kToolDimension = 284;  // three floats
    static constexpr std::size_t kAngleCount = 296;
    static constexpr std::size_t kAngles = 300;  // six floats
    static constexpr std::size_t kClearanceCount = 324;
    static constexpr std::size_t kClearances = 328;  // six floats
    static constexpr std::size_t kComment = 352, kCommentSize = 256;
    static constexpr std::size_t kSlots = 6;  // angles, clearances

    VexaToolInfo() {
        SetI32(kToolID, -1);
        SetI32(kOldToolID, -1);
    }
};

// One punch tool use of a sheet (133 bytes; zero when new).
struct SPmPncInfo5 : ByteRecord<133> {
    static constexpr std::size_t kAtcHolder = 0;
    static constexpr std::size_t kFlgAtcZone = 4;
    static constexpr std::size_t kStationID = 5;
    static constexpr std::size_t kStationRange = 9;
    static constexpr std::size_t kToolShape = 13;
    static constexpr std::size_t kToolDimension = 17;  // three doubles
    static constexpr std::size_t kAngle = 41;
    static constexpr std::size_t kVexToolName = 49, kVexToolNameSize = 7;
    static constexpr std::size_t kShapeSubCode = 56;
    static constexpr std::size_t kAirBlowFlg = 60;
    static constexpr std::size_t kMCode = 64;  // two ints
    static constexpr std::size_t kFlgUses = 72;
    static constexpr std::size_t kAngTool = 73;
    static constexpr std::size_t kAiFlag = 81;
    static constexpr std::size_t kEcTool = 85;
    static constexpr std::size_t kAxisSpeed = 89;
    static constexpr std::size_t kToolType = 93;
    static constexpr std::size_t kUpDownMcode = 97;
    static constexpr std::size_t kMnfPattern = 101;
    static constexpr std::size_t kLengthStroke = 105;
    static constexpr std::size_t kFlagStay = 113;
    static constexpr std::size_t kStorageNo = 115;
    static constexpr std::size_t kFlagStation = 119;
    static constexpr std::size_t kStationNo = 121;
    static constexpr std::size_t kDieClearance = 125;
};

// A grid of one repeated part (105 bytes; zero when new).
struct RepeatPartInfo : ByteRecord<105> {
    static constexpr std::size_t kPartName = 0, kPartNameSize = 33;
    static constexpr std::size_t kLeftBottomX = 33, kLeftBottomY = 41;
    static constexpr std::size_t kRightTopX = 49, kRightTopY = 57;
    static constexpr std::size_t kBaseX = 65, kBaseY = 73;
    static constexpr std::size_t kPitchX = 81, kPitchY = 89;
    static constexpr std::size_t kNumX = 97, kNumY = 101;
};

// A single part placed on a sheet (61 bytes; zero when new; 8 bytes at 53
// belong to the product).
struct CmpPartInfo : ByteRecord<61> {
    static constexpr std::size_t kPartName = 0, kPartNameSize = 33;
    static constexpr std::size_t kSizeX = 33, kSizeY = 41;
    static constexpr std::size_t kNumParts = 49;
};

static_assert(sizeof(MacInfo) == 199 && sizeof(VexaToolInfo) == 608 && sizeof(SPmPncInfo5) == 133 &&
              sizeof(RepeatPartInfo) == 105 && sizeof(CmpPartInfo) == 61);

// A node of a list: next, previous, value (a record pointer, or an int).
template <class T>
struct VexaListNode {
    VexaListNode* next;
    VexaListNode* prev;
    T value;
};

// A list object: 4 bytes not used, the sentinel node, the number of
// entries. The nodes form a ring through the sentinel; an empty list's
// sentinel points to itself both ways.
template <class T>
struct VexaList {
    static constexpr std::int32_t kMaxCount = 1073741823;

    std::uint32_t reserved = 0;
    VexaListNode<T>* head;
    std::int32_t count = 0;

    VexaList() : head(new VexaListNode<T>{nullptr, nullptr, T{}}) { head->next = head->prev = head; }
    ~VexaList() {
        Clear();
        delete head;
    }
    VexaList(const VexaList&) = delete;
    VexaList& operator=(const VexaList&) = delete;

    // Throws std::length_error past kMaxCount entries.
    void Append(T value) {
        if (count >= kMaxCount) throw std::length_error("list<T> too long");
        auto* node = new VexaListNode<T>{head, head->prev, value};
        head->prev->next = node;
        head->prev = node;
        ++count;
    }
    // Frees the nodes; the records they point to stay.
    void Clear() {
        for (VexaListNode<T>* n = head->next; n != head;) {
            VexaListNode<T>* next = n->next;
            delete n;
            n = next;
        }
        head->next = head->prev = head;
        count = 0;
    }
    VexaListNode<T>* First() const { return head->next == head ? nullptr : head->next; }
    VexaListNode<T>* After(const VexaListNode<T>* n) const { return n->next == head ? nullptr : n->next; }
    template <class F>
    void ForEach(F f) const {
        for (VexaListNode<T>* n = head->next; n != head; n = n->next) f(n->value);
    }
};

using VexaToolList = VexaList<VexaToolInfo*>;

// A turret station with the tool mounted in it.
struct VexaStation {
    std::int32_t stationID = -1;            // 32-bit offset 0
    float size = 0;                         // 4
    std::int32_t type = -1;                 // 8
    std::int32_t keyedCount = 0;            // 12
    float keyAngles[6] = {};                // 16
    std::int32_t toolID = -1;               // 40
    float toolAngle = 0;                    // 44
    float stationOT[4] = {};                // 48
    std::int32_t multiToolType = 0;         // 64
    std::int32_t multiToolParentToolNum = 0;  // 68
    VexaList<std::int32_t> multiToolStations;  // 72 (12 bytes)
    VexaToolInfo tool;                      // 84 (608 bytes); 692 in all
};

// A turret and its stations.
struct VexaTurret {
    char name[20] = {};                  // 32-bit offset 0
    std::int32_t stationCount = 0;       // 20
    unsigned char unused24[48] = {};     // 24
    VexaList<VexaStation*> stations;     // 72 (12 bytes); 84 in all
    static constexpr std::size_t kNameSize = 20;
};

// A setting plan request; the texts are the caller's.
struct SettingPlanData {
    std::int32_t machineType = 0;             // 32-bit offset 0
    std::int32_t machineCode = 0;             // 4
    const char* machineName = nullptr;        // 8
    const char* materialName = nullptr;       // 12
    double thickness = 0;                     // 16
    const char* laserMaterialName = nullptr;  // 24; 28 in all
};

// A nested sheet; the texts are the caller's. The product gives the punch
// information blocks and the unused areas their meaning; the bridge only
// zeroes them.
struct SheetInfo {
    std::int32_t machineType = 0;                 // 32-bit offset 0
    unsigned char unused4[4] = {};                // 4
    const char* tempFolder = nullptr;             // 8
    const char* sheetName = nullptr;              // 12
    const char* sheetComment = nullptr;           // 16
    const char* folderName = nullptr;             // 20
    const char* machineName = nullptr;            // 24
    const char* materialName = nullptr;           // 28
    double materialThickness = 0;                 // 32
    double sheetSizeX = 0;                        // 40
    double sheetSizeY = 0;                        // 48
    std::int32_t processTime = 0;                 // 56
    const char* laserMaterialName = nullptr;      // 60
    const char* toolLayoutName = nullptr;         // 64
    std::int32_t punchBlock1[12] = {};            // 68
    unsigned char punchBlock2[8] = {};            // 116
    unsigned char punchBlock3[8] = {};            // 124
    char punchBlock4 = 0;                         // 132
    unsigned char unused133[7] = {};              // 133
    unsigned char punchBlock6[24] = {};           // 140
    unsigned char unused164[500] = {};            // 164
    VexaList<SPmPncInfo5*> punchInfos;            // 664
    unsigned char unused676[133] = {};            // 676
    VexaList<RepeatPartInfo*> repeatParts;        // 809
    VexaList<CmpPartInfo*> cmpParts;              // 821
    unsigned char unused833[44] = {};             // 833
    std::int32_t clampCount = 0;                  // 877
    double clampLocations[5] = {};                // 881; 921 in all
    static constexpr int kClampSlots = 5;
};

// Native layout (8-byte pointers, natural alignment): the order above.
static_assert(offsetof(VexaList<int>, head) == 8 && offsetof(VexaList<int>, count) == 16 && sizeof(VexaList<int>) == 24);
static_assert(offsetof(VexaListNode<void*>, prev) == 8 && offsetof(VexaListNode<void*>, value) == 16);
static_assert(offsetof(VexaStation, keyAngles) == 16 && offsetof(VexaStation, toolID) == 40 &&
              offsetof(VexaStation, stationOT) == 48 && offsetof(VexaStation, multiToolParentToolNum) == 68 &&
              offsetof(VexaStation, multiToolStations) == 72 && offsetof(VexaStation, tool) == 96 &&
              sizeof(VexaStation) == 704);
static_assert(offsetof(VexaTurret, stationCount) == 20 && offsetof(VexaTurret, unused24) == 24 &&
              offsetof(VexaTurret, stations) == 72 && sizeof(VexaTurret) == 96);
static_assert(offsetof(SettingPlanData, machineName) == 8 && offsetof(SettingPlanData, materialName) == 16 &&
              offsetof(SettingPlanData, thickness) == 24 && offsetof(SettingPlanData, laserMaterialName) == 32 &&
              sizeof(SettingPlanData) == 40);
static_assert(offsetof(SheetInfo, tempFolder) == 8 && offsetof(SheetInfo, materialThickness) == 56 &&
              offsetof(SheetInfo, processTime) == 80 && offsetof(SheetInfo, laserMaterialName) == 88 &&
              offsetof(SheetInfo, toolLayoutName) == 96 && offsetof(SheetInfo, punchBlock1) == 104 &&
              offsetof(SheetInfo, punchBlock4) == 168 && offsetof(SheetInfo, punchBlock6) == 176 &&
              offsetof(SheetInfo, punchInfos) == 704 && offsetof(SheetInfo, repeatParts) == 864 &&
              offsetof(SheetInfo, cmpParts) == 888 && offsetof(SheetInfo, clampCount) == 956 &&
              offsetof(SheetInfo, clampLocations) == 960 && sizeof(SheetInfo) == 1000);

// The product's functions, as VexaLink asks for them by name. Every record
// pointer may be null; a `**` argument is the address of the bridge's field
// that the product fills (it may create the record or list there with new).
extern "C" {
using CheckVexaFn = int (*)(const char* user, short version, short* productVersion);
using GetVexaUnitFn = int (*)();
using GetToolNameFromTurretFn = int (*)(const char* layout, int stationID, char* toolName, char* toolComment,
                                        int bufferSize);
using VexaMacInfoDownwardFn = int (*)(const char* machineName, int mode, MacInfo** macInfo);
using VexaMacInfoUpwardFn = int (*)(MacInfo* macInfo);
using VexToolInvFn = int (*)(VexaToolList* zqToolInv, VexaToolList** resToolInv);
using VexaToolLayoutDownwardFn = int (*)(const char* layout, VexaTurret* zqTurret, VexaToolList* zqToolInv,
                                         VexaTurret** resTurret, VexaToolList** resToolInv);
using VexaToolLayoutUpwardFn = int (*)(const char* layout, VexaTurret* zqTurret, VexaToolList* zqToolInv,
                                       VexaTurret** resTurret, VexaToolList** resToolInv, int reserved,
                                       int keepStations);
using SettingPlanFn = std::uint32_t (*)(SettingPlanData* plan);
using GetPartFromVexaFn = std::uint32_t (*)(const char* partName, const char* folderName, const char* machineName,
                                            const char* materialName, double* sizeX, double* sizeY,
                                            double* thickness);
using GetShtFromVexaFn = int (*)(const char* sheetName, const char* outFile);
using SheetFn = std::uint32_t (*)(SheetInfo* sheet);
}

}  // namespace vexa

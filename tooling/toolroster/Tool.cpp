/*
 * Holds the parts of the tool record that need more than an accessor: shape lookups, array copies,
 * the name lookup and copying. A tool stores only an index for its name, and GetName resolves it
 * through the shared s_currentInventory, so the result depends on which inventory is current.
 */
#include "tooling/toolroster/Tool.h"

#include <cstring>

#include "tooling/toolroster/ToolInventory.h"

namespace toolroster {

ToolInventory* Tool::s_currentInventory = nullptr;

int GroupRank(int shapeType) {
    // Rectangle, code 3, has rank 4; kShapeNone is not in the order and gives -1.
    for (int i = 0; i < 10; ++i)
        if (kGroupOrder[i] == shapeType) return i;
    return -1;
}

int CTFConvert::ShapeType(const std::string& name) {
    static const struct {
        const char* name;
        int code;
    } kShapes[] = {{"round", kRound},       {"rectangle", kRectangle}, {"square", kSquare},
                   {"single d", kSingleD},  {"double d", kDoubleD},    {"obround", kObround},
                   {"triangle", kTriangle}, {"cornerr", kCornerR},     {"roundedc", kRoundedC}};
    std::string lower = name;
    // Lowers ASCII letters only, independent of the locale. Spaces must match exactly: "Single D"
    // gives 104. kSpecial has no name here and is never returned.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& s : kShapes)
        if (lower == s.name) return s.code;
    return kShapeNone;
}

void Tool::GetAngles(float out[6]) const { std::memcpy(out, angles, sizeof angles); }
void Tool::SetAngles(const float in[6]) { std::memcpy(angles, in, sizeof angles); }
void Tool::GetDieClearances(float out[6]) const { std::memcpy(out, dieClearances, sizeof dieClearances); }
void Tool::SetDieClearances(const float in[6]) { std::memcpy(dieClearances, in, sizeof dieClearances); }

void Tool::GetName(std::string& out) const {
    out.clear();
    if (s_currentInventory) s_currentInventory->GetToolName(nameIndex, out);
}

// Copies field by field, so a new field has to be added here too. The target keeps its own
// extraBuffer, since sharing the pointer would make two destructors delete it; a copy-constructed
// tool starts with null.
void Tool::CopyFrom(const Tool& o) {
    char* own = extraBuffer;
    leadValue = o.leadValue;
    size = o.size;
    shapeType = o.shapeType;
    nameIndex = o.nameIndex;
    infoIndex = o.infoIndex;
    dimX = o.dimX;
    dimY = o.dimY;
    dimZ = o.dimZ;
    angleCount = o.angleCount;
    std::memcpy(angles, o.angles, sizeof angles);
    dieCount = o.dieCount;
    std::memcpy(dieClearances, o.dieClearances, sizeof dieClearances);
    auxFloatA = o.auxFloatA;
    auxFloatB = o.auxFloatB;
    flags = o.flags;
    std::memcpy(auxIndexA, o.auxIndexA, sizeof auxIndexA);
    std::memcpy(auxIndexB, o.auxIndexB, sizeof auxIndexB);
    std::memcpy(auxPair, o.auxPair, sizeof auxPair);
    auxFloatC = o.auxFloatC;
    auxFloatD = o.auxFloatD;
    auxFloatE = o.auxFloatE;
    auxFloatF = o.auxFloatF;
    std::memcpy(specialData, o.specialData, sizeof specialData);
    std::memcpy(shortText, o.shortText, sizeof shortText);
    std::memcpy(longText, o.longText, sizeof longText);
    extraBuffer = own;
}

}  // namespace toolroster

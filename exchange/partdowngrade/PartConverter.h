// The conversion of one part file from the newer layout (version word 52
// and up) to the older one (version word 3) that the part loaders read.
//
// The older layout knows no V shape, and its dimensions refer to points by
// a running number instead of an element and a selector. So the V shapes
// get line elements of their own for every placement (by arrays and
// groups), dimension references to V shapes and to the two shapes the
// older dimensions cannot name a point of move to point elements, and
// groups and arrays are written as a record followed by the records they
// place.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/partdowngrade/PatternRecord.h"
#include "platform/core/BinaryIO.h"

namespace partdowngrade {

using partrecords::DimRecord;
using partrecords::PatternRecord;

struct Point {
    float x = 0, y = 0;
};

// Payload words of a type in the older layout and the point numbers an
// element takes besides its own in the dimension numbering (types 0..25).
int PayloadWords(int type);
int KeyPointCount(int type);
// Selector 0: the reference point; 1..4 the element's key points.
Point KeyPoint(const PatternRecord& e, int selector);
// The element moved into a frame of origin (ox, oy) turned by angle.
PatternRecord InFrame(const PatternRecord& e, float ox, float oy, float angle);

// Bounds on what a part may ask for: elements the passes may add, records
// the older layout can count, and the depth of arrays and groups inside
// each other.
inline constexpr std::size_t kMostElements = 4000000;
inline constexpr std::size_t kMostWritten = 32767;
inline constexpr int kMostDepth = 64;

class PartConverter {
public:
    // Reads, converts and writes; true only when the destination was
    // written whole. Error() tells why not.
    bool Convert(const std::string& source, const std::string& destination);
    // The same on bytes, for tests and fuzzing: `temporary` stands for a
    // destination with the extension ".tmp".
    bool ConvertBytes(std::span<const std::uint8_t> source, bool temporary, std::vector<std::uint8_t>& out);
    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& why);
    PatternRecord Element(std::int64_t n) const;
    bool Check();
    bool PlaceLegs();
    bool Place(const PatternRecord& e, std::int64_t number, std::vector<Point>& frameOrigins,
               std::vector<float>& frameAngles, int depth);
    int HasV(std::int64_t number, int depth);
    void MoveDimensionReferences();
    void MoveReferences(DimRecord& d, const std::vector<std::int64_t>& groupOf);
    void ReplaceVShapes();
    bool Write(bool temporary, std::vector<std::uint8_t>& out);
    bool WriteTree(std::int64_t number, int depth);
    bool Emit(const PatternRecord& e, std::int64_t number);
    void WriteDimension(const DimRecord& d, bool leading);
    std::int32_t Renumber(std::int32_t ref) const;
    std::uint16_t PointNumber(std::int32_t ref, std::int8_t sel) const;
    PatternRecord Written(std::int32_t position) const;

    partrecords::Part52 part_;
    std::vector<std::uint8_t> vState_;  // HasV memo per element: 0 unknown, 1 visiting, 2 no, 3 yes
    std::vector<char> onStack_;         // elements being written as a tree
    std::vector<PatternRecord> written_;
    std::vector<std::int64_t> writtenNumbers_;
    std::unordered_map<std::int64_t, std::int32_t> firstWritten_;
    std::vector<std::uint32_t> pointSums_;  // point numbers before written element k (k from 0)
    plat::ByteWriter w_;
    std::string error_;
};

}  // namespace partdowngrade

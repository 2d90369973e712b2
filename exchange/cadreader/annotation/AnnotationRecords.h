// The annotation records of the readers (notes, leaders, witness lines,
// centerlines, dimensions) as the readers build them: each owns what
// varies in length. The store (ImpDrawing) keeps them in a flat form with
// item numbers instead; these objects are what goes in and comes back out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exchange/floatgeom/Kernel.h"

namespace cadreader {

using floatgeom::Point3d;
using floatgeom::Transform3d;
using floatgeom::Vector3d;

struct AnnPoint {
    float x = 0, y = 0, z = 0;
};

// p placed: M(p) times s, or p times s without M.
AnnPoint PlacePoint(float x, float y, float z, float s, const Transform3d* m);

struct WitnessLineRec {
    explicit WitnessLineRec(int32_t level_ = 0) : level(level_) {}
    int AddPoint(float x, float y, float z, float s, const Transform3d* m);

    std::vector<AnnPoint> points;
    int32_t pointCount = 0;
    int32_t level = 0;
    int32_t standalone = 0;
};

struct LeaderRec {
    LeaderRec() = default;
    LeaderRec(const Point3d& head, int32_t form, float height, float width, float s, const Transform3d* m,
              int32_t level);
    int AddPoint(float x, float y, float z, float s, const Transform3d* m);

    int32_t form = 0;
    float height = 0, width = 0;
    AnnPoint head;
    std::vector<AnnPoint> points;
    int32_t pointCount = 0;
    int32_t level = 0;
    int32_t standalone = 0;
};

struct NoteRec {
    NoteRec() = default;
    NoteRec(const Point3d& start, float width, float height, float angle, int32_t mirror, int32_t orientation,
            int32_t font, float s, const Transform3d* m, int32_t level);
    // Appends the characters of a zero-terminated text (none for null).
    void SetText(const char* text);
    std::string Text() const { return chars; }

    int32_t charCount = 0;
    int32_t level = 0;
    float width = 0, height = 0;
    float angle = 0;
    int32_t mirror = 0;
    int32_t orientation = 0;
    int32_t font = 0;
    AnnPoint start;
    std::string chars;  // no terminating zero counted
    int32_t standalone = 0;
    Transform3d placement;  // never chained
};

using NoteList = std::vector<NoteRec>;
using LeaderList = std::vector<LeaderRec>;

// Diameter (DiameterDimRec) and radius (RadiusDimRec) dimensions share the
// record; they are kept in two lists.
struct RadialDimRec {
    RadialDimRec() = default;
    RadialDimRec(const Point3d& centre, std::unique_ptr<NoteList> notes, std::unique_ptr<LeaderRec> leader1,
                 std::unique_ptr<LeaderRec> leader2, float s, const Transform3d* m, int32_t level);

    int32_t level = 0;
    std::unique_ptr<NoteList> notes;
    std::unique_ptr<LeaderRec> leader1, leader2;
    AnnPoint centre;
    int32_t noteCount = 0;
};

struct DiameterDimRec : RadialDimRec {
    using RadialDimRec::RadialDimRec;
};

struct RadiusDimRec : RadialDimRec {
    RadiusDimRec() = default;
    // A radius dimension has one leader.
    RadiusDimRec(const Point3d& centre, std::unique_ptr<NoteList> notes, std::unique_ptr<LeaderRec> leader,
                 float s, const Transform3d* m, int32_t level)
        : RadialDimRec(centre, std::move(notes), std::move(leader), nullptr, s, m, level) {}
};

struct AngularDimRec {
    AngularDimRec() = default;
    AngularDimRec(const Point3d& vertex, std::unique_ptr<NoteList> notes, std::unique_ptr<WitnessLineRec> witness1,
                  std::unique_ptr<WitnessLineRec> witness2, float radius, std::unique_ptr<LeaderRec> leader1,
                  std::unique_ptr<LeaderRec> leader2, float s, const Transform3d* m, int32_t level);

    int32_t level = 0;
    std::unique_ptr<NoteList> notes;
    std::unique_ptr<WitnessLineRec> witness1, witness2;
    AnnPoint vertex;
    float radius = 0;
    std::unique_ptr<LeaderRec> leader1, leader2;
    int32_t noteCount = 0;
    AnnPoint normal{0, 0, 1};
};

struct LinearDimRec {
    LinearDimRec() = default;
    LinearDimRec(std::unique_ptr<NoteList> notes, std::unique_ptr<WitnessLineRec> witness1,
                 std::unique_ptr<WitnessLineRec> witness2, std::unique_ptr<LeaderRec> leader1,
                 std::unique_ptr<LeaderRec> leader2, int32_t level);

    int32_t level = 0;
    std::unique_ptr<NoteList> notes;
    std::unique_ptr<WitnessLineRec> witness1, witness2;
    std::unique_ptr<LeaderRec> leader1, leader2;
    int32_t noteCount = 0;
};

struct OrdinateDimRec {
    OrdinateDimRec() = default;
    OrdinateDimRec(std::unique_ptr<NoteList> notes, std::unique_ptr<WitnessLineRec> witness,
                   std::unique_ptr<LeaderRec> leader, int32_t level);

    int32_t level = 0;
    std::unique_ptr<NoteList> notes;
    std::unique_ptr<WitnessLineRec> witness;
    std::unique_ptr<LeaderRec> leader;
    int32_t noteCount = 0;
};

struct PointDimRec {
    PointDimRec() = default;
    PointDimRec(std::unique_ptr<NoteList> notes, std::unique_ptr<LeaderRec> leader, int32_t level);

    int32_t level = 0;
    int32_t noteCount = 0;
    std::unique_ptr<NoteList> notes;
    std::unique_ptr<LeaderRec> leader;
};

struct FlagNoteRec {
    FlagNoteRec() = default;
    FlagNoteRec(const Point3d& position, std::unique_ptr<NoteList> notes, float angle, float s, const Transform3d* m,
                int32_t level);
    // Takes the leader over (null adds nothing) and counts it.
    int AddLeader(std::unique_ptr<LeaderRec> leader);

    int32_t level = 0;
    AnnPoint position;
    float angle = 0;
    std::unique_ptr<NoteList> notes;
    std::unique_ptr<LeaderList> leaders;
    int32_t noteCount = 0;
    int32_t leaderCount = 0;
};

struct GeneralLabelRec {
    GeneralLabelRec() = default;
    GeneralLabelRec(std::unique_ptr<NoteList> notes, int32_t level);
    int AddLeader(std::unique_ptr<LeaderRec> leader);

    int32_t level = 0;
    std::unique_ptr<NoteList> notes;
    std::unique_ptr<LeaderList> leaders;
    int32_t noteCount = 0;
    int32_t leaderCount = 0;
};

struct CenterlineRec {
    explicit CenterlineRec(int32_t level_ = 0) : level(level_) {}
    // Two points per segment of the centerline: start, then end.
    int AddPoint(float x, float y, float z, float s, const Transform3d* m);

    int32_t level = 0;
    std::vector<AnnPoint> points;
    int32_t pointCount = 0;
};

}  // namespace cadreader

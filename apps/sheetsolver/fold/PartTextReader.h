// PartTextReader: loads a text part file (.3d) into a part model: the part
// tree is read record by record, then written into the 3D model as FLANGE
// and BEND records with their figures and elements (both faces of every
// outline edge, a thickness line at every edge start, the bend zone of
// every child flange), and the flat pattern is built from it.
//
// Only one reader may live at a time: it owns the process-wide pattern
// stores that hold the outlines of the tree while it lives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "lib/geometry/Frame2d.h"
#include "lib/geometry/Vector3d.h"

class Flange;
class Loop2d;
class ModelCursor;
class MultiLoop2d;
class Part;
class PartModel;
class Pattern2d;
class PatternInstance2d;
class PlaneFrame3d;
class Seg2d;

class PartTextReader {
public:
    explicit PartTextReader(PartModel* owner);
    ~PartTextReader();
    PartTextReader(const PartTextReader&) = delete;
    PartTextReader& operator=(const PartTextReader&) = delete;

    // 0 done, -1 a file that is not accepted (nothing written to the model),
    // -2 stopped with Esc, -3 a part read whole whose flat pattern could not
    // be built (nothing left in the model; Failure() names what failed and
    // where).
    int Load(std::FILE* file);
    const std::string& Failure() const { return failure_; }

    Part* Tree() const { return part_.get(); }
    // Writes the tree as it now stands into the model, as Load does once the
    // file is read (a flange's second pattern, when set, instead of its
    // outline): the model builder's result.
    int BuildTree();

private:
    struct OutlineCursors;
    int BuildModel(Flange* root);
    int BuildFlangeTree(Flange* flange);
    int WriteFlangeRecords(Flange* flange);
    bool Append(int kind, int type, std::int32_t* id);
    // The outline of the flange being written: a pattern by its type (a
    // loop, a placed instance of a pattern, the members of a multi-loop),
    // a loop with its figures, one edge with its other face and width line.
    void BuildPattern(const Pattern2d* pattern, const std::optional<Frame2d>& placement);
    void BuildMultiLoop(const MultiLoop2d* loops, const std::optional<Frame2d>& placement);
    void BuildInstance(const PatternInstance2d* instance, const std::optional<Frame2d>& placement);
    void BuildLoop(const Loop2d* loop, const std::optional<Frame2d>& placement);
    void BuildSegment(const Seg2d& segment, ModelCursor* face, ModelCursor* other);

    std::unique_ptr<Part> part_;
    PartModel* owner_;
    int firstLoop_ = 0;
    Flange* current_ = nullptr;
    std::int32_t flangeRecord_ = 0;
    std::int32_t bendRecord_ = 0;
    std::int32_t cutOuter_ = 0, cutInner_ = 0, width_ = 0;
    std::int32_t borOt_ = 0, borIn_ = 0;
    std::int32_t contour_ = 0, contourInner_ = 0;
    bool ok_ = true;
    std::string failure_;
    // While an outline is written.
    OutlineCursors* outline_ = nullptr;
    const PlaneFrame3d* frame_ = nullptr;
    Vector3d normal_;
    Vector3d offset_;
};

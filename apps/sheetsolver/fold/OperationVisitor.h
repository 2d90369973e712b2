// OperationVisitor: whole-part edits made through the flat pattern: the
// flat pattern of a part just read from a text part file, a new sheet
// thickness, and the calculator of a bend's factor, deduction and allowance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity2d.h"

class EscapeChecker;
class FoldWorkSet;
class PartModel;
namespace fold_detail {
class JoinIndex;
}

class OperationVisitor : public ModelVisitor {
public:
    OperationVisitor(PartModel* target, EscapeChecker* progress);
    ~OperationVisitor() override;

    // 0 done or nothing to do, -1 failure (Failure() names what could not
    // be built and where), -2 stopped with Esc.
    int BuildFlat();
    const std::string& Failure() const { return failure_; }
    // 0 done, 7 refused (a positive-angle bend's radius below the new
    // thickness; its id goes to *bend), any other value a failure.
    int ChangeThickness(double thickness, std::int32_t* bend);
    // kind 0 factor given, 1 deduction given, 3 allowance given; 1 when the
    // given value is within its limits (the others are then computed).
    int ComputeBendValues(int kind, double radius, int radiusIsInside, double angle, double* factor,
                          double* deduction, double* allowance, double* minimum, double* maximum) const;

    // New radius, angle (radians) and factor for the 3D bend (a FLANGE-table
    // id of the 3D model), or for every bend like it (others; the same*
    // flags pass over bends whose radius, angle or factor differs). keep:
    // the flange positions stay and the flat lengths change instead.
    // 0 done (also after Esc), 3 a new bend edge leaves its flange, 4 another
    // bend lies in the way, 10 no flange beyond the bend to take material
    // from, 7 outside radius below the thickness, 9 stopped with Esc; any
    // other value a failure (the part is left as it was). Where a refusal
    // has a cause beyond its code, Failure() names it (else it is empty).
    int ModifyBend(std::int32_t bend, double radius, int radiusIsInside, double angle, double factor, int keep,
                   int others, int sameRadius, int sameAngle, int sameFactor);
    // One bend of the flat pattern (its child flange, or the bend itself
    // without one) reshaped to the values; build 1 from BuildFlat.
    int ReshapeBend(std::int32_t flange, double radius, double angle, double factor, int build, int keep);
    // A flange record of the flat model holding the whole flat outline (its
    // SUBFLN figures) and one figure of export lines (line style 2, point
    // mode 1): the mold lines, bend-zone lines (their own point mode) and
    // middle lines as asked. Its id, or 0 (no flat model, a join failed).
    std::uint32_t CollectFlatLoops(int moldLines, int bendLines, int middleLine, int groupPatterns);
    std::uint32_t ExportFigure() const { return exportFigure_; }

    // The four slots of the two walks of the flat model: the rebuild walk
    // uses BeginFlange only; the export walk joins each bend and the flange
    // after it into the collecting record as it reaches them (BeginFlange)
    // and gathers the export lines (VisitElement, EndFigure, EndFlange).
    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;
    int EndFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;
    int Status() const { return status_; }

private:
    struct ExportLine {
        Entity2d line;
        int pointMode;
    };
    // The mold and middle lines of a bend as asked; false when its middle
    // line crosses nothing (the bend then gives no lines at all).
    bool ExportBend(::ModelDb* flat, std::int32_t id, FlangeRecord* record);
    // The export walk's joins for one bend: the bend into the collecting
    // record (flange 1 first, before the first bend), then its child.
    int JoinBend(::ModelDb* flat, std::int32_t id, FlangeRecord* record);
    // The export lines of the bend whose figures were just walked: its mold
    // and middle lines (when no outer border came by) and then the bend-zone
    // lines of its outlines that the walk met.
    void FinishBend(::ModelDb* flat);
    // Reports the export's join count (stage 6) to the progress receiver.
    void Report();
    // Moves a flat flange and everything below it.
    void MoveSubtree(std::int32_t flange, double dx, double dy);
    // A generated strip made a strip bounded by bend lines on the model's
    // records: P cut along the near line, joined with the strip (forced when
    // the line misses P), cut again; the child likewise along the far line.
    // E1/E2 come back as the strip's edge points; the result is the code
    // of the last cut or join that counts.
    int BuildStrip(std::int32_t P, std::int32_t B, std::int32_t K, const Vector2d& D, const Vector2d& U, double width,
                   Point2d* E1, Point2d* E2);
    // The child cut back to the far line (joined to the strip first when
    // forced or when the line misses it) and the owner types set again; the
    // code of the child's last cut, 0 without a child.
    int FinishStrip(FoldWorkSet* ws, std::int32_t P, std::int32_t B, std::int32_t K, const Entity2d& L1,
                    const Entity2d& L2, bool forced);
    // A strip given a new width between the near and far bend lines on the
    // model's records: the strip (first resized by shift across its middle
    // and the child's subtree moved by shift when the flange positions are
    // kept) joined with P and K, cut along the new lines. 0 done, else the
    // failing code with P, B and K as they were.
    int ModifyStrip(std::int32_t P, std::int32_t B, std::int32_t K, const Point2d& O, const Vector2d& D,
                    const Vector2d& U, double BAo, double BAn, double shift, const Point2d& E1, const Point2d& E2);
    // As ModifyStrip, where holes of P across the near line (and of K
    // across the far line meeting them) open the strip: they are taken
    // aside, the strip changed without them, and cut out again at their
    // new places (P's where they were, K's moved with K). 0 done, else the
    // failing code with the flat pattern made again from the part.
    int ModifyStripWithOpeningsAside(std::int32_t P, std::int32_t B, std::int32_t K, const Point2d& O,
                                     const Vector2d& D, const Vector2d& U, double BAo, double BAn, double shift,
                                     const Point2d& E1, const Point2d& E2);
    bool Escaped(int what);
    // Reshapes the flanges listed in exportPieces_ (the rebuild walk's).
    bool ReshapeAll();
    // The flat pattern made again from the 3D model, strips reshaped.
    bool RebuildFlat();

    PartModel* target_;
    int status_ = 0;
    std::string failure_;
    int mode_ = 0;
    EscapeChecker* progress_;
    std::uint32_t exportFlange_ = 0;
    std::uint32_t exportFigure_ = 0;
    int exportMoldLines_ = 1;
    int exportBendLines_ = 0;
    int exportMiddleLine_ = 0;
    int groupPatterns_ = 0;
    int counter_ = 1;
    std::vector<std::int32_t> exportPieces_;
    std::vector<ExportLine> exportLines_;
    // The export walk: what the collecting record's joins keep beside it,
    // whether flange 1 is in it, the bend whose figures the walk is in,
    // whether its mold lines were made and gave any, and its bend-zone lines
    // met so far.
    std::unique_ptr<fold_detail::JoinIndex> joins_;
    bool rootJoined_ = false;
    std::int32_t walkedBend_ = 0;
    bool walkedBendLines_ = false;
    bool walkedMiddle_ = false;
    std::vector<std::int32_t> zoneLines_;
};

// The annotation store of one drawing context: fourteen lists of records
// stored by value, the variable parts (points, characters, the notes and
// leaders of a dimension) in shared pools of the same store. Records go in
// with Add and come back as new objects with Get/Next; CopyTo appends a
// transformed copy to another store (block insertion, sub-contexts).
#pragma once

#include <memory>

#include "exchange/cadreader/annotation/AnnotationRecords.h"
#include "exchange/cadreader/annotation/detail/StoredRecords.h"
#include "exchange/floatgeom/ImpGlist.h"

namespace cadreader {

using ImpIAlst = floatgeom::TypedGlist<detail::StoredAngular>;
using ImpINlst = floatgeom::TypedGlist<detail::StoredNote>;
using ImpIClst = floatgeom::TypedGlist<detail::StoredCenterline>;
using ImpIlstD = floatgeom::TypedGlist<detail::StoredRadial>;
using ImpIlstL = floatgeom::TypedGlist<detail::StoredLinear>;
using ImpIOlst = floatgeom::TypedGlist<detail::StoredOrdinate>;
using ImpIPlst = floatgeom::TypedGlist<detail::StoredPointDim>;
using ImpIRlst = floatgeom::TypedGlist<detail::StoredRadial>;
using ImpIFlst = floatgeom::TypedGlist<detail::StoredFlagNote>;
using ImpIlstG = floatgeom::TypedGlist<detail::StoredLabel>;
using ImpIPl = floatgeom::TypedGlist<AnnPoint>;
using ImpILl = floatgeom::TypedGlist<detail::StoredLeader>;
using ImpIWl = floatgeom::TypedGlist<detail::StoredWitness>;
using ImpITl = floatgeom::TypedGlist<char>;

class ImpDrawing {
public:
    ImpDrawing() = default;
    ImpDrawing(const ImpDrawing&) = delete;
    ImpDrawing& operator=(const ImpDrawing&) = delete;

    // Each stores the record and returns its number in its list (the
    // list's count after the append); null returns 0. The object keeps
    // what it owns. A store that cannot grow throws std::bad_alloc.
    int Add(const AngularDimRec* r);
    int Add(const NoteRec* r);
    int Add(const CenterlineRec* r);
    int Add(const DiameterDimRec* r);
    int Add(const LinearDimRec* r);
    int Add(const OrdinateDimRec* r);
    int Add(const PointDimRec* r);
    int Add(const RadiusDimRec* r);
    int Add(const FlagNoteRec* r);
    int Add(const GeneralLabelRec* r);
    int Add(const LeaderRec* r);
    int Add(const WitnessLineRec* r);
    // The number of the first note (leader) stored: the count before + 1,
    // also for an empty or absent list.
    int AddNotes(const NoteList* notes);
    int AddLeaders(const LeaderList* leaders);

    // A new record rebuilt from the store, or null for 0 or a number past
    // the end; the list's position is left on that number.
    template <class R>
    std::unique_ptr<R> Get(int n);
    // Get of the record after the list's current position (the first after
    // a rewind).
    template <class R>
    std::unique_ptr<R> Next() {
        return Get<R>(ListOf<R>().Position() + 1);
    }
    template <class R>
    void Rewind() {
        ListOf<R>().Rewind();
    }
    template <class R>
    int Count() {
        return ListOf<R>().Count();
    }
    // `count` notes (leaders) from `first` on; null when `first` is 0.
    std::unique_ptr<NoteList> NotesAt(int first, int count);
    std::unique_ptr<LeaderList> LeadersAt(int first, int count);

    // Appends the store's records, placed by P(p) = M(p) times s, after the
    // target's own. Notes, witness lines and leaders that belong to another
    // record travel with it only.
    void CopyTo(ImpDrawing& target, const Transform3d* m, float s);

    const ImpIPl& Points() const { return points_; }
    const ImpITl& Characters() const { return chars_; }

private:
    template <class R>
    auto& ListOf();

    int StorePoints(const std::vector<AnnPoint>& points);
    std::vector<AnnPoint> ReadPoints(int first, int count);

    ImpIAlst angular_;
    ImpINlst notes_;
    ImpIClst centerlines_;
    ImpIlstD diameters_;
    ImpIlstL linears_;
    ImpIOlst ordinates_;
    ImpIPlst pointDims_;
    ImpIRlst radii_;
    ImpIFlst flagNotes_;
    ImpIlstG labels_;
    ImpIPl points_;
    ImpILl leaders_;
    ImpIWl witnesses_;
    ImpITl chars_;
};

template <>
std::unique_ptr<AngularDimRec> ImpDrawing::Get<AngularDimRec>(int n);
template <>
std::unique_ptr<NoteRec> ImpDrawing::Get<NoteRec>(int n);
template <>
std::unique_ptr<CenterlineRec> ImpDrawing::Get<CenterlineRec>(int n);
template <>
std::unique_ptr<DiameterDimRec> ImpDrawing::Get<DiameterDimRec>(int n);
template <>
std::unique_ptr<LinearDimRec> ImpDrawing::Get<LinearDimRec>(int n);
template <>
std::unique_ptr<OrdinateDimRec> ImpDrawing::Get<OrdinateDimRec>(int n);
template <>
std::unique_ptr<PointDimRec> ImpDrawing::Get<PointDimRec>(int n);
template <>
std::unique_ptr<RadiusDimRec> ImpDrawing::Get<RadiusDimRec>(int n);
template <>
std::unique_ptr<FlagNoteRec> ImpDrawing::Get<FlagNoteRec>(int n);
template <>
std::unique_ptr<GeneralLabelRec> ImpDrawing::Get<GeneralLabelRec>(int n);
template <>
std::unique_ptr<LeaderRec> ImpDrawing::Get<LeaderRec>(int n);
template <>
std::unique_ptr<WitnessLineRec> ImpDrawing::Get<WitnessLineRec>(int n);

// clang-format off
template <> inline auto& ImpDrawing::ListOf<AngularDimRec>() { return angular_; }
template <> inline auto& ImpDrawing::ListOf<NoteRec>() { return notes_; }
template <> inline auto& ImpDrawing::ListOf<CenterlineRec>() { return centerlines_; }
template <> inline auto& ImpDrawing::ListOf<DiameterDimRec>() { return diameters_; }
template <> inline auto& ImpDrawing::ListOf<LinearDimRec>() { return linears_; }
template <> inline auto& ImpDrawing::ListOf<OrdinateDimRec>() { return ordinates_; }
template <> inline auto& ImpDrawing::ListOf<PointDimRec>() { return pointDims_; }
template <> inline auto& ImpDrawing::ListOf<RadiusDimRec>() { return radii_; }
template <> inline auto& ImpDrawing::ListOf<FlagNoteRec>() { return flagNotes_; }
template <> inline auto& ImpDrawing::ListOf<GeneralLabelRec>() { return labels_; }
template <> inline auto& ImpDrawing::ListOf<LeaderRec>() { return leaders_; }
template <> inline auto& ImpDrawing::ListOf<WitnessLineRec>() { return witnesses_; }
// clang-format on

}  // namespace cadreader

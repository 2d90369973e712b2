// DimensionSet: storing, rebuilding, walking and deleting items.
#include "apps/sheetsolver/display/dimensions/DimensionSet.h"

#include <limits>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/Point3dList.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Crt.h"

namespace sheetdisplay {

namespace {

// 1-based indexes stay within the 32-bit fields of the records.
constexpr std::size_t kMaxRecords = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 1;

// Rewinds first because reading moves the list's cursor; a null list yields no points.
std::vector<Point3d> PointsOf(Point3dList* list) {
    std::vector<Point3d> out;
    if (!list) return out;
    list->Rewind();
    Point3d p;
    while (list->ReadNext(&p)) out.push_back(p);
    return out;
}

// Inverts the transform by projecting onto its transformed axes, which must be perpendicular and
// not zero. Dividing by the squared length undoes scaling: with origin (10, 0, 0) and scale 2, the
// point (14, 0, 0) gives d = 4 and ex = 2 along x, so 8 / 4 = 2.
Point3d LocalOf(const Transform3d& t, const Point3d& g) {
    const Point3d o = t.TransformPoint(Point3d(0, 0, 0));
    const Vector3d ex = t.TransformVector(Vector3d(1, 0, 0)), ey = t.TransformVector(Vector3d(0, 1, 0)),
                   ez = t.TransformVector(Vector3d(0, 0, 1));
    const Vector3d d(g.x() - o.x(), g.y() - o.y(), g.z() - o.z());
    auto len2 = [](const Vector3d& v) { return Dot3d(v, v); };
    return Point3d(Dot3d(d, ex) / len2(ex), Dot3d(d, ey) / len2(ey), Dot3d(d, ez) / len2(ez));
}

}  // namespace

DimensionSet::DimensionSet(PartModel* model, const HiddenLineWindow* window, const AppSettings* settings,
                           std::uint8_t layer)
    : model_(model), window_(window), settings_(settings), layer_(layer) {
    db_ = std::make_unique<ModelDb>(8, 5, 20 * CurrentToleranceSet().Coord());
    db_->GetTable(5, 1);
    if (model_ && model_->ModelDb()) {
        const Box3d& e = model_->ModelDb()->Extent();
        // An extent with minX above maxX holds nothing, so no root box is derived from it.
        if (e.minX <= e.maxX) {
            const Point3d mn = e.Min(), mx = e.Max();
            // Half the extent is added on each side, leaving room for dimensions outside the part:
            // 0 to 10 becomes -5 to 15.
            const Point3d half = (mx - mn) * 0.5;
            Box3d box;
            box.Set(mn - half, mx + half);
            db_->SetRootBox(&box);
        }
    }
}

// Defined here, where ModelDb is a complete type, as destroying the unique_ptr in db_ requires.
DimensionSet::~DimensionSet() = default;

// Counts stored records, deleted ones included, since deleting only clears a flag. The count for
// kNote also covers the texts that belong to dimensions.
std::size_t DimensionSet::Count(Kind kind) const {
    switch (kind) {
    case kAngular: return angles_.size();
    case kLinear: return linears_.size();
    case kRadial: return radii_.size();
    case kNote: return texts_.size();
    }
    return 0;
}

double DimensionSet::UnitsFactor() const { return settings_ ? settings_->UnitsFactor() : 1.0; }

// With precision 2 and suffix " mm", 2.5 becomes "2.50 mm". The suffix goes to %s and must not be
// null.
std::string DimensionSet::FormatValue(double value, int precision, const char* suffix) const {
    // The C locale, whatever the user's: a point, never a comma.
    return plat::FormatC("%.*lf%s", precision, value, suffix);
}

// --- storing ------------------------------------------------------------------

std::uint32_t DimensionSet::StorePolyline(Polyline3d* p) {
    // An index of 0 means that nothing was stored, both here and in the records that refer to
    // polylines.
    if (!p || polylines_.size() >= kMaxRecords) return 0;
    const std::vector<Point3d> pts = PointsOf(p->Points());
    if (points_.size() + pts.size() >= kMaxRecords) return 0;
    // The start is 1-based and must be taken before the points are appended. With 7 points already
    // stored, a polyline of 3 gets first 8 and count 3.
    const auto first = static_cast<std::uint32_t>(points_.size() + 1);
    points_.insert(points_.end(), pts.begin(), pts.end());
    polylines_.push_back({first, static_cast<std::uint32_t>(pts.size()), p->Kind(), p->Flag()});
    return static_cast<std::uint32_t>(polylines_.size());
}

std::uint32_t DimensionSet::StorePlaced(PlacedPolyline3d* p) {
    if (!p || placed_.size() >= kMaxRecords) return 0;
    const std::vector<Point3d> pts = PointsOf(p->Points());
    if (points_.size() + pts.size() >= kMaxRecords) return 0;
    const auto first = static_cast<std::uint32_t>(points_.size() + 1);
    points_.insert(points_.end(), pts.begin(), pts.end());
    // The origin is stored as the item reports it, along with the placement; LoadPlaced uses that
    // placement to bring the origin back to local coordinates.
    placed_.push_back({p->Kind(), p->Length(), p->Width(), p->Origin(), first, static_cast<std::uint32_t>(pts.size()),
                       p->Tag(), p->Placement().Matrix(), p->Placement().Form()});
    return static_cast<std::uint32_t>(placed_.size());
}

// Moves the characters into the shared chars_ and keeps the rest of the text in the record. texts_
// and countOf_ grow together here, but noteFlags_ does not: the caller must push one flag after
// each success, or the flags no longer line up with the texts.
std::uint32_t DimensionSet::StoreText(const DimText& t, std::uint32_t noteFlag) {
    const std::vector<char>* c = t.Chars();
    const std::size_t n = c ? c->size() : 0;
    if (texts_.size() >= kMaxRecords || chars_.size() + n >= kMaxRecords) return 0;
    TextRecord r{t, static_cast<std::uint32_t>(chars_.size() + 1)};
    // The record's copy must not hold characters of its own, because LoadText supplies them from
    // chars_.
    r.text.SetChars(nullptr);
    r.text.SetNoteFlag(noteFlag);
    // The count stays in the record: it says how many characters are its own.
    if (c) chars_.insert(chars_.end(), c->begin(), c->end());
    texts_.push_back(std::move(r));
    countOf_.push_back(static_cast<std::uint32_t>(n));
    return static_cast<std::uint32_t>(texts_.size());
}

// The texts of one list are stored next to each other, so the index of the first and a count are
// enough to find them again. A null or empty list gives 0.
std::uint32_t DimensionSet::StoreTexts(const DimTextList* list) {
    if (!list || list->empty()) return 0;
    const auto first = static_cast<std::uint32_t>(texts_.size() + 1);
    for (const DimText& t : *list) {
        if (!StoreText(t, 0)) return 0;
        // Flag 0 keeps a dimension's text from being returned as a note by LoadNote.
        noteFlags_.push_back(0);
    }
    return first;
}

// Copies the parts into the shared arrays and keeps their indexes in the record; a part that is
// absent gets 0 and loads as null. The item is released at the end, so the caller is left with an
// emptied object.
std::uint32_t DimensionSet::AddAngle(AngleDimGraphic* item) {
    if (!item || angles_.size() >= kMaxRecords) return 0;
    AngleRecord r{item->Kind(), 0, 0, 0, item->Centre(), item->Radius(), 0, 0, item->TextCount(), item->Normal()};
    r.texts = StoreTexts(item->List());
    r.line1 = StorePolyline(item->Line1());
    r.line2 = StorePolyline(item->Line2());
    r.outline1 = StorePlaced(item->Outline1());
    r.outline2 = StorePlaced(item->Outline2());
    angles_.push_back(r);
    // The flag array runs parallel to the records: 1 means present, and Delete sets it to 0.
    angleFlags_.push_back(1);
    item->Release();
    return static_cast<std::uint32_t>(angles_.size());
}

std::uint32_t DimensionSet::AddLinear(DimGraphic* item) {
    if (!item || linears_.size() >= kMaxRecords) return 0;
    LinearRecord r{item->Kind(), 0, 0, 0, 0, 0, item->ListCount()};
    r.texts = StoreTexts(item->List());
    r.line1 = StorePolyline(item->Line1());
    r.line2 = StorePolyline(item->Line2());
    r.outline1 = StorePlaced(item->Outline1());
    r.outline2 = StorePlaced(item->Outline2());
    linears_.push_back(r);
    linearFlags_.push_back(1);
    item->Release();
    return static_cast<std::uint32_t>(linears_.size());
}

std::uint32_t DimensionSet::AddRadius(RadiusDimGraphic* item) {
    if (!item || radii_.size() >= kMaxRecords) return 0;
    RadiusRecord r{item->Kind(), 0, 0, 0, item->Anchor(), item->TextCount()};
    r.texts = StoreTexts(item->List());
    r.outline1 = StorePlaced(item->Outline1());
    r.outline2 = StorePlaced(item->Outline2());
    radii_.push_back(r);
    radiusFlags_.push_back(1);
    item->Release();
    return static_cast<std::uint32_t>(radii_.size());
}

// The index is a position in texts_, which dimension texts share. After one dimension with two
// texts, the first note gets index 3. The caller's characters are released only if the note was
// stored.
std::uint32_t DimensionSet::AddNote(DimText* text) {
    if (!text) return 0;
    const std::uint32_t index = StoreText(*text, 1);
    if (!index) return 0;
    noteFlags_.push_back(1);
    text->ReleaseChars();
    return index;
}

// --- rebuilding ------------------------------------------------------------------

std::unique_ptr<Polyline3d> DimensionSet::LoadPolyline(std::uint32_t index) const {
    if (index == 0 || index > polylines_.size()) return nullptr;
    const PolylineRecord& r = polylines_[index - 1];
    auto p = std::make_unique<Polyline3d>(r.kind);
    const Transform3d identity;
    // Both first and k + first count from 1, so comparing with <= admits the last point. The
    // stored coordinates are final, which is why they are added with scale 1 and an identity
    // transform.
    for (std::uint32_t k = 0; k < r.count && r.first + k <= points_.size(); ++k) {
        const Point3d& q = points_[r.first - 1 + k];
        p->AddPoint(q.x(), q.y(), q.z(), 1.0, identity);
    }
    return p;
}

std::unique_ptr<PlacedPolyline3d> DimensionSet::LoadPlaced(std::uint32_t index) const {
    if (index == 0 || index > placed_.size()) return nullptr;
    const PlacedRecord& r = placed_[index - 1];
    const Transform3d placement(r.placement, r.form);
    // The stored origin already includes the placement. Since the constructor receives the
    // placement too, the origin is first taken back into local coordinates.
    const Point3d local = LocalOf(placement, r.origin);
    auto p = std::make_unique<PlacedPolyline3d>(&local, r.kind, r.a, r.b, 1.0, &placement, r.tag);
    const Transform3d identity;
    for (std::uint32_t k = 0; k < r.count && r.first + k <= points_.size(); ++k) {
        const Point3d& q = points_[r.first - 1 + k];
        p->AddPoint(q.x(), q.y(), q.z(), 1.0, identity);
    }
    return p;
}

bool DimensionSet::LoadText(std::uint32_t index, DimText* out) const {
    if (index == 0 || index > texts_.size() || !out) return false;
    const TextRecord& r = texts_[index - 1];
    *out = r.text;
    const std::uint32_t n = countOf_[index - 1];
    auto chars = std::make_unique<std::vector<char>>();
    // With firstChar 8 and a count of 3, elements 7 to 9 are copied. A range that does not fit
    // leaves the text with an empty character vector, and the load still succeeds.
    if (r.firstChar >= 1 && r.firstChar - 1 + n <= chars_.size())
        chars->assign(chars_.begin() + (r.firstChar - 1), chars_.begin() + (r.firstChar - 1 + n));
    out->SetChars(std::move(chars));
    return true;
}

std::unique_ptr<DimTextList> DimensionSet::LoadTexts(std::uint32_t first, std::uint32_t count) const {
    // Index 0 marks a dimension stored without texts and gives a null list, not an empty one, so
    // callers test for both.
    if (first == 0) return nullptr;
    auto list = std::make_unique<DimTextList>();
    for (std::uint32_t k = 0; k < count; ++k) {
        DimText t;
        if (LoadText(first + k, &t)) list->push_back(std::move(t));
    }
    return list;
}

// Index 0 means the current position, or the first record if the list is rewound. The position
// moves even to a deleted record, for which the result is 0; an index out of range leaves it
// unchanged.
std::uint32_t DimensionSet::Live(int list, const std::vector<std::uint32_t>& flags, std::uint32_t index) {
    if (index == 0) index = pos_[list] ? pos_[list] : 1;
    if (index < 1 || index > flags.size()) return 0;
    pos_[list] = index;
    return flags[index - 1] ? index : 0;
}

int DimensionSet::LoadAngle(AngleDimGraphic* item, std::uint32_t index) {
    if (!item) return 0;
    // Releasing first means that a failed load leaves the item empty instead of holding an earlier
    // dimension.
    item->Release();
    const std::uint32_t i = Live(0, angleFlags_, index);
    if (!i) return 0;
    const AngleRecord& r = angles_[i - 1];
    *item = AngleDimGraphic(r.centre, LoadTexts(r.texts, r.textCount), LoadPolyline(r.line1), LoadPolyline(r.line2),
                            r.radius, LoadPlaced(r.outline1), LoadPlaced(r.outline2), 1.0, nullptr, r.kind);
    // The normal is not among the constructor's arguments, so it is restored separately; DrawAngle
    // needs it for the direction of the arcs.
    item->SetGeometry(r.centre, r.radius, r.normal);
    return 1;
}

int DimensionSet::LoadLinear(DimGraphic* item, std::uint32_t index) {
    if (!item) return 0;
    item->Release();
    const std::uint32_t i = Live(1, linearFlags_, index);
    if (!i) return 0;
    const LinearRecord& r = linears_[i - 1];
    *item = DimGraphic(LoadTexts(r.texts, r.textCount), LoadPolyline(r.line1), LoadPolyline(r.line2),
                       LoadPlaced(r.outline1), LoadPlaced(r.outline2), r.kind);
    return 1;
}

int DimensionSet::LoadRadius(RadiusDimGraphic* item, std::uint32_t index) {
    if (!item) return 0;
    item->Release();
    const std::uint32_t i = Live(2, radiusFlags_, index);
    if (!i) return 0;
    const RadiusRecord& r = radii_[i - 1];
    *item = RadiusDimGraphic(r.anchor, LoadTexts(r.texts, r.textCount), LoadPlaced(r.outline1),
                             LoadPlaced(r.outline2), 1.0, nullptr, r.kind);
    return 1;
}

int DimensionSet::LoadNote(DimText* text, std::uint32_t index) {
    if (!text) return 0;
    text->ReleaseChars();
    // Live checks noteFlags_, so the index of a dimension's text is refused just like that of a
    // deleted note.
    const std::uint32_t i = Live(3, noteFlags_, index);
    if (!i) return 0;
    return LoadText(i, text) ? 1 : 0;
}

// Position 0 stands before the first record, so the next NextText begins again with record 1 of
// each list.
void DimensionSet::RewindAll() {
    for (std::uint32_t& p : pos_) p = 0;
}

// The text is moved out of a temporary item, so the stored record stays intact. Like a load, this
// moves the position in the list.
int DimensionSet::AngleText(DimText* text, std::uint32_t index) {
    AngleDimGraphic item;
    if (!text || !LoadAngle(&item, index) || !item.List() || item.List()->empty()) return 0;
    *text = std::move(item.List()->front());
    return 1;
}

int DimensionSet::LinearText(DimText* text, std::uint32_t index) {
    DimGraphic item;
    if (!text || !LoadLinear(&item, index) || !item.List() || item.List()->empty()) return 0;
    *text = std::move(item.List()->front());
    return 1;
}

int DimensionSet::RadiusText(DimText* text, std::uint32_t index) {
    RadiusDimGraphic item;
    if (!text || !LoadRadius(&item, index) || !item.List() || item.List()->empty()) return 0;
    *text = std::move(item.List()->front());
    return 1;
}

// Walks the angular, linear and radial dimensions and then the notes, returning one text per call
// and 0 at the end. The state is kept in pos_, which loads by index also change, so such a load
// between two calls shifts the walk. Start with RewindAll.
int DimensionSet::NextText(DimText* text) {
    if (!text) return 0;
    struct Source {
        int list;
        std::size_t count;
        int (DimensionSet::*getter)(DimText*, std::uint32_t);
    };
    const Source sources[] = {{0, angles_.size(), &DimensionSet::AngleText},
                              {1, linears_.size(), &DimensionSet::LinearText},
                              {2, radii_.size(), &DimensionSet::RadiusText}};
    const std::uint32_t textPos = pos_[3];
    for (const Source& s : sources) {
        for (std::size_t r = pos_[s.list] + 1; r <= s.count; ++r) {
            // The position is advanced before the getter runs, because index 0 tells it to use
            // that position. A deleted dimension or one without text makes the getter fail, and
            // the loop moves on; an exhausted list keeps its last position and is passed over in
            // later calls.
            pos_[s.list] = static_cast<std::uint32_t>(r);
            if ((this->*s.getter)(text, 0)) {
                pos_[3] = textPos;
                return 1;
            }
        }
    }
    // Entries that belong to dimensions fail in LoadNote and are skipped, so their texts do not
    // appear a second time.
    for (std::size_t r = pos_[3] + 1; r <= texts_.size(); ++r) {
        pos_[3] = static_cast<std::uint32_t>(r);
        if (LoadNote(text, 0)) return 1;
    }
    return 0;
}

// --- deleting ------------------------------------------------------------------

int DimensionSet::Delete(int list, std::vector<std::uint32_t>& flags, std::uint32_t index, std::uint32_t kind) {
    // Index 0 means the current position, but unlike in Live a rewound list does not fall back to
    // the first record: the index stays 0 and nothing is deleted.
    if (index == 0) index = pos_[list];
    if (index < 1 || index > flags.size()) return 0;
    // The record itself stays in place, so the indexes of later items and the references held by
    // drawn elements remain valid.
    flags[index - 1] = 0;
    RemoveDrawn(index, kind);
    return 1;
}

// The list number selects the slot in pos_ and must agree with the one used by the matching load
// method; the kind must be the one set when the item was drawn, or its elements are not found.
int DimensionSet::DeleteAngle(std::uint32_t index) { return Delete(0, angleFlags_, index, kAngular); }
int DimensionSet::DeleteLinear(std::uint32_t index) { return Delete(1, linearFlags_, index, kLinear); }
int DimensionSet::DeleteRadius(std::uint32_t index) { return Delete(2, radiusFlags_, index, kRadial); }
int DimensionSet::DeleteNote(std::uint32_t index) { return Delete(3, noteFlags_, index, kNote); }

}  // namespace sheetdisplay

// ModelDb: the database of one model of a sheet-metal part: the GEOMETRY,
// ELEMENT, FIGURE and FLANGE tables (journalled stores), the width table,
// the current-record cursor and the undo step counter, on the spatial bin
// tree of its elements. Mode 8 holds a 3D model, mode 4 a flat pattern.
//
// Table numbers (also the EntityRef kinds): 0 GEOMETRY, 1 ELEMENT, 2 FIGURE
// (3 a figure as the end marker of its own item chain), 4 FLANGE, 5 the bin
// tree, 6 its element box table MaxMin.
//
// Nothing here throws or shows a message: failures are 0 or null. A null
// cursor argument means the database's own cursor.
//
// Step, Reset and Dump name the database's operations and hide the bin
// tree's members of those names; reach those through BinTree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "apps/sheetsolver/model/BinTree.h"
#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/GeometryRecord.h"
#include "apps/sheetsolver/model/ImageIdMap.h"
#include "apps/sheetsolver/model/JournalledStore.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/StoreEventSink.h"
#include "apps/sheetsolver/model/detail/Bytes.h"

class Entity2d;
class Entity3d;
class ModelVisitor;
class Point2d;
class Point3d;
class Space;
class Space2d;
class Vector3d;
class Vector2d;

class ModelDb : public BinTree, public StoreEventSink {
public:
    // An element id of this value stands for the cursor's current element;
    // in link and geometry setters it keeps the field.
    static constexpr std::int32_t kCurrent = 2147483647;
    // An EntityRef addresses records 1-65535 only.
    static constexpr std::uint32_t kMaxLinkedRecords = 65535;

    ModelDb(int mode, int maxLevels, double step);
    ~ModelDb() override;

    // --- the bin tree's element links ---------------------------------------
    // A search reads and relinks these for every element it meets: inline
    // below and final, so that a caller holding a ModelDb (the checker's
    // bin walk) calls them directly instead of through the tree's table.
    int SetBinLink(std::int32_t elementId, std::int32_t value, int which) final;
    int SetBinLinks(std::int32_t elementId, const std::int32_t* pair) final;
    int GetBinLinks(std::int32_t elementId, std::int32_t* pair) final;
    // The box the tree placed the element with, else the box of its stored
    // geometry (an element linked into a bin by hand, a stored tree).
    int ElementBox(std::int32_t elementId, Box3d* box) override;

    // --- change notices of the ELEMENT, FIGURE and FLANGE stores -------------
    int Changing(JournalledStore* store, int kind, std::int32_t id, void* record, void* other) override;
    int Undone(JournalledStore* store, int kind, std::int32_t id, void* record, void* other) override;
    int Redone(JournalledStore* store, int kind, std::int32_t id, void* record, void* other) override;

    // --- tables, journalling, reset and dump -----------------------------------
    JournalledStore* GetTable(int table, int create);
    // The store of table 0-4 when it exists; never makes or deletes one.
    JournalledStore* Table(int table) const { return StoreOf(table); }
    // The cursor's record buffer of table 1, 2 or 4, the bin buffer for 5.
    void* GetCurrentRecord(int table);
    std::int32_t* CurrentIdSlot(int table);
    void ClearCurrent(int table);
    std::uint32_t Count(int table) const;
    int HasRecords(int table) const;
    ModelVisitor* SetListener(ModelVisitor* listener);
    ModelVisitor* Listener() const { return listener_; }
    void SetOwner(std::uint32_t owner) { owner_ = owner; }
    std::uint32_t Owner() const { return owner_; }
    void SetWalkVisitor(ModelVisitor* v) { walkVisitor_ = v; }
    ModelVisitor* WalkVisitor() const { return walkVisitor_; }
    // An Entity3d in a 3D model, an Entity2d in a flat one, or null.
    void SetPendingEntity(const void* entity) { pending_ = entity; }
    const void* PendingEntity() const { return pending_; }
    int EnableElementNotices(int on);
    int EnableJournal(int on);
    std::uint32_t NewStep(int mark);
    std::uint32_t Step() const { return step_; }
    std::uint32_t Mark() const { return mark_; }
    ModelCursor* Cursor() { return cursor_.get(); }
    void Reset(int code);
    int Dump(int level, std::FILE* file = nullptr);
    // One step back or forward over every table; 1 when anything changed.
    int Undo();
    int Redo();

    // --- record access and chains ----------------------------------------------
    std::int32_t Append(int kind, ModelCursor* cursor = nullptr);
    int Link(int kind, std::int32_t id, int reverse, ModelCursor* cursor = nullptr);
    std::int32_t Read(int kind, std::int32_t id, ModelCursor* cursor = nullptr);
    std::int32_t ReadLast(int kind, std::int32_t id, ModelCursor* cursor = nullptr);
    std::int32_t Flush(int kind, ModelCursor* cursor = nullptr);
    std::int32_t Store(int kind, std::int32_t id, ModelCursor* cursor = nullptr);
    void GetCurrent(std::int32_t* element, std::int32_t* figure, std::int32_t* flange, int store);
    void SetCurrent(std::int32_t* element, std::int32_t* figure, std::int32_t* flange);
    void SaveCursor(ModelCursor* other);
    void ReloadCursor(ModelCursor* other);
    int SetNeighbourLink(EntityRef value, const EntityRef* prev, const EntityRef* next, ModelCursor* other = nullptr);
    std::int32_t InitRecord(EntityRef ref, const EntityRef* prev, const EntityRef* next, const EntityRef* parent,
                            ModelCursor* cursor = nullptr);
    int Relink(EntityRef ref, const EntityRef* prev, const EntityRef* next, const EntityRef* parent);
    std::int32_t WriteGeometry(const GeometryRecord* record, std::int32_t id);
    std::int32_t ReadGeometry(GeometryRecord* record, std::int32_t id);
    int WidthIndex(float width);
    // The width of an index (0 for one not registered) and the last index.
    double Width(int index) const;
    int LastWidthIndex() const { return lastWidth_; }

    // --- figure queries ----------------------------------------------------------
    // Directions: 0 follow next, 1 follow prev, 2 from the model, 3 none.
    EntityRef* GetParent(EntityRef* out, EntityRef ref);
    std::int32_t FindAncestorFigure(int kind, std::int32_t id, int type, std::int32_t* out);
    std::int32_t OwningFlange(int kind, std::int32_t id, std::int32_t* topFigure);
    int IsInFigure(int kind, std::int32_t id, std::int32_t figure);
    int AncestorReversal(int mode, int kind, std::int32_t id);
    // 0 outer, 1 inner, 2 width, 3 not in a contour.
    int ContourKind(int* borderOrCut, int* ownerType, std::int32_t* ownerId, ModelCursor* cursor = nullptr);
    int DerivedLayer(ModelCursor* cursor = nullptr);
    static int ContourLayer(int flangeType, int figureType);
    int FindChildFigures(std::int32_t figure, int typeA, std::int32_t* outA, int typeB, std::int32_t* outB);
    std::int32_t ChildFigureOfType(int type, std::int32_t figure, int* dir, ModelCursor* cursor = nullptr);

    // --- contour walks -----------------------------------------------------------
    // Depth first through a figure's contour in its running direction. dir
    // (0 next, 1 prev, 2 from the model, 3 none) is updated as the walk
    // crosses reversed figures; pass the same variable to every call.
    std::int32_t ContourWalk(EntityRef start, EntityRef stop, int* dir, ModelCursor* cursor = nullptr);
    std::int32_t ContourFirst(std::int32_t figure, int* dir, ModelCursor* cursor = nullptr);
    std::int32_t ContourLast(std::int32_t figure, int* dir, ModelCursor* cursor = nullptr);
    std::int32_t ContourNext(std::int32_t figure, std::int32_t element, int* dir, ModelCursor* cursor = nullptr);
    std::int32_t ContourPrevious(std::int32_t figure, std::int32_t element, int* dir, ModelCursor* cursor = nullptr);
    // The first element of a figure or flange (the last with the flag bit).
    std::int32_t TerminalElement(EntityRef ref);

    // --- walks ------------------------------------------------------------------
    // Along an item chain from start to end (an element end: after it; a
    // figure end: after its EndFigure), or up to the end of the stop figure.
    // The visitor's state then says how it ended: 2 end reached, 1 stop
    // figure, 0 aborted, failed or ran into an empty link (result 0).
    int WalkFigure(ModelVisitor* visitor, EntityRef start, EntityRef end, int mode, std::int32_t stop);
    // From one item to another inside nested figures, around a closed contour.
    int WalkRange(ModelVisitor* visitor, EntityRef from, EntityRef to, int mode);
    // Depth first through the flange tree below first (0: the cursor's open
    // flange) and, for each flange, along its figures; order 1 walks a
    // flange's figures after its children.
    int WalkFlange(ModelVisitor* visitor, std::int32_t first, std::int32_t last, int order);

    // --- record edits and the current record's attributes ---------------------
    int Detach(std::int32_t id, int kind);
    int DeleteEntity(std::int32_t id, int kind);
    int AssignAttributes(std::uint32_t id, int type, int reversed, int pointMode, int flagC,
                         ModelCursor* cursor = nullptr);
    int SetAttributes(const std::uint32_t* id, const int* type, const int* reversed, const int* pointMode,
                      const int* flagC, ModelCursor* cursor = nullptr);
    // 1 element, 2 figure, 4 flange, 7 none.
    int GetAttributes(std::uint32_t* id, int* type, int* reversed, int* pointMode, int* flagC,
                      ModelCursor* cursor = nullptr);
    void GetFirstLast(EntityRef* first, EntityRef* last, ModelCursor* cursor = nullptr);
    void GetCurrentLinks(EntityRef* prev, EntityRef* next, EntityRef* parent, ModelCursor* cursor = nullptr);
    ElementBuffer* SetCurrentGeometry(std::uint32_t start, std::int32_t centre, std::uint32_t end,
                                      ModelCursor* cursor = nullptr);
    ElementBuffer* SetCurrentPartner(int mode, std::int32_t id, ModelCursor* cursor = nullptr);
    void SetCurrentPartnerFields(const int* mode, const std::int32_t* id, ModelCursor* cursor = nullptr);
    std::int32_t CurrentPartner(int* mode, ModelCursor* cursor = nullptr);

    // --- element geometry (3D model) ------------------------------------------
    int GetEntity3d(Entity3d* entity, int mode, ModelCursor* cursor = nullptr);
    ElementBuffer* SetElementGeometry3d(const Entity3d& entity, int mode, ModelCursor* cursor = nullptr);
    int GetDirection(int mode, ModelCursor* cursor = nullptr);
    std::int32_t AddElement3d(const Entity3d& entity, int pointMode, int append, ModelCursor* cursor = nullptr);
    std::int32_t AddElement2d(const Entity2d& entity, int pointMode, int append, ModelCursor* cursor = nullptr);
    int UpdateElement3d(std::int32_t id, const Entity3d& entity, ModelCursor* cursor = nullptr);
    int UpdateElement2d(std::int32_t id, const Entity2d& entity, ModelCursor* cursor = nullptr);
    // Straight from the stores, in stored orientation. Lock modes 0 and 3
    // release the blocks; others keep them locked and hand out the record's
    // address until a call with a null entity and lock mode 0 releases them.
    int ReadElementEntity3d(Entity3d* entity, std::int32_t id, int lockMode, std::uint8_t** recordOut);
    int ReadElementEntity2d(Entity2d* entity, std::int32_t id, int lockMode, std::uint8_t** recordOut);
    // The layer of a live element record, without its geometry; false for
    // an id without a record or a deleted one. The record's block stays
    // locked (a read of the same element follows at no cost) until a call
    // of ReadElementEntity3d with a null entity and lock mode 0.
    bool ElementLayer(std::int32_t id, int* layer);
    int ReportToListener(std::int32_t id, int kind, int argument);

    // --- local frames of the current figure or flange (3D model) -------------
    // Only parts that differ from the defaults (origin 0, z (0,0,1), x (1,0,0),
    // fourth 0 when written, (1,1,1) when read) are stored.
    int SetFrame(const Point3d* origin, const Vector3d* zAxis, const Vector3d* xAxis, const Vector3d* fourth,
                 ModelCursor* cursor = nullptr);
    int GetFrame(Space* space, Vector3d* fourth, Point3d* origin, Vector3d* zAxis, Vector3d* xAxis,
                 ModelCursor* cursor = nullptr);

    // --- element geometry and frames (flat model) ------------------------------
    int GetEntity2d(Entity2d* entity, int code, ModelCursor* cursor = nullptr);
    ElementBuffer* SetElement2d(const Entity2d& entity, int code, ModelCursor* cursor = nullptr);
    int PutGeometry2d(const Entity2d& entity, ModelCursor* cursor = nullptr);
    int SetFrame2d(const Point2d* origin, const Vector2d* xAxis, const Vector2d* second, ModelCursor* cursor = nullptr);
    int GetFrame2d(Space2d* frame, Vector2d* second, Point2d* origin, Vector2d* xAxis, ModelCursor* cursor = nullptr);

    // --- the model image (.mdl) ------------------------------------------------
    // Writes from the start of the open file; 1, or 0 (nothing live, a record
    // that cannot be read, a short write). On success the file stands just
    // behind the count block and the renumbering map stays for the caller.
    int WriteImage(std::FILE* file, int version, int withBins);
    // Reads into this empty database: the version, -1 for an image that is
    // short, damaged or of the other mode (nothing is loaded then), -2 when
    // the load was stopped with Esc, -3 for a version below 1.
    int ReadImage(std::FILE* file);
    ImageIdMap* BeginIdMap();
    void EndIdMap();
    ImageIdMap* IdMap() const { return idMap_.get(); }

    // --- change notice internals --------------------------------------------------
    void ElementChanged(int kind, std::int32_t id, std::uint8_t* record, std::uint8_t* old, int releaseOld);
    void NotifyElement(std::uint8_t* record, std::int32_t id, int kind, int code, int binAction);
    int EnterElementBin(std::uint8_t* record, std::int32_t id);
    int RemoveElementBin(std::uint8_t* record, std::int32_t id);

private:
    // A live or fresh (being written) element holds bin links; a deleted
    // one holds none.
    static bool HoldsBinLinks(std::int32_t state) { return state <= 0 || state == JournalledStore::kFresh; }

    ModelCursor* Use(ModelCursor* c) { return c ? c : cursor_.get(); }
    JournalledStore* StoreOf(int table) const {
        switch (table) {
        case 0: return geometry_.get();
        case 1: return element_.get();
        case 2:
        case 3: return figure_.get();
        case 4: return flange_.get();
        default: return nullptr;
        }
    }
    bool CanGrow(JournalledStore* store) const;
    // Steps 3-5 of Append: where a record goes at the cursor's insertion
    // point; the neighbours are updated. False without an insertion point.
    bool Place(int kind, EntityRef ref, ModelCursor* c, EntityRef* prev, EntityRef* next, EntityRef* parent);
    bool IsLive(int table, std::int32_t id) const;
    // The record of a figure, from the cursor's buffer when it is the
    // current one there, else from the store.
    bool FigureAt(std::int32_t id, ModelCursor* c, FigureRecord* out) const;
    bool StoredFigure(std::int32_t id, FigureRecord* out) const;
    // The lowest open record of the cursor: 1 element, 2 figure, 4 flange, 0.
    int CurrentKind(ModelCursor* c) const;
    void SetCurrentOn(ModelCursor* c, std::int32_t* element, std::int32_t* figure, std::int32_t* flange);
    // Writes a point or vector as a new GEOMETRY record (fresh when forceNew).
    std::int32_t NewPoint(double x, double y, double z, bool forceNew = false);
    std::int32_t SharedPoint(ModelCursor* c, double sx, double sy, double sz, double ex, double ey, double ez,
                             std::int32_t* endOut);
    int BuildEntity3d(const std::uint8_t* record, std::int32_t id, Entity3d* out);
    int BuildEntity2d(const std::uint8_t* record, std::int32_t id, Entity2d* out);
    void ReleaseGeometry(const std::uint8_t* record);

    ModelVisitor* walkVisitor_ = nullptr;
    ModelVisitor* listener_ = nullptr;
    std::uint32_t owner_ = 0;
    int lastWidth_ = -1;
    std::unique_ptr<float[]> widths_;
    std::unique_ptr<ModelCursor> cursor_;
    const void* pending_ = nullptr;
    std::unique_ptr<JournalledStore> flange_;
    std::unique_ptr<JournalledStore> figure_;
    std::unique_ptr<JournalledStore> element_;
    std::unique_ptr<JournalledStore> geometry_;
    std::unique_ptr<ImageIdMap> idMap_;
    std::uint32_t step_ = 0;
    std::uint32_t mark_ = 0;
};

inline int ModelDb::SetBinLink(std::int32_t id, std::int32_t value, int which) {
    if (id <= 0 || !element_ || static_cast<std::uint32_t>(id) > element_->Count()) return 0;
    std::uint8_t* r = element_->Lock(static_cast<std::uint32_t>(id));
    if (!r) return 0;
    if (!HoldsBinLinks(model_detail::GetI32(element_->Trailer(r)))) {
        element_->Unlock();
        return 0;
    }
    const int at = which == 0 ? ElementRecord::kBinPrev : ElementRecord::kBinNext;
    model_detail::PutI32(r + at, value);
    element_->Unlock();
    // The cursor's copy of its current element follows.
    const std::int32_t cur = cursor_->ElementId();
    if (id == (cur < 0 ? -cur : cur)) model_detail::PutI32(cursor_->GetElementBuffer()->Data() + at, value);
    return 1;
}

inline int ModelDb::SetBinLinks(std::int32_t id, const std::int32_t* pair) {
    if (!pair) return 0;
    if (!SetBinLink(id, pair[0], 0)) return 0;
    return SetBinLink(id, pair[1], 1);
}

inline int ModelDb::GetBinLinks(std::int32_t id, std::int32_t* pair) {
    if (!pair || id <= 0 || !element_ || static_cast<std::uint32_t>(id) > element_->Count()) return 0;
    const std::int32_t cur = cursor_->ElementId();
    if (id == (cur < 0 ? -cur : cur)) {
        const ElementBuffer* b = cursor_->GetElementBuffer();
        pair[0] = b->BinPrev();
        pair[1] = b->BinNext();
        return 1;
    }
    std::uint8_t* r = element_->Lock(static_cast<std::uint32_t>(id));
    if (!r) return 0;
    const std::int32_t state = model_detail::GetI32(element_->Trailer(r));
    pair[0] = model_detail::GetI32(r + ElementRecord::kBinPrev);
    pair[1] = model_detail::GetI32(r + ElementRecord::kBinNext);
    element_->Unlock();
    return HoldsBinLinks(state) ? 1 : 0;
}

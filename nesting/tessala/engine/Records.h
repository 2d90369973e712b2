// The engine's records: geometry rings and boxes, the input records the
// NAdd calls fill, the part types, stocks and layouts of a run, and the work
// records of the placement search. All are plain blocks of the size-class
// pool (Pool.h), linked into singly linked lists through `next`; an owned
// list is released by its owner's freer, a referred record never is.
//
// Records are trivially copyable and trivially destructible: the engine
// returns a whole run's memory at once (FreeHeapList) without walking them.
// The allocators value-initialise a block (all zero) and then set the start
// values given here as member initialisers.
#pragma once

#include <cstdint>
#include <type_traits>

namespace tsl {

inline constexpr double kNoGrain = -999.0;
// Name fields: input records keep 199 characters, engine records 256 or 259.
inline constexpr int kInputNameSize = 200;
inline constexpr int kPartNameSize = 257;
inline constexpr int kLongNameSize = 260;

struct NestShape;
struct NestHole;
struct NestCluster;
struct SheetNest;
struct PartType;

// ---- Geometry -------------------------------------------------------------

// Seven doubles; all zero is the empty box. SetBox keeps width, height and
// area derived from the corners.
struct NestBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double width = 0, height = 0, area = 0;
};

// One corner of a polygon; the corners of a polygon form a circular doubly
// linked ring.
struct PolyVertex {
    double x = 0, y = 0;
    PolyVertex* prev = nullptr;
    PolyVertex* next = nullptr;
};

// A closed straight-edged polygon. `area` holds the absolute area as last
// computed; the orientation is read from the signed area of the ring.
struct NestPolygon {
    int32_t count = 0;   // vertices on the ring
    int32_t tag = 0;     // carried by copies, read by nothing here
    double area = 0;
    PolyVertex* head = nullptr;
    NestPolygon* next = nullptr;
};

// Start of one contour edge: the edge to the next vertex is an arc of
// included angle 4*atan(bulge), straight for |bulge| <= 0.0001.
struct ArcVertex {
    double x = 0, y = 0;
    double bulge = 0;
    int32_t mark = 0;          // contour merge work field
    int32_t mergeWork[4] = {};  // further merge work values, copied with the vertex
    ArcVertex* prev = nullptr;
    ArcVertex* next = nullptr;
};

// A closed profile with arcs. One vertex: a full circle whose vertex holds
// the centre and, in `bulge`, the radius (negative: clockwise).
struct NestContour {
    int32_t count = 0;
    double area = 0;
    ArcVertex* head = nullptr;
    NestContour* next = nullptr;
};

// One position of a shape or a part copy; also a tool location.
struct NestPlacement {
    double x = 0, y = 0;
    double angle = 0;      // radians
    int32_t mirrored = 0;  // 1 when the copy is mirrored (only a mark)
    NestPlacement* next = nullptr;
};

// ---- Small nodes ---------------------------------------------------------

struct ValueNode {
    double value = 0;
    ValueNode* next = nullptr;
};

struct PointNode {
    double x = 0, y = 0;
    PointNode* next = nullptr;
};

struct BoxNode {
    NestBox box;
    BoxNode* next = nullptr;
};

struct NameNode {
    char name[kLongNameSize] = {};
    NameNode* next = nullptr;
};

struct PlacementGroup {
    int32_t work[6] = {};
    NestPlacement* placements = nullptr;  // owned
    PlacementGroup* next = nullptr;
};

// One candidate shape of the placement search: the part alone, two copies
// or four, as member placements relative to the part type's outline as
// stored (each about the outline's first corner), with the union outline.
struct PlaceCandidate {
    NestBox box;                          // box of `outline`
    NestPlacement* placements = nullptr;  // owned, one per member
    NestPolygon* outline = nullptr;       // owned
    NestPolygon* outlineRest = nullptr;   // owned: further pieces of the union
    double stackAngle = 0;     // any-angle parts: the angle of closest stacking in y
    int32_t latticeFlag = 0;   // 1 for the lattice pairs
    int32_t kind = 0;          // 0 here; grid common-cut kinds 1, 2, 4
    double commonCutLength = 0;
    double tieValue = 0;       // last tie-break between equal arrays
    PlaceCandidate* next = nullptr;
};

struct TaggedRef {
    int32_t tag = 1;
    void* ref = nullptr;
    TaggedRef* next = nullptr;
};

// Polygon sweep nodes.
struct SweepEvent {
    int32_t operand = 0;
    PolyVertex* vertex = nullptr;
    SweepEvent* next = nullptr;
};

struct SweepEdge {
    PolyVertex* from = nullptr;
    PolyVertex* to = nullptr;
    SweepEdge* next = nullptr;
    int64_t spare = 0;
};

// ---- Input records (filled by the NAdd/NEnd calls) -----------------------

struct Toolhit;

// One line or arc of an outline.
struct ProfileElement {
    int32_t type = -1;          // 1 line, 2 arc
    int32_t boundaryCode = -1;  // 1 outside, 0 inside (hole), -1 open cut
    int32_t loopNumber = -1;
    int32_t reversed = 0;
    double x = 0, y = 0;        // line start or arc centre
    double offsetX = 0, offsetY = 0;                  // line: end = start + offset
    double radius = 0, startAngle = 0, sweepAngle = 0;  // arc; signed sweep
    Toolhit* toolhits = nullptr;  // owned
    ProfileElement* next = nullptr;
};

// An outline as an element list: a part's, an irregular stock's, a lead-in.
struct ProfileSet {
    ProfileElement* elements = nullptr;  // owned
    NestBox box;
    ProfileSet* next = nullptr;
};

// A block of hits of one tool on one element.
struct Toolhit {
    char toolNumber[kInputNameSize] = {};  // decimal text
    NestPlacement* locations = nullptr;    // owned
    Toolhit* next = nullptr;
};

struct NestTool {
    char number[kInputNameSize] = {};    // decimal text
    ProfileElement* elements = nullptr;  // owned
    NestContour* contour = nullptr;      // owned; built by the input conversion
    NestTool* next = nullptr;
};

struct NestClamp {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, xstk = 0;
    NestClamp* next = nullptr;
};

struct IrStockInput {
    ProfileSet* outline = nullptr;        // owned
    ProfileSet* looseElements = nullptr;  // owned; elements the conversion keeps out of loops
    char name[kInputNameSize] = {};
    int32_t quantity = 0;
    int32_t priority = 0;
    double grainDirection = kNoGrain;
    IrStockInput* next = nullptr;
};

struct InputPart {
    ProfileSet* outline = nullptr;        // owned
    ProfileSet* leadins = nullptr;        // owned list
    ProfileSet* looseElements = nullptr;  // owned
    char name[kInputNameSize] = {};
    int32_t quantity = 0;
    int32_t fillerQuantity = 0;
    int32_t commonCutType = 0;  // 1..4, else 0
    int32_t priority = 0;       // 0 is stored as 2
    int32_t angleCount = 0;
    double* angles = nullptr;   // owned pool array of angleCount doubles
    double grainDirection = kNoGrain;
    int32_t mirror = 0;
    InputPart* next = nullptr;
};

// Member names and member placements are kept in step: the n-th name goes
// with the n-th placement.
struct InputCluster {
    char name[kInputNameSize] = {};
    int32_t type = 1;
    int32_t quantity = 0;
    NameNode* memberNames = nullptr;            // owned
    NestPlacement* memberPlacements = nullptr;  // owned
    InputCluster* next = nullptr;
};

// ---- Engine records: part types, stocks, layouts --------------------------

struct PartRef {
    PartRef* next = nullptr;
    PartType* partType = nullptr;  // referred
};

struct PartEntry;

// One part type of the job, made from one InputPart by the input conversion.
struct PartType {
    int32_t quantity = 0;
    int32_t extraQuantity = 0;
    int32_t quantityLeft = 0;
    int32_t extraLeft = 0;
    int32_t savedQuantityLeft = 0;
    int32_t clusterCounter = 0;
    int32_t nestedCount = 0;
    int32_t extraCounted = 0;
    int32_t savedExtraLeft = 0;
    double smallDistance = 0;
    int32_t angleMode = 0;  // 8 any angle, 5 grain lock, 3 grid preparation
    int32_t grainLocked = 0;
    ValueNode* angles = nullptr;  // owned
    // Spacing of the extra turns tried between the hull-edge angles of an
    // any-angle part (pair search, candidate angles); 0.0001 or less: none.
    // No input call gives it, so it keeps its start value.
    double anyAngleStep = 0;
    int32_t rotated = 0;
    double appliedRotation = 0;
    int32_t priority = 0;
    double grainAngle = kNoGrain;
    int32_t mirrorAllowed = 0;
    int32_t colour = 0;
    int32_t BoxLike = 0;
    char name[kPartNameSize] = {};
    char displayName[kPartNameSize] = {};
    double gridValue1 = 0, gridValue2 = 0;
    double outlineArea = 0;
    double netOutlineArea = 0;
    double holderValue = 0;
    double contourArea = 0;
    double netContourArea = 0;
    double cutLength = 0;
    double pivotX = 0, pivotY = 0;
    NestContour* sourceContours = nullptr;  // owned
    NestContour* outsideContour = nullptr;  // owned
    NestContour* cutContour = nullptr;      // owned
    NestContour* mirrorContour = nullptr;   // owned
    NestPolygon* outline = nullptr;              // owned
    NestPolygon* mirroredOutline = nullptr;      // owned
    NestPolygon* cutOutline = nullptr;           // owned
    NestPolygon* spacedOutline = nullptr;        // owned
    NestPolygon* leadinOutline = nullptr;        // owned
    NestPolygon* leadinSpacedOutline = nullptr;  // owned
    NestPolygon* leadinRest = nullptr;           // owned
    NestPolygon* leadinSpacedRest = nullptr;     // owned
    int32_t leadinsActive = 0;
    int32_t leadinJoined = 0;
    NestHole* holes = nullptr;  // owned
    NestShape* pairShapes[8][6] = {};   // row = shape kind, column = partner slot
    NestShape* pairShapes2[8][6] = {};
    NestShape* shapesByKind[10] = {};
    NestShape* shapesByKind2[10] = {};
    NestShape* previousShapes[2] = {};
    PlaceCandidate* candidates = nullptr;  // owned
    NestCluster* clusters = nullptr;       // owned
    void* clusterWork = nullptr;
    NestCluster* savedClusters = nullptr;
    int32_t clusterWork2 = 0;  // 1: the part type stands for a cluster (grid mode)
    int32_t shapeOrder[10] = {};
    int32_t workTable2[10] = {};
    int32_t matchVertex = 0;
    PartType* nextType = nullptr;
    int32_t orderKey1 = 0;
    int32_t orderKey2 = 0;
    int32_t outlineKind = 1;
    int32_t commonCutType = 0;
    // Common cut: the rules apply (1) when the run cuts in common and the
    // part asks for it; the mode is the part's common-cut type (0 to 4).
    int32_t commonCutFlag = 0;
    int32_t commonCutMode = 0;
    double commonCutAngle = 0;  // reference angle of the part's common-cut edge
    double preferredAngle = 0;
    double referenceAngle = 0;  // turn of the single shape's outline against the stored one
    // The group outline set's values beside the plain ones (exchanged while
    // groupSetActive is 1).
    int32_t groupSetActive = 0;
    double groupBaseAngle = 0;
    double groupPreferredAngle = 0;
    int32_t groupBoxLike = 0;
    int32_t gridWork1 = 0, gridWork2 = 0;
    Toolhit* toolhits = nullptr;  // owned
    int32_t groupNumber = 0;
    NestPolygon* groupOutline = nullptr;  // owned
    PolyVertex* groupVertex = nullptr;    // owned, a ring of one
    double groupAngleOffset = 0;          // turn of the outline onto its group's
    int32_t gridWork3 = 0, gridWork4 = 0, gridWork5 = 0, gridWork6 = 0, gridWork7 = 0;
    // The strip and block nesting: working counts of trial strips, and the
    // mark that some shape of the part type fits the sheet's free area.
    int32_t workCount = 0;
    int32_t fitsFreeArea = 0;
};

// A rectangular stock size (also a rectangle made by the irregular-stock
// pass and the remnant nesting).
struct StockSheet {
    double width = 0;    // full x extent as given
    double length = 0;   // full y extent as given
    double usableX = 0;  // x size of NAddStockSheet, reduced by the conversion
    double usableY = 0;  // y size of NAddStockSheet
    NestPlacement* placements = nullptr;  // owned
    int32_t quantity = 0;
    int32_t quantityLeft = 0;
    int32_t savedQuantityLeft = 0;
    int32_t state = 1;
    int32_t state2 = 1;
    int32_t freshMark = 0x1111;
    int32_t priority = 0;
    int32_t endMark = 0;  // always 0
    int32_t rejected = 0;
    // Grid mode: the extents up to which a block in this rectangle may reach.
    double reachWidth = 0, reachLength = 0;
    double grainAngle = kNoGrain;
    PointNode* points = nullptr;       // owned
    SheetNest* nests = nullptr;        // owned
    SheetNest* previousNests = nullptr;  // owned
    struct NestLayout* layouts = nullptr;  // owned
    StockSheet* next = nullptr;
};

struct NestLayout;

struct IrStock {
    int32_t quantity = 0;
    int32_t quantityLeft = 0;
    int32_t savedQuantityLeft = 0;
    char name[kLongNameSize] = {};
    int32_t priority = 0;
    double grainAngle = kNoGrain;
    int32_t rotated = 0;
    double pivotX = 0, pivotY = 0;
    NestContour* contours = nullptr;  // owned
    NestPolygon* outline = nullptr;   // owned: the outline, then the obstacles
    NestBox box;
    NestBox box2;
    double outlineArea = 0;   // area of the outside contour
    int32_t rectangular = 0;  // 1 when the outside fills 99.9 % of its box
    NestHole* holes = nullptr;           // owned
    SheetNest* nests = nullptr;          // owned
    SheetNest* previousNests = nullptr;  // owned
    NestLayout* layouts = nullptr;       // owned
    IrStock* next = nullptr;
};

// One part type with its placements, in a layout or as a shape's member.
struct PartEntry {
    PartType* partType = nullptr;  // referred
    int32_t copies = 1;
    int32_t holeId = 0;
    int32_t level = 1;
    int32_t itemNo = 0;
    int32_t searchMark1 = 0, searchMark2 = 0;
    NestBox extent;
    NestBox writtenBox;
    int32_t strategy = 0;
    NestPlacement* placements = nullptr;  // owned
    PartEntry* next = nullptr;
};

struct PartEntryGroup {
    PartEntry* entries = nullptr;  // owned
    int32_t count = 1;
    PartEntryGroup* next = nullptr;
};

// A row of placements of equal angle, mirror mark and y, evenly spaced in x.
struct PlacementRun {
    double x = 0, y = 0, angle = 0;
    double stepX = 0;
    int32_t count = 1;
    int32_t mirrored = 0;
    PlacementRun* next = nullptr;
};

// Rows of equal length stacked evenly in y.
struct PlacementGrid {
    char name[kLongNameSize] = {};
    int32_t itemNo = 0;
    int32_t level = 0;
    int32_t mark = 0;
    NestBox extent;
    double x = 0, y = 0, angle = 0;
    double stepX = 0, stepY = 0;
    int32_t countX = 1, countY = 1;
    int32_t mirrored = 0;
    PlacementGrid* next = nullptr;
};

// One final nested sheet: what the inquiries and the reports read.
struct NestLayout {
    int32_t number = 0;
    int32_t renumber = 0;
    int32_t taken = 0;
    double usedArea = 0;
    PartEntry* entries = nullptr;     // owned
    PlacementGrid* grids = nullptr;   // owned
    int32_t repeat = 1;
    NestBox extent;
    BoxNode* rectangles = nullptr;    // owned
    NestPlacement reserved;           // embedded, cleared
    NestLayout* next = nullptr;
};

// ---- Work records of the placement ---------------------------------------

// What the placement search moves as one piece.
struct NestShape {
    int32_t kind = -1;  // 0 one part, 2 two copies, 4/6 two part types, 8 four copies, 10 cluster
    NestBox box;
    NestBox cutBox;
    NestBox spacedBox;
    PartEntry* members = nullptr;   // owned
    NestPolygon* outline = nullptr;  // owned
    NestHole* holes = nullptr;       // owned
};

struct PlacedItem {
    int32_t copies = 1;
    int32_t itemNo = 0;
    int32_t searchMark1 = 0, searchMark2 = 0;
    NestBox extent;
    int32_t owner = -1;
    int32_t merged = 0;
    int32_t strategy = 0;
    int32_t arrayMode = 0;      // how the item was cut from its array (0 none, 2 row, 3 column, 4 cell)
    int32_t commonCutType = 0;  // rule of its common-cut alignment
    int32_t inHole = 0;         // 1: lies in a hole or an enclosed gap of item `owner`
    NestPolygon* outline = nullptr;       // owned
    NestShape* shape = nullptr;           // referred
    NestPlacement* placements = nullptr;  // owned
    PlacedItem* next = nullptr;
};

struct NestRegion;

struct SheetNest {
    int32_t number = 0;
    int32_t repeat = 1;
    int32_t mode = 2;
    double workValue = 0;
    PlacedItem* items = nullptr;     // owned
    NestBox extent;
    NestRegion* regions = nullptr;   // owned
    BoxNode* rectangles = nullptr;   // owned
    SheetNest* next = nullptr;
};

struct NestRegion {
    int32_t kind = 0;  // 1 part hole, 2 hole enclosed by a shape, 3 leftover piece
    int32_t count = 1;
    int32_t priority = -1;
    ValueNode* angles = nullptr;      // owned
    NestPolygon* polygons = nullptr;  // owned
    NestHole* hole = nullptr;         // referred
    NestRegion* next = nullptr;
};

struct NestHole {
    int32_t id = 0;
    NestContour* contour = nullptr;              // owned
    NestContour* cutContour = nullptr;           // owned
    NestPolygon* outline = nullptr;              // owned
    NestPolygon* cutOutline = nullptr;           // owned
    NestPolygon* spacedOutline = nullptr;        // owned
    NestPolygon* spareOutline = nullptr;         // owned
    NestPolygon* leadinOutline = nullptr;        // owned
    NestPolygon* leadinSpacedOutline = nullptr;  // owned
    Toolhit* toolhits = nullptr;                 // owned
    SheetNest* nests = nullptr;                  // owned
    SheetNest* previousNests = nullptr;          // owned
    SheetNest* joinedNests = nullptr;            // not owned
    PartEntryGroup* groups = nullptr;            // owned
    NestHole* next = nullptr;
};

struct NestCluster {
    NestCluster* next = nullptr;
    char name[kLongNameSize] = {};
    int32_t type = 1;
    int32_t quantity = 0;
    int32_t nestedCount = 0;
    int32_t quantityLeft = 0;
    int32_t secondLeft = 0;
    NestShape* shape = nullptr;        // referred
    NestShape* turnedShape = nullptr;  // referred
    int32_t workCount = 0;             // working count of trial strips
};

// The clamps of one clamp position: the size of the first clamp given there
// and the lower-left corner of every clamp at that position.
struct ClampGroup {
    double xstk = 0;
    double width = 0, height = 0;
    NestPlacement* corners = nullptr;  // owned
    ClampGroup* next = nullptr;
};

// Every record must be releasable without running code.
static_assert(std::is_trivially_destructible_v<PartType> && std::is_trivially_copyable_v<PartType>);
static_assert(std::is_trivially_destructible_v<StockSheet> && std::is_trivially_copyable_v<NestLayout>);

// ---- Allocators (value-initialised pool blocks with their start values) ----

NestPolygon* NewPolygon();
PolyVertex* NewVertex();
NestContour* NewContour();
ArcVertex* NewArcVertex();
NestPlacement* NewPlacement();
ValueNode* NewValueNode();
ValueNode* NewCoordNode();
PointNode* NewPointNode();
BoxNode* NewBoxNode();
NameNode* NewNameNode();
PlacementGroup* NewPlacementGroup();
PlaceCandidate* NewPlaceCandidate();
TaggedRef* NewTaggedRef();
SweepEvent* NewCrossingNode();
SweepEdge* NewEdgeNode();

ProfileElement* NewProfileElement();
ProfileSet* NewProfileSet();
NestTool* NewTool();
Toolhit* NewToolhit();
InputPart* NewInputPart();
InputCluster* NewInputCluster();
NestClamp* NewClamp();
IrStockInput* NewIrStockInput();
double* NewAngleArray(int32_t count);

PartRef* NewPartRef();
PartType* NewPartType();
StockSheet* NewStockSheet();
IrStock* NewIrStock();
NestLayout* NewLayout();
PartEntry* NewPartEntry();
PartEntryGroup* NewPartEntryGroup();
PlacementRun* NewPlacementRun();
PlacementGrid* NewPlacementGrid();

NestShape* NewNestShape();
PlacedItem* NewPlacedItem();
SheetNest* NewSheetNest();
NestRegion* NewRegion();
NestHole* NewHole();
NestCluster* NewCluster();
ClampGroup* NewClampGroup();

// ---- Freers (each walks a list from its first record) ---------------------

// Releases `count` vertices along the next links, stopping at an empty link.
void FreeVertices(PolyVertex* first, int32_t count);
void FreeArcVertices(ArcVertex* first, int32_t count);
void FreePolygonList(NestPolygon* list);
void FreeContourList(NestContour* list);
void FreePlacementList(NestPlacement* list);
void FreeValueList(ValueNode* list);
void FreeAngleList(ValueNode* list);
void FreePointList(PointNode* list);
void FreePointNodeList(PointNode* list);
void FreeBoxList(BoxNode* list);
void FreeNameList(NameNode* list);
void FreePlacementGroupList(PlacementGroup* list);
void FreePlaceCandidates(PlaceCandidate* list);
void FreeCrossingList(SweepEvent* list);
void FreeTaggedRefList(TaggedRef* list);
void FreeEdgeList(SweepEdge* list);

void FreeProfileElements(ProfileElement* list);
void FreeProfileSets(ProfileSet* list);
void FreeToolList(NestTool* list);
void FreeToolhitList(Toolhit* list);
void FreeInputParts(InputPart* list);
void FreeInputClusters(InputCluster* list);
void FreeIrStockInputs(IrStockInput* list);
void FreeClampList(NestClamp* list);

void FreePartRefList(PartRef* list);
void FreePartTypes(PartRef* list);
void FreePartType(PartType* partType);
void FreePairShapes(PartType* partType);
void FreePartTypeShapes(PartType* partType);
void FreeStockSheetList(StockSheet* list);
void FreeIrStockList(IrStock* list);
void FreeLayoutList(NestLayout* list);
void FreePartEntryList(PartEntry* list);
void FreePartEntryGroups(PartEntryGroup* list);
void FreePlacementRuns(PlacementRun* list);
void FreePlacementGrids(PlacementGrid* list);

void FreeNestShape(NestShape* shape);
void FreePlacedItemList(PlacedItem* list);
void FreePlacedShapeItems(PlacedItem* list);
void FreeSheetNestList(SheetNest* list);
void FreeTrialSheetNests(SheetNest* list);
void FreeRegionList(NestRegion* list);
void FreeHoleList(NestHole* list);
void FreeClusterList(NestCluster* list);

// True when some part type's shape table or some cluster still holds the shape.
bool ShapeIsHeld(const NestShape* shape);

}  // namespace tsl

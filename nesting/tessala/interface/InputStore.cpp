// Input store operations and input.dat (see InputStore.h).
#include "nesting/tessala/interface/InputStore.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "platform/core/Ascii.h"

namespace tsl {
namespace {

// One byte of the field is kept for the terminator, so a name of 199 characters passes and one of
// 200 is refused.
constexpr int kNameMax = kInputNameSize - 1;

// Names must fit their 200-byte fields; a longer one is refused before the
// store changes.
void CheckName(const char* call, const char* what, std::string_view name) {
    // The callers go straight on after a check, so these checks rely on ReportError not returning.
    if (name.size() > static_cast<std::size_t>(kNameMax)) {
        ReportError(116, std::string(call) + ": " + what + " longer than 199 characters");
    }
}

// Part and stock names also name their intermediate files in the work
// directory (name.vec, name.vcl, name.stk): a name that could reach outside
// it, or that holds control bytes, is refused before the store changes.
void CheckFileName(const char* call, std::string_view name) {
    // An empty name passes here without an error; NewOutlinedRecord later opens no record for it.
    if (!name.empty() && !IsWorkFileName(name))
        ReportError(116, std::string(call) + ": name is not a plain file name (no separator, \"..\" or control character)");
}

// A string_view must not be built from a null pointer, so null becomes the empty view.
std::string_view View(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Values the engine computes with must be numbers; a quantity counts parts.
void CheckFinite(const char* call, std::initializer_list<double> values) {
    // This also protects the duplicate searches: a comparison with NaN is false, so Near would
    // never find such a sheet or clamp again.
    for (double v : values)
        if (!std::isfinite(v)) ReportError(306, std::string(call) + ": a value is not a finite number");
}

// Zero is allowed; only negative numbers are refused.
void CheckQuantity(const char* call, const char* what, int32_t quantity) {
    if (quantity < 0) ReportError(116, std::string(call) + ": negative " + what);
}

// The form in which names are indexed: "Plate" and "PLATE" give the same key and so count as one
// name.
std::string Key(std::string_view name) { return plat::LowerAscii(name); }

// Appends at the tail the store remembers for this list; a list it has not
// seen, or whose remembered tail has been appended to elsewhere, is walked
// once.
template <class T>
void AppendTail(T*& list, T* record) {
    // The record becomes the last one, so a link left in it must not lead on to other records.
    record->next = nullptr;
    auto& tails = Input().tails;
    if (!list) {
        list = record;
        // The tail is remembered under the address of the head pointer, not of a record. An empty
        // list overwrites whatever was remembered there, so a tail from an earlier list at the
        // same address is not used.
        tails[&list] = record;
        return;
    }
    auto known = tails.find(&list);
    T* tail = known != tails.end() ? static_cast<T*>(known->second) : nullptr;
    // A remembered record with a successor is no longer the last, and appending to it would cut
    // off what follows. With a valid tail no walk is needed: walking for each of 1000 appends
    // would take about 500,000 steps.
    if (!tail || tail->next) {
        tail = list;
        while (tail->next) tail = tail->next;
    }
    tail->next = record;
    tails[&list] = record;
}

// The index of a list that has been emptied from outside is emptied too.
template <class T, class Index>
Index& IndexOf(T* list, Index& index) {
    // Without this the index would still point at records of the emptied list, and new input would
    // be taken for duplicates of them.
    if (!list) index.clear();
    return index;
}

// The limit itself still counts as near.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// The Close helpers end a record only if one is open, so a host may leave out an End call before
// the next Add call.
void CloseIrStock() {
    if (Input().openIrStock) EndIrStockSheet();
}
void CloseTool() {
    if (Input().openTool) EndTool();
}
void CloseToolhit() {
    if (Input().openToolhit) EndToolhit();
}
void CloseLeadin() {
    if (Input().openLeadin) EndLeadin();
}
void ClosePart() {
    if (Input().openPart) EndPart();
}
void CloseCluster() {
    if (Input().openCluster) EndCluster();
}

// Takes over the element and gives it to the open record, asked in the order irregular stock,
// tool, lead-in, part. The lead-in must come before the part, because the part stays open while
// its lead-in is described.
void PlaceElement(ProfileElement* e) {
    InputStore& s = Input();
    ProfileSet* target = nullptr;
    if (s.openIrStock) {
        target = s.openIrStock->outline;
    } else if (s.openTool) {
        // A tool holds its elements directly and has no ProfileSet, so it cannot go through
        // target.
        AppendTail(s.openTool->elements, e);
        s.lastElement = e;
        return;
    } else if (s.openLeadin) {
        target = s.openLeadin;
    } else if (s.openPart) {
        target = s.openPart->outline;
    }
    // Nothing is open, for instance after an Add call with a duplicate name: the element is freed,
    // and lastElement is cleared so that no toolhit can attach to it.
    if (!target) {
        FreeProfileElements(e);
        s.lastElement = nullptr;
        return;
    }
    AppendTail(target->elements, e);
    s.lastElement = e;
}

// Looks in the index, which records enter when they are ended. A part, stock or cluster still open
// is therefore not found.
template <class T, class Index>
T* Listed(T* list, Index& index, std::string_view name) {
    auto& names = IndexOf(list, index);
    auto it = names.find(Key(name));
    return it != names.end() ? it->second : nullptr;
}

// A fresh record with an empty outline and the name; nullptr for an empty
// name or one the list holds already (names compare without case).
template <class T, class Index>
T* NewOutlinedRecord(T* list, Index& index, std::string_view name, T* (*make)()) {
    // Tested before make(), so a refused name takes no new record.
    if (name.empty() || Listed(list, index, name)) return nullptr;
    T* record = make();
    record->outline = NewProfileSet();
    CopyBounded(record->name, sizeof record->name, name);
    return record;
}

}  // namespace

// One store for the whole process, created at the first call.
InputStore& Input() {
    static InputStore store;
    return store;
}

// Lists, indexes, remembered tails and open records are replaced together, so none of them is left
// pointing into the former job.
void ResetInputStore() { Input() = InputStore{}; }

// The order matters: EndToolhit needs lastElement, which EndLeadin and EndPart clear, and
// EndLeadin needs the part still open to attach to. An open cluster is not closed here.
void CloseOpenRecords() {
    CloseIrStock();
    CloseTool();
    CloseToolhit();
    CloseLeadin();
    ClosePart();
}

// A size already listed is updated in place and keeps its position in the list; a new size is
// appended.
void AddStockSheet(int32_t quantity, double ySize, double xSize, int32_t priority, double grain) {
    CheckFinite("NAddStockSheet", {ySize, xSize, grain});
    CheckQuantity("NAddStockSheet", "quantity", quantity);
    InputStore& s = Input();
    auto& bySize = IndexOf(s.stockSheets, s.sheetsBySize);
    // The first listed sheet within 1e-6 in both sizes, as a walk of the
    // list in order would find it.
    std::pair<std::size_t, StockSheet*> match{0, nullptr};
    bySize.Candidates({xSize, ySize}, [&](const std::pair<std::size_t, StockSheet*>& entry) {
        const StockSheet* sheet = entry.second;
        // The index only proposes candidates, so both sizes are compared here: 100 and 100.0000005
        // are the same sheet, 100 and 100.00001 are two. Among several matches the lowest sequence
        // number wins, which is the one listed first.
        if (!Near(sheet->usableX, xSize, 1e-6) || !Near(sheet->usableY, ySize, 1e-6)) return;
        if (!match.second || entry.first < match.first) match = entry;
    });
    if (match.second) {
        StockSheet* sheet = match.second;
        // Must come before the sizes change, because the entry is filed under the old ones. It is
        // added again below under the new sizes but with its old sequence number, so later
        // searches still see the list order.
        bySize.Remove({sheet->usableX, sheet->usableY}, match);
        // The new quantity replaces the old one: 5 sheets and then 3 of the same size leave 3, not
        // 8.
        sheet->quantity = quantity;
        sheet->usableX = xSize;
        sheet->usableY = ySize;
        sheet->priority = priority;
        sheet->grainAngle = grain;
        sheet->endMark = 0;
        bySize.Add({xSize, ySize}, match);
        return;
    }
    StockSheet* sheet = NewStockSheet();
    sheet->quantity = quantity;
    sheet->usableX = xSize;
    sheet->usableY = ySize;
    sheet->priority = priority;
    sheet->grainAngle = grain;
    sheet->endMark = 0;
    AppendTail(s.stockSheets, sheet);
    // The rising number records the position in the list, by which the search above picks the
    // first match.
    bySize.Add({xSize, ySize}, {s.sheetsAdded++, sheet});
}

void AddIrStockSheet(const char* name, int32_t quantity, int32_t priority, double grain) {
    // All checks come before the open records are closed, so a refused call changes nothing, not
    // even which record is open.
    const std::string_view n = View(name);
    CheckName("NAddIrStockSheet", "name", n);
    CheckFileName("NAddIrStockSheet", n);
    CheckFinite("NAddIrStockSheet", {grain});
    CheckQuantity("NAddIrStockSheet", "quantity", quantity);
    CloseIrStock();
    CloseTool();
    CloseToolhit();
    CloseLeadin();
    ClosePart();
    InputStore& s = Input();
    IrStockInput* stock = NewOutlinedRecord(s.irStocks, s.irStockNames, n, NewIrStockInput);
    // With an empty or duplicate name nothing is left open, so PlaceElement discards the lines and
    // arcs that follow instead of adding them to an earlier record.
    if (!stock) return;
    stock->quantity = quantity;
    stock->priority = priority;
    stock->grainDirection = grain;
    s.openIrStock = stock;
}

// Only here does the stock join the list and the name index; until then neither a name search nor
// the dump finds it.
void EndIrStockSheet() {
    InputStore& s = Input();
    if (!s.openIrStock) return;
    AppendTail(s.irStocks, s.openIrStock);
    s.irStockNames.emplace(Key(s.openIrStock->name), s.openIrStock);
    s.openIrStock = nullptr;
}

void AddClamp(double xmin, double ymin, double xmax, double ymax, double xstk) {
    CheckFinite("NAddClamp", {xmin, ymin, xmax, ymax, xstk});
    InputStore& s = Input();
    auto& byValues = IndexOf(s.clamps, s.clampsByValues);
    bool listed = false;
    byValues.Candidates({xmin, ymin, xmax, ymax, xstk}, [&](const NestClamp* c) {
        // All five values must agree. The same rectangle with another xstk is a second clamp,
        // while a true repeat is ignored without an error.
        listed = listed || (Near(c->xmin, xmin, 1e-6) && Near(c->ymin, ymin, 1e-6) &&
                            Near(c->xmax, xmax, 1e-6) && Near(c->ymax, ymax, 1e-6) &&
                            Near(c->xstk, xstk, 1e-6));
    });
    if (listed) return;
    NestClamp* c = NewClamp();
    c->xmin = xmin;
    c->ymin = ymin;
    c->xmax = xmax;
    c->ymax = ymax;
    c->xstk = xstk;
    AppendTail(s.clamps, c);
    byValues.Add({xmin, ymin, xmax, ymax, xstk}, c);
}

void AddTool(int32_t toolNumber) {
    CloseTool();
    InputStore& s = Input();
    // A number already listed opens no tool; the first description stays valid.
    if (IndexOf(s.tools, s.toolNumbers).count(toolNumber)) return;
    NestTool* tool = NewTool();
    // The number is kept as text; EndTool turns it back with atoi to find its place in the index.
    std::snprintf(tool->number, sizeof tool->number, "%d", toolNumber);
    s.openTool = tool;
}

void EndTool() {
    InputStore& s = Input();
    if (s.openTool) {
        auto& numbers = IndexOf(s.tools, s.toolNumbers);
        const int32_t number = std::atoi(s.openTool->number);
        auto it = numbers.find(number);
        // A record already indexed is not appended again: as the tail of the list it would become
        // its own successor, and every walk would run forever.
        if (it == numbers.end() || it->second != s.openTool) {
            AppendTail(s.tools, s.openTool);
            numbers.emplace(number, s.openTool);
        }
    }
    s.openTool = nullptr;
    // Cleared so that a later toolhit cannot attach to an element of the tool's outline.
    s.lastElement = nullptr;
}

void AddPart(const char* name, int32_t quantity, int32_t fillerQuantity, int32_t angleCount,
             const double* angles, int32_t commonCutType, int32_t priority, double grain,
             int32_t mirror) {
    const std::string_view n = View(name);
    CheckName("NAddPart", "name", n);
    CheckFileName("NAddPart", n);
    // Both angle checks stand before the loop that reads the array. A count of zero or less needs
    // no array and passes.
    if (angleCount > kMaxAngles) ReportError(116, "NAddPart: more than 750 angles");
    if (angleCount > 0 && !angles) ReportError(116, "NAddPart: no angle array for the angle count");
    CheckQuantity("NAddPart", "quantity", quantity);
    CheckQuantity("NAddPart", "filler quantity", fillerQuantity);
    CheckFinite("NAddPart", {grain});
    for (int32_t i = 0; i < angleCount; ++i) CheckFinite("NAddPart", {angles[i]});
    CloseTool();
    CloseToolhit();
    CloseLeadin();
    ClosePart();
    InputStore& s = Input();
    InputPart* part = NewOutlinedRecord(s.parts, s.partNames, n, NewInputPart);
    if (!part) return;
    part->quantity = quantity;
    part->fillerQuantity = fillerQuantity;
    // Types 1 to 4 are kept, anything else becomes 0; a 5 is stored as 0.
    part->commonCutType = commonCutType >= 1 && commonCutType <= 4 ? commonCutType : 0;
    // Zero is replaced by 2; other values, negative ones included, stay as they are.
    part->priority = priority == 0 ? 2 : priority;
    part->angleCount = angleCount;
    if (angleCount > 0) {
        // The part gets a copy of its own, so the host may reuse its array after the call.
        part->angles = NewAngleArray(angleCount);
        for (int32_t i = 0; i < angleCount; ++i) part->angles[i] = angles[i];
    }
    part->grainDirection = grain;
    part->mirror = mirror;
    s.openPart = part;
}

// Lists and indexes the part. Cluster members are looked up in that index, so a part must be
// ended, here or by a later Add call, before a cluster can use it.
void EndPart() {
    InputStore& s = Input();
    if (s.openPart) {
        AppendTail(s.parts, s.openPart);
        s.partNames.emplace(Key(s.openPart->name), s.openPart);
    }
    s.openPart = nullptr;
    s.lastElement = nullptr;
}

void AddCluster(const char* name, int32_t clusterType, int32_t quantity) {
    const std::string_view n = View(name);
    CheckName("NAddCluster", "name", n);
    // Cluster names pass the length check but not CheckFileName.
    CheckQuantity("NAddCluster", "quantity", quantity);
    CloseTool();
    CloseToolhit();
    CloseLeadin();
    ClosePart();
    CloseCluster();
    InputStore& s = Input();
    if (n.empty() || Listed(s.clusters, s.clusterNames, n)) return;
    InputCluster* c = NewInputCluster();
    CopyBounded(c->name, sizeof c->name, n);
    c->type = clusterType;
    c->quantity = quantity;
    s.openCluster = c;
}

void AddPartToCluster(const char* clusterName, const char* partName, int32_t count, double x,
                      double y, double angle) {
    const std::string_view cluster = View(clusterName);
    std::string_view member = View(partName);
    int32_t mirrored = 0;
    // For example, "_Mbracket left" gives the member "bracket" with mirrored set to 1. The prefix
    // alone leaves an empty name, which no listed part has, so nothing is added.
    if (member.size() >= 2 && member[0] == '_' && (member[1] == 'M' || member[1] == 'm')) {
        // A mirrored member: the name runs from after the prefix to the first
        // white space. The host's text is left as it is.
        mirrored = 1;
        member.remove_prefix(2);
        std::size_t end = 0;
        while (end < member.size() && !std::isspace(static_cast<unsigned char>(member[end]))) ++end;
        member = member.substr(0, end);
    }
    CheckName("NAddPartToCluster", "cluster name", cluster);
    // Checked without the prefix, so a mirrored part may use the full 199 characters as well.
    CheckName("NAddPartToCluster", "part name", member);
    CheckFinite("NAddPartToCluster", {x, y, angle});
    CloseTool();
    CloseToolhit();
    CloseLeadin();
    // Ends a part that is still open, which lists it in time for the search below.
    ClosePart();
    if (cluster.empty() || View(partName).empty()) return;
    InputStore& s = Input();
    if (!Listed(s.parts, s.partNames, member)) return;
    InputCluster* c = nullptr;
    // While a cluster is open only that one takes members; the name of another, already listed
    // cluster then finds nothing. With none open, a listed cluster can still be extended.
    if (s.openCluster) {
        if (EqualsNoCase(s.openCluster->name, cluster)) c = s.openCluster;
    } else {
        c = Listed(s.clusters, s.clusterNames, cluster);
    }
    // Stands before the member count is looked up, since that lookup creates an entry for its key.
    if (!c || count <= 0) return;
    // Each member is a part of the job: a cluster of more members than a
    // job may hold parts cannot be nested (and would only fill the pool).
    auto& members = s.clusterMembers[c];
    // Written as a subtraction because members + count could overflow for a huge count. If the
    // limit were 1000 with 990 members present, 10 more would pass and 11 would be refused.
    if (count > kMaxClusterMembers - members) {
        ReportError(116, "NAddPartToCluster: " + std::to_string(count) + " more members of cluster " +
                             c->name + " are more than the " + std::to_string(kMaxClusterMembers) +
                             " parts a job holds");
    }
    members += count;
    // Each member gets one name node and one placement, so the two lists stay equally long and
    // their entries correspond by position. A count of 3 gives three members at the same x, y and
    // angle.
    for (int32_t i = 0; i < count; ++i) {
        NameNode* node = NewNameNode();
        CopyBounded(node->name, sizeof node->name, member);
        AppendTail(c->memberNames, node);
        NestPlacement* p = NewPlacement();
        p->x = x;
        p->y = y;
        p->angle = angle;
        p->mirrored = mirrored;
        AppendTail(c->memberPlacements, p);
    }
}

// Makes the cluster visible to name searches and the dump; without an open cluster nothing
// happens.
void EndCluster() {
    InputStore& s = Input();
    if (s.openCluster) {
        AppendTail(s.clusters, s.openCluster);
        s.clusterNames.emplace(Key(s.openCluster->name), s.openCluster);
    }
    s.openCluster = nullptr;
}

void AddToolhit(int32_t toolNumber) {
    CloseToolhit();
    // Number 0 just ends the previous toolhit. Locations that follow are ignored, as no toolhit is
    // open.
    if (toolNumber == 0) return;
    Toolhit* hit = NewToolhit();
    std::snprintf(hit->toolNumber, sizeof hit->toolNumber, "%d", toolNumber);
    Input().openToolhit = hit;
}

void AddToolLocation(double x, double y, double angle) {
    CheckFinite("NAddToolLocation", {x, y, angle});
    InputStore& s = Input();
    if (!s.openToolhit) return;
    NestPlacement* p = NewPlacement();
    p->x = x;
    p->y = y;
    p->angle = angle;
    AppendTail(s.openToolhit->locations, p);
}

void EndToolhit() {
    InputStore& s = Input();
    if (!s.openToolhit) return;
    // The toolhit goes to the element placed last at this moment, not to the one that was last
    // when it was opened. Without such an element it is freed, so that it does not stay behind
    // unowned.
    if (s.lastElement) {
        AppendTail(s.lastElement->toolhits, s.openToolhit);
    } else {
        FreeToolhitList(s.openToolhit);
    }
    s.openToolhit = nullptr;
}

void AddLeadin() {
    CloseLeadin();
    // From here until EndLeadin, PlaceElement puts lines and arcs here instead of into the open
    // part's outline.
    Input().openLeadin = NewProfileSet();
}

void EndLeadin() {
    InputStore& s = Input();
    if (s.openLeadin) {
        // A lead-in belongs to the part that is open now; without one its whole profile is freed.
        if (s.openPart) {
            AppendTail(s.openPart->leadins, s.openLeadin);
        } else {
            FreeProfileSets(s.openLeadin);
        }
    }
    s.openLeadin = nullptr;
    // After a lead-in a toolhit needs a new element first; it cannot attach to the lead-in or to
    // the outline before it.
    s.lastElement = nullptr;
}

void AddLine(double startX, double startY, double offsetX, double offsetY, int32_t boundaryCode) {
    CheckFinite("NAddLine", {startX, startY, offsetX, offsetY});
    ProfileElement* e = NewProfileElement();
    // Type 1 marks a line: x and y hold its start, and the offsets give the rest. PlaceElement
    // then either links the element or frees it, so e must not be used after that call.
    e->type = 1;
    e->x = startX;
    e->y = startY;
    e->offsetX = offsetX;
    e->offsetY = offsetY;
    e->boundaryCode = boundaryCode;
    PlaceElement(e);
}

void AddArc(double centreX, double centreY, double radius, double startAngle, double sweepAngle,
            int32_t boundaryCode) {
    CheckFinite("NAddArc", {centreX, centreY, radius, startAngle, sweepAngle});
    ProfileElement* e = NewProfileElement();
    // Type 2 marks an arc, for which x and y hold the centre.
    e->type = 2;
    e->x = centreX;
    e->y = centreY;
    e->radius = radius;
    e->startAngle = startAngle;
    e->sweepAngle = sweepAngle;
    e->boundaryCode = boundaryCode;
    PlaceElement(e);
}

// ---- input.dat ----------------------------------------------------------------

namespace {

// Collects the dump as one string. Numbers take a fast path or the printf path, and both must give
// the same characters.
class DumpWriter {
public:
    // The format is argument 2 for the attribute, since the object itself counts as argument 1.
    void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        std::va_list args;
        va_start(args, fmt);
        AppendFormatV(out_, fmt, args);
        va_end(args);
        out_ += '\n';
    }
    // Adds no line end, so that a line of varying length can be put together from pieces.
    void Part(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        std::va_list args;
        va_start(args, fmt);
        AppendFormatV(out_, fmt, args);
        va_end(args);
    }
    void Empty() { out_ += '\n'; }
    void Banner(const char* title) {
        const std::string stars(89, '*');
        std::string middle = "*" + std::string(16, ' ') + title;
        // Star, 16 spaces and title are filled up to 88 characters, and the closing star makes 89,
        // the width of the star lines. "TOOL" takes 21, so 67 spaces follow.
        if (middle.size() < 88) middle += std::string(88 - middle.size(), ' ');
        middle += '*';
        out_ += stars + "\n" + middle + "\n" + stars + "\n";
    }
    // The outline elements and sheets are most of the dump: their numbers are written
    // by to_chars, which gives printf's "%d" and "%lf" digits, unless the
    // locale's decimal point is not the C one (printf would follow it).
    void Element(const ProfileElement* e, bool withCode) {
        if (plainPoint_) {
            out_ += e->type == 2 ? "ARC - " : "LINE - ";
            if (withCode) {
                Number(e->boundaryCode);
                out_ += ' ';
            }
            Fixed(e->x);
            out_ += ' ';
            Fixed(e->y);
            out_ += ' ';
            if (e->type == 2) {
                Fixed(e->radius);
                out_ += ' ';
                Fixed(e->startAngle);
                out_ += ' ';
                Fixed(e->sweepAngle);
            } else {
                Fixed(e->offsetX);
                out_ += ' ';
                Fixed(e->offsetY);
            }
            out_ += '\n';
            return;
        }
        if (e->type == 2) {
            if (withCode)
                Line("ARC - %d %lf %lf %lf %lf %lf", e->boundaryCode, e->x, e->y, e->radius,
                     e->startAngle, e->sweepAngle);
            else
                Line("ARC - %lf %lf %lf %lf %lf", e->x, e->y, e->radius, e->startAngle, e->sweepAngle);
        } else {
            if (withCode)
                Line("LINE - %d %lf %lf %lf %lf", e->boundaryCode, e->x, e->y, e->offsetX, e->offsetY);
            else
                Line("LINE - %lf %lf %lf %lf", e->x, e->y, e->offsetX, e->offsetY);
        }
    }
    // A stock sheet: one line per sheet size, most of the rest of the dump.
    void Sheet(const StockSheet* sheet) {
        if (!plainPoint_) {
            Line("width = %lf, height = %lf, qty = %d, priority = %d, grain_dir = %lf", sheet->usableY,
                 sheet->usableX, sheet->quantity, sheet->priority, sheet->grainAngle);
            return;
        }
        out_ += "width = ";
        // The width printed is the y size and the height is the x size; the printf branch above
        // keeps the same order.
        Fixed(sheet->usableY);
        out_ += ", height = ";
        Fixed(sheet->usableX);
        out_ += ", qty = ";
        Number(sheet->quantity);
        out_ += ", priority = ";
        Number(sheet->priority);
        out_ += ", grain_dir = ";
        Fixed(sheet->grainAngle);
        out_ += '\n';
    }
    // Moves the text out, so this has to be the last call on a writer.
    std::string Take() { return std::move(out_); }

private:
    void Number(int32_t v) {
        // The longest value, -2147483648, has 11 characters.
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }
    void Fixed(double v) {
        if (FixedExact(v)) return;
        char buf[400];  // the widest double in fixed notation with six decimals
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        if (r.ec == std::errc{}) out_.append(buf, r.ptr);
        else AppendFormat(out_, "%lf", v);
    }
    // Six decimals of a double below 2^53 / 10^6 in size worked out on its
    // exact binary value (mantissa times 10^6 fits 128 bits), rounded to
    // nearest with ties to even as printf rounds; false for others.
    bool FixedExact(double v) {
        // Below this bound the value times 10^6 is less than 2^53, so the rounded result fits the
        // 64-bit units further down.
        if (!std::isfinite(v) || std::fabs(v) >= 9007199254.0) return false;
        // |v| = mant / 2^shift from the fields of the double; zero as 0 / 2^53,
        // subnormals (all below the last decimal) left to the library.
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
        const int field = static_cast<int>((bits >> 52) & 0x7ff);
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if (field == 0 && fraction != 0) return false;
        // Adds the leading one that a normal double does not store.
        const unsigned __int128 mant = field == 0 ? 0 : (fraction | (std::uint64_t{1} << 52));
        // 1075 is the exponent bias 1023 plus the 52 fraction bits. For 1.5 the field is 1023 and
        // the shift 52, so the scaled mantissa shifts down to 1500000, printed as 1.500000.
        const int shift = field == 0 ? 53 : 1075 - field;
        // Keeps the shifts below within the 128-bit type, where a shift by 128 or more would be
        // undefined. Tiny values beyond it go to the library.
        if (shift < 0 || shift > 120) return false;
        const unsigned __int128 scaled = mant * 1000000u;
        unsigned __int128 q = shift == 0 ? scaled : scaled >> shift;
        if (shift > 0) {
            const unsigned __int128 rest = scaled - (q << shift), half = static_cast<unsigned __int128>(1) << (shift - 1);
            // Ties go to the even digit: 0.0078125 is 7812.5 units and becomes 0.007812, while
            // 0.0234375 is 23437.5 units and becomes 0.023438.
            if (rest > half || (rest == half && (q & 1))) ++q;
        }
        const auto units = static_cast<std::uint64_t>(q);
        char buf[32];
        char* end = buf + sizeof buf;
        char* at = end;
        std::uint64_t whole = units / 1000000, part = units % 1000000;
        // Digits are written backwards from the end of the buffer. Always six rounds, so that
        // leading zeros stay: 5 units give 000005.
        for (int i = 0; i < 6; ++i) {
            *--at = static_cast<char>('0' + part % 10);
            part /= 10;
        }
        *--at = '.';
        // Runs at least once, which gives the 0 before the point in 0.500000.
        do {
            *--at = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole);
        // Tests the sign bit instead of v < 0, so negative zero prints as -0.000000, as with
        // printf.
        if (std::signbit(v)) *--at = '-';
        out_.append(at, end);
        return true;
    }
    static void AppendFormat(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        std::va_list args;
        va_start(args, fmt);
        AppendFormatV(out, fmt, args);
        va_end(args);
    }

    std::string out_;
    // Read once when the writer is made, so a single dump does not mix the two ways of writing.
    const bool plainPoint_ = std::strcmp(std::localeconv()->decimal_point, ".") == 0;
};

}  // namespace

// Walks the store's lists in the order in which records were listed. A record still open is in
// none of them and does not appear.
std::string InputDumpText() {
    const InputStore& s = Input();
    DumpWriter w;
    w.Banner("stock sheet");
    for (const StockSheet* sheet = s.stockSheets; sheet; sheet = sheet->next) w.Sheet(sheet);
    w.Empty();

    w.Banner("irstock / skeleton sheet");
    for (const IrStockInput* stock = s.irStocks; stock; stock = stock->next) {
        w.Line("name = %s, qty = %d, priority = %d, grain_dir = %lf", stock->name, stock->quantity,
               stock->priority, stock->grainDirection);
        w.Empty();
        w.Line("<< START PATTERN >>");
        w.Empty();
        if (stock->outline)
            for (const ProfileElement* e = stock->outline->elements; e; e = e->next) w.Element(e, true);
        w.Empty();
        w.Line("<< END PATTERN >>");
        w.Empty();
    }

    w.Banner("clamp info");
    for (const NestClamp* c = s.clamps; c; c = c->next)
        w.Line("xmin = %lf, ymin = %lf, xmax = %lf, ymax = %lf, xstk = %lf", c->xmin, c->ymin,
               c->xmax, c->ymax, c->xstk);
    w.Empty();

    w.Banner("TOOL");
    for (const NestTool* t = s.tools; t; t = t->next) {
        w.Line("TOOL ID = %s", t->number);
        // Tool outlines and lead-ins are printed without the boundary code, part and stock
        // outlines with it.
        for (const ProfileElement* e = t->elements; e; e = e->next) w.Element(e, false);
    }
    w.Empty();

    for (const InputPart* p = s.parts; p; p = p->next) {
        w.Banner("PART");
        w.Part("NAME = %s, QTY = %d, FILLER_QTY = %d, NUM_ANGLES = %d", p->name, p->quantity,
               p->fillerQuantity, p->angleCount);
        if (p->angleCount > 0) {
            w.Part(", ANGLES = ");
            // Each angle brings its own trailing space, so the line reads "90.000000 , COMMON_CUT"
            // where the next piece joins.
            for (int32_t i = 0; i < p->angleCount; ++i) w.Part("%lf ", p->angles[i]);
        }
        w.Line(", COMMON_CUT = %d, PRIORITY = %d, GRAIN_DIR = %lf, MIRROR = %d", p->commonCutType,
               p->priority, p->grainDirection, p->mirror);
        w.Empty();
        w.Line("<< START PATTERN >>");
        w.Empty();
        if (p->outline) {
            for (const ProfileElement* e = p->outline->elements; e; e = e->next) {
                w.Element(e, true);
                if (e->toolhits) {
                    w.Line("TOOL ID = %s", e->toolhits->toolNumber);
                    for (const Toolhit* h = e->toolhits; h; h = h->next)
                        for (const NestPlacement* l = h->locations; l; l = l->next)
                            w.Line("%lf, %lf, %lf", l->x, l->y, l->angle);
                }
            }
        }
        w.Empty();
        w.Line("<< END PATTERN >>");
        w.Empty();
        for (const ProfileSet* lead = p->leadins; lead; lead = lead->next) {
            w.Line("<< START LEADIN PATTERN >>");
            w.Empty();
            for (const ProfileElement* e = lead->elements; e; e = e->next) w.Element(e, false);
            w.Empty();
            w.Line("<< END LEADIN PATTERN >>");
            w.Empty();
        }
    }

    for (const InputCluster* c = s.clusters; c; c = c->next) {
        w.Banner("CLUSTER");
        w.Line("NAME = %s, TYPE = %d, QTY = %d", c->name, c->type, c->quantity);
        const NameNode* n = c->memberNames;
        const NestPlacement* m = c->memberPlacements;
        // Names and placements are walked in step, as AddPartToCluster appends them in pairs; the
        // walk ends with the shorter list.
        for (; n && m; n = n->next, m = m->next) {
            // Only clusters of type 1 show position, angle and mirror flag; for others the part
            // name is all that is printed.
            if (c->type == 1)
                w.Line("PART : %s, MTRP : (%lf, %lf, %lf, %d)", n->name, m->x, m->y, m->angle,
                       m->mirrored);
            else
                w.Line("PART : %s", n->name);
        }
        w.Empty();
    }
    return w.Take();
}

bool WriteInputDump(std::string& path) {
    // Set before the write, so the caller has the path whatever the write returns.
    path = WorkFilePath("input.dat");
    return WriteEngineFileAtomic(path, InputDumpText());
}

}  // namespace tsl

// What the editing commands share: their string-table texts, the document's
// view mode held for the length of a drawing or an edit, the marks drawn
// through the document, and an undo step that a failed edit gives back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/geometry/Point3d.h"

class ModelDb;
class Entity3d;
namespace sheetfiles {
class PartDocument;
}
namespace win {
class CWnd;
}

namespace commands_detail {

std::string Text(std::uint32_t id, std::size_t limit = 260);

// Sets the document's view mode and gives the previous one back on exit.
class ViewModeScope {
public:
    ViewModeScope(sheetfiles::PartDocument* document, int mode);
    ~ViewModeScope();
    ViewModeScope(const ViewModeScope&) = delete;
    ViewModeScope& operator=(const ViewModeScope&) = delete;

private:
    sheetfiles::PartDocument* document_;
    int previous_ = 0;
};

// The element drawn through the document's entity drawing in the colour
// code; false when it cannot be read.
bool DrawElement(sheetfiles::PartDocument* document, ModelDb* db, std::int32_t id, int code);
// Erased (45), then drawn in its own colour (1000).
void UnhighlightElement(sheetfiles::PartDocument* document, ModelDb* db, std::int32_t id);
void DrawPoint(sheetfiles::PartDocument* document, ModelDb* db, const Point3d& p, int code);
void DrawLine(sheetfiles::PartDocument* document, ModelDb* db, const Point3d& a, const Point3d& b, int code);
// The document's message box for the string, owner the document's part
// window unless given.
void Message(sheetfiles::PartDocument* document, std::int32_t id, const char* text = nullptr,
             win::CWnd* owner = nullptr);
double UnitFactor(sheetfiles::PartDocument* document);
double CoordTolerance(sheetfiles::PartDocument* document);

// One undo step of an edit. Open it before the first record change; an edit
// that fails calls Drop, which takes back what the step changed and the
// step itself, so the next Undo meets the last edit that was made.
class EditStep {
public:
    explicit EditStep(ModelDb* db);
    ~EditStep();
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;
    void Drop();

private:
    ModelDb* db_;
    bool open_ = false;
};

// A copy of a database's content taken before a rebuild empties it, put
// back when the rebuild fails.
class ModelSnapshot {
public:
    explicit ModelSnapshot(ModelDb* db);
    ~ModelSnapshot();
    ModelSnapshot(const ModelSnapshot&) = delete;
    ModelSnapshot& operator=(const ModelSnapshot&) = delete;
    bool Taken() const { return file_ != nullptr || empty_; }
    void Restore();

private:
    ModelDb* db_;
    std::FILE* file_ = nullptr;
    bool empty_ = false;
};

}  // namespace commands_detail

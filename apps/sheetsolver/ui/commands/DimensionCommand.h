// DimensionCommand: the one object behind Linear (14060), Angular (14061)
// and Radial Dimension (14062) and General Note (14078). It takes the picks
// step by step, shows the item being placed as a preview that follows the
// mouse, and on the last pick has the dimension engine build the item,
// store it in the set of the window it was armed in and draw it.
//
// NoteTextDialog: the modal "Text For Note Window" that asks a note's text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"
#include "lib/window/IntPair.h"

class Edit;
class ModelDb;
class PartModel;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}
namespace sheetdisplay {
class DimensionSet;
}

class DimensionCommand {
public:
    DimensionCommand(PartModel* model, sheetfiles::PartDocument* document, sheetdisplay::DimensionSet* set);
    ~DimensionCommand();
    DimensionCommand(const DimensionCommand&) = delete;
    DimensionCommand& operator=(const DimensionCommand&) = delete;

    // The process-wide object (null until the first dimension command).
    static DimensionCommand*& Slot();

    // Forgets the picks, the preview and the note text; with unhighlight
    // the marks and the preview are taken off the screen first.
    void Reset(bool unhighlight);
    // The set the finished items go into: the arming window's.
    void SetTarget(sheetdisplay::DimensionSet* set) { set_ = set; }
    // Remembers the command; the prompt of the step awaited, 0 for none.
    int PromptId(int command);
    // The note's text from the dialog; false when none was given.
    bool AskNoteText();
    bool Pick(WorkWindow* window, IntPoint pixel);
    bool Drag(WorkWindow* window, IntPoint pixel);
    bool PickGeometry(WorkWindow* window, IntPoint pixel, bool needFlange, Point3d* point, std::int32_t* element,
                      Vector3d* direction);
    bool IsBendElement(std::int32_t element) const;
    bool Build(sheetdisplay::DimensionSet* target, const IntPoint* pixel, bool withTextBox);
    void HighlightMarks();
    void EraseMarks();

    int Step() const { return step_; }
    int Command() const { return command_; }
    int LastKind() const { return lastKind_; }
    int LastIndex() const { return lastIndex_; }
    WorkWindow* Window() const { return window_; }
    sheetdisplay::DimensionSet* Target() const { return set_; }
    sheetdisplay::DimensionSet* Preview() const { return preview_.get(); }
    const char* NoteText() const { return noteText_.get(); }
    IntPoint LastPixel() const { return lastPixel_; }

private:
    void Message(win::CWnd* owner, std::uint32_t id);
    win::CWnd* PartWindow() const;
    bool MakePreview(IntPoint pixel);
    bool PreviewOrRefuse(IntPoint pixel, std::uint32_t message);
    void DrawMark(const Point3d& point, std::int32_t element, int code, bool twice);

    PartModel* model_;
    ModelDb* db_;
    sheetdisplay::DimensionSet* set_;
    std::unique_ptr<sheetdisplay::DimensionSet> preview_;
    int lastKind_ = 0;
    int lastIndex_ = 0;
    int command_ = 0;
    int step_ = 0;
    sheetfiles::PartDocument* document_;
    Point3d point1_;
    std::int32_t element1_ = 0;
    Point3d point2_;
    std::int32_t element2_ = 0;
    Point3d textPoint_;
    Vector3d direction_;
    std::int32_t directionElement_ = 0;
    std::unique_ptr<char[]> noteText_;
    WorkWindow* window_ = nullptr;
    IntPoint lastPixel_{32767, 32767};
};

class NoteTextDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3370;
    enum : std::int32_t { kTextField = 3371, kOkay = 1, kCancel = 2, kMaxText = 80 };

    explicit NoteTextDialog(win::CWnd* owner);
    ~NoteTextDialog() override;
    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;
    // The field's whole text.
    std::string Text() const;

private:
    Edit* field_;
    PushButton* okay_;
};

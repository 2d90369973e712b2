// ResolveWindow: the members round the vertex of the current issue, each
// in the class the checker gave it (which side of the material, on or off
// the surface, or a thickness line). The user moves a member to another
// class, takes it out of the vertex, splits a polyline member into its
// elements or deletes it from the part before the checker goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/sheetsolver/model/EntityRef.h"
#include "lib/window/ModeLessDialog.h"

class CheckIssue;
class ErrorsDialog;
class GraphicsWindow;
class ListBox;
class ModelDb;
class PartChecker;
class PushButton;
class RadioButton;
class StaticText;
namespace sheetfiles {
class PartDocument;
}

class ResolveWindow : public ModeLessDialog {
public:
    enum : int {
        kMembers = 3336, kWhat = 3337, kRemove = 3338, kDisconnect = 3339, kDeleteFromPart = 3340, kInside = 3341,
        kOutside = 3342, kThickness = 3343, kOn = 3344, kOff = 3345
    };

    ResolveWindow(GraphicsWindow* parent, ErrorsDialog* errors, ModelDb* db, sheetfiles::PartDocument* document,
                  PartChecker* checker, CheckIssue* issue);
    ~ResolveWindow() override;
    ResolveWindow(const ResolveWindow&) = delete;
    ResolveWindow& operator=(const ResolveWindow&) = delete;

    void SetIssue(CheckIssue* issue) { issue_ = issue; }
    void Refresh();
    void FillMembers();
    // 1 when the reference is a member of the issue (its class out).
    int FindMember(EntityRef ref, int* memberClass);
    void HighlightMember(int on);
    void EnableMemberButtons(int on);
    void ShowPrompt(std::uint32_t id);
    void OnButton(int id);
    void OnMemberSelected();

    int Closing(WinEvent e) override;
    int KeyDown(KeyEvent e) override;
    int ControlClicked(ControlEvent e) override;
    int SelectionChanged(ControlEvent e) override;

    // The list lines as shown, and the selection (for the part window and
    // the tests).
    std::int32_t LineCount() const;
    std::string Line(int index) const;
    bool SelectLine(int index);
    EntityRef SelectedMember() const { return selected_; }
    int SelectedClass() const { return selectedClass_; }
    // The member's line ("P 12", "L 7", "PT 3", "A 9"), empty when none fits.
    std::string MemberLine(EntityRef member) const;
    // Class (c, i) of the store as a reference.
    EntityRef MemberAt(int memberClass, int index) const;

private:
    // The class the radio buttons read as, -1 for none.
    int ClassFromRadios() const;
    void SetRadios(int memberClass);
    void MoveTo(int newClass);
    int ClassCount(int c) const;

    ErrorsDialog* errors_;
    ModelDb* db_;
    sheetfiles::PartDocument* document_;
    PartChecker* checker_;
    CheckIssue* issue_;
    EntityRef selected_;
    bool hasSelection_ = false;
    int selectedClass_ = -1;
    // The member's raw entry in the class store (its flag bit with it).
    std::int32_t selectedRaw_ = 0;
    std::unique_ptr<ListBox> list_;
    std::unique_ptr<StaticText> what_;
    std::unique_ptr<PushButton> remove_, disconnect_, delete_;
    std::unique_ptr<RadioButton> radios_[5];  // 3341 .. 3345
};

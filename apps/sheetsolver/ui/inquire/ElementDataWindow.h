// ElementDataWindow: what the line and arc data windows share. A modeless
// window of validated coordinate fields in groups (a point, a length, an
// angle ...), in modify mode (it shows the element inquired and "Modify"
// writes the edited geometry back) or add mode ("Add" adds a new element
// built from the fields and the window lives until its close box). Values
// are shown times the units factor and, while the active window has a local
// coordinate system, in that system; geometry is stored in global
// coordinates. A group goes 0 (not usable) -> 2 (a number typed or a point
// picked) -> 1 (applied); the first edited group decides how the element is
// rebuilt, and the result is shown as a preview in colour code 18.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/window/DialogControl.h"
#include "lib/window/ModeLessDialog.h"

class Entity3d;
class InquireWindow;
class ModelDb;
class Point3d;
class Space;
class ValueEdit;
namespace sheetfiles {
class PartDocument;
}

class ElementDataWindow : public ModeLessDialog {
public:
    enum : std::int32_t { kApplyButton = 3229 };

    ~ElementDataWindow() override;

    void EnableZ(ModelDb* db);
    // With an id the element is shown (false when it cannot be read);
    // without one, the current preview.
    bool ShowElement(ModelDb* db, std::int32_t id, double unitFactor);
    // A point picked in the work window for the current field.
    virtual void SetPointFromPick(const Point3d& p) = 0;
    // A coordinate text taken from another data window, for the current field.
    void SetFieldFromList(const char* text);
    void RefreshCoordinateSystem();
    void DropCurrentField();
    void ClearPreview(bool discard);
    // 0 when the preview was built, a message id, -1 without a database.
    int BuildPreview();
    Entity3d* Preview() const { return preview_.get(); }
    bool Modify();
    bool Add();
    // Forgets what was edited and not applied.
    void ResetEdits();
    // No element, database or preview any more (the part is replaced).
    void Forget();

    int AddMode() const { return addMode_; }
    int CurrentField() const { return currentField_; }
    ModelDb* Database() const { return database_; }
    std::int32_t Element() const { return element_; }
    int GroupState(int group) const { return groupState_[static_cast<std::size_t>(group)]; }
    std::string FieldText(std::int32_t id) const;
    bool HasLocalSpace() const { return localSpace_ != nullptr; }

    // Events.
    int TextChanged(ControlEvent e) override;
    int FocusChanged(ControlEvent e) override;
    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
    int KeyDown(KeyEvent e) override;

protected:
    struct Group {
        std::vector<std::int32_t> ids;
        bool point;  // three coordinates scaled by the units factor
    };

    // Every field is a signed decimal but the one given as positive (0: none).
    ElementDataWindow(win::CWnd* parent, InquireWindow* inquire, sheetfiles::PartDocument* document, int addMode,
                      std::uint32_t resourceId, std::vector<Group> groups, std::int32_t positiveField);

    // The element's geometry into the fields (in local coordinates already).
    virtual void WriteFields(const Entity3d& e) = 0;
    // The geometry of the fields: 0, or a message id.
    virtual int Build(Entity3d* out) = 0;
    // The status-line prompt for a focused field.
    virtual std::string PromptText(std::int32_t field, bool showData) const = 0;
    virtual std::uint32_t Inconsistent() const = 0;
    virtual int HelpId() const = 0;
    virtual std::int32_t AddCommand() const = 0;
    virtual void EnableFlat(bool flat);
    // After a preview built in modify mode.
    virtual void AfterPreview() {}
    // The line last used for an arc's normal, drawn with the preview.
    virtual void ForgetExtras() {}

    int GroupOf(std::int32_t field) const;
    ValueEdit* Field(std::int32_t id) const;
    // The group's point from its fields (global coordinates); false when a field is empty.
    bool ReadPoint(int group, Point3d* out) const;
    bool ReadLocalPoint(int group, Point3d* out) const;
    bool ReadValue(std::int32_t id, double* out) const;
    void WritePoint(int group, const Point3d& p, const char* format, double scale);
    void SetText(std::int32_t id, const std::string& text);
    // The local system of the document now (null for none).
    std::unique_ptr<Space> DocumentSpace() const;
    void MarkEdited(int group);
    void ShowMessageOf(int result);
    bool FlatModel() const;
    double Units() const { return unitFactor_; }
    void DrawEntity(const Entity3d& e, int code);
    void DrawElement(std::int32_t id, int code);
    win::CWnd* PartWindowOf() const;

    InquireWindow* inquire_;
    int addMode_;
    ModelDb* database_ = nullptr;
    std::int32_t element_ = 0;
    double unitFactor_ = 1.0;
    std::unique_ptr<Space> localSpace_;
    sheetfiles::PartDocument* document_;
    std::int32_t currentField_ = 0;
    std::unique_ptr<Entity3d> preview_;
    std::vector<int> groupState_;
    int editedGroup_ = -1;
    bool filling_ = false;
    std::vector<Group> groups_;
    std::map<std::int32_t, ValueEdit*> fields_;
    PushButton* button_ = nullptr;
};

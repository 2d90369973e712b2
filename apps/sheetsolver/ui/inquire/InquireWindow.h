// InquireWindow: the modeless "Inquire Window" of the part (dialog 3210).
// It names what the user inquired (a point, line or arc and its number)
// and walks up the part's structure from it: the contour the element
// belongs to, that contour's enclosing contours and back to the element,
// or its flange or bend, highlighting each level. With "Show Data?" the
// element's coordinates stand in a data window whose fields take points
// picked in the graphics. It also owns the Add Line and Add Arc windows.
// One per document, made hidden by the part window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/sheetsolver/files/DocumentWindow.h"
#include "apps/sheetsolver/model/EntityRef.h"
#include "lib/geometry/Point3d.h"
#include "lib/window/DialogControl.h"
#include "lib/window/IntPair.h"
#include "lib/window/ModeLessDialog.h"

class ArcDataWindow;
class ElementDataWindow;
class LineDataWindow;
class ModelDb;
class PointDataWindow;
class StaticText;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

class InquireWindow : public ModeLessDialog, public InquireView {
public:
    static constexpr std::uint32_t kResourceId = 3210;
    enum : std::int32_t { kTypeText = 3211, kIdText = 3212, kContour = 3213, kFlange = 3214, kShowData = 3215 };

    InquireWindow(win::CWnd* owner, sheetfiles::PartDocument* document);
    ~InquireWindow() override;

    // The name of a figure type.
    static const char* ContourName(int figureType);

    bool InquireElement(ModelDb* db, std::int32_t element);
    void Show(bool visible, bool showData);
    bool InquireContour(std::int32_t targetFigure);
    bool InquireFlange();
    bool OnInquirePick(WorkWindow* window, IntPoint pixel);
    bool OnAddPick(WorkWindow* window, IntPoint pixel);
    void StartAddLine(ModelDb* db);
    void StartAddArc(ModelDb* db);
    void OnAddWindowClosed(ElementDataWindow* w);
    void CloseAddWindows() override;
    // The part is being replaced: hidden, with no element, database or add window.
    void Forget();
    void ResetDataWindows();
    void RefreshData();
    void DrawEditedGeometry();
    void EnableAll(bool enable) override;
    bool ApplyPointToAddWindows(const char* text);
    void SetReferencePoint(const Point3d& p);
    void DrawReferencePoint(int colour);
    void ClearReferencePoint(bool resetFields);

    bool ShowDataChecked() const;
    std::string TypeText() const;
    std::string IdText() const;
    bool ContourEnabled() const;
    bool FlangeEnabled() const;
    bool ShowDataEnabled() const;
    EntityRef Current() const { return current_; }
    std::int32_t Element() const { return element_; }
    const Point3d* ReferencePoint() const { return referencePoint_.get(); }
    LineDataWindow* LineWindow() const { return lineWindow_.get(); }
    ArcDataWindow* ArcWindow() const { return arcWindow_.get(); }
    PointDataWindow* PointWindow() const { return pointWindow_.get(); }
    LineDataWindow* AddLineWindow() const { return addLineWindow_.get(); }
    ArcDataWindow* AddArcWindow() const { return addArcWindow_.get(); }

    // What the document needs.
    void ShowElement(ModelDb* db, std::int32_t id) override { InquireElement(db, id); }
    bool IsVisible() const override { return ModeLessDialog::IsVisible(); }
    void Show() override;
    void Hide() override { Show(false, false); }
    void WindowChanged(bool) override { RefreshData(); }

    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
    int KeyDown(KeyEvent e) override;

private:
    void HideDataWindows();
    void ShowDataWindow();
    void SetShowData(bool on);
    void ModeAfterAdd();
    double Units() const;
    bool Pick(WorkWindow* window, IntPoint pixel, LineDataWindow* line, ArcDataWindow* arc);

    StaticText* typeText_;
    StaticText* idText_;
    PushButton* contourButton_;
    PushButton* flangeButton_;
    CheckBox* showData_;
    bool visible_ = false;
    win::CWnd* owner_;
    std::unique_ptr<LineDataWindow> lineWindow_;
    std::unique_ptr<ArcDataWindow> arcWindow_;
    std::unique_ptr<PointDataWindow> pointWindow_;
    std::unique_ptr<LineDataWindow> addLineWindow_;
    std::unique_ptr<ArcDataWindow> addArcWindow_;
    ModelDb* db_ = nullptr;
    std::int32_t element_ = 0;
    int geometryType_ = 0;
    EntityRef current_{7, 0, 0};
    sheetfiles::PartDocument* document_;
    std::unique_ptr<Point3d> referencePoint_;
    // Add windows closed from their own close box, deleted later.
    std::vector<std::unique_ptr<ElementDataWindow>> closed_;
};

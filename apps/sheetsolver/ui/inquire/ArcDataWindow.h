// ArcDataWindow: the data window of an arc (dialog 3240): centre, start,
// end, the unit normal, the sweep angle in degrees and the radius. The
// group edited first picks the rule an arc is rebuilt by: start or end
// with normal and angle; start-centre-end (the long way round past 180
// degrees); start and centre about the normal; a new radius keeps centre,
// start direction, axis and sweep. "By Line?" takes the normal from a line
// picked in the work window.
#pragma once

#include "apps/sheetsolver/ui/inquire/ElementDataWindow.h"
#include "lib/geometry/Vector3d.h"

class ArcDataWindow : public ElementDataWindow {
public:
    static constexpr std::uint32_t kResourceId = 3240;
    enum : std::int32_t {
        kCentreX = 3222, kCentreY, kCentreZ, kStartX, kStartY, kStartZ,
        kEndX = 3243, kEndY, kEndZ, kAngle = 3246, kRadius = 3247,
        kNormalX = 3248, kNormalY, kNormalZ, kByLine = 3251,
    };

    ArcDataWindow(win::CWnd* parent, InquireWindow* inquire, sheetfiles::PartDocument* document, int mode);
    ~ArcDataWindow() override;

    void SetPointFromPick(const Point3d& p) override;
    void SetNormalFromLine(std::int32_t id);
    bool ByLineChecked() const;
    void SetByLine(bool on);
    bool DataWindowOption() const;
    // 0 when an arc was built into out, 2086 when no rule builds one, -1
    // without a database.
    int BuildArc(Entity3d* out);
    std::int32_t LineElement() const { return lineElement_; }

    int ControlClicked(ControlEvent e) override;

protected:
    void WriteFields(const Entity3d& e) override;
    int Build(Entity3d* out) override { return BuildArc(out); }
    std::string PromptText(std::int32_t field, bool showData) const override;
    std::uint32_t Inconsistent() const override { return 2086; }
    int HelpId() const override { return addMode_ ? 4041 : 4006; }
    std::int32_t AddCommand() const override { return 14041; }
    void EnableFlat(bool flat) override;
    void AfterPreview() override;
    void ForgetExtras() override;

private:
    bool ReadVector(Vector3d* out) const;

    std::int32_t lineElement_ = 0;
    CheckBox* byLine_ = nullptr;
};

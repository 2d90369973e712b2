// LineDataWindow: the data window of a line (dialog 3220): start, end and
// length. A length edit keeps the start and the direction and moves the
// end; a start or end edit takes both points.
#pragma once

#include "apps/sheetsolver/ui/inquire/ElementDataWindow.h"

class LineDataWindow : public ElementDataWindow {
public:
    static constexpr std::uint32_t kResourceId = 3220;
    enum : std::int32_t {
        kStartX = 3222, kStartY, kStartZ, kEndX, kEndY, kEndZ, kLength,
    };

    // mode 0 modify, 1 add.
    LineDataWindow(win::CWnd* parent, InquireWindow* inquire, sheetfiles::PartDocument* document, int mode);

    void SetPointFromPick(const Point3d& p) override;
    // The line of the fields into out: 0, or 2088 for inconsistent data; -1
    // without a database.
    int BuildLine(Entity3d* out);

protected:
    void WriteFields(const Entity3d& e) override;
    int Build(Entity3d* out) override { return BuildLine(out); }
    std::string PromptText(std::int32_t field, bool showData) const override;
    std::uint32_t Inconsistent() const override { return 2088; }
    int HelpId() const override { return addMode_ ? 4040 : 4006; }
    std::int32_t AddCommand() const override { return 14040; }
};

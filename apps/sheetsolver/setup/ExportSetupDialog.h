// ExportSetupDialog (resource 3195) and HiddenLineSetupDialog (3200): the
// options of the export to the CAD/CAM part file and of the hidden-line
// display. Save stores the boxes and writes datai.cfg (result 1), Reset
// shows the stored settings again, Cancel leaves them (result 0).
#pragma once

#include <cstdint>

#include "apps/sheetsolver/setup/detail/OptionDialog.h"

class ExportSetupDialog : public setup_detail::OptionDialog {
public:
    static constexpr std::uint32_t kResourceId = 3195;
    enum : std::int32_t { kGroupPatterns = 3196, kMoldLines = 3197, kBendLines = 3198, kMiddleLine = 3199 };
    ExportSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings);
};

class HiddenLineSetupDialog : public setup_detail::OptionDialog {
public:
    static constexpr std::uint32_t kResourceId = 3200;
    enum : std::int32_t { kThickness = 3201, kCutOuts = 3202, kColors = 3203 };
    HiddenLineSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings);
};

// SavePromptDialog: the warning that asks whether to save (or export) the
// current part before it is dropped. One class for every such template:
// Yes (3011) ends with 2, No (3012) with 1, any other button or the close
// box with 0.
#pragma once

#include <cstdint>
#include <string>

#include "lib/window/DialogWindow.h"
#include "platform/win/WinResources.h"

namespace viewkit {

inline constexpr int kPromptYes = 3011;
inline constexpr int kPromptNo = 3012;
inline constexpr int kPromptCancel = 2;

class SavePromptDialog : public DialogWindow {
public:
    SavePromptDialog(win::CWnd* parent, std::uint32_t resourceId);
    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
};

// The template of such a prompt ("WARNING!!", "Current File", the two
// lines given, &Yes / &No / &Cancel), for a program to register under its id.
win::DialogTemplate SavePromptTemplate(const std::string& line2, const std::string& line3);

}  // namespace viewkit

// The pattern of the setup dialogs made only of option check boxes: Reset
// takes each box from its setting, Save stores them all and writes
// datai.cfg, Cancel leaves the settings.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"

class AppSettings;

namespace setup_detail {

struct Option {
    std::int32_t control;
    std::int32_t (AppSettings::*get)() const;
    void (AppSettings::*set)(std::int32_t);
};

class OptionDialog : public DialogWindow {
public:
    static constexpr std::int32_t kReset = 3081;

    OptionDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings, std::vector<Option> options);
    ~OptionDialog() override;

    int ControlClicked(ControlEvent e) override;

private:
    void Reset();

    win::CWnd* frame_;
    AppSettings* settings_;
    std::vector<Option> options_;
    std::vector<std::unique_ptr<CheckBox>> boxes_;
    std::unique_ptr<PushButton> save_, cancel_, reset_;
};

}  // namespace setup_detail

/*
 * Runs a setup dialog from a table of options, each tying a check box to a getter and a setter of
 * AppSettings. The constructor builds one box per option and then loads them; clicks change only
 * the boxes until Save passes their states to the setters and writes the settings out. options_
 * and boxes_ run in parallel, so an index must mean the same option in both.
 */
#include "apps/sheetsolver/setup/detail/OptionDialog.h"

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/detail/SetupDialogSupport.h"
#include "platform/win/WinResources.h"

namespace setup_detail {

OptionDialog::OptionDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings,
                           std::vector<Option> options)
    : DialogWindow(frame, resourceId), frame_(frame), settings_(settings), options_(std::move(options)) {
    save_ = std::make_unique<PushButton>(this, win::IDOK);
    cancel_ = std::make_unique<PushButton>(this, win::IDCANCEL);
    reset_ = std::make_unique<PushButton>(this, kReset);
    for (const Option& o : options_) boxes_.push_back(std::make_unique<CheckBox>(this, o.control));
    Reset();
}

OptionDialog::~OptionDialog() = default;

void OptionDialog::Reset() {
    for (std::size_t i = 0; i < options_.size(); ++i)
        boxes_[i]->SetCheck((settings_->*options_[i].get)() ? 1 : 0);
}

int OptionDialog::ControlClicked(ControlEvent e) {
    const std::int32_t id = e.Id();
    if (id == kReset) {
        Reset();
    } else if (id == win::IDOK) {
        for (std::size_t i = 0; i < options_.size(); ++i) (settings_->*options_[i].set)(boxes_[i]->IsChecked());
        // A failed write is reported in there, and the dialog still closes with 1.
        SaveSettings(*settings_, frame_);
        Close(1);
    } else if (id == win::IDCANCEL) {
        Close(0);
    } else {
        // A click on an option toggles its box (the boxes are plain, not
        // automatic, so the program keeps their state).
        for (std::size_t i = 0; i < options_.size(); ++i)
            if (options_[i].control == id) boxes_[i]->SetCheck(boxes_[i]->IsChecked() ? 0 : 1);
    }
    return 1;
}

}  // namespace setup_detail

// BlocksListDialog (dialog 651): the named blocks of the drawing that are in
// use. Selecting a name highlights the block's records; Delete erases and
// deletes them (not kept for undo), with every block nested inside them.
#pragma once

#include <memory>

#include "lib/window/DialogWindow.h"
#include "lib/window/ListBox.h"

namespace importer_ui {

class ImportWindow;

class BlocksListDialog : public DialogWindow {
public:
    BlocksListDialog(ImportWindow* owner, unsigned resourceId);
    int ControlClicked(ControlEvent e) override;
    int SelectionChanged(ControlEvent e) override;
    int Closing(WinEvent e) override;
    int Modified() const { return modified_; }

private:
    void Fill();
    int SelectedBlock() const;

    ImportWindow* owner_;
    std::unique_ptr<ListBox> list_;
    int modified_ = 0;
};

}  // namespace importer_ui

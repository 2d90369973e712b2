#include "apps/import/ui/BlocksListDialog.h"

#include <cstring>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/ui/ImportIds.h"
#include "apps/import/ui/ImportWindow.h"
#include "lib/window/ResString.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"

namespace importer_ui {

// The dialog is made by the base's constructor, before this class's
// overrides take part, so the list is filled here and not at the dialog's
// initialisation.
BlocksListDialog::BlocksListDialog(ImportWindow* owner, unsigned resourceId)
    : DialogWindow(owner, resourceId), owner_(owner) {
    list_ = std::make_unique<ListBox>(this, kBlocksList);
    if (win::CWnd* d = GetDlgItem(kBlocksDelete)) d->EnableWindow(FALSE);
    Fill();
}

void BlocksListDialog::Fill() {
    imp::ImpBlocks* blocks = owner_->Drawing() ? owner_->Drawing()->Blocks() : nullptr;
    for (int k = 1; blocks && k <= blocks->Count(); ++k)
        if (blocks->At(k)->shown) list_->AddString(blocks->At(k)->name);
}

// The block of the selected name (its number in the block list), 0 when none.
int BlocksListDialog::SelectedBlock() const {
    char name[64] = {};
    if (!list_ || !list_->GetSelectedText(name, sizeof name)) return 0;
    imp::ImpBlocks* blocks = owner_->Drawing() ? owner_->Drawing()->Blocks() : nullptr;
    for (int k = 1; blocks && k <= blocks->Count(); ++k)
        if (blocks->At(k)->shown && std::strcmp(blocks->At(k)->name, name) == 0) return k;
    return 0;
}

int BlocksListDialog::SelectionChanged(ControlEvent e) {
    if (e.Id() != static_cast<std::uint32_t>(kBlocksList)) return 1;
    if (owner_->SelectBlock(SelectedBlock()))
        if (win::CWnd* d = GetDlgItem(kBlocksDelete)) d->EnableWindow(TRUE);
    return 1;
}

int BlocksListDialog::ControlClicked(ControlEvent e) {
    if (e.Id() == static_cast<std::uint32_t>(kBlocksDelete)) {
        const int n = SelectedBlock();
        if (!n) {
            win::MessageBox(GetSafeHwnd(), ResString(kStrSelectBlock, 200).Text(), ResString(kStrVorda, 40).Text(),
                            win::MB_OK | win::MB_ICONSTOP);
            return 1;
        }
        if (owner_->DeleteBlock(n)) modified_ = 1;
        // The deleted block and the blocks inside it leave the list.
        while (list_->Count() > 0) list_->DeleteString(0);
        Fill();
        if (win::CWnd* d = GetDlgItem(kBlocksDelete)) d->EnableWindow(FALSE);
        if (list_->Count() == 0) Close(1);
        return 1;
    }
    if (e.Id() == win::IDOK || e.Id() == win::IDCANCEL) {
        owner_->SelectBlock(0);
        Close(1);
    }
    return 1;
}

int BlocksListDialog::Closing(WinEvent) {
    if (Result() == kRunning) {
        owner_->SelectBlock(0);
        Close(1);
    }
    return 1;
}

}  // namespace importer_ui

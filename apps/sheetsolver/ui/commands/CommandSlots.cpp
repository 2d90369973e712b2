/*
 * Holds the one shared set of command objects and clears or resets them together. Callers reach
 * the set through Objects.
 */
#include "apps/sheetsolver/ui/commands/CommandSlots.h"

#include "apps/sheetsolver/ui/commands/CoordinateSystemDialog.h"
#include "apps/sheetsolver/ui/commands/MoveCopyCommand.h"
#include "apps/sheetsolver/ui/commands/SplitCommand.h"
#include "apps/sheetsolver/ui/commands/ThicknessCommand.h"
#include "apps/sheetsolver/ui/commands/TrimCommand.h"

namespace commands {

CommandObjects& Objects() {
    // Built on the first call and kept until the program ends.
    static CommandObjects objects;
    return objects;
}

void DeleteCommandObjects(bool withDialog) {
    CommandObjects& o = Objects();
    o.trim.reset();
    o.split.reset();
    o.moveCopy.reset();
    o.thickness.reset();
    if (withDialog && o.coordinates) {
        CoordinateSystemDialog* d = o.coordinates;
        // The slot is emptied before the dialog is taken down, so nothing that runs meanwhile
        // finds it there.
        o.coordinates = nullptr;
        d->DrawPickedPoints(false);
        // A shown dialog goes with its window.
        if (d->GetSafeHwnd())
            d->DestroyWindow();
        else
            delete d;
    }
}

void ResetOtherCommands(int id) {
    CommandObjects& o = Objects();
    // Id 14058 spares the trim object, while split and move/copy are reset.
    if (o.trim && id != 14058 && id != 14059) o.trim->Reset(true);
    if (o.split && id != 14071) o.split->Reset(true);
    if (o.moveCopy && id != 14063 && id != 14064) o.moveCopy->Reset(true);
}

}  // namespace commands

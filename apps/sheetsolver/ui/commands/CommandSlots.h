// The process-wide slots of the editing command objects: one object per
// command family for the whole program, made on the first arming of one of
// its commands and kept until a work window is made or destroyed or the
// part is replaced (a command in progress then starts over).
#pragma once

#include <memory>

namespace commands {

class CoordinateSystemDialog;
class MoveCopyCommand;
class SplitCommand;
class ThicknessCommand;
class TrimCommand;

struct CommandObjects {
    std::unique_ptr<TrimCommand> trim;
    std::unique_ptr<SplitCommand> split;
    std::unique_ptr<MoveCopyCommand> moveCopy;
    std::unique_ptr<ThicknessCommand> thickness;
    // Modeless; it destroys itself when it closes (and clears the slot).
    CoordinateSystemDialog* coordinates = nullptr;
    // The radius last given to the arc corner commands.
    double lastRadius = 0.0;
};

CommandObjects& Objects();
// Every object deleted and its slot emptied; the coordinate-system dialog
// erases its picked points first and goes too when withDialog is set.
void DeleteCommandObjects(bool withDialog);
// Reset (with un-highlighting) every existing object that does not own the
// command id.
void ResetOtherCommands(int id);

}  // namespace commands

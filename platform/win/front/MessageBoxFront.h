// The part of the message box that needs no window system: the test hook,
// the unattended answer and the button table live here, in a library of
// their own, so that a reader library or a command-line program can name
// win::MessageBox without bringing the window system into its process.
//
// A box that must really be shown goes to a window layer: the calling
// module's own copy when it links one, else one already in the process,
// else the window layer loaded as a library the first time a box appears.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win/WinDefs.h"

namespace plat {

using MessageBoxShower = int (*)(win::HWND owner, const std::string& text, const std::string& caption, UINT type);

// The buttons of a box type in their order, with their labels, and what Esc
// and the close box answer (0 for none).
struct MessageBoxButtons {
    std::vector<std::pair<int, const char*>> buttons;
    int escape = 0;
};
MessageBoxButtons ButtonsOfMessageBox(UINT type);
// The button a box answers when nobody can press one: its default button.
int DefaultMessageBoxAnswer(UINT type);

// A window layer's registration of the box it shows. Each module keeps its
// own (the symbols are hidden, so copies in two libraries never meet), and
// the process keeps a list of every layer present, taken off again when its
// module unloads.
class MessageBoxLayer {
public:
    [[gnu::visibility("hidden")]] explicit MessageBoxLayer(MessageBoxShower show);
    [[gnu::visibility("hidden")]] ~MessageBoxLayer();
    MessageBoxLayer(const MessageBoxLayer&) = delete;
    MessageBoxLayer& operator=(const MessageBoxLayer&) = delete;

private:
    MessageBoxShower show_;
};

}  // namespace plat

// FileChooser: the list-and-companion pair of a dialog used to choose a
// file name, with the name checks the choosing dialogs make.
#pragma once

#include <cstdint>
#include <string>

class DialogWindow;

class FileChooser {
public:
    FileChooser(DialogWindow* dialog, std::int32_t listId, std::int32_t companionId)
        : dialog_(dialog), listId_(listId), companionId_(companionId) {}

    // The selected entry of the list, cut to size - 1 characters.
    bool GetSelectedText(char* buffer, int size) const;
    // 1 when the path's file-name part is empty or holds "*".
    static int HasWildcard(const std::string& path);
    // 0 when the file can be written: it exists and may be read and written,
    // or a new file of that name can be made (made and removed again at
    // once, exclusively, so no existing file is ever truncated or removed).
    // 1 otherwise, and for a path without a file name.
    static int CannotWrite(const std::string& path);

    void Enable();
    void Disable();
    void Show();
    void Hide();

private:
    DialogWindow* dialog_;
    std::int32_t listId_;
    std::int32_t companionId_;
};

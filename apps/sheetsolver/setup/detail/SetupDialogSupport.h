// What the setup dialogs share: the length format of their value fields,
// reading a field as a number, and Save with its error box.
#pragma once

#include <optional>
#include <string>

class AppSettings;
class DialogWindow;
class Edit;
namespace win {
class CWnd;
}

namespace setup_detail {

// "%lf" without its trailing zeros; the point stays (1.0 shows "1.").
std::string FormatLength(double value);
// The field's first size characters read as "%lf" or "%d"
// would; nothing when no number starts it.
std::optional<double> ReadReal(const Edit& field, int size);
std::optional<long> ReadInteger(const Edit& field, int size);
// Sets the text and selects all of it.
void ShowSelected(Edit& field, const std::string& text);
// AppSettings::Save; on failure the "Error!" box with text 2040, owned by
// the frame. The settings keep their values either way.
void SaveSettings(AppSettings& settings, win::CWnd* frame);

}  // namespace setup_detail

// Setup dialog helpers and the setup dialogs' own texts.
#include "apps/sheetsolver/setup/detail/SetupDialogSupport.h"

#include <vector>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/window/Edit.h"
#include "lib/window/MessBox.h"
#include "lib/window/ResString.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"

namespace {

const plat::StringEntry kStrings[] = {
    {2040, "Failed to save setup to disk. Please check the problem!"},
    {2059, "Value for nutral axis should be between 0 and 1 !"},
};
const plat::StringTableRegistrar kRegistrar("", kStrings);

// size counts characters without the terminator, so the buffer and the read both get one more.
std::string FieldText(const Edit& field, int size) {
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    field.GetText(buffer.data(), size + 1);
    return buffer.data();
}

}  // namespace

namespace setup_detail {

// 2.5 prints as 2.500000 and becomes "2.5"; 3 becomes "3." with its point kept. The test for a
// point protects the zeros of a text without one.
std::string FormatLength(double value) {
    std::string s = plat::FormatC("%lf", value);
    if (s.find('.') != std::string::npos)
        while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
}

std::optional<double> ReadReal(const Edit& field, int size) {
    double v = 0.0;
    if (!plat::ParseDouble(FieldText(field, size), v)) return std::nullopt;
    return v;
}

std::optional<long> ReadInteger(const Edit& field, int size) {
    long v = 0;
    if (!plat::ParseLong(FieldText(field, size), v)) return std::nullopt;
    return v;
}

void ShowSelected(Edit& field, const std::string& text) {
    field.SetText(text.c_str());
    // From 0 to -1 is the whole text, so the next key typed replaces it.
    field.SetSelection(TextRange(0, -1));
}

// The settings object keeps its new values even when the write fails; the user sees the box, but
// the caller gets no result.
void SaveSettings(AppSettings& settings, win::CWnd* frame) {
    if (settings.Save()) return;
    const ResString text(2040, 260);
    ErrorBox box(text.Text(), frame);
    box.Show();
}

}  // namespace setup_detail

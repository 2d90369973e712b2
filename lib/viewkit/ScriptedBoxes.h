// Message boxes of a program driven by a script: each box prints
// "CAPTION: TEXT" on stderr and takes its default button, except that a
// yes/no question takes the script's answer when it gave one.
#pragma once

#include <functional>
#include <optional>

namespace viewkit {

// Hands out the script's answer for the next question (IDYES, IDNO,
// IDCANCEL) once; nothing when it gave none.
using ScriptAnswerSource = std::function<std::optional<int>()>;

void InstallScriptedMessageBoxes(ScriptAnswerSource answers);

}  // namespace viewkit

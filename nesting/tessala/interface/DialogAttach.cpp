// libTessala.so shows its progress dialog and its message boxes through the
// window layer from the moment it is loaded. (The engine's static library
// for the tests leaves both detached: the tests attach what they drive.)
#include "nesting/tessala/interface/ProgressDialog.h"

namespace {

[[maybe_unused]] const bool g_dialogAttached = [] {
    tsl::AttachProgressDialog();
    return true;
}();

}  // namespace

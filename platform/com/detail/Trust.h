// Which server files the layer will load or start.
#pragma once

#include <string>

namespace plat::com::detail {

// A registered server path is used only when it is absolute, names a regular
// file, and nobody but its owner (this user or root) may write it: a file
// others may write could be anyone's code.
bool TrustedServerFile(const std::string& path, std::string* why);

}  // namespace plat::com::detail

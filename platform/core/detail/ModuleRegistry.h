// Shared between the module loader and the resource tables: the handle of a
// module by its key.
#pragma once

#include <string>

#include "platform/core/Module.h"

namespace plat::detail {

// The program for "", else the named module; with create, a module known
// only by name is made on first use.
win::HMODULE ModuleForKey(const std::string& key, bool create);

}  // namespace plat::detail

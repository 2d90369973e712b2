// FolderSetting: the one rule for the settings of [Morvalen] that name a
// folder (PCHECK_PATH, TMP, QXZ_DEFAULT_BENDING_PATH, ...): file names go
// inside the folder whether or not the value ends in a separator. A missing
// separator is added in the value's own style: a Windows folder (a
// backslash or a drive letter) gets "\", a POSIX one "/", so that a Linux
// path stays as it was written.
#pragma once

#include <string>

// The folder ending in a separator ("" stays "").
std::string FolderWithSeparator(std::string folder);
// The value of the [Morvalen] key, or the fallback when it is missing or
// empty, ending in a separator.
std::string FolderSetting(const char* key, const char* fallback);

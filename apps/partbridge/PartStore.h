// Where the part bridge keeps things outside its work folder: the suite's
// settings folder (which holds the current-part hand-over file), the
// folder the save dialog opens in, and the hand-over itself. PartCommit
// writes the base name of the part it saved last into CURRENTF.ILE; PartFetch
// reads it at its start to open the same part. Folders are Windows-style
// texts ending with a backslash; they are mapped when a file is opened.
#pragma once
#include <string>

namespace partbridge {

// The settings folder, first that applies: the environment variable PARMDIR
// when it names an existing file or folder (one trailing separator ignored),
// QXZ_DEFAULT_SETUP_PATH of [Morvalen], MRVPATH + "PARM\", "\MORVALEN\PARM\".
// Computed once per process (ForgetSetupFolder starts again, for tests).
std::string GetSetupFolder();
void ForgetSetupFolder();

// True when the path names an existing file or folder; a bare drive ("D:")
// is tested with a backslash appended.
bool DirectoryExists(const std::string& path);

// QXZ_DEFAULT_PART_PATH, or "\ZENTROVA\PARTS" when missing or empty.
std::string PartFolder();

// The file name without folder and extension (either separator).
std::string BaseName(const std::string& path);

// The hand-over file in the settings folder.
std::string CurrentFilePath();

// Replaces the hand-over file's content with the name (no line end). False
// when the file cannot be written; the caller goes on regardless.
bool WriteCurrentFile(const std::string& name);

// The part PartFetch opens at its start, from the hand-over file's first
// line: that line when it names an existing file; else, for a bare name,
// MRVPATH (default "C:\MORVALEN\") + "PARTS\" + name + ".prt" when that file
// exists. Empty (the file dialog opens) for a missing or unreadable file, an
// empty name, a name with separators or "..", or a part that is not there.
std::string CurrentPartPath();

// True when the SysType key of [Morvalen] holds "Designer" as its first
// word, in any case.
bool ReadSysType();

}  // namespace partbridge

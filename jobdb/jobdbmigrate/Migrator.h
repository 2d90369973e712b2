// JobDbMigrate's work: bringing an older job database pair (the schedule
// database "quillor.sch" and the data database "ftdata.mdb") up to the schema
// the record sets expect, or writing a new pair from the schema scripts.
#pragma once

#include <string>

namespace jobdbmigrate {

// The folder of both files: --folder DIR, else the profile key
// QXZ_DEFAULT_NESTING_DB_PATH of [Morvalen] (default "c:\Zentrova\").
std::string ProfileFolder();

// Both files are opened before anything changes; each is copied to
// "<name>.bak", then both are converted in one transaction each, committed
// together: a failure leaves both as they were. False with the message.
bool Migrate(const std::string& folder, std::string& error);

// Writes a new pair from the schema scripts; refuses files that exist.
bool Create(const std::string& folder, std::string& error);

// folder + name as a mapped path; false when the text is too long.
bool DatabasePath(const std::string& folder, const char* name, std::string& path, std::string& error);

}  // namespace jobdbmigrate

// JobDbMigrate: converts an older job database in place, or creates a new one.
//   JobDbMigrate [--folder DIR] [--create]
#include <cstdio>
#include <cstring>
#include <string>

#include "jobdb/jobdbmigrate/Migrator.h"

// Reads the options, then hands the folder to Create or Migrate and turns the result into an exit
// code: 0 for success, 1 for a failed run, 2 for wrong usage.
int main(int argc, char** argv) {
    std::string folder;
    bool create = false, haveFolder = false;
    for (int i = 1; i < argc; ++i) {
        // A last "--folder" without a value fails this test and ends in the usage message.
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            folder = argv[++i];
            haveFolder = true;
        } else if (std::strcmp(argv[i], "--create") == 0) {
            create = true;
        } else {
            std::fprintf(stderr, "usage: JobDbMigrate [--folder DIR] [--create]\n");
            return 2;
        }
    }
    // The flag, not an empty string, decides: an explicitly empty folder does not fall back to the
    // profile.
    if (!haveFolder) folder = jobdbmigrate::ProfileFolder();
    std::string error;
    const bool ok = create ? jobdbmigrate::Create(folder, error) : jobdbmigrate::Migrate(folder, error);
    if (!ok) {
        std::fprintf(stderr, "JobDbMigrate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

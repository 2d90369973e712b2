// One join of a folder and a name, whatever the folder's last character.
#include <gtest/gtest.h>

#include <string>

#include "apps/sheetsolver/files/FolderPath.h"

namespace {

TEST(FolderPath, JoinsWithOneSeparatorAndRefusesOverlongPaths) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    for (const Case& c : {Case{"C:\\KORVEN3D\\SYS\\", "AUTOSAVE.MDL", "C:\\KORVEN3D\\SYS\\AUTOSAVE.MDL"},
                          Case{"C:\\KORVEN3D\\SYS", "AUTOSAVE.MDL", "C:\\KORVEN3D\\SYS\\AUTOSAVE.MDL"},
                          Case{"/opt/plianta", "pl.hlp", "/opt/plianta/pl.hlp"},
                          Case{"/opt/plianta/", "pl.hlp", "/opt/plianta/pl.hlp"}, Case{"", "pl.hlp", "pl.hlp"}})
        EXPECT_EQ(sheetfiles::JoinFolder(c.folder, c.name), c.joined) << c.folder;
    // Folder, separator and name: exactly the limit is kept, one more refused.
    const std::string deep(sheetfiles::kMaxPath - 6, 'a');
    EXPECT_EQ(sheetfiles::JoinFolder(deep, "b.mdl").size(), sheetfiles::kMaxPath);
    EXPECT_EQ(sheetfiles::JoinFolder(deep + "a", "b.mdl"), "");
}

}  // namespace

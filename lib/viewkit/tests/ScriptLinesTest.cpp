// The view lines of the viewers' scripts: each word to its own command id,
// and the lines that are refused or are not view lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lib/viewkit/ScriptLines.h"

namespace {

// Runs each script line of a table through the word splitter and the view command runner, and
// compares four things: whether the line was taken, whether it succeeded, which commands were
// given and the exact error text. A line that is not a view line must give no command and no
// error.
TEST(ViewScriptLine, EachViewWordGivesItsOwnCommandAndBadLinesSayWhy) {
    // Six different ids, so a word wired to the wrong command shows up as a wrong number.
    const viewkit::ViewCommandIds ids{11, 12, 13, 14, 15, 16};
    const struct {
        const char* line;
        bool taken, ok;
        unsigned command;  // 0: none given
        const char* error;
    } cases[] = {
        {"view iso", true, true, 11, ""},
        {"view front", true, true, 12, ""},
        {"view top", true, true, 13, ""},
        {"view right", true, true, 14, ""},
        {"view reverse", true, true, 15, ""},
        {"zoom-all", true, true, 16, ""},
        {"view", true, false, 0, "script: view needs 1 argument(s)\n"},
        {"view left", true, false, 0, "script: view iso, front, top, right or reverse\n"},
        {"zoom-in", false, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<unsigned> given;
        std::ostringstream err;
        bool ok = false;
        EXPECT_EQ(viewkit::RunViewScriptLine(viewkit::ScriptWords(c.line), ids,
                                             [&](unsigned id) { given.push_back(id); }, err, &ok),
                  c.taken);
        // The ok flag is compared for taken lines only; the value in the zoom-in row is not
        // checked.
        if (c.taken) { EXPECT_EQ(ok, c.ok); }
        // The whole list is compared, so a command given twice fails too, and command 0 demands an
        // empty list.
        EXPECT_EQ(given, c.command ? std::vector<unsigned>{c.command} : std::vector<unsigned>{});
        EXPECT_EQ(err.str(), c.error);
    }
}

}  // namespace

// The texts of the issue messages (string blocks 2500-2830): registered in
// the program's string table, and looked up directly by the headless tools.
#pragma once

// The text of a string id of the blocks, or null.
const char* IssueText(int id);

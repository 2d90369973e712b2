// The report files of a run in the work directory, named after the job:
// the summary (.sum), the layout file with one line per placement (.sym)
// and the one with one line per placement grid (.sgd). Their labels are
// the S and D texts of filefmt.msg. A file that cannot be written is error
// 150 with its path.
#pragma once

#include <string>

namespace tsl {

void WriteSummaryFile();
void WriteSymFile();
void WriteSgdFile();

// The texts the three writers produce (for the writers and their tests).
std::string SummaryText();
std::string SymText(bool grids);

}  // namespace tsl

// The job database's schema scripts: the schedule database ("quillor.sch")
// and the data database ("ftdata.mdb").
#pragma once

#include <string>
#include <vector>

namespace jobdb::schema {

const char* ScheduleScript();
const char* DataScript();

// The statements of a script: split at semicolons outside literals and
// brackets, comments and blank statements dropped.
std::vector<std::string> Statements(const std::string& script);

}  // namespace jobdb::schema

// XML schema validation through libxml2, kept apart so only this file sees
// its headers.
#pragma once

#include <string>

namespace plat::xml::detail {

// True when the document text satisfies the schema file; else false with
// a message naming the schema or the first violation.
bool ValidateWithSchema(const std::string& documentText, const std::string& schemaPath, std::string& error);

}  // namespace plat::xml::detail

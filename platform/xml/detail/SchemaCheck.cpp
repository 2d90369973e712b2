/*
 * Checks a document held in memory against a schema file with libxml2 and gives back one message
 * on failure. The schema is parsed first, then the document, then the two are matched; a step that
 * fails ends the call with its own text. Schema parsing and validation report through the same
 * collector, which keeps the first message.
 */
#include "platform/xml/detail/SchemaCheck.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace plat::xml::detail {
namespace {
struct Errors {
    std::string first;
};
// Later messages are dropped, as they often only follow from the first. Trailing newlines go, and
// the line is put in front when libxml2 knows it.
void Collect(void* ctx, const xmlError* e) {
    auto* errors = static_cast<Errors*>(ctx);
    if (errors->first.empty() && e && e->message) {
        errors->first = e->message;
        while (!errors->first.empty() && errors->first.back() == '\n') errors->first.pop_back();
        if (e->line > 0) errors->first = "line " + std::to_string(e->line) + ": " + errors->first;
    }
}
// Never the network, never entities substituted from outside.
void Silent(void*, const char*, ...) {}
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}  // namespace

bool ValidateWithSchema(const std::string& documentText, const std::string& schemaPath, std::string& error) {
    Errors errors;
    // libxml2 prints I/O trouble through its generic handler: keep it quiet,
    // the messages come back through error.
    xmlSetGenericErrorFunc(nullptr, Silent);
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewParserCtxt(schemaPath.c_str()), xmlSchemaFreeParserCtxt);
    if (!parser) {
        error = schemaPath + ": cannot read the schema";
        return false;
    }
    xmlSchemaSetParserStructuredErrors(parser.get(), reinterpret_cast<xmlStructuredErrorFunc>(Collect), &errors);
    std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(parser.get()), xmlSchemaFree);
    if (!schema) {
        error = schemaPath + ": not a usable schema" + (errors.first.empty() ? "" : ": " + errors.first);
        return false;
    }
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(documentText.data(), static_cast<int>(documentText.size()), "document.xml", nullptr,
                      kParseOptions),
        xmlFreeDoc);
    if (!doc) {
        error = "the document cannot be read for validation";
        return false;
    }
    // Declared after schema and doc, so it is freed before them; it refers to both.
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> valid(xmlSchemaNewValidCtxt(schema.get()),
                                                                                   xmlSchemaFreeValidCtxt);
    if (!valid) {
        error = "cannot start the validation";
        return false;
    }
    // A warning left from parsing the schema would otherwise be reported as the document's
    // violation.
    errors.first.clear();
    xmlSchemaSetValidStructuredErrors(valid.get(), reinterpret_cast<xmlStructuredErrorFunc>(Collect), &errors);
    const int rc = xmlSchemaValidateDoc(valid.get(), doc.get());
    // Zero means valid; a positive code is a violation and -1 an internal error, so both count as
    // failure.
    if (rc != 0) {
        error = errors.first.empty() ? "the document does not satisfy the schema" : errors.first;
        return false;
    }
    return true;
}

}  // namespace plat::xml::detail

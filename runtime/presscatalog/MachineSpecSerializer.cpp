// Machine specification files: root by spec type, the formulas, and the
// table sections of the information section of the requested machine.
#include "runtime/presscatalog/MachineSpecSerializer.h"

#include <new>
#include <stdexcept>

#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/SpecRow.h"
#include "runtime/formulaeval/SpecTable.h"
#include "runtime/presscatalog/MachineSpec.h"
#include "runtime/presscatalog/RTXMLUtilities.h"

using RTXMLUtilities::ChildNodeIterator;

namespace {

// Every parser wraps its whole work: a failure inside becomes a runtime
// error carrying the parser's text in front of the inner one, so the message
// reads from the file's root down to the cause. A failed allocation passes
// unchanged.
template <class Body>
auto Guarded(const char* text, Body&& body) -> decltype(body()) {
    // The result type is that of the body, so the same wrapper serves parsers returning bool, rows
    // and expressions. Nested wrappers build the message outside in: a bad formula in a punch file
    // reads "parse VordaRQSpec error: parse Formulas error: parse Formula error: " and then the
    // cause.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // This handler must stand before the general one: std::bad_alloc derives from
        // std::exception and would otherwise be turned into a runtime error, which LoadMachineSpec
        // reports as a faulty file.
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(text) + ": " + e.what());
    }
}

// Selects the text conversion and, through it, the type under which Store files the value.
enum class Conversion { String, Integer, Number, Boolean };

// One expected child element of a row. Row parsers describe their columns in static arrays of
// these, and ListedRow does the reading.
struct Column {
    const char* name;
    int keyPosition;  // -1: a plain value
    Conversion conversion;
};

// Store tests for a position of 0 or more, so this negative number sends a column to the plain
// values.
constexpr int kValue = -1;

// Files one converted text in the row, as a key part at its position or as a plain value under its
// name. Each case declares its own typed variable so that the matching overload of the row's
// methods is chosen.
void Store(SpecRow& row, const Column& column, const std::string& name, const std::string& text) {
    switch (column.conversion) {
        case Conversion::String:
            if (column.keyPosition >= 0) row.AddKeyValue(column.keyPosition, name, text);
            else row.AddValue(name, text);
            break;
        case Conversion::Integer: {
            // The integer is widened to double, so Integer and Number columns are stored under the
            // same type; they differ only in how the text is read.
            const double v = RTXMLUtilities::TextToInt(text);
            if (column.keyPosition >= 0) row.AddKeyValue(column.keyPosition, name, v);
            else row.AddValue(name, v);
            break;
        }
        case Conversion::Number: {
            const double v = RTXMLUtilities::TextToDouble(text);
            if (column.keyPosition >= 0) row.AddKeyValue(column.keyPosition, name, v);
            else row.AddValue(name, v);
            break;
        }
        case Conversion::Boolean: {
            const bool v = RTXMLUtilities::TextToBool(text);
            if (column.keyPosition >= 0) row.AddKeyValue(column.keyPosition, name, v);
            else row.AddValue(name, v);
            break;
        }
    }
}

// Builds a row from the children whose names are listed. The key position comes from the column
// array and not from the order in the file, so elements may stand in any order. Unlisted children
// are ignored, and a listed one that is missing simply adds nothing. The caller owns the returned
// row.
template <std::size_t N>
SpecRow* ListedRow(const plat::xml::Node& element, const Column (&columns)[N]) {
    // Held by a smart pointer because a conversion or a row call may throw halfway; the raw
    // pointer is handed out only once the row is complete.
    auto row = std::make_unique<SpecRow>();
    ChildNodeIterator children(element);
    for (long i = 0; i < children.GetCount(); ++i) {
        std::string name, text;
        if (!RTXMLUtilities::GetElementNameAndValue(children[i], name, text)) continue;
        for (const Column& column : columns) {
            if (name == column.name) {
                Store(*row, column, name, text);
                // Leaves the column search only; the outer loop goes on with the next child.
                break;
            }
        }
    }
    return row.release();
}

// Every child element is a number value named after itself.
void AddNumberColumns(SpecRow& row, const plat::xml::Node& element) {
    // Works on a row that already exists, so several elements can be poured into one row, as the
    // additional time parser does with its groups.
    ChildNodeIterator children(element);
    for (long i = 0; i < children.GetCount(); ++i) {
        std::string name, text;
        if (RTXMLUtilities::GetElementNameAndValue(children[i], name, text)) {
            row.AddValue(name, RTXMLUtilities::TextToDouble(text));
        }
    }
}

// For rows whose column names are not fixed in the code: whatever the file lists becomes a number.
// Such a row gets no key parts here.
SpecRow* FreeColumnRow(const plat::xml::Node& element) {
    auto row = std::make_unique<SpecRow>();
    AddNumberColumns(*row, element);
    return row.release();
}

// The name is set at once because MachineSpec files a table under the name it carries when it is
// attached.
std::unique_ptr<SpecTable> NamedTable(const char* name) {
    auto table = std::make_unique<SpecTable>();
    table->SetName(name);
    return table;
}

// Takes a SpecKind cast to int, so the numbers here must follow the order of that enumeration; the
// default branch serves Combination. The same text is used to match the section and to word the
// error for a missing one.
const char* InformationName(int kind) {
    switch (kind) {
        case 0: return "RQInformationSpec";
        case 1: return "LaserInformationSpec";
        default: return "RQXInformationSpec";
    }
}

}  // namespace

MachineSpecSerializer::MachineSpecSerializer() = default;
MachineSpecSerializer::~MachineSpecSerializer() = default;

// Empty after a successful load, otherwise the reason for the last refusal.
const std::string& MachineSpecSerializer::GetLastError() const { return m_lastError; }

// Gives LoadMachineSpec a fresh document and drops one that was still held.
bool MachineSpecSerializer::InitiateDocment() {
    m_document = std::make_unique<plat::xml::Document>();
    return m_document != nullptr;
}

// Reads the file, picks the root parser by the SpecType attribute and keeps the filled
// specification in m_machineSpecs. Each refusal returns false with a text in m_lastError and
// leaves that list as it was; a failed allocation leaves as an exception instead. Repeated loads
// append, so earlier specifications stay.
bool MachineSpecSerializer::LoadMachineSpec(const std::string& path, const int& type, const std::string& name) {
    // Cleared first so that a text from an earlier failed load is not taken for the result of this
    // one.
    m_lastError.clear();
    if (path.empty()) {
        m_lastError = "no machine specification file given";
        return false;
    }
    if (!InitiateDocment()) {
        m_lastError = path + ": cannot create an XML document";
        return false;
    }
    // The document is only needed while reading.
    struct Release {
        // Holds a reference to the member, so the destructor resets the document on every way out,
        // exceptions included. It is declared before the root element, and locals are destroyed in
        // reverse order, so the element goes before the document it came from.
        std::unique_ptr<plat::xml::Document>& document;
        ~Release() { document.reset(); }
    } release{m_document};

    if (!m_document->Load(path)) {
        // The text is fetched from the document now, because the document is released when the
        // function returns.
        m_lastError = m_document->GetError();
        return false;
    }
    const Element root = m_document->GetDocumentElement();
    std::string specType;
    if (!RTXMLUtilities::GetAttributeValue(root, "SpecType", specType)) {
        m_lastError = path + ": the root element has no SpecType attribute";
        return false;
    }
    // Left unset here: each branch below either assigns it or returns. A new SpecType needs a
    // branch here, a case in the switch, and a section name in InformationName.
    SpecKind kind;
    if (specType == "VordaPunchRQ") {
        kind = SpecKind::Punch;
    } else if (specType == "VordaLaser") {
        kind = SpecKind::Laser;
    } else if (specType == "VordaRQXSpec") {
        kind = SpecKind::Combination;
    } else {
        m_lastError = path + ": unknown SpecType \"" + specType + "\"";
        return false;
    }

    // Owned locally until the load has succeeded. On a failure the half-filled specification is
    // destroyed together with the tables and formulas already attached to it.
    auto spec = std::make_unique<MachineSpec>(type, name);
    bool ok = false;
    try {
        switch (kind) {
            case SpecKind::Punch: ok = ParseVordaRQSpec(root, spec.get()); break;
            case SpecKind::Laser: ok = ParseVordaLaserSpec(root, spec.get()); break;
            case SpecKind::Combination: ok = ParseVordaRQXSpec(root, spec.get()); break;
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // The path goes in front of the chain built by the Guarded wrappers, so the message runs
        // from the file down to the cause.
        m_lastError = path + ": " + e.what();
        return false;
    }
    // Reached by laser and combination files only, since the punch parser returns true whenever it
    // does not throw.
    if (!ok) {
        m_lastError = path + ": no Formulas, NCCodeSpec or " + InformationName(static_cast<int>(kind)) +
                      " section for machine \"" + name + "\"";
        return false;
    }
    m_machineSpecs.push_back(spec.release());
    return true;
}

// ---- root and information sections ----

bool MachineSpecSerializer::ParseVordaRQSpec(const Element& element, MachineSpec* spec) {
    // A punch file loads even when it holds nothing for this machine.
    return Guarded("parse VordaRQSpec error", [&] {
        // The result is dropped on purpose, but an exception still passes through Guarded, so a
        // punch file with broken content fails like the others.
        ParseRoot(element, spec, SpecKind::Punch);
        return true;
    });
}

bool MachineSpecSerializer::ParseVordaLaserSpec(const Element& element, MachineSpec* spec) {
    // Passes on the answer of ParseRoot: a laser file without anything usable for the machine is
    // refused.
    return Guarded("parse VordaLaserSpec error", [&] { return ParseRoot(element, spec, SpecKind::Laser); });
}

bool MachineSpecSerializer::ParseVordaRQXSpec(const Element& element, MachineSpec* spec) {
    return Guarded("parse ParseVordaRQXSpec error", [&] { return ParseRoot(element, spec, SpecKind::Combination); });
}

// True when the file had formulas, NC codes or a section of this machine.
// The order of the sections does not matter: each recognised one counts.
bool MachineSpecSerializer::ParseRoot(const Element& element, MachineSpec* spec, SpecKind kind) {
    // Computed once from the kind, so an information section of another spec type is not
    // recognised in this file and is passed over.
    const std::string information = InformationName(static_cast<int>(kind));
    bool found = false;
    ChildNodeIterator children(element);
    for (long i = 0; i < children.GetCount(); ++i) {
        const Element child = children[i];
        if (!child.IsElement()) continue;
        const std::string name = child.GetNodeName();
        if (name == "Formulas") {
            // The call stands left of the "or" so that it runs even when something was found
            // before; with the operands swapped, short-circuiting would skip the formulas whenever
            // another section came first.
            found = ParseFormulas(child, spec) || found;
        } else if (name == "NCCodeSpec") {
            // The table name is fixed, so a second NCCodeSpec section would build a table of the
            // same name, and MachineSpec keeps the first.
            auto table = NamedTable("NC_Code_Info_Table");
            if (ParseNCCodeSpec(child, table.get())) spec->AddAndAttachTable(table.release());
            found = true;
        } else if (name == information) {
            std::string machine;
            RTXMLUtilities::GetAttributeValue(child, "Machine_Name", machine);
            // The comparison is exact, upper and lower case included. In a file with sections for
            // machines A, B and C, loading B skips the other two, and they do not count as found.
            if (machine != spec->GetMachineName()) continue;
            // The results are not looked at: a matching section counts as found even if it holds
            // no known subsection. Failures arrive as exceptions.
            switch (kind) {
                case SpecKind::Punch: ParseRQInfomationSpec(child, spec); break;
                case SpecKind::Laser: ParseLaserInformationSpec(child, spec); break;
                case SpecKind::Combination: ParseRQXInformationSpec(child, spec); break;
            }
            found = true;
        }
    }
    return found;
}

bool MachineSpecSerializer::ParseRQInfomationSpec(const Element& element, MachineSpec* spec) {
    // Adds its text to the error chain and leaves the work to the shared section reader.
    return Guarded("parse RQInformationSpec error", [&] { return ParseInformation(element, spec, SpecKind::Punch); });
}

bool MachineSpecSerializer::ParseLaserInformationSpec(const Element& element, MachineSpec* spec) {
    return Guarded("parse RQLaserInformationSpec error",
                   [&] { return ParseInformation(element, spec, SpecKind::Laser); });
}

bool MachineSpecSerializer::ParseRQXInformationSpec(const Element& element, MachineSpec* spec) {
    return Guarded("parse RQLaserInformationSpec error",
                   [&] { return ParseInformation(element, spec, SpecKind::Combination); });
}

// Child elements that are not sections of this spec type are skipped, where
// they stand in the section.
bool MachineSpecSerializer::ParseInformation(const Element& element, MachineSpec* spec, SpecKind kind) {
    // A combination machine makes both flags true and so accepts the punch and the laser sections;
    // the other two kinds set just one. For Laser, punch is false and laser is true.
    const bool punch = kind != SpecKind::Laser;
    const bool laser = kind != SpecKind::Punch;
    ChildNodeIterator children(element);
    for (long i = 0; i < children.GetCount(); ++i) {
        const Element child = children[i];
        if (!child.IsElement()) continue;
        const std::string name = child.GetNodeName();
        if (punch && name == "MultiTapSpec") {
            ParseSingleTable(child, spec, "MultiTap_Op_Time_Table", &MachineSpecSerializer::ParseMultiTapSpec);
        } else if (punch && name == "GCodeSpec") {
            ParseSingleTable(child, spec, "G_Code_Info_Table", &MachineSpecSerializer::ParseGCodeSpec);
        } else if (punch && name == "MCodeSpec") {
            // Taken for punch and combination machines; the full set of M code columns is read.
            ParseSingleTable(child, spec, "M_Code_Info_Table", &MachineSpecSerializer::ParseMCodeSpec);
        } else if (!punch && name == "MCodeSpec") {
            // The same element name means something else on a laser-only machine: another table
            // name and a row parser that reads just the code and its start time. A combination
            // machine never gets here, because the punch branch above has already taken the
            // element.
            ParseSingleTable(child, spec, "LC_MCode_Table", &MachineSpecSerializer::ParseLCMCodeSpec);
        } else if (punch && name == "ToolSpec") {
            ParseSingleTable(child, spec, "Tool_Info_Table", &MachineSpecSerializer::ParseToolSpec);
        } else if (punch && name == "NCParameterSpec") {
            ParseSingleTable(child, spec, "NC_Parameters_Table", &MachineSpecSerializer::ParseNCParmeterSpec);
        } else if (laser && name == "M100M101Spec") {
            ParseSingleTable(child, spec, "M100M101_Time_Table", &MachineSpecSerializer::ParseM100M101Spec);
        } else if (laser && name == "M103M104Spec") {
            // Yields two tables, so it cannot go through ParseSingleTable and receives the
            // specification itself.
            ParseM103M104Spec(child, spec);
        } else if (laser && name == "G00ParametersSpec") {
            ParseSingleTable(child, spec, "G00_Parameters_Table", &MachineSpecSerializer::ParseG00ParametersSpec);
        } else if (laser && name == "G01G02G03ParametersSpec") {
            ParseSingleTable(child, spec, "G01G02G03_Parameters_Table",
                             &MachineSpecSerializer::ParseG01G02G03ParametersSpec);
        } else if (laser && name == "LaserParameterSpec") {
            ParseLaserParameterSpec(child, spec);
        }
    }
    return true;
}

// Creates the named table, lets the given member function fill it and attaches it only if that
// function returned true. If the parser throws, the smart pointer destroys the table and the
// specification is not touched.
bool MachineSpecSerializer::ParseSingleTable(const Element& element, MachineSpec* spec, const char* tableName,
                                             TableParser parser) {
    auto table = NamedTable(tableName);
    const bool ok = (this->*parser)(element, table.get());
    // Ownership passes to the specification, which destroys the table if one of that name is
    // already there.
    if (ok) spec->AddAndAttachTable(table.release());
    return ok;
}

// ---- formulas ----

bool MachineSpecSerializer::ParseFormulas(const Element& element, MachineSpec* spec) {
    // The element name decides which of the three formula kinds an expression becomes, and so when
    // it is computed again. Other elements are skipped, and an empty section still returns true,
    // so it counts as found in ParseRoot.
    return Guarded("parse Formulas error", [&] {
        ChildNodeIterator children(element);
        for (long i = 0; i < children.GetCount(); ++i) {
            const Element child = children[i];
            if (!child.IsElement()) continue;
            const std::string name = child.GetNodeName();
            if (name == "Formula") {
                // ParseFormula may return null for an incomplete entry; the three attach methods
                // accept that and file nothing.
                spec->AddAndAttachFormula(ParseFormula(child));
            } else if (name == "FixedFormula") {
                spec->AddAndAttachFixedExpression(ParseFormula(child));
            } else if (name == "AxisFormula") {
                spec->AddAndAttachAxisExpression(ParseFormula(child));
            }
        }
        return true;
    });
}

// Only made here: the text is parsed by MachineSpec::ParseExpressions, so a
// faulty formula does not fail the load.
IExpression* MachineSpecSerializer::ParseFormula(const Element& element) {
    // The return type is spelled out because the body returns both a null pointer constant and an
    // expression pointer, from which the compiler could not deduce one type.
    return Guarded("parse Formula error", [&]() -> IExpression* {
        std::string resultName, expression;
        ChildNodeIterator children(element);
        for (long i = 0; i < children.GetCount(); ++i) {
            std::string name, text;
            if (!RTXMLUtilities::GetElementNameAndValue(children[i], name, text)) continue;
            // The two elements may come in either order; if one is repeated, the last text wins.
            if (name == "ResultName") resultName = text;
            else if (name == "Expression") expression = text;
        }
        // An entry without a name or without a text is dropped silently, and the remaining
        // formulas still load.
        if (resultName.empty() || expression.empty()) return nullptr;
        return ParameterFactory::NewExpression(resultName, expression);
    });
}

// ---- single-table sections ----

bool MachineSpecSerializer::ParseRows(const Element& element, SpecTable* table, const char* rowName,
                                      RowParser parser) {
    // Turns each child named rowName into a row by the given member function and hands it to the
    // table in file order. Elements of other names are skipped. A section without matching rows
    // still returns true, so its empty table is attached and can be found by name.
    ChildNodeIterator children(element);
    for (long i = 0; i < children.GetCount(); ++i) {
        const Element child = children[i];
        if (child.IsElement() && child.GetNodeName() == rowName) table->AddAndAttachRow((this->*parser)(child));
    }
    return true;
}

bool MachineSpecSerializer::ParseNCCodeSpec(const Element& element, SpecTable* table) {
    // The pattern of the section parsers below: name the row element, name the row parser, and
    // wrap both in an error text. A failing row therefore reports the section's text first and
    // then its own.
    return Guarded("parse NCCodeSpec error",
                   [&] { return ParseRows(element, table, "NCCode", &MachineSpecSerializer::ParseNCCode); });
}

bool MachineSpecSerializer::ParseMultiTapSpec(const Element& element, SpecTable* table) {
    // Fills the table that ParseInformation names MultiTap_Op_Time_Table; the row parser gives it
    // a key of five parts.
    return Guarded("parse MultiTapSpec error",
                   [&] { return ParseRows(element, table, "MultiTap", &MachineSpecSerializer::ParseMultiTap); });
}

bool MachineSpecSerializer::ParseGCodeSpec(const Element& element, SpecTable* table) {
    // One row per GCode element, filed by the row parser under a single text key.
    return Guarded("parse pGCodeSpec error",
                   [&] { return ParseRows(element, table, "GCode", &MachineSpecSerializer::ParseGCode); });
}

bool MachineSpecSerializer::ParseMCodeSpec(const Element& element, SpecTable* table) {
    return Guarded("parse MCodeSpec error",
                   [&] { return ParseRows(element, table, "MCode", &MachineSpecSerializer::ParseMCode); });
}

bool MachineSpecSerializer::ParseToolSpec(const Element& element, SpecTable* table) {
    return Guarded("parse ToolSpec error", [&] {
        // The row element is called ToolParameter, unlike the section, so both names matter when
        // the file format changes.
        return ParseRows(element, table, "ToolParameter", &MachineSpecSerializer::ParseToolParmeter);
    });
}

// Every child element is a row; its own name is the row's first key.
bool MachineSpecSerializer::ParseNCParmeterSpec(const Element& element, SpecTable* table) {
    // ParseRows cannot be used here because it selects rows by one fixed name, while in this
    // section the element name is itself data.
    return Guarded("parse NCParamSpec error", [&] {
        ChildNodeIterator children(element);
        for (long i = 0; i < children.GetCount(); ++i) {
            const Element child = children[i];
            if (!child.IsElement()) continue;
            // Taken into a smart pointer because the key part added next may throw before the
            // table has received the row.
            std::unique_ptr<SpecRow> row(ParseNCParameter(child));
            // Completes the key that ParseNCParameter left open at position 0. An element named
            // Feed with ParameterNumber 12 and Axis X ends up with the key parts "Feed", 12 and
            // "X".
            row->AddKeyValue(0, "ParamType", child.GetNodeName());
            table->AddAndAttachRow(row.release());
        }
        return true;
    });
}

bool MachineSpecSerializer::ParseM100M101Spec(const Element& element, SpecTable* table) {
    // These rows take whatever number columns the file lists.
    return Guarded("parse M100M101Spec error",
                   [&] { return ParseRows(element, table, "M100M101", &MachineSpecSerializer::ParseM100M101); });
}

bool MachineSpecSerializer::ParseG00ParametersSpec(const Element& element, SpecTable* table) {
    return Guarded("parse G00ParametersSpec error", [&] {
        return ParseRows(element, table, "G00Parameters", &MachineSpecSerializer::ParseG00Parameter);
    });
}

bool MachineSpecSerializer::ParseG01G02G03ParametersSpec(const Element& element, SpecTable* table) {
    return Guarded("parse G01G02G03ParametersSpec error", [&] {
        return ParseRows(element, table, "G01G02G03Parameters", &MachineSpecSerializer::ParseG01G02G03Parameter);
    });
}

bool MachineSpecSerializer::ParseLCMCodeSpec(const Element& element, SpecTable* table) {
    // Shares the row name MCode with ParseMCodeSpec but uses the shorter row parser, to suit the
    // laser table.
    return Guarded("parse MCodeTime error",
                   [&] { return ParseRows(element, table, "MCode", &MachineSpecSerializer::ParseMCodeTime); });
}

// ---- two-table sections: both tables are attached, also when empty ----

bool MachineSpecSerializer::ParseM103M104Spec(const Element& element, MachineSpec* spec) {
    // The section mixes two sorts of rows, so it is scanned twice, once per row name, and their
    // order in the file is irrelevant. Both tables are complete before either is attached: if a
    // row of the second throws, the specification receives neither.
    return Guarded("parse M103M104Spec error", [&] {
        auto necessary = NamedTable("NecessaryTime_Table");
        auto additional = NamedTable("AdditionalTime_Table");
        ParseRows(element, necessary.get(), "NecessaryTime", &MachineSpecSerializer::ParseM103M104NecessaryTime);
        ParseRows(element, additional.get(), "AdditionalTime", &MachineSpecSerializer::ParseM103M104Additionaltime);
        spec->AddAndAttachTable(necessary.release());
        spec->AddAndAttachTable(additional.release());
        return true;
    });
}

bool MachineSpecSerializer::ParseLaserParameterSpec(const Element& element, MachineSpec* spec) {
    // Built like the M103M104 section: two passes over the same children, then both tables are
    // attached together.
    return Guarded("parse LaserParameterSpec error", [&] {
        auto heights = NamedTable("ZAxisRecoveryHeight_Table");
        auto conditions = NamedTable("CuttingConditionInformation");
        ParseRows(element, heights.get(), "ZAxisRecoveryHeight", &MachineSpecSerializer::ParseZAxisRecoveryHeight);
        // The row element has the same name as the table it goes into, so this text and the one in
        // NamedTable look alike but serve different purposes.
        ParseRows(element, conditions.get(), "CuttingConditionInformation",
                  &MachineSpecSerializer::ParseCuttingConditionInformation);
        spec->AddAndAttachTable(heights.release());
        spec->AddAndAttachTable(conditions.release());
        return true;
    });
}

// ---- rows ----

SpecRow* MachineSpecSerializer::ParseNCCode(const Element& element) {
    // The array is static because it is constant and shared by all calls. CodeName is the single
    // key part; the two flags are stored as bool and CodeValue as a double.
    static const Column columns[] = {{"CodeName", 0, Conversion::String},
                                     {"IsGCode", kValue, Conversion::Boolean},
                                     {"IsMCode", kValue, Conversion::Boolean},
                                     {"CodeValue", kValue, Conversion::Integer}};
    return Guarded("parse NCCode error", [&] { return ListedRow(element, columns); });
}

SpecRow* MachineSpecSerializer::ParseMultiTap(const Element& element) {
    // Five key parts, at positions 0 to 4, identify one operation time. A lookup has to give its
    // parts in this order and with these types: number, number, text, text, bool. Moving a column
    // here changes the key for whoever reads the table.
    static const Column columns[] = {{"OperationPattern", 0, Conversion::Integer},
                                     {"TapDiameter", 1, Conversion::Number},
                                     {"TapType", 2, Conversion::String},
                                     {"Material", 3, Conversion::String},
                                     {"IsForming", 4, Conversion::Boolean},
                                     {"MultiTapOperationTime", kValue, Conversion::Number}};
    return Guarded("parse pMultiTap error", [&] { return ListedRow(element, columns); });
}

SpecRow* MachineSpecSerializer::ParseGCode(const Element& element) {
    // Keyed by the code text, with one number as its value.
    static const Column columns[] = {{"GCodeInfor", 0, Conversion::String},
                                     {"RealTestingValue", kValue, Conversion::Number}};
    return Guarded("parse pGCode error", [&] { return ListedRow(element, columns); });
}

SpecRow* MachineSpecSerializer::ParseMCode(const Element& element) {
    // One text key holds either a code or its alias, so both are looked up in the same way. The
    // other columns are plain values, and one that is absent from the file is absent from the row.
    static const Column columns[] = {{"MCodeOrMCodeAlias", 0, Conversion::String},
                                     {"StandByPosition", kValue, Conversion::Number},
                                     {"DecelerationPosition", kValue, Conversion::Number},
                                     {"BottomPosition", kValue, Conversion::Number},
                                     {"BottomEndPosition", kValue, Conversion::Number},
                                     {"DieUpperPosition", kValue, Conversion::Number},
                                     {"FormingTime", kValue, Conversion::Number},
                                     {"IsHighSpeedMarking", kValue, Conversion::Boolean},
                                     {"IsHighSpeedForming", kValue, Conversion::Boolean},
                                     {"IsBrushSurfacing", kValue, Conversion::Boolean},
                                     {"StartTime", kValue, Conversion::Number},
                                     {"ModelTime", kValue, Conversion::Number}};
    return Guarded("parse MCode error", [&] { return ListedRow(element, columns); });
}

SpecRow* MachineSpecSerializer::ParseToolParmeter(const Element& element) {
    // RangeSize is kept as text, so a lookup must match the written form and not a number.
    static const Column columns[] = {{"RangeSize", 0, Conversion::String},
                                     {"SHAngle", kValue, Conversion::Number},
                                     {"PunchH", kValue, Conversion::Number},
                                     {"PunchAssyH", kValue, Conversion::Number},
                                     {"PunchAssyHStandard", kValue, Conversion::Number},
                                     {"CuttingLength", kValue, Conversion::Number}};
    return Guarded("parse ToolParam error", [&] { return ListedRow(element, columns); });
}

SpecRow* MachineSpecSerializer::ParseNCParameter(const Element& element) {
    // Key 0 is the row element's own name, set by the section parser.
    static const Column columns[] = {{"ParameterNumber", 1, Conversion::Integer},
                                     {"Axis", 2, Conversion::String},
                                     {"Value", kValue, Conversion::Number}};
    return Guarded("parse NCParam error", [&] { return ListedRow(element, columns); });
}

SpecRow* MachineSpecSerializer::ParseM103M104NecessaryTime(const Element& element) {
    // Three key parts: two texts and the nozzle gap. The gap is a double, so a lookup has to
    // supply the number that the text in the file converts to.
    static const Column columns[] = {{"PierceType", 0, Conversion::String},
                                     {"HeadControl", 1, Conversion::String},
                                     {"NozzleGap", 2, Conversion::Number},
                                     {"PierceTime", kValue, Conversion::Number}};
    return Guarded("parse NecessaryTime error", [&] { return ListedRow(element, columns); });
}

SpecRow* MachineSpecSerializer::ParseM103M104Additionaltime(const Element& element) {
    return Guarded("parse AdditionalTime error", [&] {
        // One row collects the columns of all groups, so the grouping is lost and columns are
        // addressed by their own names alone. A column standing directly under the AdditionalTime
        // element, outside a group, is not read.
        auto row = std::make_unique<SpecRow>();
        ChildNodeIterator children(element);
        for (long i = 0; i < children.GetCount(); ++i) {
            const Element child = children[i];
            if (!child.IsElement()) continue;
            const std::string name = child.GetNodeName();
            // Only the three groups hold columns; the group itself is none.
            if (name == "AssistGasTime" || name == "WorkchuteOperatingTime" || name == "ZAxisRecoveryTime") {
                AddNumberColumns(*row, child);
            }
        }
        return row.release();
    });
}

SpecRow* MachineSpecSerializer::ParseM100M101(const Element& element) {
    // Number columns only; a text or boolean column would need a listed column array like those
    // above.
    return Guarded("parse M100M101 error", [&] { return FreeColumnRow(element); });
}

SpecRow* MachineSpecSerializer::ParseG00Parameter(const Element& element) {
    // New number columns in the file reach the row without a change here.
    return Guarded("parse G00Param error", [&] { return FreeColumnRow(element); });
}

SpecRow* MachineSpecSerializer::ParseG01G02G03Parameter(const Element& element) {
    // Same reading as for G00, kept apart so that the error text names the right row.
    return Guarded("parse G01G02G03Param error", [&] { return FreeColumnRow(element); });
}

SpecRow* MachineSpecSerializer::ParseZAxisRecoveryHeight(const Element& element) {
    // One of the two row parsers of the laser parameter section; its rows go into the height
    // table.
    return Guarded("parse ZAxisRecoveryHeight error", [&] { return FreeColumnRow(element); });
}

SpecRow* MachineSpecSerializer::ParseCuttingConditionInformation(const Element& element) {
    // Each child text goes through TextToDouble, so this row carries numbers only.
    return Guarded("parse CuttingConditionInformation error", [&] { return FreeColumnRow(element); });
}

SpecRow* MachineSpecSerializer::ParseMCodeTime(const Element& element) {
    // Reads two of the columns that ParseMCode knows, with the same key; any other child of the
    // element is ignored.
    static const Column columns[] = {{"MCodeOrMCodeAlias", 0, Conversion::String},
                                     {"StartTime", kValue, Conversion::Number}};
    return Guarded("parse MCodeTime error", [&] { return ListedRow(element, columns); });
}

// Reader of machine specification files (XML): the formulas, the NC code
// table and the information section of one machine, into a MachineSpec.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/xml/XmlDom.h"

class IExpression;
class MachineSpec;
class SpecRow;
class SpecTable;

class MachineSpecSerializer {
public:
    MachineSpecSerializer();
    MachineSpecSerializer(const MachineSpecSerializer&) = delete;
    MachineSpecSerializer& operator=(const MachineSpecSerializer&) = delete;
    // Frees only the list's storage: the caller owns the specifications.
    virtual ~MachineSpecSerializer();

    // Reads the file at `path` (a Windows or POSIX path) into a new
    // specification of that type and machine name and appends it to
    // m_machineSpecs. On failure nothing is appended and GetLastError names
    // the file and the cause.
    bool LoadMachineSpec(const std::string& path, const int& type, const std::string& name);
    const std::string& GetLastError() const;

    // The loaded specifications in load order; the caller takes them over.
    std::vector<MachineSpec*> m_machineSpecs;

private:
    using Element = plat::xml::Node;
    enum class SpecKind { Punch, Laser, Combination };
    using TableParser = bool (MachineSpecSerializer::*)(const Element&, SpecTable*);
    using RowParser = SpecRow* (MachineSpecSerializer::*)(const Element&);

    bool InitiateDocment();

    bool ParseVordaRQSpec(const Element& element, MachineSpec* spec);
    bool ParseVordaLaserSpec(const Element& element, MachineSpec* spec);
    bool ParseVordaRQXSpec(const Element& element, MachineSpec* spec);
    bool ParseRoot(const Element& element, MachineSpec* spec, SpecKind kind);

    bool ParseRQInfomationSpec(const Element& element, MachineSpec* spec);
    bool ParseLaserInformationSpec(const Element& element, MachineSpec* spec);
    bool ParseRQXInformationSpec(const Element& element, MachineSpec* spec);
    bool ParseInformation(const Element& element, MachineSpec* spec, SpecKind kind);
    bool ParseSingleTable(const Element& element, MachineSpec* spec, const char* tableName, TableParser parser);

    bool ParseFormulas(const Element& element, MachineSpec* spec);
    IExpression* ParseFormula(const Element& element);

    bool ParseNCCodeSpec(const Element& element, SpecTable* table);
    bool ParseMultiTapSpec(const Element& element, SpecTable* table);
    bool ParseGCodeSpec(const Element& element, SpecTable* table);
    bool ParseMCodeSpec(const Element& element, SpecTable* table);
    bool ParseToolSpec(const Element& element, SpecTable* table);
    bool ParseNCParmeterSpec(const Element& element, SpecTable* table);
    bool ParseM100M101Spec(const Element& element, SpecTable* table);
    bool ParseG00ParametersSpec(const Element& element, SpecTable* table);
    bool ParseG01G02G03ParametersSpec(const Element& element, SpecTable* table);
    bool ParseLCMCodeSpec(const Element& element, SpecTable* table);
    bool ParseM103M104Spec(const Element& element, MachineSpec* spec);
    bool ParseLaserParameterSpec(const Element& element, MachineSpec* spec);
    bool ParseRows(const Element& element, SpecTable* table, const char* rowName, RowParser parser);

    SpecRow* ParseNCCode(const Element& element);
    SpecRow* ParseMultiTap(const Element& element);
    SpecRow* ParseGCode(const Element& element);
    SpecRow* ParseMCode(const Element& element);
    SpecRow* ParseToolParmeter(const Element& element);
    SpecRow* ParseNCParameter(const Element& element);
    SpecRow* ParseM100M101(const Element& element);
    SpecRow* ParseM103M104NecessaryTime(const Element& element);
    SpecRow* ParseM103M104Additionaltime(const Element& element);
    SpecRow* ParseG00Parameter(const Element& element);
    SpecRow* ParseG01G02G03Parameter(const Element& element);
    SpecRow* ParseZAxisRecoveryHeight(const Element& element);
    SpecRow* ParseCuttingConditionInformation(const Element& element);
    SpecRow* ParseMCodeTime(const Element& element);

    std::unique_ptr<plat::xml::Document> m_document;
    std::string m_lastError;
};

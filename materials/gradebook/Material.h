// Material: the bend-deduction table of one material file, the unit its
// caller speaks in, and the material database reached through the job
// database server. Lengths in the files and the database are millimetres.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

#include "platform/core/CFile.h"
#include "platform/core/CString.h"

#define GRADEBOOK_API __attribute__((visibility("default")))

// The class library's list of texts and growable array, as far as the
// material queries hand them back.
class GRADEBOOK_API CStringList {
public:
    void AddTail(const CString& s) { items_.push_back(s); }
    int GetCount() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    void RemoveAll() { items_.clear(); }
    const std::list<CString>& Items() const { return items_; }

private:
    std::list<CString> items_;
};

template <class T, class ARG = const T&>
class CArray {
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    void SetSize(int n) { items_.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    // Past the end the array grows, as the class library's InsertAt does.
    void InsertAt(int index, ARG value) {
        if (index < 0) index = 0;
        if (static_cast<std::size_t>(index) > items_.size()) items_.resize(static_cast<std::size_t>(index));
        items_.insert(items_.begin() + index, value);
    }
    int Add(ARG value) {
        items_.push_back(value);
        return GetSize() - 1;
    }
    T GetAt(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    T& operator[](int i) { return items_.at(static_cast<std::size_t>(i)); }
    void RemoveAll() { items_.clear(); }

private:
    std::vector<T> items_;
};

class GRADEBOOK_API Material {
public:
    // Capacities of the deduction table.
    static constexpr int kMaxBlocks = 32;
    static constexpr int kMaxRows = 32;
    static constexpr int kMaxValues = 32;
    static constexpr int kMaxVWidths = 32;
    // Strengths: pounds per square inch per kilogram-force per square
    // millimetre, 1422.3 as single precision holds it.
    static constexpr double kStrengthUnit = 1422.300048828125;

    Material();
    Material(const Material& other);
    Material& operator=(const Material& other);
    virtual ~Material();

    void Initialize();
    int GetUnit() const { return m_unit; }
    void SetUnit(int unit) { m_unit = unit; }
    CString GetFelFilePath() const;
    double RoundThickness(double thickness) const;
    CString FormatThickness(double thickness) const;
    CString MakeName(const char* materialType, double thickness);

    // The material file reader.
    int ParseFile(CFile& file);
    int ParseBytes(const char* data, std::size_t length);
    int GetKey(const char* group, char* key, char* value);
    void ReverseString(char* text);
    int ParseVWidth(const char* text);
    int ParseData1(const char* text);
    int ParseData(const char* row);
    void InsertData(const double* values, int count);
    void MoveMark(char* token);

    // Bend deductions.
    double GetUnitBendDeduction(char* materialType, double angle, double thickness, double vWidth, double radius,
                                int bendKind);
    double GetBendDeduction(char* materialType, double angle, double thickness, double vWidth, double radius,
                            int bendKind);
    double GetQuotiety(double deduction, double angleRadians, double radius, double thickness);
    double GetDeduction(char* materialType, double angle, double thickness, double vWidth, int bendKind);
    double GetAnglebendDeduction(double thickness, double vWidth, int block);
    double GetVsizebendDeduction(double thickness, double vWidth, int block);
    int GetvwidthIndex(double vWidth);
    bool IsVsizeMin(double vWidth);

    // Material database queries.
    int GetAllMaterial(CStringList& names, CArray<double, double>& strengths, int& count, int unit);
    int GetAllMaterial(CStringList* names);
    // These two fill caller arrays with a row for every material type (or
    // every built-in one); the forms with a capacity answer 0 when more
    // types are there than fit, keeping the first capacity of them.
    int GetAllMaterial(CString* names, double* strengths, int& count, int unit);
    int GetAllMaterial(CString* names, double* strengths, int& count, int unit, int capacity);
    int GetDefaultMaterial(CString* names, double* strengths, int& count, int unit);
    int GetDefaultMaterial(CString* names, double* strengths, int& count, int unit, int capacity);
    double GetTensileStrength(char* materialType, int unit);
    double GetTensileStrength(CString materialType, int unit);
    int IsMaterialIn(const char* materialType);
    CString GetBasicType(CString materialType);
    int GetKestroMatTypeNo(const char* materialType);
    CString Material_GetTypeThickness_from_Name(CString materialName, double& thickness, int unused);
    CString Material_GetName_from_TypeThickness(char* materialType, double* thickness, int unused);
    CString TrimString(const char* text);

    // Material check.
    int CheckMaterialData(char* materialName, char* materialType, double* thickness, double* strength, int unit);
    int GetDefault(char* materialName, char* materialType, double* thickness, double* strength, int unit);

    // Material database edits.
    int AddMaterialType(CString name, CString tensile, CString basicType);
    int AddMaterialType(char* name, double* tensile, int unused);
    int EditMaterialType(CString oldName, CString newName, CString tensile, CString basicType);
    void DeleteMaterialType(CString name);
    int AddMaterialName(char* materialName, char* typeName, double* thickness);

    // Type folders and file copies.
    int CreateNewFile(const char* basicType, char* newName, double tensile);
    void copyfile(CString source, CString destination, char* typeName, double tensile);
    void EditMaterailFile(CString typeName, double tensile);

    // What the last file read left in the object.
    const CString& TypeTag() const { return m_typeTag; }
    const CString& MaterialType() const { return m_materialType; }
    double TensileStrength() const { return m_tensile; }
    int BlockCount() const;
    double BlockAngle(int block) const;
    int RowCount(int block) const;
    double Value(int block, int row, int column) const;
    int VWidthCount() const;
    int VWidth(int index) const;
    const CString& DatabasePath() const { return m_dbPath; }

    // True for a name that may become part of a path: not empty after
    // trimming, no \ / : * ? " < > |, no control character, no "..".
    static bool IsPathSafeName(const char* name);

private:
    struct Table;
    void EmptyTable();

    CString m_dbPath;
    CString m_typeTag;
    CString m_materialType;
    int m_unit = 1;
    double m_tensile = 0.0;
    std::unique_ptr<Table> m_table;
};

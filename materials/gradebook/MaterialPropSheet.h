// The material property sheet: a table page with one grid per bend angle
// of the shown material file, and a page listing the material types with
// their tensile strengths. The host runs it modally and reads back the
// V-width the user picked.
#pragma once

#include <memory>
#include <vector>

#include "materials/gradebook/Material.h"
#include "platform/win/Afx.h"

class CMaterialPropSheet;

// The grids of the table page: while that page is active, cells take only
// digits, the point, the minus sign and backspace.
class CMaterialGrid : public win::CGridCtrl {
public:
    BOOL ValidateEditChar(int row, int col, unsigned ch) override;
};

// 1 while the table page is active, 0 while the type list is, -1 before either.
int& TablePageActive();

class CDetailedInfo : public win::CPropertyPage {
public:
    enum { IDD = 6001, kMaxTabs = 50 };
    CDetailedInfo();
    ~CDetailedInfo() override;

    BOOL OnInitDialog() override;
    int CreateTabWnd();
    void InitPage();
    void BuildAngleGrid(int t);
    void SetGridStyle(win::CGridCtrl* grid);
    void SelectAngleTab();
    void EnableEditButtons(int enable);
    void GetSelectedVWidth(double* value, CString* text);
    void AddMaterialItem(CString name);
    void RenameMaterialItem(CString oldName, CString newName);
    void RemoveMaterialItem(CString name);
    int BuildTableText();
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    void OnSelchangeMaterial();
    void OnSelchangeBendType();
    void OnSelchangeUnit();
    void OnAddAngle();
    void OnAddThickness();
    void OnAddVWidth();
    void OnDeleteAngle();
    void OnDeleteThickness();
    void OnDeleteVWidth();

    // State the sheet and the tests read.
    win::CBCGPTabWnd& Tabs() { return m_tabs; }
    win::CGridCtrl* Grid(int t) const { return t >= 0 && t < kMaxTabs ? m_grids[t].grid.get() : nullptr; }
    int TabCount() const { return m_tabs.GetTabsNum(); }
    const std::vector<CString>& TableLines() const { return m_lines; }
    const CString& UnitText() const { return m_unitText; }
    const CString& MaterialName() const { return m_materialName; }
    int MaterialIndex() const { return m_materialIndex; }
    int BendKind() const { return m_bendKind; }
    double Strength() const { return m_strength; }
    double CurrentThickness() const { return m_curThickness; }

    CMaterialPropSheet* m_owner = nullptr;

protected:
    void DoDataExchange(win::CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    // A grid and the millimetre values behind its thickness and deduction
    // cells: a unit switch only formats them again, so values survive
    // switching back and forth; a cell whose text the user changed takes
    // the typed value.
    struct AngleGrid {
        std::unique_ptr<CMaterialGrid> grid;
        std::vector<std::vector<double>> mm;  // [row][col]; NaN for no value
    };
    double ToShown() const;  // millimetres to the shown unit
    CString ShownText(double mm, int row, int col) const;
    void Absorb(AngleGrid& g);
    void ShowAll(AngleGrid& g);
    void ClearTabs();
    int IsInch() const;
    CString FormatVWidthHeading(int c) const;
    void RepointPaths(const CString& kindText);
    void RefreshFields();
    std::unique_ptr<CMaterialGrid> NewGrid(int childId);

    win::CBCGPTabWnd m_tabs;
    win::CComboBox m_matBox, m_unitBox, m_kindBox;
    AngleGrid m_grids[kMaxTabs];
    std::vector<CString> m_inchVWidths, m_mmVWidths;
    std::vector<CString> m_lines;
    CString m_unitText;
    CString m_materialName;
    CString m_bendTypeText;
    int m_materialIndex = -1;
    int m_bendKind = 0;
    double m_curThickness = 0;
    double m_strength = 0;
};

class CBasicInfo : public win::CPropertyPage {
public:
    enum { IDD = 6000 };
    CBasicInfo();
    ~CBasicInfo() override;
    BOOL OnInitDialog() override;
    void CreateTypeGrid();
    void FillTypeList();
    CString GetTensileText(CString name);
    void OnAddMaterial();
    void OnEditMaterial();
    void OnDeleteMaterial();
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    win::CGridCtrl* Grid() const { return m_grid.get(); }
    int m_initialising = 0;
    CMaterialPropSheet* m_owner = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<win::CGridCtrl> m_grid;
};

class GRADEBOOK_API CMaterialPropSheet : public win::CBCGPPropertySheet {
    DECLARE_DYNAMIC(CMaterialPropSheet)
public:
    static constexpr int kMaxTypes = 32;
    static constexpr int kMaxParse = 50;

    CMaterialPropSheet(int bendKind, char* reserved, double thickness, char* typeName, long* decimals, int unit,
                       win::CWnd* parent, double bendAngle, double vWidth);
    CMaterialPropSheet(const char* caption, win::CWnd* parent = nullptr, unsigned int selectPage = 0);
    ~CMaterialPropSheet() override;

    void SetNoHelpButton();
    win::INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void GetVSize(double& value, CString& text);
    char* GetDefaultMaterialType();
    double GetMaterialStrength(char* typeName);
    CString GetMaterialStrength(CString typeName);

    int GetAllMaterialType();
    void RefreshBasicPage();
    int ParseFile(char* path);
    int SaveFile(char* path);
    // The type's database rows and files; false (and nothing left of it)
    // when either could not be made, said to the user.
    int CreateNewFelFile(CString name, CString basicType, CString folder, CString tensile);
    void AddMattype(CString name);
    void DeleteCurMattype(CString name);
    int EditMattype(CString oldName, CString newName, CString basicType, int position, int renameOnly);

    void OnOk();
    void OnCancel() override;

    CDetailedInfo& TablePage() { return m_detail; }
    CBasicInfo& TypePage() { return m_basic; }
    // The material type root folder: the application folder in upper case
    // without trailing backslashes, then "\MaterialType\".
    CString TypeRoot() const;

    // Fields the pages use.
    CBasicInfo m_basic;
    CDetailedInfo m_detail;
    int m_typeCount = 0;
    CString m_typeFileNames[kMaxTypes];
    CString m_typeFilePaths[kMaxTypes];
    CString m_curFileName, m_curFilePath;
    int m_metric = 1;
    int m_initialMetric = 1;
    double m_curThickness = 0;
    double m_tensile = 0;
    double m_curAngle = 0;
    double m_selVWidth = 0;
    CString m_selVWidthText;
    CString m_vwTexts[kMaxParse];
    CString m_thTexts[kMaxParse];
    CString m_valTexts[kMaxParse][kMaxParse];
    CString m_angleTexts[kMaxParse];
    int m_vwCount = 0, m_thCount = 0, m_blockCount = 0;
    int m_bendKind = 0;
    CString m_reserved;
    CString m_curTypeName;
    CString m_formats[5];  // angles, deductions, thicknesses, (unused), V-widths
    CString m_bendTypeText;

protected:
    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;
};

// The product attribute catalogue: which report types the host offers and
// the data items, pictures and tables each may show.
#pragma once

#include <list>
#include <string>
#include <utility>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {

using IdName = std::pair<int, std::string>;

class FDB_API CReportAttr {
public:
    int GetReportTypeID() const { return m_id; }
    void SetReportTypeID(int id) { m_id = id; }
    unsigned short GetReportTypeFlag() const { return m_flag; }
    void SetReportTypeFlag(unsigned short f) { m_flag = f; }
    void GetName(std::string& name) const { name = m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::list<IdName>& GetDataCol() const { return m_data; }
    const std::list<IdName>& GetPictureCol() const { return m_pictures; }
    const std::list<int>& GetTableCol() const { return m_tables; }
    int IsSupportData() const { return !m_data.empty(); }
    int IsSupportPicture() const { return !m_pictures.empty(); }
    int IsSupportTable() const { return !m_tables.empty(); }
    void GetDataByIndex(int index, int& id, std::string& name) const;
    void GetDataById(int id, std::string& name) const;
    int GetDataIndexByID(int id) const;
    int GetPictureIDByIndex(int index) const;
    int GetPictureIndexByID(int id) const;
    // The table type at a position (-1 outside the list), the position of a
    // table type (-1 when not listed).
    int GetTableIDByIndex(int index) const;
    int GetTableIndexByID(int id) const;
    void AddData(int id, const std::string& name) { m_data.emplace_back(id, name); }
    void AddPicture(int id, const std::string& name) { m_pictures.emplace_back(id, name); }
    void AddTable(int id) { m_tables.push_back(id); }
    void ClearAllData() { m_data.clear(); }
    void ClearAllPicture() { m_pictures.clear(); }
    void ClearAllTable() { m_tables.clear(); }

private:
    int m_id = 0;
    unsigned short m_flag = 0;
    std::string m_name;
    std::list<IdName> m_data;
    std::list<IdName> m_pictures;
    std::list<int> m_tables;
};

class FDB_API CTableAttr {
public:
    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    void GetName(std::string& name) const { name = m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::list<IdName>& GetColumnCol() const { return m_columns; }
    // Position of the first column of an id (-1 when none); its name (left
    // unchanged when none); the id at a position (-1 outside the list).
    int GetColumnIndexByID(int id) const;
    void GetColumnByID(int id, std::string& name) const;
    int GetColumnIDByIndex(int index) const;
    void AddColumn(int id, const std::string& name) { m_columns.emplace_back(id, name); }
    void Clear() { m_columns.clear(); }

private:
    int m_id = 0;
    std::string m_name;
    std::list<IdName> m_columns;
};

class FDB_API CProductAttrMgr {
public:
    static CProductAttrMgr* Instance();
    static void Release();

    // 1 when every child of the root was visited, -1 when one could not be
    // fetched, 0 when the file cannot be read or has no root element.
    int LoadProductAttrFile(const char* path);
    int GetAssemblyState() const { return m_assembled; }
    const std::list<CTableAttr>& GetTableAttrCol() const { return m_tables; }
    const std::list<CReportAttr>& GetReportAttrCol() const { return m_reports; }
    CTableAttr* GetTableAttr(int id);
    int GetTableIndex(int id) const;
    CReportAttr* GetReportAttr(int typeId);
    CReportAttr* GetReportAttrByIndex(int index);
    CReportAttr* GetReportAttrByTypeFlag(unsigned short flag);
    int GetDefaultReportType() const;
    int GetDefaultDataID(int typeId);
    int GetDefaultTableID(int typeId);
    int GetDefaultPictureID(int typeId);
    void AddTableAttr(const CTableAttr& t) { m_tables.push_back(t); }
    void AddReportAttr(const CReportAttr& r) { m_reports.push_back(r); }
    void ClearTableAttr() { m_tables.clear(); }
    void ClearReportAttr() { m_reports.clear(); }

private:
    int m_assembled = 0;
    std::list<CTableAttr> m_tables;
    std::list<CReportAttr> m_reports;
};

}  // namespace fdb

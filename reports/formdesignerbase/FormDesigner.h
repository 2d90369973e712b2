// The report document: one per process, made by CReportFactory.
#pragma once

#include <cstdint>

#include "reports/formdesignerbase/FdbExport.h"
#include "reports/formdesignerbase/PageSet.h"

namespace fdb {

class FDB_API CFormDesigner {
public:
    virtual ~CFormDesigner();

    static CFormDesigner* Instance();
    void AddRef() { ++m_refs; }
    void Release();
    void Destroy();

    int CreateNewReport(int reportType);
    void ResetAllPage();

    CPageSet* InqPageSet() { return &m_pages; }
    int InqReportType() const { return m_reportType; }
    // A type set by the program forgets the flag a file was loaded with.
    void SetReportType(int t) { m_reportType = t; m_fileFlag = 0; }
    // The flag written to files: the catalogue's for the report type, else
    // the one the document was loaded with.
    unsigned short InqReportTypeFlag() const;
    int InqPageMode() const { return m_pageMode; }
    void SetPageMode(int m) { m_pageMode = m; }
    float InqPapeWidth() const { return m_width; }
    void SetPapeWidth(float v) { m_width = v; }
    float InqPapeHeight() const { return m_height; }
    void SetPapeHeight(float v) { m_height = v; }
    float InqMarginsLeft() const { return m_left; }
    void SetMarginsLeft(float v) { m_left = v; }
    float InqMarginsRight() const { return m_right; }
    void SetMarginsRight(float v) { m_right = v; }
    float InqMarginsTop() const { return m_top; }
    void SetMarginsTop(float v) { m_top = v; }
    float InqMarginsBottom() const { return m_bottom; }
    void SetMarginsBottom(float v) { m_bottom = v; }

    // The whole file is read and checked before the document changes: a
    // refused file leaves pages, settings and current page as they were.
    int LoadFromFile(const char* path);
    // Writes through a temporary that replaces the file only when complete;
    // 0 (and still dirty) when the body cannot be built or the write fails.
    int SaveToFile(const char* path);

    // The image SaveToFile writes; empty when a body cannot be built.
    std::vector<std::uint8_t> BuildImage();
    // Loads from bytes in memory (LoadFromFile after the read).
    int LoadFromBytes(const std::vector<std::uint8_t>& bytes);
    // Why the last load or save failed.
    const std::string& LastError() const { return m_error; }

protected:
    CFormDesigner();
    void AutoTearOff() { Destroy(); }

private:
    friend class CReportFactory;
    int m_reportType = 0;
    unsigned short m_fileFlag = 0;
    CPageSet m_pages;
    int m_refs = 0;
    int m_pageMode = 2;
    float m_width = 8.5f;
    float m_height = 11.0f;
    float m_left = 1.0f;
    float m_top = 1.0f;
    float m_right = 1.0f;
    float m_bottom = 1.0f;
    std::string m_error;
};

class FDB_API CReportFactory {
public:
    static CFormDesigner* InitInstance();
};

}  // namespace fdb

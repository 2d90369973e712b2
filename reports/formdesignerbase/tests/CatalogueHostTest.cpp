// A host's use of the product attribute catalogue, compiled against the
// exported header and linked against libFormDesignerBase.so alone: it fills
// a catalogue by the Add calls, reads it back by index and id, clears it.
// Ten of these members were missing, so such a host did not build.
#include <gtest/gtest.h>

#include <string>

#include "reports/formdesignerbase/ProductAttrMgr.h"

using fdb::CProductAttrMgr;
using fdb::CReportAttr;
using fdb::CTableAttr;

TEST(CatalogueHost, FillsReadsBackAndClearsByTheNamedCalls) {
    CTableAttr parts;
    parts.SetID(7);
    parts.SetName("Parts");
    parts.AddColumn(70, "Part name");
    parts.AddColumn(71, "Quantity");
    parts.AddColumn(70, "a second column of id 70");
    EXPECT_EQ(parts.GetColumnIndexByID(71), 1);
    EXPECT_EQ(parts.GetColumnIndexByID(70), 0) << "the first of an id";
    EXPECT_EQ(parts.GetColumnIndexByID(99), -1);
    EXPECT_EQ(parts.GetColumnIDByIndex(2), 70);
    EXPECT_EQ(parts.GetColumnIDByIndex(3), -1);
    EXPECT_EQ(parts.GetColumnIDByIndex(-1), -1);
    std::string name = "unchanged";
    parts.GetColumnByID(99, name);
    EXPECT_EQ(name, "unchanged");
    parts.GetColumnByID(70, name);
    EXPECT_EQ(name, "Part name");

    CReportAttr sheet;
    sheet.SetReportTypeID(3);
    sheet.SetReportTypeFlag('S' | ('H' << 8));
    sheet.AddData(30, "Sheet size");
    sheet.AddPicture(31, "Layout");
    sheet.AddTable(7);
    sheet.AddTable(8);
    EXPECT_EQ(sheet.GetTableIDByIndex(1), 8);
    EXPECT_EQ(sheet.GetTableIDByIndex(2), -1);
    EXPECT_EQ(sheet.GetTableIndexByID(7), 0);
    EXPECT_EQ(sheet.GetTableIndexByID(9), -1);
    EXPECT_EQ(sheet.GetPictureIDByIndex(0), 31);
    EXPECT_EQ(sheet.GetDataIndexByID(30), 0);

    CProductAttrMgr* mgr = CProductAttrMgr::Instance();
    mgr->AddTableAttr(parts);
    mgr->AddReportAttr(sheet);
    const CTableAttr* stored = mgr->GetTableAttr(7);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetColumnCol().size(), 3u) << "a copy of every column";
    EXPECT_EQ(mgr->GetDefaultTableID(3), 7);
    EXPECT_EQ(mgr->GetDefaultDataID(3), 30);

    CReportAttr* r = mgr->GetReportAttr(3);
    ASSERT_NE(r, nullptr);
    r->ClearAllTable();
    EXPECT_EQ(r->IsSupportTable(), 0);
    EXPECT_EQ(mgr->GetDefaultTableID(3), -1);
    r->ClearAllData();
    r->ClearAllPicture();
    EXPECT_EQ(r->IsSupportData() + r->IsSupportPicture(), 0);
    mgr->GetTableAttr(7)->Clear();
    EXPECT_TRUE(mgr->GetTableAttr(7)->GetColumnCol().empty());
    EXPECT_EQ(parts.GetColumnCol().size(), 3u) << "the host's own object is its own";
    CProductAttrMgr::Release();
}

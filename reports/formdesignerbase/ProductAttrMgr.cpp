/*
 * Loads the product catalogue from an XML file and answers lookups on it by id, position or type
 * flag. One shared manager holds a list of tables and a list of reports, filled in document order
 * by LoadProductAttrFile. That order matters afterwards: positions count from it, the first entry
 * serves as the default, and the first match wins when ids repeat. Lookups are linear walks.
 */
#include "reports/formdesignerbase/ProductAttrMgr.h"

#include <cstdlib>

#include "platform/xml/XmlDom.h"
#include "lib/xmlhelper/XmlHelper.h"

namespace fdb {
namespace {
// Returns the pointer by reference so that Instance and Release can assign to it.
CProductAttrMgr*& Single() {
    static CProductAttrMgr* mgr = nullptr;
    return mgr;
}

using plat::xml::Node;

// Decimal text; 0 for text that is not a number.
int IntAttr(const Node& n, const char* name) {
    int v = 0;
    xmlhelper::XmlGetIntAttribute(n, name, &v);
    return v;
}
// Texts in the ANSI code page, as the engine's strings are.
std::string TextAttr(const Node& n, const char* name) {
    std::string v;
    n.GetAttribute(name, v);
    return xmlhelper::Utf8ToAnsi(v);
}

// Visits direct children only, in document order, and skips text and comment nodes. Deeper levels
// are reached by nesting calls, as ReadReport does.
template <typename Fn>
void EachElement(const Node& parent, const char* name, Fn fn) {
    const auto children = parent.GetChildNodes();
    for (long i = 0; i < children.GetLength(); ++i) {
        const Node c = children.GetItem(i);
        if (c.IsElement() && c.GetNodeName() == name) fn(c);
    }
}

void ReadReport(const Node& n, CReportAttr& r) {
    r.SetReportTypeID(IntAttr(n, "typeid"));
    r.SetName(TextAttr(n, "displayname"));
    const std::string flag = TextAttr(n, "typeName");
    // Packs the first two characters into 16 bits, the first in the low byte: "AB" gives 0x41 |
    // 0x42 << 8 = 0x4241. A single "A" gives 0x41, an empty text 0, and further characters are
    // ignored. The casts to unsigned char stop characters above 0x7F from being sign-extended into
    // the other byte.
    unsigned short f = 0;
    if (!flag.empty()) f = static_cast<unsigned char>(flag[0]);
    if (flag.size() > 1) f |= static_cast<unsigned short>(static_cast<unsigned char>(flag[1]) << 8);
    r.SetReportTypeFlag(f);
    // Several DataObj elements in one report all feed the same list, one after the other; pictures
    // and tables work the same way.
    EachElement(n, "DataObj", [&](const Node& d) {
        EachElement(d, "DataItem", [&](const Node& i) { r.AddData(IntAttr(i, "nid"), TextAttr(i, "name")); });
    });
    EachElement(n, "PictureObj", [&](const Node& d) {
        EachElement(d, "PictureItem",
                    [&](const Node& i) { r.AddPicture(IntAttr(i, "nid"), TextAttr(i, "name")); });
    });
    EachElement(n, "TableObj", [&](const Node& d) {
        EachElement(d, "TableInstance", [&](const Node& i) { r.AddTable(IntAttr(i, "typeid")); });
    });
}
}  // namespace

// Created on first use. Release deletes the manager, so pointers obtained from it earlier,
// including those to its attributes, are no longer valid; the next call here starts with an empty
// catalogue.
CProductAttrMgr* CProductAttrMgr::Instance() {
    if (!Single()) Single() = new CProductAttrMgr;
    return Single();
}
void CProductAttrMgr::Release() {
    delete Single();
    Single() = nullptr;
}

// Entries are appended to what the lists already hold, so a second load adds to the first unless
// the lists are cleared in between. Both 0 returns happen before the lists or the assembly state
// are touched.
int CProductAttrMgr::LoadProductAttrFile(const char* path) {
    plat::xml::Document doc;
    if (!path || !doc.Load(path)) return 0;
    const Node root = doc.GetDocumentElement();
    if (!root) return 0;
    // One pass over the root's children in document order. A child the list
    // cannot hand out ends the reading: what was read before it stays, and
    // the answer (-1) tells the caller the catalogue may be incomplete.
    int result = 1;
    const auto children = root.GetChildNodes();
    for (long i = 0; i < children.GetLength(); ++i) {
        const Node c = children.GetItem(i);
        if (!c) {
            result = -1;
            break;
        }
        if (!c.IsElement()) continue;
        const std::string name = c.GetNodeName();
        if (name == "TableCollection") {
            EachElement(c, "Table", [&](const Node& t) {
                CTableAttr attr;
                attr.SetID(IntAttr(t, "nid"));
                attr.SetName(TextAttr(t, "displayname"));
                EachElement(t, "Column",
                            [&](const Node& col) { attr.AddColumn(IntAttr(col, "nid"), TextAttr(col, "name")); });
                // A list never relocates its elements, so pointers handed out by GetTableAttr
                // survive further additions and end only when the list is cleared or the manager
                // released.
                m_tables.push_back(std::move(attr));
            });
        } else if (name == "ReportCollection") {
            EachElement(c, "Report", [&](const Node& n) {
                CReportAttr attr;
                ReadReport(n, attr);
                m_reports.push_back(std::move(attr));
            });
        }
    }
    // Set for a reading cut short as well, so only the return value tells -1 from 1.
    m_assembled = 1;
    return result;
}

CTableAttr* CProductAttrMgr::GetTableAttr(int id) {
    for (auto& t : m_tables)
        if (t.GetID() == id) return &t;
    return nullptr;
}
int CProductAttrMgr::GetTableIndex(int id) const {
    int i = 0;
    for (const auto& t : m_tables) {
        if (t.GetID() == id) return i;
        ++i;
    }
    return -1;
}
CReportAttr* CProductAttrMgr::GetReportAttr(int typeId) {
    for (auto& r : m_reports)
        if (r.GetReportTypeID() == typeId) return &r;
    return nullptr;
}
CReportAttr* CProductAttrMgr::GetReportAttrByIndex(int index) {
    if (index < 0) return nullptr;
    for (auto& r : m_reports)
        if (index-- == 0) return &r;
    return nullptr;
}
CReportAttr* CProductAttrMgr::GetReportAttrByTypeFlag(unsigned short flag) {
    for (auto& r : m_reports)
        if (r.GetReportTypeFlag() == flag) return &r;
    return nullptr;
}
int CProductAttrMgr::GetDefaultReportType() const {
    // An empty catalogue gives 0 here, while the default data, table and picture ids below give
    // -1.
    return m_reports.empty() ? 0 : m_reports.front().GetReportTypeID();
}
int CProductAttrMgr::GetDefaultDataID(int typeId) {
    const CReportAttr* r = GetReportAttr(typeId);
    // An unknown report type and a report with an empty list both end in -1.
    return r && !r->GetDataCol().empty() ? r->GetDataCol().front().first : -1;
}
int CProductAttrMgr::GetDefaultTableID(int typeId) {
    const CReportAttr* r = GetReportAttr(typeId);
    return r && !r->GetTableCol().empty() ? r->GetTableCol().front() : -1;
}
int CProductAttrMgr::GetDefaultPictureID(int typeId) {
    const CReportAttr* r = GetReportAttr(typeId);
    return r && !r->GetPictureCol().empty() ? r->GetPictureCol().front().first : -1;
}

// When the position is outside the list, id and name keep the caller's values, so set them
// beforehand to detect a miss.
void CReportAttr::GetDataByIndex(int index, int& id, std::string& name) const {
    if (index < 0) return;
    for (const auto& d : m_data)
        if (index-- == 0) {
            id = d.first;
            name = d.second;
            return;
        }
}
void CReportAttr::GetDataById(int id, std::string& name) const {
    for (const auto& d : m_data)
        if (d.first == id) {
            name = d.second;
            return;
        }
}
namespace {

// Position of the first entry whose id is the given one, or -1.
template <typename List, typename IdOf>
int IndexOfId(const List& list, int id, IdOf idOf) {
    // The idOf function extracts the id, which lets one search serve both the id-name pairs and
    // the plain table ids.
    int i = 0;
    for (const auto& e : list) {
        if (idOf(e) == id) return i;
        ++i;
    }
    return -1;
}

// The id at a position, or -1 outside the list.
template <typename List, typename IdOf>
int IdAtIndex(const List& list, int index, IdOf idOf) {
    // A negative index would only count further away from zero, so it is turned away at once.
    if (index < 0) return -1;
    for (const auto& e : list)
        if (index-- == 0) return idOf(e);
    return -1;
}

int IdOfPair(const IdName& e) { return e.first; }
int IdOfInt(int e) { return e; }

}  // namespace

// With repeated ids this does not undo a lookup by position: for ids 5, 7, 5 the entry at position
// 2 has id 5, whose index is reported as 0.
int CReportAttr::GetDataIndexByID(int id) const { return IndexOfId(m_data, id, IdOfPair); }
int CReportAttr::GetPictureIDByIndex(int index) const { return IdAtIndex(m_pictures, index, IdOfPair); }
int CReportAttr::GetPictureIndexByID(int id) const { return IndexOfId(m_pictures, id, IdOfPair); }
int CReportAttr::GetTableIDByIndex(int index) const { return IdAtIndex(m_tables, index, IdOfInt); }
int CReportAttr::GetTableIndexByID(int id) const { return IndexOfId(m_tables, id, IdOfInt); }

int CTableAttr::GetColumnIndexByID(int id) const { return IndexOfId(m_columns, id, IdOfPair); }
int CTableAttr::GetColumnIDByIndex(int index) const { return IdAtIndex(m_columns, index, IdOfPair); }
void CTableAttr::GetColumnByID(int id, std::string& name) const {
    for (const auto& c : m_columns)
        if (c.first == id) {
            name = c.second;
            return;
        }
}

}  // namespace fdb

/*
 * Holds the single report document and turns it into a file image and back. Saving builds the
 * whole image in memory, writes it atomically and only then clears the dirty state; loading parses
 * into a separate page set and swaps it in only when the parse succeeds. Both leave the reason for
 * a failure in m_error. CReportFactory::InitInstance creates the document with one reference, and
 * the Release that drops the last one deletes it.
 */
#include "reports/formdesignerbase/FormDesigner.h"

#include <cstdio>
#include <cstring>

#include "platform/core/AtomicFile.h"
#include "platform/core/BinaryIO.h"
#include "platform/core/Paths.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/detail/RepFile.h"

namespace fdb {
namespace {
// The pointer sits inside a function so that it is initialised at first use, even when called from
// another file's static initialiser.
CFormDesigner*& Single() {
    static CFormDesigner* doc = nullptr;
    return doc;
}
MessageSink& Sink() {
    static MessageSink sink = nullptr;
    return sink;
}
}  // namespace

void SetMessageSink(MessageSink sink) { Sink() = sink; }
void ShowMessage(const char* text, unsigned type) {
    if (Sink())
        Sink()(text, type);
    else
        std::fprintf(stderr, "%s\n", text);
}

LOGFONT DefaultReportFont() {
    LOGFONT f;
    f.lfHeight = -12;
    f.lfWeight = 400;
    f.lfCharSet = 1;
    f.lfQuality = 2;
    f.lfPitchAndFamily = 0x12;
    std::strcpy(f.lfFaceName, "Times New Roman");
    return f;
}

CFormDesigner::CFormDesigner() : m_reportType(CProductAttrMgr::Instance()->GetDefaultReportType()) {}
CFormDesigner::~CFormDesigner() { m_pages.RemoveAllPage(); }

CFormDesigner* CFormDesigner::Instance() { return Single(); }

// The shared pointer is cleared before the delete, so Instance() then returns null instead of a
// dangling address. After InitInstance alone the count is 1, and one Release ends the document.
void CFormDesigner::Release() {
    if (!Single()) return;
    if (--m_refs > 0) return;
    m_pages.RemoveAllPage();
    if (Single() == this) Single() = nullptr;
    delete this;
}

void CFormDesigner::Destroy() { m_pages.RemoveAllPage(); }

// SetReportType also drops the flag of a loaded file. Paper size, margins and page mode stay as
// they were; ResetAllPage is what restores those.
int CFormDesigner::CreateNewReport(int reportType) {
    m_pages.RemoveAllPage();
    SetReportType(reportType);
    m_pages.ResetPageSet();
    return 1;
}

void CFormDesigner::ResetAllPage() {
    m_pages.ResetPageSet();
    m_pageMode = 2;
    m_width = 8.5f;
    m_height = 11.0f;
    m_left = m_top = m_right = m_bottom = 1.0f;
}

// A nonzero flag from a loaded file wins over the catalogue until SetReportType clears it, so a
// file of a type the catalogue lacks keeps its flag when saved again. With neither source the flag
// is 0.
unsigned short CFormDesigner::InqReportTypeFlag() const {
    if (m_fileFlag) return m_fileFlag;
    const CReportAttr* attr = CProductAttrMgr::Instance()->GetReportAttr(m_reportType);
    return attr ? attr->GetReportTypeFlag() : 0;
}

// Each block starts with its own byte size: 20 for the file header (4+2+2+4+4+2+2), 40 for the
// settings, 12 for each page header. A field added to one of them must raise that number too.
std::vector<std::uint8_t> CFormDesigner::BuildImage() {
    plat::ByteWriter w;
    w.WriteU32(20);
    w.WriteChars("FD");
    w.WriteU16(InqReportTypeFlag());
    // Placeholder for the total size, at offset 8 (4+2+2); it is patched once everything has been
    // written.
    w.WriteU32(0);
    w.WriteU32(detail::kRepVersion);
    w.WriteU16(0);
    w.WriteU16(0);

    w.WriteU32(40);
    w.WriteU32(static_cast<std::uint32_t>(m_pages.InqPageCount()));
    w.WriteI32(m_pageMode);
    for (float v : {m_width, m_height, m_left, m_right, m_top, m_bottom}) w.WriteF32(v);
    w.WriteU16(0);
    w.WriteU16(0);

    const auto record = [&w](const std::vector<std::uint8_t>& body) {
        w.WriteU32(static_cast<std::uint32_t>(body.size()));
        w.WriteBytes(body.data(), body.size());
    };
    for (int i = 0; i < m_pages.InqPageCount(); ++i) {
        CPage* page = m_pages.InqPage(i);
        // Counts shapes and groups only; the page header and footer records that come first are
        // not included.
        const std::size_t count = page->InqFrontPatternList().size() + page->InqPatternList().size() +
                                  page->InqBackPatternList().size() + page->InqGroupList().size();
        w.WriteU32(12);
        w.WriteU32(0);
        w.WriteU32(static_cast<std::uint32_t>(count));
        record(detail::WriteBandBody(*page->InqPageHeader()));
        record(detail::WriteBandBody(*page->InqPageFooter()));
        for (ShapeList* list : {&page->InqFrontPatternList(), &page->InqPatternList(), &page->InqBackPatternList()}) {
            for (CShape* s : *list) {
                auto body = detail::WriteShapeBody(*s);
                // One body that cannot be built abandons the whole image, so no partial report
                // reaches the disk.
                if (!body) return {};
                record(*body);
            }
        }
        for (CGroup* g : page->InqGroupList()) {
            auto body = detail::WriteShapeBody(*g);
            if (!body) return {};
            record(*body);
        }
    }
    w.WriteChars("END");
    w.PatchU32(8, static_cast<std::uint32_t>(w.Size()));
    return w.Take();
}

int CFormDesigner::SaveToFile(const char* path) {
    m_error.clear();
    if (!path) return 0;
    const std::vector<std::uint8_t> image = BuildImage();
    // Empty can only mean failure: even a report without pages takes 63 bytes (20 + 40 + 3 for
    // END).
    if (image.empty()) {
        m_error = "a control could not be written (a picture without its bitmap)";
        return 0;
    }
    std::string why;
    if (!plat::WriteFileAtomic(plat::MapPath(path), image, &why)) {
        m_error = why;
        ShowMessage("Failed to save report file!", 0x10);
        return 0;
    }
    m_pages.ResetDirty();
    return 1;
}

int CFormDesigner::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
    m_error.clear();
    CPageSet aside;
    detail::ReportSettings settings;
    if (!detail::ParseImage(bytes, aside, settings, m_error)) return 0;
    // A flag the catalogue does not know leaves the report type unchanged, while m_fileFlag still
    // records it.
    if (const CReportAttr* attr = CProductAttrMgr::Instance()->GetReportAttrByTypeFlag(settings.flag))
        m_reportType = attr->GetReportTypeID();
    m_fileFlag = settings.flag;
    if (settings.hasSettings) {
        m_pageMode = settings.pageMode;
        m_width = settings.width;
        m_height = settings.height;
        m_left = settings.left;
        m_right = settings.right;
        m_top = settings.top;
        m_bottom = settings.bottom;
    }
    m_pages.RemoveAllPage();
    // The swap hands over the parsed pages without copying the shapes, and the current page must
    // be chosen afterwards, from the new set.
    m_pages.SwapPages(aside);
    m_pages.SetCurrentPage(m_pages.InqPage(0));
    m_pages.ResetDirty();
    return 1;
}

int CFormDesigner::LoadFromFile(const char* path) {
    m_error.clear();
    if (!path) return 0;
    std::vector<std::uint8_t> bytes;
    if (!plat::ReadFileBytes(plat::MapPath(path), bytes, &m_error)) return 0;
    // Sizes in the image are 32-bit, so a longer file could not state its own length.
    if (bytes.size() >= (1ull << 32)) {
        m_error = "the file is 4 GiB or more";
        return 0;
    }
    return LoadFromBytes(bytes);
}

// Further calls return the same document without adding a reference; a caller that wants to keep
// it must call AddRef itself.
CFormDesigner* CReportFactory::InitInstance() {
    if (!Single()) {
        Single() = new CFormDesigner;
        Single()->AddRef();
    }
    return Single();
}

}  // namespace fdb

// Print jobs behind printer DCs: PDF file (QPdfWriter, written to a
// temporary and renamed when the document ends, so a failed job leaves no
// half file), CUPS printer (QPrinter) and page images; and the print dialog.
#include "platform/win/Print.h"


#include <filesystem>

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Message.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/detail/Objects.h"
#include "platform/win/detail/PrintJob.h"
#include "platform/win/detail/State.h"

namespace win {
namespace detail {

namespace {

namespace fs = std::filesystem;

PrintTarget g_target = PrintTarget::Automatic;
std::string g_targetArg;
std::vector<PrintedPage> g_lastPages;
std::string g_lastFile;
int g_filesWritten = 0;

// A document's name as a file name: what a file name cannot hold becomes a
// dash; the document without a name takes the title of the window printing.
std::string PdfName(const std::string& docName) {
    std::string name = docName;
    if (name.empty()) {
        HWND top = GetActiveWindow();
        if (top) top = GetAncestorTopLevel(top);
        name = top ? GetWindowTextString(top) : std::string();
    }
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
            static_cast<unsigned char>(c) < 32)
            c = '-';
    while (!name.empty() && (name.back() == ' ' || name.back() == '.' || name.back() == '-')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '.' || name.front() == '-')) name.erase(name.begin());
    return name.empty() || !plat::IsPlainFileName(name) ? "print" : name;
}

// The user's documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents), else
// the print folder of the data root.
fs::path PdfFolder() {
    std::error_code ec;
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d && fs::is_directory(d, ec)) return d;
    if (const char* home = std::getenv("HOME"); home && *home && fs::is_directory(fs::path(home) / "Documents", ec))
        return fs::path(home) / "Documents";
    const fs::path folder = plat::RootFolder() / "print";
    plat::EnsureFolder(folder);
    return folder;
}

std::string DefaultPdfPath(const std::string& docName) {
    if (const char* env = std::getenv("KORVEN_PRINT_PDF"); env && *env) return env;
    return (PdfFolder() / (PdfName(docName) + ".pdf")).string();
}

// A portrait page size turned on its side for a landscape page.
template <typename Size>
Size Oriented(Size portrait, bool landscape) {
    return landscape ? portrait.transposed() : portrait;
}

class PdfJob final : public PrintJob {
public:
    bool StartDoc(const std::string& docName, const std::string& output) override {
        path_ = output.empty() ? (g_targetArg.empty() ? DefaultPdfPath(docName) : g_targetArg) : plat::MapPath(output).string();
        plat::EnsureParentFolder(path_);
        // The document is made in memory and written whole through the
        // platform's atomic file when it ends: a job that could never be
        // written fails here, so no caller reports pages printed into
        // nothing, and a failed write keeps the older file.
        {
            plat::AtomicFile probe{fs::path(path_)};
            if (!probe.Open()) return false;
            probe.Abandon();
        }
        bytes_.clear();
        buffer_ = std::make_unique<QBuffer>(&bytes_);
        if (!buffer_->open(QIODevice::WriteOnly)) return false;
        writer_ = std::make_unique<QPdfWriter>(buffer_.get());
        writer_->setResolution(kDpi);
        writer_->setPageSize(paper_);
        writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
        writer_->setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer_->setTitle(QString::fromStdString(docName));
        return true;
    }
    bool StartPage() override {
        if (!writer_) return false;
        // The sheet and orientation of the page to come are set before the
        // page starts (newPage takes the layout then in force).
        writer_->setPageSize(paper_);
        writer_->setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (!painter_) {
            painter_ = std::make_unique<QPainter>();
            if (!painter_->begin(writer_.get())) return false;
        } else if (pages_ > 0) {
            writer_->newPage();
        }
        ++pages_;
        pageOpen_ = true;
        return true;
    }
    bool EndPage() override {
        pageOpen_ = false;
        return painter_ != nullptr;
    }
    bool SetLandscape(bool landscape) override {
        if (pageOpen_) return false;
        landscape_ = landscape;
        return true;
    }
    bool SetPaper(const QPageSize& upright) override {
        if (pageOpen_ || !upright.isValid()) return false;
        paper_ = upright;
        return true;
    }
    bool EndDoc() override {
        if (!painter_) return false;
        const bool ok = painter_->end();
        painter_.reset();
        writer_.reset();
        buffer_.reset();
        if (!ok || bytes_.isEmpty()) return false;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes_.constData());
        const bool written = plat::WriteFileAtomic(
            fs::path(path_), std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes_.size())));
        bytes_.clear();
        if (!written) return false;
        g_lastFile = path_;
        ++g_filesWritten;
        return true;
    }
    void Abort() override {
        if (painter_) painter_->end();
        painter_.reset();
        writer_.reset();
        buffer_.reset();
        bytes_.clear();
    }
    QPainter* Painter() override { return painter_.get(); }
    QSize PageSizePixels() const override { return Oriented(paper_.sizePixels(kDpi), landscape_); }
    int Dpi() const override { return kDpi; }
    QSizeF PageSizeMm() const override { return Oriented(paper_.size(QPageSize::Millimeter), landscape_); }
    std::string Describe() const override { return "PDF file"; }
    ~PdfJob() override { Abort(); }

private:
    static constexpr int kDpi = 300;
    std::string path_;
    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    QPageSize paper_{QPageSize::A4};
    int pages_ = 0;
    bool landscape_ = false, pageOpen_ = false;
};

class CupsJob final : public PrintJob {
public:
    explicit CupsJob(const std::string& name) : printer_(QPrinter::HighResolution) {
        if (!name.empty()) printer_.setPrinterName(QString::fromStdString(name));
        printer_.setFullPage(true);
    }
    bool StartDoc(const std::string& docName, const std::string& output) override {
        printer_.setDocName(QString::fromStdString(docName));
        if (!output.empty()) printer_.setOutputFileName(QString::fromStdString(plat::MapPath(output).string()));
        return printer_.isValid();
    }
    bool StartPage() override {
        printer_.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
        pageOpen_ = true;
        if (!painter_) {
            painter_ = std::make_unique<QPainter>();
            return painter_->begin(&printer_);
        }
        return printer_.newPage();
    }
    bool EndPage() override {
        pageOpen_ = false;
        return painter_ != nullptr;
    }
    bool SetLandscape(bool landscape) override {
        if (pageOpen_) return false;
        landscape_ = landscape;
        printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return true;
    }
    bool SetPaper(const QPageSize& upright) override {
        if (pageOpen_ || !upright.isValid()) return false;
        return printer_.setPageSize(upright);
    }
    bool EndDoc() override {
        if (!painter_) return false;
        const bool ok = painter_->end();
        painter_.reset();
        return ok;
    }
    void Abort() override {
        if (painter_) {
            printer_.abort();
            painter_->end();
        }
        painter_.reset();
    }
    QPainter* Painter() override { return painter_.get(); }
    QSize PageSizePixels() const override { return printer_.pageLayout().fullRectPixels(printer_.resolution()).size(); }
    int Dpi() const override { return printer_.resolution(); }
    QSizeF PageSizeMm() const override { return printer_.pageLayout().fullRect(QPageLayout::Millimeter).size(); }
    std::string Describe() const override { return printer_.printerName().toStdString(); }
    ~CupsJob() override { Abort(); }

private:
    QPrinter printer_;
    std::unique_ptr<QPainter> painter_;
    bool landscape_ = false, pageOpen_ = false;
};

class ImageJob final : public PrintJob {
public:
    bool StartDoc(const std::string&, const std::string& output) override {
        prefix_ = output.empty() ? g_targetArg : plat::MapPath(output).string();
        pages_.clear();
        return true;
    }
    bool StartPage() override {
        painter_.reset();
        pageOpen_ = true;
        pages_.emplace_back(PageSizePixels(), QImage::Format_RGB32);
        pages_.back().fill(Qt::white);
        painter_ = std::make_unique<QPainter>(&pages_.back());
        return true;
    }
    bool EndPage() override {
        painter_.reset();
        pageOpen_ = false;
        return !pages_.empty();
    }
    bool SetLandscape(bool landscape) override {
        if (pageOpen_) return false;
        landscape_ = landscape;
        return true;
    }
    bool SetPaper(const QPageSize& upright) override {
        if (pageOpen_ || !upright.isValid()) return false;
        paper_ = upright;
        return true;
    }
    bool EndDoc() override {
        painter_.reset();
        g_lastPages.clear();
        bool ok = true;
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            const QImage& img = pages_[i];
            PrintedPage p;
            p.width = img.width();
            p.height = img.height();
            p.pixels.reserve(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) p.pixels.push_back(FromQRgb(img.pixel(x, y)));
            if (!prefix_.empty() && !SavePageImage(p, prefix_ + "-" + std::to_string(i + 1) + ".png")) ok = false;
            g_lastPages.push_back(std::move(p));
        }
        return ok;
    }
    void Abort() override {
        painter_.reset();
        pages_.clear();
    }
    QPainter* Painter() override { return painter_.get(); }
    // 60 dots per inch keep the pages small enough to look at pixel by pixel.
    QSize PageSizePixels() const override { return Oriented(paper_.sizePixels(kDpi), landscape_); }
    int Dpi() const override { return kDpi; }
    QSizeF PageSizeMm() const override { return Oriented(paper_.size(QPageSize::Millimeter), landscape_); }
    std::string Describe() const override { return "page images"; }

private:
    static constexpr int kDpi = 60;
    std::string prefix_;
    std::vector<QImage> pages_;
    std::unique_ptr<QPainter> painter_;
    QPageSize paper_{QPageSize::A4};
    bool landscape_ = false, pageOpen_ = false;
};

}  // namespace

std::unique_ptr<PrintJob> MakePrintJob(PrinterKind kind, const std::string& name) {
    switch (kind) {
    case PrinterKind::Cups: return std::make_unique<CupsJob>(name);
    case PrinterKind::Image: return std::make_unique<ImageJob>();
    default: return std::make_unique<PdfJob>();
    }
}

namespace {

PrinterKind ResolveKind(std::string* name) {
    switch (g_target) {
    case PrintTarget::PdfFile: return PrinterKind::Pdf;
    case PrintTarget::Images: return PrinterKind::Image;
    case PrintTarget::Cups:
        *name = g_targetArg;
        return PrinterKind::Cups;
    default: {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (!def.isNull()) {
            *name = def.printerName().toStdString();
            return PrinterKind::Cups;
        }
        return PrinterKind::Pdf;
    }
    }
}

}  // namespace
}  // namespace detail

using namespace detail;

void ReleasePrinterDC(DCObject* dc) {
    if (dc && dc->job) {
        dc->job->Abort();
        delete dc->job;
        dc->job = nullptr;
    }
}

void SetPrintTarget(PrintTarget target, const std::string& arg) {
    g_target = target;
    g_targetArg = arg;
}

HDC CreatePrinterDC() {
    EnsureUi();
    std::string name;
    const PrinterKind kind = ResolveKind(&name);
    auto* dc = new DCObject;
    dc->kind = SurfaceKind::Printer;
    dc->job = MakePrintJob(kind, name).release();
    dc->pen = StockPen(BLACK_PEN);
    dc->brush = StockBrush(WHITE_BRUSH);
    dc->font = StockFont(SYSTEM_FONT);
    return dc;
}

HDC CreatePreviewDC() {
    EnsureUi();
    auto* dc = new DCObject;
    dc->kind = SurfaceKind::Printer;
    dc->job = MakePrintJob(PrinterKind::Image, "").release();
    dc->pen = StockPen(BLACK_PEN);
    dc->brush = StockBrush(WHITE_BRUSH);
    dc->font = StockFont(SYSTEM_FONT);
    return dc;
}

std::vector<PrintedPage> LastPrintedPages() { return g_lastPages; }
std::string LastPrintFile() { return g_lastFile; }
int PrintFilesWritten() { return g_filesWritten; }

namespace {
INT_PTR PrintDialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        HWND combo = GetDlgItem(hwnd, 1139);
        std::string name;
        const PrinterKind kind = ResolveKind(&name);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind == PrinterKind::Cups ? name.c_str()
                                                                       : (kind == PrinterKind::Image ? "Page images" : "PDF file")));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(hwnd, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}
}  // namespace

BOOL PrintDlg(PRINTDLG* pd) {
    if (!pd) return FALSE;
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        static const DialogTemplate t = [] {
            DialogTemplate d;
            d.caption = "Print";
            d.style |= DS_CENTER;
            d.cx = 200;
            d.cy = 62;
            d.items = {DlgLText("&Printer:", -1, 7, 9, 40, 8), DlgComboBox(1139, 50, 7, 143, 60),
                       DlgDefPushButton("OK", IDOK, 88, 40, 50, 14), DlgPushButton("Cancel", IDCANCEL, 143, 40, 50, 14)};
            return d;
        }();
        if (DialogBoxIndirectParam(nullptr, &t, pd->hwndOwner, PrintDialogProc, 0) != IDOK) return FALSE;
    }
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        pd->hDC = CreatePrinterDC();
        if (!pd->hDC) return FALSE;
    }
    return TRUE;
}

int StartDoc(HDC hdc, const DOCINFO* info) {
    auto* dc = static_cast<DCObject*>(hdc);
    if (!dc || !dc->job) return 0;
    const std::string name = info && info->lpszDocName ? info->lpszDocName : "";
    const std::string out = info && info->lpszOutput ? info->lpszOutput : "";
    return dc->job->StartDoc(name, out) ? 1 : 0;
}

int StartPage(HDC hdc) {
    auto* dc = static_cast<DCObject*>(hdc);
    return dc && dc->job && dc->job->StartPage() ? 1 : 0;
}

int EndPage(HDC hdc) {
    auto* dc = static_cast<DCObject*>(hdc);
    return dc && dc->job && dc->job->EndPage() ? 1 : 0;
}

int EndDoc(HDC hdc) {
    auto* dc = static_cast<DCObject*>(hdc);
    return dc && dc->job && dc->job->EndDoc() ? 1 : 0;
}

HDC ResetDC(HDC hdc, const DEVMODE* mode) {
    auto* dc = static_cast<DCObject*>(hdc);
    if (!dc || !dc->job || !mode) return nullptr;
    if ((mode->dmFields & DM_ORIENTATION) &&
        !dc->job->SetLandscape(mode->dmOrientation == DMORIENT_LANDSCAPE))
        return nullptr;
    if (mode->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) {
        // A side not given keeps the sheet's present one.
        const QSizeF now = dc->job->PageSizeMm();
        const bool turned = now.width() > now.height();
        const double shortSide = turned ? now.height() : now.width(), longSide = turned ? now.width() : now.height();
        const double w = (mode->dmFields & DM_PAPERWIDTH) ? mode->dmPaperWidth / 10.0 : shortSide;
        const double l = (mode->dmFields & DM_PAPERLENGTH) ? mode->dmPaperLength / 10.0 : longSide;
        if (w <= 0 || l <= 0) return nullptr;
        if (!dc->job->SetPaper(QPageSize(QSizeF(w, l), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch)))
            return nullptr;
    }
    return hdc;
}

int AbortDoc(HDC hdc) {
    auto* dc = static_cast<DCObject*>(hdc);
    if (!dc || !dc->job) return 0;
    dc->job->Abort();
    return 1;
}

}  // namespace win

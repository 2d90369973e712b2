// A print job behind a printer DC: one interface, one class per backend
// (Print.cpp): a PDF file, a CUPS printer, and pages kept as images (for
// checks and for machines without either).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QSize>

namespace win::detail {

class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual bool StartDoc(const std::string& docName, const std::string& outputFile) = 0;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDoc() = 0;
    virtual void Abort() = 0;
    // Valid between StartPage and EndPage; device pixels, origin top-left.
    virtual QPainter* Painter() = 0;
    virtual QSize PageSizePixels() const = 0;
    virtual int Dpi() const = 0;
    virtual QSizeF PageSizeMm() const = 0;
    virtual std::string Describe() const = 0;
    // The pages that start from now on are landscape (false: portrait);
    // false while a page is open.
    virtual bool SetLandscape(bool landscape) = 0;
    // The sheet of the pages that start from now on, upright (width the
    // short side); false while a page is open.
    virtual bool SetPaper(const QPageSize& upright) = 0;
};

enum class PrinterKind { Pdf, Cups, Image };

std::unique_ptr<PrintJob> MakePrintJob(PrinterKind kind, const std::string& printerName);

}  // namespace win::detail

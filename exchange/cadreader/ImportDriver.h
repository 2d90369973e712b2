// One run of the own readers: open the drawing, build the reader for its
// type (0 IGES, 1 DXF, 2 CADL), step it to the end and write the part file
// from what it read. The three exports ConvertIGSDXFToPart,
// PreviewCADREADER and Load3DToZentrova each drive one.
#pragma once

#include <memory>
#include <string>

#include "exchange/cadreader/PartFileWriter.h"
#include "exchange/cadreader/readers/ImpStores.h"
#include "exchange/cadreader/readers/Impfile.h"
#include "exchange/cadreader/readers/Imptask.h"

namespace cadreader {

class ImportDriver {
public:
    enum Type { kIges = 0, kDxf = 1, kCadl = 2, kNone = 3 };

    ImportDriver();
    ~ImportDriver();
    ImportDriver(const ImportDriver&) = delete;
    ImportDriver& operator=(const ImportDriver&) = delete;

    // 1 on success; otherwise the error text is set.
    int Open(const char* path, int type, int option1, int option2, int writerOption);
    const ImpStores& Stores() const { return stores_; }
    void SetStores(const ImpStores& stores) { stores_ = stores; }
    // The angle for both angle tolerances, the coordinate tolerance, and
    // the kernel's exactness thresholds for the run; the earlier values come
    // back when the driver is released.
    void SetTolerances(float angle, float coordinate);
    int CreateReader();
    // One reader step; non-zero when the reader is done (0 without one).
    int Step();
    void Finish();
    void SetUnits(int units);
    int WritePart(int32_t value1, const std::string& path, int32_t value2);
    void CloseInput();
    void Release();

    const char* Error() const { return error_.empty() ? nullptr : error_.c_str(); }
    int Type() const { return type_; }
    bool Written() const { return written_; }
    Imptask* Reader() const { return reader_.get(); }

private:
    void SetError(const char* module, int code);
    void TakeOutput();

    int type_ = kNone;
    int writerOption_ = 0;
    std::string error_;
    ImpStores stores_;
    std::unique_ptr<PartFileWriter> writer_;
    std::unique_ptr<Impfile> input_;
    std::unique_ptr<Imptask> reader_;
    bool written_ = false;
    int option1_ = 0, option2_ = 0;

    // What the driver owns of the reader's output.
    std::unique_ptr<floatgeom::GeomList> list_;
    std::unique_ptr<ImpDrawing> drawing_;
    std::unique_ptr<PatternRecogniser> patterns_;
    std::unique_ptr<GeometrySource> geometry_;

    bool tolerancesSet_ = false;
    float saved_[5] = {};
};

// Where a run ends: the export's result, and the text a reader step threw
// (empty when none).
struct ImportRun {
    int result = 0;
    std::string thrown;
};

// A whole run of the driver (the steps of the three exports).
ImportRun RunImportDriver(int type, const char* path, int option1, int option2, int32_t value1,
                          const std::string& destination, int32_t value2);

// The exports' bodies (ConvertIGSDXFToPart, PreviewCADREADER,
// Load3DToZentrova).
int ConvertWithOwnReaders(int type, const char* path, const char* destination);
int PreviewWithOwnReaders(int type, const char* path, const char* destination);
int LoadWithOwnReaders(int type, const char* path);
// What the last of them threw out of a reader step (empty when nothing).
const std::string& LastThrownText();

}  // namespace cadreader

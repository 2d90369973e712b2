/*
 * Converts drawings with the library's own readers and saves the result as a part file.
 * RunImportDriver keeps the order: open the input, set the tolerances, create the reader, step it
 * until it reports an end, then finish, write and close. The driver owns what the reader built,
 * lends it to the writer through plain pointers in stores_, and puts the process-wide tolerances
 * back when it is released. The functions at the end choose the options and the target and report
 * errors; converting or previewing DXF goes through TheConverter instead.
 */
#include "exchange/cadreader/ImportDriver.h"

#include <cstdio>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/geometry/GeomListPatterns.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/ImpCadl.h"
#include "exchange/cadreader/readers/ImpDxf.h"
#include "exchange/cadreader/readers/ImpXBl.h"
#include "exchange/floatgeom/Tolerances.h"
#include "exchange/cadreader/Converter.h"
#include "exchange/cadreader/DrawPortLink.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"

#if __has_include("exchange/cadreader/readers/Impiges.h")
#include "exchange/cadreader/readers/Impiges.h"
#define CADREADER_HAVE_IGES 1
#endif

namespace cadreader {

ImportDriver::ImportDriver() = default;
// Releasing here means that each early return of RunImportDriver also restores the tolerances.
ImportDriver::~ImportDriver() { Release(); }

// The text is an allocated buffer, freed here once copied. If it is null or empty, a plain message
// such as "Impf error 1" takes its place.
void ImportDriver::SetError(const char* module, int code) {
    ImpError e(module, code);
    char* text = e.Text();
    error_ = text && *text ? text : std::string(module) + " error " + std::to_string(code);
    delete[] text;
}

int ImportDriver::Open(const char* path, int type, int option1, int option2, int writerOption) {
    type_ = type;
    option1_ = option1;
    option2_ = option2;
    writerOption_ = writerOption;
    // This type has no input file, so the path is not looked at and input_ stays null.
    if (type == kNone) return 1;
    if (!path) {
        SetError("Impf", 1);
        return 0;
    }
    input_ = std::make_unique<Impfile>();
    input_->Open(plat::MapPath(path).string().c_str());
    if (input_->Status() != Impfile::kGood) {
        char* text = input_->StatusText();
        SetError("Impfile", input_->Status());
        delete[] text;
        return 0;
    }
    return 1;
}

void ImportDriver::SetTolerances(float angle, float coordinate) {
    // The old values are saved on the first call only. Saving again would replace them with the
    // driver's own settings, and Release would then restore the wrong ones.
    if (!tolerancesSet_) {
        saved_[0] = floatgeom::KernelCoordTolerance;
        saved_[1] = floatgeom::KernelCoordToleranceSquared;
        saved_[2] = floatgeom::KernelAngleTolerance;
        saved_[3] = floatgeom::ImportAngleTolerance;
        saved_[4] = floatgeom::ImportCoordTolerance;
        tolerancesSet_ = true;
    }
    floatgeom::KernelAngleTolerance = angle;
    floatgeom::ImportAngleTolerance = angle;
    floatgeom::ImportCoordTolerance = coordinate;
    floatgeom::KernelCoordTolerance = 1e-15f;
    // Kept in step with the line above by hand: 1e-15 squared is 1e-30, which a float can still
    // hold.
    floatgeom::KernelCoordToleranceSquared = 1e-30f;
}

int ImportDriver::CreateReader() {
    switch (type_) {
#ifdef CADREADER_HAVE_IGES
        case kIges: reader_ = std::make_unique<Impiges>(input_.get(), option1_, option2_); break;
#endif
        case kDxf: reader_ = std::make_unique<ImpDxf>(input_.get(), option1_, option2_); break;
        case kCadl: reader_ = std::make_unique<ImpCadl>(input_.get(), option1_, option2_); break;
        case kNone: return 1;
        default:
            SetError("Impf", 1);
            return 0;
    }
    // The output is the driver's from here on, whatever happens next.
    TakeOutput();
    if (const char* e = reader_->Error()) {
        error_ = e;
        return 0;
    }
    return 1;
}

// Moves the reader's raw pointers into the driver's owning members, while the reader's stores keep
// the same addresses. Call it once per reader: resetting a member to the pointer it already holds
// would free the object and leave the member pointing at it.
void ImportDriver::TakeOutput() {
    ImpStores& s = reader_->Stores();
    list_.reset(s.list);
    drawing_.reset(s.drawing);
    patterns_.reset(s.patterns);
}

// Zero means that there is more to read, and it is also the answer without a reader, so a loop on
// it needs a reader to end.
int ImportDriver::Step() { return reader_ ? reader_->Read() : 0; }

void ImportDriver::Finish() {
    if (!reader_) return;
    stores_ = reader_->Stores();
#ifdef CADREADER_HAVE_IGES
    // The cast holds because CreateReader makes an Impiges for exactly this type.
    if (type_ == kIges) static_cast<Impiges*>(reader_.get())->ReleaseSections();
#endif
}

// The reader's stores must be set too: WritePart copies them over stores_ again, and units set
// only in the copy would be lost.
void ImportDriver::SetUnits(int units) {
    if (reader_) reader_->Stores().units = units;
    stores_.units = units;
    if (writer_) writer_->SetModel(stores_);
}

// A missing reader is an error except for kNone, which writes from stores_ as they stand.
int ImportDriver::WritePart(int32_t value1, const std::string& path, int32_t value2) {
    if (!reader_ && type_ != kNone) return 0;
    writer_ = std::make_unique<PartFileWriter>(path, value1, value2, writerOption_);
    if (reader_) stores_ = reader_->Stores();
    if (list_) {
        // Kept as a member because stores_ holds only its plain address, and it refers to *list_,
        // which must outlive it.
        geometry_ = std::make_unique<GeomListGeometry>(*list_);
        stores_.geometry = geometry_.get();
    }
    writer_->SetModel(stores_);
    const bool ok = writer_->write_file();
    if (ok) written_ = true;
    return ok ? 1 : 0;
}

void ImportDriver::CloseInput() {
    if (input_) input_->Close();
}

// Users go before what they use: the writer and the reader before the input, geometry_ before the
// list it wraps. The stores are then reset so that no address of a freed object remains.
void ImportDriver::Release() {
    writer_.reset();
    reader_.reset();
    input_.reset();
    geometry_.reset();
    list_.reset();
    drawing_.reset();
    patterns_.reset();
    stores_ = ImpStores();
    if (tolerancesSet_) {
        floatgeom::KernelCoordTolerance = saved_[0];
        floatgeom::KernelCoordToleranceSquared = saved_[1];
        floatgeom::KernelAngleTolerance = saved_[2];
        floatgeom::ImportAngleTolerance = saved_[3];
        floatgeom::ImportCoordTolerance = saved_[4];
        tolerancesSet_ = false;
    }
}

ImportRun RunImportDriver(int type, const char* path, int option1, int option2, int32_t value1,
                          const std::string& destination, int32_t value2) {
    ImportRun run;
    // The largest drawing read, by format, checked before reading: DXF and
    // IGES text of 512 MB is past the records one drawing may hold, CADL's
    // statements of 64 MB likewise.
    const std::uint64_t bar = type == ImportDriver::kCadl ? std::uint64_t{64} << 20 : std::uint64_t{512} << 20;
    // The bar is 64 << 20 = 67,108,864 bytes for CADL and 536,870,912 for the other types.
    if (path && type != ImportDriver::kNone && !plat::WithinReadLimit(plat::MapPath(path), bar, &run.thrown)) return run;
    ImportDriver driver;
    if (!driver.Open(path, type, option1, option2, 0)) return run;
    ImpStores stores = driver.Stores();
    stores.units = 0;
    driver.SetStores(stores);
    // Passing the present import tolerances leaves those two as they are; the call is needed to
    // save the old values and to tighten the kernel's.
    driver.SetTolerances(floatgeom::ImportAngleTolerance, floatgeom::ImportCoordTolerance);
    if (!driver.CreateReader()) return run;
    // No reader for type 3: nothing would ever end the steps.
    if (type == ImportDriver::kNone) return run;
    try {
        // The reading happens in Step itself. The three kinds of thrown text below end up in
        // run.thrown, and the driver's destructor cleans up on the way out.
        while (driver.Step() == 0) {
        }
    } catch (const DxfFormatError& e) {
        run.thrown = e.text;
        return run;
    } catch (const char* text) {
        run.thrown = text ? text : "";
        return run;
    } catch (const std::string& text) {
        run.thrown = text;
        return run;
    }
    // A reader may fail while stepping too.
    if (driver.Reader() && driver.Reader()->Error()) return run;
    driver.Finish();
    driver.SetUnits(0);
    driver.WritePart(value1, destination, value2);
    driver.CloseInput();
    // The outcome of WritePart is taken from Written, so its return value is not needed above.
    run.result = driver.Error() || !driver.Written() ? 0 : 1;
    return run;
}

namespace {

// Holds the text thrown in the last run. It stays empty on the DrawPort road, where the reason is
// in the converter's LastError.
std::string& Thrown() {
    static std::string text;
    return text;
}

}  // namespace

const std::string& LastThrownText() { return Thrown(); }

namespace {

// What the reader left out goes to the calling program's error stream,
// whatever the result: a part written without it says so.
void SayWarnings(const char* path) {
    for (const std::string& w : ImpWarnings()) std::fprintf(stderr, "CadReader: %s: warning: %s\n", path, w.c_str());
    ResetImpWarnings();
}

}  // namespace

// The dimensions are cleared first, so that the host cannot take those of an earlier drawing after
// this call.
int ConvertWithOwnReaders(int type, const char* path, const char* destination) {
    DimensionList().Clear();
    Thrown().clear();
    if (type == ImportDriver::kDxf) {
        DrawPortLink& dp = DrawPort();
        // Without the library this pointer may be null. The conversion below then fails and
        // records the reason.
        if (dp.Loaded()) dp.setIsStoreSplineAlone(false);
        return TheConverter().ConvertDXFToPart(path, destination, false);
    }
    // Warnings are collected outside the driver, so any left from an earlier run would be printed
    // under this drawing's name.
    ResetImpWarnings();
    const ImportRun run = RunImportDriver(type, path, 1, 1, 1, Converter::Destination(path, destination, false), 0);
    Thrown() = run.thrown;
    SayWarnings(path);
    if (!run.thrown.empty()) std::fprintf(stderr, "CadReader: %s: %s\n", path, run.thrown.c_str());
    return run.result;
}

// The destination has no effect on where the file goes: Destination ignores it for a preview, and
// the other types pass null. Previews thus share the one name preview.prt.
int PreviewWithOwnReaders(int type, const char* path, const char* destination) {
    DimensionList().Clear();
    Thrown().clear();
    if (type == ImportDriver::kDxf) return TheConverter().ConvertDXFToPart(path, destination, true);
    ResetImpWarnings();
    const ImportRun run = RunImportDriver(type, path, 1, 1, 1, Converter::Destination(path, nullptr, true), 1);
    Thrown() = run.thrown;
    SayWarnings(path);
    // The preview tells the user why the drawing was refused.
    if (!run.thrown.empty()) win::MessageBox(nullptr, run.thrown.c_str(), nullptr, win::MB_OK);
    return run.result;
}

// Differs from the two above: DXF goes to the library's own reader here, both reader options are
// 0, the dimension list is left alone, and the part is written under the drawing's name in the
// default part folder.
int LoadWithOwnReaders(int type, const char* path) {
    Thrown().clear();
    ResetImpWarnings();
    const ImportRun run = RunImportDriver(type, path, 0, 0, 1, Converter::Destination(path, nullptr, false), 1);
    Thrown() = run.thrown;
    SayWarnings(path);
    // No window to show it in: the calling program's error stream says why.
    if (!run.thrown.empty()) std::fprintf(stderr, "CadReader: %s: %s\n", path, run.thrown.c_str());
    return run.result;
}

}  // namespace cadreader

/*
 * Holds one drawing from the opening of its file to its writing. An import goes through the
 * constructor, CreateReader, Step until it returns nonzero, and TakeResult, which moves the
 * reader's data into this object; Write then works on that data. A wireframe comes in through the
 * other constructor with its data complete and skips the reader. Failures are kept as text in the
 * error member, so the caller has to look there after each stage.
 */
#include "apps/import/core/Impf.h"

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpCadl.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpDxf.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/ImpOut.h"
#include "apps/import/readers/Impfile.h"
#include "apps/import/readers/Impiges.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/ImpTypes.h"
#include "platform/core/Paths.h"

namespace importer {

// A bad type or an input that cannot be opened does not throw. It leaves an error text, and
// CreateReader then refuses to go on.
Impf::Impf(const std::string& path, int type, int includeDimensions, int includeText, int startUnits)
    : type_(type), startUnits_(startUnits), includeDimensions_(includeDimensions), includeText_(includeText) {
    if (type < kTypeIges || type > kTypeCadl) {
        error_ = imp::ImpError("Impf", 1).Text();
        return;
    }
    input_ = std::make_unique<imp::Impfile>(plat::MapPath(path).string());
    if (input_->Status() != imp::Impfile::kOk) error_ = input_->Error();
    // Covers an input that failed without giving a text; otherwise the error would stay empty and
    // the failure would pass unnoticed.
    if (error_.empty() && input_->Status() != imp::Impfile::kOk) error_ = imp::ImpError("Impf", 1).Text();
}

// The result holds plain pointers to the two objects owned here, so it is valid only as long as
// they are. Marking it as taken makes a later TakeResult do nothing.
Impf::Impf(std::unique_ptr<imp::GeomList> elements, std::unique_ptr<imp::ImpLayerMap> layers, int startUnits)
    : type_(kTypeWireframe), startUnits_(startUnits), elements_(std::move(elements)), layers_(std::move(layers)) {
    result_.SetUnits(kUnitsWireframe);
    result_.SetGeometry(elements_.get());
    result_.SetLayers(layers_.get());
    taken_ = true;
}

Impf::~Impf() {
    // The reader may point into the input: it goes first.
    reader_.reset();
    input_.reset();
}

// The two values change places: the function called takes the coordinate tolerance first.
void Impf::SetTolerances(double angle, double coord) { imp::SetTolerances(coord, angle); }

bool Impf::CreateReader() {
    if (!input_ || HasError()) return false;
    // The fatal state lies outside this object, so one left by an earlier import would make this
    // one fail at once.
    imp::ClearImportFatal();
    switch (type_) {
    case kTypeIges: reader_ = std::make_unique<imp::Impiges>(input_.get(), includeDimensions_, includeText_); break;
    case kTypeDxf: reader_ = std::make_unique<imp::ImpDxf>(input_.get(), includeDimensions_, includeText_); break;
    // Only CADL can arrive here: the constructor sets an error for types out of range, and a
    // wireframe has no input.
    default: reader_ = std::make_unique<imp::ImpCadl>(input_.get(), includeDimensions_, includeText_); break;
    }
    if (reader_->HasStatus()) {
        error_ = reader_->Status();
        return false;
    }
    if (imp::ImportFatal()) {
        fatal_ = true;
        error_ = imp::ImpError("Impf", imp::FatalCode()).Text();
        return false;
    }
    return true;
}

// Takes effect only after CreateReader and only for DXF; with another reader, or none, the cast
// gives null and the call does nothing.
void Impf::SetBulgeFactor(double factor) {
    if (auto* dxf = dynamic_cast<imp::ImpDxf*>(reader_.get())) dxf->SetTolerance(factor);
}

// Nonzero ends the caller's loop, and it comes back for a failure as well as for the end of the
// file, so the error must be checked afterwards. A fatal error is tested first and wins over the
// reader's status.
int Impf::Step() {
    if (!reader_) return 1;
    const int done = reader_->Read();
    if (imp::ImportFatal()) {
        fatal_ = true;
        error_ = imp::ImpError("Impf", imp::FatalCode()).Text();
        return 1;
    }
    if (reader_->HasStatus()) {
        error_ = reader_->Status();
        return 1;
    }
    return done;
}

std::string Impf::EntityName() const {
    std::string name;
    if (reader_) reader_->EntityName(name);
    return name;
}

void Impf::TakeResult() {
    // A second pass would take from a reader that has already handed over its data and would
    // replace what is owned here.
    if (taken_ || !reader_) return;
    taken_ = true;
    result_ = *reader_->Result();
    const imp::ImpLayerMap* layers = nullptr;
    if (auto* dxf = dynamic_cast<imp::ImpDxf*>(reader_.get())) {
        elements_ = dxf->TakeGeometry();
        items_ = dxf->TakeDrawing();
        blocks_ = dxf->TakeBlocks();
        layers = dxf->Layers();
    } else if (auto* cadl = dynamic_cast<imp::ImpCadl*>(reader_.get())) {
        elements_ = cadl->TakeGeometry();
        items_ = cadl->TakeDrawing();
        blocks_ = cadl->TakeBlocks();
        layers = cadl->Layers();
    } else if (auto* iges = dynamic_cast<imp::Impiges*>(reader_.get())) {
        elements_ = iges->TakeGeometry();
        items_ = iges->TakeDrawing();
        blocks_ = iges->TakeBlocks();
        layers = iges->Layers();
        iges->ReleaseDirectory();
    }
    // The window switches layers on its own copy; the reader keeps its map.
    layers_ = std::make_unique<imp::ImpLayerMap>(layers ? *layers : imp::ImpLayerMap(30));
    // The copied result still has the reader's pointers, so all four are set to the objects now
    // owned here.
    result_.SetGeometry(elements_.get());
    result_.SetDrawing(items_.get());
    result_.SetLayers(layers_.get());
    result_.SetBlocks(blocks_.get());
}

void Impf::CloseInput() {
    if (reader_) reader_->CloseInput();
}

bool Impf::Write(int fileType, const std::string& path, int groupPatterns) {
    written_ = 0;
    if (!result_.Geometry()) {
        error_ = imp::ImpError("Impf", 4).Text();
        return false;
    }
    imp::ImpOut writer(plat::MapPath(path).string(), fileType == 1 ? imp::ImpOut::kBinary : imp::ImpOut::kText,
                       groupPatterns);
    // The writer converts millimetres to inches; a wireframe is in inches.
    ImportResult r = result_;
    // Only the copy is changed: any unit code other than 1 is written as 0, and the drawing keeps
    // its own.
    if (r.Units() != 1) r.SetUnits(0);
    writer.SetResult(r);
    // The writer's text replaces any earlier error, so a successful write also clears it. After a
    // failure the written flag stays 0, as set at the start.
    error_ = writer.Write(1);
    if (!error_.empty()) return false;
    recordsWritten_ = writer.RecordsWritten();
    written_ = 1;
    return true;
}

}  // namespace importer

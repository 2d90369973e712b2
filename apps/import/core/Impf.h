// Impf: one imported drawing. It opens the input, creates the reader of the
// drawing's type, steps it, then keeps what the reader handed on (element
// list, annotation items, layer table, block list) and writes it through
// ImpOut: the wireframe text file for a 3-D drawing, the binary import file
// for a 2-D one. A wireframe loaded from a file is an Impf without reader.
#pragma once

#include <memory>
#include <string>

#include "apps/import/readers/Imptask.h"

namespace imp {
class GeomList;
class ImpDrawing;
class ImpLayerMap;
class ImpBlocks;
class Impfile;
}  // namespace imp

namespace importer {

// The record the readers, the driver and the writer pass on.
using ImportResult = imp::ImpResult;

inline constexpr int kTypeIges = 0;
inline constexpr int kTypeDxf = 1;
inline constexpr int kTypeCadl = 2;
inline constexpr int kTypeWireframe = 3;

// The unit word of a loaded wireframe.
inline constexpr int kUnitsWireframe = 10;

class Impf {
public:
    // Opens the input; Error() tells when it could not.
    Impf(const std::string& path, int type, int includeDimensions, int includeText, int startUnits);
    // A loaded wireframe: the list and its one-layer table become the result.
    Impf(std::unique_ptr<imp::GeomList> elements, std::unique_ptr<imp::ImpLayerMap> layers, int startUnits);
    ~Impf();
    Impf(const Impf&) = delete;
    Impf& operator=(const Impf&) = delete;

    // Empty when there is no error.
    const std::string& Error() const { return error_; }
    bool HasError() const { return !error_.empty(); }
    int Type() const { return type_; }
    int StartUnits() const { return startUnits_; }

    // The importer's tolerances, read by the readers and the writer.
    void SetTolerances(double angle, double coord);
    // Creates the reader of the type; false (with the error) when it cannot.
    bool CreateReader();
    // The DXF reader's bulge factor, in the drawing's unit.
    void SetBulgeFactor(double factor);
    // One step: 1 when the drawing is finished, or when the reader failed
    // (fatally or with its own error; Fatal() tells which and Error() says why).
    int Step();
    bool Fatal() const { return fatal_; }
    // The entity type the last step handled ("" when none).
    std::string EntityName() const;
    // Takes over the reader's result (once; later calls do nothing).
    void TakeResult();
    void CloseInput();

    const ImportResult& Result() const { return result_; }
    void StampUnits(int units) { result_.SetUnits(units); }
    imp::GeomList* Elements() const { return result_.Geometry(); }
    imp::ImpDrawing* Items() const { return result_.Drawing(); }
    imp::ImpLayerMap* Layers() const { return result_.Layers(); }
    imp::ImpBlocks* Blocks() const { return result_.Blocks(); }

    // Writes the file of the type (3-D text, 2-D binary). True on success;
    // else Error() holds the writer's message.
    bool Write(int fileType, const std::string& path, int groupPatterns);
    int Written() const { return written_; }
    long RecordsWritten() const { return recordsWritten_; }

private:
    int type_;
    int startUnits_;
    std::string error_;
    ImportResult result_;
    std::unique_ptr<imp::Impfile> input_;
    std::unique_ptr<imp::Imptask> reader_;
    std::unique_ptr<imp::GeomList> elements_;
    std::unique_ptr<imp::ImpDrawing> items_;
    std::unique_ptr<imp::ImpLayerMap> layers_;
    std::unique_ptr<imp::ImpBlocks> blocks_;
    int includeDimensions_ = 1;
    int includeText_ = 1;
    bool taken_ = false;
    bool fatal_ = false;
    int written_ = 0;
    long recordsWritten_ = 0;
};

}  // namespace importer

// The reader of IGES drawings (fixed 80-column ASCII form). Construction
// reads the Global and Directory sections and the transformation
// matrices; each Read converts one independent entity into the stores:
// curves and points into the geometry list, annotations into the
// annotation store, levels into the level map, named groups into the
// block list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/cadreader/readers/IgesConverter.h"
#include "exchange/cadreader/readers/IgesIndex.h"
#include "exchange/cadreader/readers/ImpStores.h"
#include "exchange/cadreader/readers/Impfile.h"
#include "exchange/cadreader/readers/Imptask.h"

namespace cadreader {

class Impiges : public Imptask {
public:
    // `dimensions` and `notes`: which annotations are wanted.
    Impiges(Impfile* file, int dimensions, int notes);
    ~Impiges() override;
    Impiges(const Impiges&) = delete;
    Impiges& operator=(const Impiges&) = delete;

    // 0 while entities remain, 1 when the conversion is complete (or the
    // reader holds an error).
    int Read() override;
    // The name of the type of the entry under conversion ("" for types
    // without one); ItemName is the same for the driver.
    void EntityName(char* buffer) const;
    int ItemName(char* buffer) override;

    // The code of the error (0 none); its text is Error(). Stores() holds
    // units, list, annotation store (null without annotations wanted),
    // level map and block list, no patterns; the list and the annotation
    // store go to whoever takes the stores (the import driver frees them),
    // the level map and the block list stay the reader's.
    int ErrorCode() const { return errorCode_; }
    // Frees the sections kept for the conversion.
    void ReleaseSections();

    const IgesGlobal& Global() const { return global_; }
    // The transformation matrices read (entities 124).
    int MatrixCount() const { return converter_ ? static_cast<int>(converter_->Matrices().size()) : 0; }
    IgesDirectory* Directory() { return directory_.get(); }

private:
    void Fail(const char* module, int code);
    bool ReadLines();
    bool ReadGlobal();
    // Counts the entries of kinds no list reads and the curves that depend
    // on another entity, for the message of an empty part.
    void CountShapes();

    int dimensions_, notes_;
    long otherShapes_ = 0, dependent_ = 0;
    IgesGlobal global_;
    std::vector<std::string> globalLines_, directoryLines_, parameterLines_;
    IgesParams reader_;
    std::unique_ptr<IgesDirectory> directory_;
    std::unique_ptr<IgesConverter> converter_;
    std::unique_ptr<ImpBlocks> blocks_;
    int errorCode_ = 0;
    bool done_ = false;
    bool sawTerminate_ = false;  // the T line every whole file ends with
};

}  // namespace cadreader

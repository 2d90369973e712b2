#include "exchange/cadreader/readers/IgesConverter.h"

#include "exchange/cadreader/annotation/ImpIDim.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/ImpItem.h"
#include "exchange/floatgeom/Tolerances.h"

namespace cadreader {

IgesConverter::IgesConverter(const IgesGlobal& global, IgesDirectory& directory, IgesParams& reader)
    : global_(global), directory_(directory), reader_(reader) {
    LoadMatrices();
    index_.Build(directory_, matrices_);
    list_ = new floatgeom::GeomList();
    if (directory_.List(kIgesAnnotation)) drawing_ = NewIgesDrawing();
    blocks_ = std::make_unique<ImpBlocks>();
    stores_.units = global_.units;
    stores_.list = list_;
    stores_.drawing = drawing_;
    stores_.levels = &directory_.Levels();
    stores_.blocks = blocks_.get();
    index_.top = list_;
}

IgesConverter::~IgesConverter() = default;

void IgesConverter::LoadMatrices() {
    std::vector<IgesEntry>* list = directory_.List(kIgesMatrix);
    if (!list) return;
    matrices_.reserve(list->size());
    for (const IgesEntry& e : *list) {
        IgesMatrix m;
        m.sequence = e.sequence;
        m.matrixPointer = e.matrixPointer;
        if (reader_.Open(e.parameterPointer, e.parameterLines, e.sequence)) {
            reader_.Integer();
            float v[12];
            for (float& x : v) x = static_cast<float>(reader_.Real());
            // R11 R12 R13 T1 R21 R22 R23 T2 R31 R32 R33 T3
            m.transform.Set(v[0], v[1], v[2], v[4], v[5], v[6], v[8], v[9], v[10], v[3], v[7], v[11], e.form);
        }
        matrices_.push_back(std::move(m));
    }
    directory_.DropMatrices();
}

bool IgesConverter::NextEntry(std::vector<IgesEntry>* list) {
    if (!list) return false;
    while (position_ <= list->size()) {
        current_ = (*list)[position_ - 1];
        if (current_.subordinate == 0) return true;
        ++position_;
    }
    return false;
}

int IgesConverter::Step() {
    if (step_ == 0) {
        step_ = 1;
        position_ = 1;
    }
    static const int kinds[6] = {0, kIgesGeometry, kIgesInstance, kIgesAssociativity, kIgesAnnotation, kIgesDefinition};
    while (step_ >= 1 && step_ <= 5) {
        if (index_.Exhausted() || reader_.FormatError()) {
            step_ = 6;
            break;
        }
        std::vector<IgesEntry>* list = directory_.List(kinds[step_]);
        if (!NextEntry(list)) {
            ++step_;
            position_ = 1;
            continue;
        }
        if (index_.Enter(current_.sequence)) {
            const int trips = floatgeom::MathErrorCount();
            const int records = list_->GetCount();
            switch (step_) {
                case 1: ImpIGeom(reader_, global_, current_, index_, &stores_, floatgeom::CHAIN_SINGLE).Convert(); break;
                case 2: ImpISfi(reader_, global_, current_, index_, &stores_).Convert(); break;
                case 3: ImpIAsI(reader_, global_, current_, index_, &stores_).Convert(); break;
                case 4: ImpIDim(reader_, global_, current_, index_, &stores_).Convert(); break;
                case 5: ImpISf(reader_, global_, current_, index_, &stores_).Convert(); break;
                default: break;
            }
            index_.Leave(current_.sequence);
            // A math guard that trips means a degenerate entity: what it
            // drew (if anything) is not what the file describes.
            if (floatgeom::MathErrorCount() != trips)
                ReportImpWarning("entity " + std::to_string(current_.sequence) + " (type " +
                                 std::to_string(current_.type) + "): degenerate geometry" +
                                 (list_->GetCount() == records ? ", left out" : ""));
        }
        ++position_;
        return 1;
    }
    list_->EndChain();
    return 0;
}

}  // namespace cadreader

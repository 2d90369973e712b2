// ModelCursor: current records, buffers and staged geometry ids.
#include "apps/sheetsolver/model/ModelCursor.h"

// Pairs an id with a record buffer for each of tables 1, 2 and 4. Bind first drops the old pairing
// through Release, then points either at the caller's buffer or at a member of the cursor that it
// has just emptied. Ids can also be set alone, leaving the buffers as they are, whereas a getter
// that finds no buffer binds one and so puts that table's id back to 0. The staged geometry ids
// stand apart: neither binding nor releasing touches them.
ModelCursor::ModelCursor(int withBuffers) {
    if (withBuffers) {
        Bind(1, 0, nullptr);
        Bind(2, 0, nullptr);
        Bind(4, 0, nullptr);
    }
}

ModelCursor::ModelCursor(int table, std::int32_t id, void* buffer) { Bind(table, id, buffer); }

ModelCursor::~ModelCursor() { ReleaseAll(); }

// A borrowed buffer is reached through a plain cast and is not copied, so it must be of the
// table's own buffer type and outlive its use here. Table 3 is refused, although HasBuffer and
// IdSlot take it for the figure.
int ModelCursor::Bind(int table, std::int32_t id, void* buffer) {
    if (table != 1 && table != 2 && table != 4) return 0;
    Release(table);
    switch (table) {
    case 1:
        if (!buffer) {
            // Emptied at each bind, or fields of the record held before would show through in the
            // new one.
            ownElement_ = ElementBuffer();
            owned_ |= 1u;
        }
        elementBuf_ = buffer ? static_cast<ElementBuffer*>(buffer) : &ownElement_;
        element_ = id;
        break;
    case 2:
        if (!buffer) {
            ownFigure_ = FigureBuffer();
            owned_ |= 2u;
        }
        figureBuf_ = buffer ? static_cast<FigureBuffer*>(buffer) : &ownFigure_;
        figure_ = id;
        break;
    default:
        if (!buffer) {
            ownFlange_ = FlangeBuffer();
            owned_ |= 4u;
        }
        flangeBuf_ = buffer ? static_cast<FlangeBuffer*>(buffer) : &ownFlange_;
        flange_ = id;
        break;
    }
    return 1;
}

int ModelCursor::Release(int table) {
    switch (table) {
    case 1:
        owned_ &= ~1u;
        elementBuf_ = nullptr;
        element_ = 0;
        return 1;
    case 2:
        owned_ &= ~2u;
        figureBuf_ = nullptr;
        figure_ = 0;
        return 1;
    case 4:
        owned_ &= ~4u;
        flangeBuf_ = nullptr;
        flange_ = 0;
        return 1;
    default:
        return 0;
    }
}

void ModelCursor::ReleaseAll() {
    Release(1);
    Release(2);
    Release(4);
}

bool ModelCursor::HasBuffer(int table) const {
    switch (table) {
    case 1: return elementBuf_ != nullptr;
    case 2:
    case 3: return figureBuf_ != nullptr;
    case 4: return flangeBuf_ != nullptr;
    default: return false;
    }
}

void ModelCursor::SetIds(std::int32_t element, std::int32_t figure, std::int32_t flange) {
    element_ = element;
    figure_ = figure;
    flange_ = flange;
}

void ModelCursor::SetIdsFrom(const std::int32_t* element, const std::int32_t* figure, const std::int32_t* flange) {
    if (element) element_ = *element;
    if (figure) figure_ = *figure;
    if (flange) flange_ = *flange;
}

void ModelCursor::GetIds(std::int32_t* element, std::int32_t* figure, std::int32_t* flange) const {
    if (element) *element = element_;
    if (figure) *figure = figure_;
    if (flange) *flange = flange_;
}

void ModelCursor::SetGeometryIds(std::int32_t start, std::int32_t centre, std::int32_t end) {
    geoStart_ = start;
    geoCentre_ = centre;
    geoEnd_ = end;
}

void ModelCursor::SetGeometryIdsFrom(const std::int32_t* start, const std::int32_t* centre, const std::int32_t* end) {
    if (start) geoStart_ = *start;
    if (centre) geoCentre_ = *centre;
    if (end) geoEnd_ = *end;
}

void ModelCursor::GetGeometryIds(std::int32_t* start, std::int32_t* centre, std::int32_t* end) const {
    if (start) *start = geoStart_;
    if (centre) *centre = geoCentre_;
    if (end) *end = geoEnd_;
}

// A missing buffer is made by its getter, which zeroes that table's id; where a buffer may be
// absent, set the ids after loading, not before.
void ModelCursor::LoadRecords(const ElementRecord* element, const FigureRecord* figure, const FlangeRecord* flange) {
    if (element) GetElementBuffer()->Load(element->Data());
    if (figure) GetFigureBuffer()->Load(figure->Data());
    if (flange) GetFlangeBuffer()->Load(flange->Data());
}

// Makes no buffers: where one is missing, the target record keeps what it held.
void ModelCursor::CopyRecords(ElementRecord* element, FigureRecord* figure, FlangeRecord* flange) const {
    if (element && elementBuf_) element->Load(elementBuf_->Data());
    if (figure && figureBuf_) figure->Load(figureBuf_->Data());
    if (flange && flangeBuf_) flange->Load(flangeBuf_->Data());
}

// Asks from the innermost record outwards. An open record is enough; a stored element or figure
// counts only when its buffered record has a parent. Element -5 with parent index 0 therefore
// leaves the answer to the figure, and a stored flange, say -2, gives 0.
int ModelCursor::HasInsertionPoint() {
    if (element_ != 0 && (element_ > 0 || GetElementBuffer()->Parent().Index() != 0)) return 1;
    if (figure_ != 0 && (figure_ > 0 || GetFigureBuffer()->Parent().Index() != 0)) return 1;
    return flange_ > 0 ? 1 : 0;
}

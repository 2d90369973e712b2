// ModelCursor: the current FLANGE, FIGURE and ELEMENT of a model database,
// each with a record buffer, and the GEOMETRY ids staged for the current
// element. A current id is positive while its record is open (a new record
// goes inside it), negative once stored (a new record goes after it), 0 for
// none. Buffers are the cursor's own or borrowed from the caller.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"

class ModelCursor {
public:
    explicit ModelCursor(int withBuffers = 0);
    // A cursor bound to one record (table 1, 2 or 4).
    ModelCursor(int table, std::int32_t id, void* buffer);
    ~ModelCursor();
    ModelCursor(const ModelCursor&) = delete;
    ModelCursor& operator=(const ModelCursor&) = delete;

    // A given buffer is borrowed, null makes an owned one; 0 for other tables.
    int Bind(int table, std::int32_t id, void* buffer);
    int Release(int table);
    void ReleaseAll();

    // Made on demand (the table's id then becomes 0). Inline, as IdSlot:
    // record access asks for them at every read and write.
    ElementBuffer* GetElementBuffer() {
        if (!elementBuf_) Bind(1, 0, nullptr);
        return elementBuf_;
    }
    FigureBuffer* GetFigureBuffer() {
        if (!figureBuf_) Bind(2, 0, nullptr);
        return figureBuf_;
    }
    FlangeBuffer* GetFlangeBuffer() {
        if (!flangeBuf_) Bind(4, 0, nullptr);
        return flangeBuf_;
    }
    ElementRecord* Element() { return GetElementBuffer(); }
    FigureRecord* Figure() { return GetFigureBuffer(); }
    FlangeRecord* Flange() { return GetFlangeBuffer(); }
    bool HasBuffer(int table) const;

    std::int32_t ElementId() const { return element_; }
    std::int32_t FigureId() const { return figure_; }
    std::int32_t FlangeId() const { return flange_; }
    void SetIds(std::int32_t element, std::int32_t figure, std::int32_t flange);
    void SetIdsFrom(const std::int32_t* element, const std::int32_t* figure, const std::int32_t* flange);
    void GetIds(std::int32_t* element, std::int32_t* figure, std::int32_t* flange) const;
    // The slot of a table's current id (1, 2/3, 4), null for others.
    std::int32_t* IdSlot(int table) {
        switch (table) {
        case 1: return &element_;
        case 2:
        case 3: return &figure_;
        case 4: return &flange_;
        default: return nullptr;
        }
    }

    void SetGeometryIds(std::int32_t start, std::int32_t centre, std::int32_t end);
    void SetGeometryIdsFrom(const std::int32_t* start, const std::int32_t* centre, const std::int32_t* end);
    void GetGeometryIds(std::int32_t* start, std::int32_t* centre, std::int32_t* end) const;

    void LoadRecords(const ElementRecord* element, const FigureRecord* figure, const FlangeRecord* flange);
    void CopyRecords(ElementRecord* element, FigureRecord* figure, FlangeRecord* flange) const;

    int HasInsertionPoint();

private:
    unsigned owned_ = 0;  // bit 0 element, bit 1 figure, bit 2 flange
    std::int32_t flange_ = 0;
    std::int32_t figure_ = 0;
    std::int32_t element_ = 0;
    std::int32_t geoStart_ = 0;
    std::int32_t geoCentre_ = 0;
    std::int32_t geoEnd_ = 0;
    FlangeBuffer* flangeBuf_ = nullptr;
    FigureBuffer* figureBuf_ = nullptr;
    ElementBuffer* elementBuf_ = nullptr;
    // The cursor's own buffers, made empty each time one is bound: a cursor
    // is made for most record accesses, and its buffers cost no allocation.
    FlangeBuffer ownFlange_;
    FigureBuffer ownFigure_;
    ElementBuffer ownElement_;
};

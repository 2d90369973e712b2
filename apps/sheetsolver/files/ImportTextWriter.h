// ImportTextWriter: writes the 3D part, or its flat pattern, as records of
// the wireframe text file (.imp). In the 3D part every figure becomes a
// chain (3 first, 4 inside, 5 last; arcs are always 2), every element
// outside a figure a record of its own. In the flat pattern thickness lines
// are left out, a polyline figure is written as the one entity it fits when
// it fits one, and every other line and arc is written on its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity3d.h"

class PartModel;

namespace sheetfiles {

class ImportTextWriter : public ModelVisitor {
public:
    ImportTextWriter(PartModel* model, std::FILE* file, int flat);

    void Write();
    // -1 once a write failed (nothing further is written), else 0.
    int Status() const { return status_; }
    // Why the part could not be written whole: the element that would have
    // been left out; empty when the failure was the file's.
    const std::string& Problem() const { return problem_; }

    int VisitElement(ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;

private:
    void WriteModel();
    void WriteFlat();
    void WriteEntity(const Entity3d* entity);
    void Fail(std::int32_t id, const char* why);

    PartModel* model_;
    std::FILE* file_;
    int flat_;
    std::optional<Entity3d> pending_;
    // 0 alone, 3 first of a chain, 4 inside, 5 last: the record types.
    int state_ = 0;
    int status_ = 0;
    std::string problem_;
    // Whether an element is still to be written: it was not, nor (in the
    // flanges) an element of the same geometry.
    bool Fresh(std::int32_t id, const Entity3d& e);

    // The elements written so far, by id and by their ends (and centre).
    std::set<std::int32_t> written_;
    std::set<std::string> shapes_;
    // Walking the flanges of an unfolded part.
    bool inFlanges_ = false;
};

}  // namespace sheetfiles

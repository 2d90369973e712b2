// One CADL statement read through its fields: the geometry statements
// (LINE, VLINE, ARC, CIRCLE, CONIC, POINT, VPOINT, POLYLINE, POLYGON,
// SPLINE), the annotation statements (NOTE/TEXT, LEADER, WITNESS, LABEL,
// GENDIM) and the tables (VIEW, ARRAY, GROUP). The modal values (level,
// font, view) come from the state and go back to it when the statement
// ends.
#pragma once

#include <memory>
#include <string>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/readers/CadlState.h"
#include "exchange/cadreader/readers/ImpStores.h"
#include "lib/cadlformat/CadlFormat.h"

namespace cadreader {

class CadlStatement {
public:
    CadlStatement(cadlformat::CadlFields& fields, CadlState& state, ImpStores& stores);
    ~CadlStatement();
    CadlStatement(const CadlStatement&) = delete;
    CadlStatement& operator=(const CadlStatement&) = delete;

    void ReadGeometry(int code);
    void ReadAnnotation(int code);

private:
    // The seven attribute fields; the line style of the font.
    int ReadLineAttributes();
    // A view field: a present, nonzero number becomes the current view; the
    // transform follows the current view.
    void ReadViewField();
    void ReadLevelField();
    const floatgeom::Transform3d* View() const {
        return view_.Type() == floatgeom::kVoidAll ? nullptr : &view_;
    }
    void Hand(floatgeom::GeomList& elements);
    void AddLine(floatgeom::GeomList& list, const floatgeom::Point3d& a, const floatgeom::Point3d& b, int style);

    std::unique_ptr<NoteList> ReadNote(int standalone);
    std::unique_ptr<LeaderRec> ReadLeader(int standalone, bool label, std::unique_ptr<NoteList>& notes);
    std::unique_ptr<WitnessLineRec> ReadWitness();
    void ReadGendim(ImpDrawing& d);
    void ReadViewStatement();
    void ReadArray();
    void ReadGroup();

    cadlformat::CadlFields& f_;
    CadlState& state_;
    ImpStores& stores_;
    floatgeom::Transform3d view_;
    int level_, font_, viewNumber_;
    float width_;
    int group_ = 0, sub_ = 0;
};

}  // namespace cadreader

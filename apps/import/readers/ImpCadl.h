// ImpCadl: the reader of CADL drawings: statements of a keyword and comma-
// separated fields, one statement per line or run on over the following
// lines. The input is first copied into a work file (made exclusively in the
// user's temporary folder, removed with the reader) with a line of thirty
// commas in front of every statement and at the end, so that a statement
// with fewer fields than its conversion asks for reads empty fields instead
// of the next statement. Each Read step converts one statement line:
// geometry into the result's list, annotation into its drawing, views,
// arrays and group names into the reader's tables; the last step resolves
// the groups into named blocks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/import/readers/ImpIConv.h"
#include "apps/import/readers/ImpItems.h"
#include "apps/import/readers/Imptask.h"
#include "lib/cadlformat/CadlFormat.h"
#include "lib/geometry/Transform3d.h"

namespace imp {

class GeomList;
class ImpDrawing;
class ImpLayerMap;
class ImpBlocks;

// Statement kinds of the keyword table.
enum ImpCKind { NoStatement = 0, Geometry = 1, Annotation = 2, Ignored = 3 };
// The keyword's code (0 none) and kind, by the start of the text, ignoring case.
int ImpCCode(const std::string& text, int& kind);

// One named array of numbers.
class ImpCArray {
public:
    ImpCArray(std::string name, int rowLength) : name_(std::move(name)), rowLength_(rowLength) {}
    void Append(double v) { values_.push_back(v); }
    // The value at rowLength * i + j; 0.0 past the stored values.
    double At(long i, long j) const;
    int Count() const { return static_cast<int>(values_.size()); }
    const std::string& Name() const { return name_; }
    const std::vector<double>& Values() const { return values_; }

private:
    std::string name_;
    int rowLength_;
    std::vector<double> values_;
};

class ImpCAl {
public:
    void Add(const ImpCArray& a);
    // A copy (row length 1) of the array of that name defined last; null
    // when none.
    std::unique_ptr<ImpCArray> Find(const std::string& name) const;

private:
    std::vector<ImpCArray> arrays_;
};

class ImpCGroups {
public:
    // The first name given to a group number stays.
    void Define(const std::string& name, int group);
    // The group's name; empty and false when it has none.
    bool Name(int group, std::string& out) const;
    // Copies the records of source to the end of target and records their
    // range for the group and member.
    void Append(int group, int member, GeomList& target, GeomList& source);
    bool HasGroups() const { return hasGroups_; }
    // The list reordered: each (group, member) pair's elements together, in
    // the order of their first statement (a block "NAME:member" each when
    // the group has a name), then the ungrouped elements.
    std::unique_ptr<GeomList> Resolve(GeomList& list, ImpBlocks* blocks);

private:
    struct Range {
        int group, member, first, count;
        bool taken;
    };
    std::vector<std::pair<int, std::string>> names_;
    std::vector<Range> ranges_;
    bool hasGroups_ = false;
};

class ImpCState {
public:
    static constexpr int kViews = 1000;
    ImpCState(int layer, int lineFont, int weight, int view);
    ~ImpCState();
    // The rotation of view n (the identity for 0, an unknown view or one
    // outside the table); 1 when a record was found.
    int ViewTransform(int n, Transform3d& out) const;
    void AddView(const ImpIMatrix& record);
    void AddArray(const ImpCArray& a) { arrays_.Add(a); }
    std::unique_ptr<ImpCArray> FindArray(const std::string& name) const { return arrays_.Find(name); }
    void DefineGroup(const std::string& name, int group) { groups_.Define(name, group); }
    void AppendElements(int group, int member, GeomList& target, GeomList& source) {
        groups_.Append(group, member, target, source);
    }
    // An empty list for a statement's elements (one list, reused: a drawing
    // of many statements makes no list per statement).
    GeomList& Scratch();
    ImpCGroups& Groups() { return groups_; }

    int layer, lineFont, weight, view;

private:
    std::vector<ImpIMatrix> views_;
    std::vector<int> viewTable_;
    std::unique_ptr<GeomList> scratch_;
    ImpCAl arrays_;
    ImpCGroups groups_;
};

// The fields of the work file: comma-separated, running on over line ends.
using ImpCFields = cadlformat::CadlFields;

class ImpCStatement {
public:
    ImpCStatement(ImpCFields& f, ImpCState& state, ImpResult& result);
    ~ImpCStatement();
    ImpCStatement(const ImpCStatement&) = delete;
    ImpCStatement& operator=(const ImpCStatement&) = delete;
    // The seven attribute fields; returns the line style of the font.
    int ReadAttributes();
    // A view field: a non-zero value becomes the modal view; the transform
    // follows the modal view.
    void ReadView();

protected:
    const Transform3d* Placement() const { return transform_.Type() == VOIDALL_TM ? nullptr : &transform_; }

    ImpCFields& f_;
    ImpCState& state_;
    ImpResult& result_;
    Transform3d transform_;
    int layer_, view_, lineFont_, weight_;
    int group_ = 0, member_ = 0;
};

class ImpCGeometry : public ImpCStatement {
public:
    using ImpCStatement::ImpCStatement;
    int Convert(int code);

private:
    void Hand(GeomList& temp);
};

class ImpCAnnotation : public ImpCStatement {
public:
    using ImpCStatement::ImpCStatement;
    int Convert(int code);

private:
    bool ReadNote(int standAlone, NoteList& out);
    std::unique_ptr<PlacedPolyline3d> ReadLeader(int standAlone, NoteList& notes);
    std::unique_ptr<Polyline3d> ReadWitness(int standAlone);
    int ReadDimension(ImpDrawing& d);
    // The VIEW statement.
    void ReadViewStatement();
    void ReadArray();
    void ReadGroup();
};

class ImpCadl : public Imptask {
public:
    ImpCadl(Impfile* input, int includeDimensions, int includeText);
    ~ImpCadl() override;

    int Read() override;
    void EntityName(std::string& out) const override { out = entityName_; }

    std::unique_ptr<GeomList> TakeGeometry();
    std::unique_ptr<ImpDrawing> TakeDrawing();
    std::unique_ptr<ImpBlocks> TakeBlocks();
    const ImpLayerMap* Layers() const { return layers_.get(); }
    const std::string& WorkFileName() const { return workFileName_; }

private:
    // True when the file does not end with a line end (an empty one too).
    static bool EndsInsideAStatement(const std::string& path);
    // The statement the file was cut in, left out; empty when it ends whole.
    std::string cutStatement_;
    // The file is empty or ends inside a statement.
    bool cutShort_ = false;
    // The work-file copy; error 0, 2 or 4.
    bool MakeWorkFile(int& error);

    int kind_ = NoStatement;
    std::string entityName_;
    std::string workFileName_;
    std::unique_ptr<ImpCFields> fields_;
    std::unique_ptr<ImpCState> state_;
    std::unique_ptr<GeomList> geometry_;
    std::unique_ptr<ImpDrawing> drawing_;
    std::unique_ptr<ImpLayerMap> layers_;
    std::unique_ptr<ImpBlocks> blocks_;
    bool finished_ = false;
};

}  // namespace imp

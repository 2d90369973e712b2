// What a CADL drawing's later statements refer to: the views (numbered
// rotations from view to model coordinates), the named value arrays, the
// group names and the group membership of every stored entity, and the
// modal values that carry from statement to statement. At the end the
// membership rebuilds the geometry list in group order, each named group
// becoming a named group "NAME:sub" of the block list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/floatgeom/GeomList.h"

namespace cadreader {

class ImpBlocks;

class CadlState {
public:
    static constexpr int kViews = 1000;

    CadlState();

    // View 0, a number outside 0..999 and an undefined view: the identity.
    void LoadView(int number, floatgeom::Transform3d& transform) const;
    // The rows r11 r12 r13, r21 ... of view `number` (outside 0..999: ignored).
    void StoreView(int number, const float rows[9]);

    // The values of the array of that name stored last (case counts); null
    // when none.
    const std::vector<float>* FindArray(const std::string& name) const;
    void StoreArray(const std::string& name, std::vector<float> values);

    // The first name given to a number stays; an empty name is one blank.
    void DefineGroup(const std::string& name, int group);
    // Empty when the group has no name.
    std::string GroupName(int group) const;

    // Appends the statement's elements to the output and records their
    // records' range with the group and sub-number.
    void AddEntity(int group, int sub, floatgeom::GeomList& output, floatgeom::GeomList& elements);
    // The output rebuilt in group order: every (group, sub-number) block
    // together in the order of its first statement (a named group of the
    // block list when the group has a name), then the ungrouped entities.
    // The list keeps its identity; only its records are rearranged.
    void Regroup(floatgeom::GeomList& output, ImpBlocks* blocks);

    // Modal values.
    int level = 1, font = 1, view = 0;
    float width = 0;

private:
    struct View {
        int number;
        float rows[9];
    };
    struct Array {
        std::string name;
        std::vector<float> values;
    };
    struct Member {
        int group, sub, first, count;
        bool moved;
    };
    std::vector<View> views_;
    std::vector<int> viewIndex_;  // view number -> position + 1 in views_, 0 none
    std::vector<Array> arrays_;
    std::vector<std::pair<int, std::string>> names_;
    std::vector<Member> members_;
    bool grouped_ = false;
};

// Copies `count` records from record `first` of `source` to the end of
// `target`, their attributes entered there.
void CopyRecords(floatgeom::GeomList& source, int first, int count, floatgeom::GeomList& target);

}  // namespace cadreader

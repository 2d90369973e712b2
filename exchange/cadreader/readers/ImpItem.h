// The converters of IGES entities. Each lives for one directory entry:
// it reads the entity's parameters, appends what it makes to the current
// stores and may convert the entities it refers to. Groups (composite
// curves, subfigures, associativities) collect their members in a list of
// their own and merge it into the enclosing one through their placement.
#pragma once

#include <cstdint>
#include <memory>

#include "exchange/cadreader/readers/IgesIndex.h"
#include "exchange/cadreader/readers/ImpStores.h"
#include "exchange/floatgeom/GeomList.h"
#include "exchange/floatgeom/Kernel.h"

namespace cadreader {

class ImpDrawing;

class ImpItem {
public:
    ImpItem(IgesParams& reader, const IgesGlobal& global, const IgesEntry& entry, IgesIndex& index, ImpStores* stores);
    virtual ~ImpItem();
    ImpItem(const ImpItem&) = delete;
    ImpItem& operator=(const ImpItem&) = delete;

    // 1 when the entity produced something.
    virtual int Convert() { return 0; }

    void LoadTransform();
    // Opens a group: until it ends, conversions go into its own list and
    // annotation store. With `carry` the list carries the item's transform.
    void BeginGroup(bool carry = true);
    // Merges the group into the enclosing stores through `t` and `scale`;
    // with `last` the group is freed.
    int EndGroup(const floatgeom::Transform3d* t, float scale, bool last);
    // Frees an open group without merging it.
    void DiscardGroup();
    // Converts the entity a pointer names into the current stores; 0 for
    // a pointer that names nothing, or an entity already being converted
    // further up (a reference cycle).
    int ConvertEntity(std::int32_t pointer);

protected:
    // Positions the parameter reader at the entity and reads its type.
    bool OpenParameters();
    // Width, line font, level, model scale and the transform unless it is
    // the identity.
    void SetAttributes(floatgeom::Gbase& element, float width) const;
    bool HasTransform() const { return transform_.Type() != floatgeom::kVoidAll; }
    floatgeom::GeomList& List() const { return *stores_->list; }

    IgesParams& reader_;
    const IgesGlobal& global_;
    IgesEntry entry_;
    IgesIndex& index_;
    float scale_ = 1;
    ImpStores* stores_;
    ImpStores* saved_ = nullptr;
    floatgeom::Transform3d transform_;

private:
    std::unique_ptr<ImpStores> group_;
    std::unique_ptr<floatgeom::GeomList> groupList_;
    ImpDrawing* groupDrawing_ = nullptr;
};

// Curves and points: 100, 104, 110, 112, 116, 120, 126; 102, 106 and 122
// through their own converters.
class ImpIGeom : public ImpItem {
public:
    ImpIGeom(IgesParams& reader, const IgesGlobal& global, const IgesEntry& entry, IgesIndex& index,
             ImpStores* stores, int chainMode)
        : ImpItem(reader, global, entry, index, stores), mode_(chainMode) {}
    int Convert() override;

private:
    void Revolution(float width);
    int mode_;
};

// Copious data (106): point pairs or polylines.
class ImpICups : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Convert() override;
};

// Composite curve (102).
class ImpICcrv : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Convert() override;
};

// Tabulated cylinder (122).
class ImpICyl : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Convert() override;
};

// Subfigure definition (308).
class ImpISf : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Convert() override;
};

// Associativity instance (402).
class ImpIAsI : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Convert() override;
};

// Subfigure instances: singular (408), rectangular (412) and circular
// (414) arrays.
class ImpISfi : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Convert() override;
    // More copies than this in one array are refused.
    static constexpr long kMaxCopies = 1000000;

private:
    floatgeom::Transform3d placement_;
    floatgeom::Transform3d copy_;
    float x_ = 0, y_ = 0, z_ = 0, s_ = 1;
    int nc_ = 0, nr_ = 0, n_ = 0;
    float dx_ = 0, dy_ = 0, a_ = 0, r_ = 0, d_ = 0;
};

}  // namespace cadreader

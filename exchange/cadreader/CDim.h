// One dimension or note of an imported drawing, in single precision, and
// the owning list of them. Both are exported: the host reads the
// dimensions of the last conversion through them and builds its own lists
// for the export road.
#pragma once

#include <cstdint>
#include <list>

#include "exchange/cadreader/Export.h"
#include "exchange/floatgeom/Kernel.h"

struct Vector2 {
    float x = 0, y = 0;
};

class CADREADER_API CDim {
public:
    using Point2d = floatgeom::Point2d;

    CDim() = default;
    CDim(const CDim& o);
    CDim& operator=(const CDim& o);
    virtual ~CDim();

    void SetPt1(Point2d p) { pt1_ = p; }
    void SetPt2(Point2d p) { pt2_ = p; }
    void SetPt3(Point2d p) { pt3_ = p; }
    void SetTextPt(Point2d p) { textPt_ = p; }
    Point2d getPt1() const { return pt1_; }
    Point2d getPt2() const { return pt2_; }
    Point2d getPt3() const { return pt3_; }
    Point2d getTextPt() const { return textPt_; }
    void SetDimDist(float d) { distance_ = d; }
    float getDimDist() const { return distance_; }
    void SetDimFlags(char f) { flags_ = f; }
    char getDimFlags() const { return flags_; }
    void SetTextHeight(float h) { textHeight_ = h; }
    float getTextHeight() const { return textHeight_; }
    void SetDimColor(int32_t c) { colour_ = c; }
    int32_t GetDimColor() const { return colour_; }
    void SetTextAspect(float a) { textAspect_ = a; }
    float getTextAspect() const { return textAspect_; }
    void SetTolPlus(float t) { tolPlus_ = t; }
    float getTolPlus() const { return tolPlus_; }
    void SetTolMinus(float t) { tolMinus_ = t; }
    float getTolMinus() const { return tolMinus_; }
    void SetType(int32_t t) { type_ = t; }
    int32_t getType() const { return type_; }
    // Keeps a copy (at most 255 characters); null leaves no text.
    void SetText(const char* text);
    const char* GetText() const { return text_; }
    // Moves the points the type uses.
    void Transform(Vector2 v);

private:
    int32_t type_ = 0;
    Point2d pt1_{0, 0}, pt2_{0, 0}, pt3_{0, 0}, textPt_{0, 0};
    float distance_ = 0;
    char flags_ = 0;
    float textHeight_ = 0;
    int32_t colour_ = 0;
    float textAspect_ = 0;
    float tolPlus_ = 0, tolMinus_ = 0;
    char* text_ = nullptr;
};

class CADREADER_API CDimList {
public:
    CDimList() = default;
    CDimList(const CDimList& o);
    CDimList& operator=(const CDimList& o);
    virtual ~CDimList();

    void Clear();
    std::list<CDim*>& GetDimList() { return list_; }
    const std::list<CDim*>& GetDimList() const { return list_; }
    void Transform(Vector2 v);

private:
    std::list<CDim*> list_;
};

// The drawing objects windows and output devices pass around: GraphicObject
// with BoxObject (and its two look-alikes) and LineObject. They are values
// to hand to a window; what one looks like is the receiver's business, and
// the library's own windows ignore them.
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "lib/window/IntRect.h"

class ChildAppWindow;

class GraphicObject {
public:
    GraphicObject() = default;
    GraphicObject(std::int32_t x, std::int32_t y) : position_(x, y) {}
    virtual ~GraphicObject() = default;

    virtual void Draw(ChildAppWindow* target);
    // Returns the previous mode. The rubber band and the output devices set
    // mode 2 before they hand a line on.
    virtual std::int32_t SetMode(std::int32_t mode);
    virtual IntRect Bounds() const;
    virtual int Query(std::int32_t a, std::int32_t b);
    virtual void Notify(std::int32_t a, std::int32_t b);

    IntPoint Position() const { return position_; }
    std::int32_t Mode() const { return mode_; }

protected:
    IntPoint position_;
    std::int32_t mode_ = 0;
};

class BoxObject : public GraphicObject {
public:
    BoxObject(std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2, std::int32_t a, std::int32_t b)
        : GraphicObject(x, y), a_(a), b_(b), corner_(x2, y2) {}

    void Draw(ChildAppWindow* target) override;
    IntRect Bounds() const override;

    IntPoint Corner() const { return corner_; }
    std::int32_t A() const { return a_; }
    std::int32_t B() const { return b_; }

private:
    std::int32_t a_;
    std::int32_t b_;
    IntPoint corner_;
};

// Differ from BoxObject only in identity.
class BoxObject2 : public BoxObject {
public:
    using BoxObject::BoxObject;
};
class BoxObject3 : public BoxObject {
public:
    using BoxObject::BoxObject;
};

class LineObject : public GraphicObject {
public:
    LineObject(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t width)
        : GraphicObject(x1, y1), width_(width), end_(x2, y2) {}

    void Draw(ChildAppWindow* target) override;
    IntRect Bounds() const override;

    IntPoint End() const { return end_; }
    std::int32_t Width() const { return width_; }

protected:
    std::int32_t width_;
    IntPoint end_;
};

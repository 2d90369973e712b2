// The 2-D segment ring of a part loader in the float build: lines (location
// and vector) and arcs (centre, radius, start and move angle in radians),
// kept by value in the order appended and walked from the head with a
// cursor. A record is a type word and five reals, as the ring's nodes hold
// them (24 bytes in single precision).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/floatgeom/Kernel.h"

namespace floatgeom {

inline constexpr int kSeg2dLine = 5;
inline constexpr int kSeg2dArc = 1;

template <class T, class P>
class Seg2dT {
public:
    using Pt = Point2dT<T, P>;
    virtual ~Seg2dT() = default;
    virtual int Type() const = 0;
    virtual Pt StartPoint() const = 0;
    virtual Pt EndPoint() const = 0;
    // A line's start, an arc's centre.
    Pt Loc() const { return location_; }

protected:
    explicit Seg2dT(const Pt& location) : location_(location) {}
    Pt location_;
};

template <class T, class P>
class Line2dT : public Seg2dT<T, P> {
public:
    using typename Seg2dT<T, P>::Pt;
    Line2dT(const Pt& start, const Pt& end) : Seg2dT<T, P>(start), dx_(end.x - start.x), dy_(end.y - start.y) {}
    int Type() const override { return kSeg2dLine; }
    Pt StartPoint() const override { return this->location_; }
    Pt EndPoint() const override { return Pt(this->location_.x + dx_, this->location_.y + dy_); }
    T Length() const { return std::sqrt(dx_ * dx_ + dy_ * dy_); }
    T Dx() const { return dx_; }
    T Dy() const { return dy_; }

private:
    T dx_, dy_;
};

template <class T, class P>
class Arc2dT : public Seg2dT<T, P> {
public:
    using typename Seg2dT<T, P>::Pt;
    Arc2dT(const Pt& centre, T radius, T start, T move)
        : Seg2dT<T, P>(centre), radius_(radius), start_(start), move_(move) {}
    int Type() const override { return kSeg2dArc; }
    Pt StartPoint() const override { return At(start_); }
    Pt EndPoint() const override { return At(start_ + move_); }
    T Radius() const { return radius_; }
    T StartAng() const { return start_; }
    T MoveAng() const { return move_; }

private:
    Pt At(T a) const {
        return Pt(this->location_.x + radius_ * std::cos(a), this->location_.y + radius_ * std::sin(a));
    }
    T radius_, start_, move_;
};

template <class T, class P>
class Seg2dRingT {
public:
    using Seg = Seg2dT<T, P>;
    using Line = Line2dT<T, P>;
    using Arc = Arc2dT<T, P>;

    int Append(const Line& l) {
        const auto s = l.StartPoint();
        nodes_.push_back(Node{kSeg2dLine, {s.x, s.y, l.Dx(), l.Dy(), 0}});
        cursor_ = nodes_.size();
        return 1;
    }
    int Append(const Arc& a) {
        const auto c = a.Loc();
        nodes_.push_back(Node{kSeg2dArc, {c.x, c.y, a.Radius(), a.StartAng(), a.MoveAng()}});
        cursor_ = nodes_.size();
        return 1;
    }
    int Count() const { return static_cast<int>(nodes_.size()); }
    // The cursor before the head: the next Next gives the head. 0 when empty.
    int First() {
        if (nodes_.empty()) return 0;
        cursor_ = 0;
        atEnd_ = false;
        return 1;
    }
    // 1-based index of the current node; 0 at the end or before the head.
    int GetIndex() const { return atEnd_ ? 0 : static_cast<int>(cursor_); }
    // A new segment for the next node (the caller owns it), or null once
    // the walk has come round to the head again.
    std::unique_ptr<Seg> Next() {
        if (atEnd_ || cursor_ >= nodes_.size()) {
            atEnd_ = true;
            return nullptr;
        }
        const Node& n = nodes_[cursor_++];
        const Point2dT<T, P> p(n.v[0], n.v[1]);
        if (n.type == kSeg2dLine) return std::make_unique<Line>(p, Point2dT<T, P>(n.v[0] + n.v[2], n.v[1] + n.v[3]));
        return std::make_unique<Arc>(p, n.v[2], n.v[3], n.v[4]);
    }
    void Clear() {
        nodes_.clear();
        cursor_ = 0;
        atEnd_ = true;
    }

private:
    struct Node {
        std::int32_t type;
        T v[5];
    };
    std::vector<Node> nodes_;
    std::size_t cursor_ = 0;
    bool atEnd_ = true;
};

}  // namespace floatgeom

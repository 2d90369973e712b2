// Pointer: a mouse cursor described by kind or by cursor resource id; the
// platform cursor is made where it is used (ChangePointer of a window).
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "lib/window/IntRect.h"

class Pointer {
public:
    enum Kind : std::int32_t { Cross = 0, IBeam = 1, IconKind = 2, SizeAll = 3, UpArrow = 4, Hourglass = 5, Arrow = 6 };

    // A cursor of a standard kind; a resource id of 0 means "use the kind".
    explicit Pointer(std::int32_t kind) : kind_(kind) {}
    // A cursor resource of the application; the kind is then ignored.
    static Pointer FromResource(std::uint32_t resourceId);

    std::int32_t GetKind() const { return kind_; }
    std::uint32_t ResourceId() const { return resourceId_; }
    bool IsHidden() const { return hidden_; }

    // Show and Hide move the platform's cursor show count up or down.
    void Show();
    void Hide();
    std::uint32_t Handle() const { return 0; }
    IntPoint GetPos() const { return {0, 0}; }
    int ChangePos(const IntPoint&) { return 1; }
    int Confine(const IntRect&) { return 1; }

private:
    std::int32_t kind_ = 0;
    bool hidden_ = false;
    std::uint32_t resourceId_ = 0;
};

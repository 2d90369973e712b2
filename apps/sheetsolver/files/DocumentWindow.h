// DocumentWindow: what the part document needs of SheetSolver's graphics and
// work windows (the part window, the flat-pattern window and the CAD/CAM
// window): their place in the document's window lists, activation, redraws,
// menus and tool bars, and drawing one changed entity. The windows of the
// shell implement it; tests give their own.
#pragma once

#include <cstdint>

class ModelDb;
class Space;

class DocumentWindow {
public:
    virtual ~DocumentWindow() = default;

    // 0 a part window, 1 a flat-pattern window, 2 a CAD/CAM window.
    virtual int DisplayMode() const = 0;
    virtual int Number() const = 0;
    virtual void SetNumber(int number) = 0;
    // The chain of the window's list.
    virtual DocumentWindow* NextWindow() const = 0;
    virtual void SetNextWindow(DocumentWindow* next) = 0;
    // The window this one was opened from (null: none).
    virtual DocumentWindow* Predecessor() const = 0;

    virtual void SetBorder(bool on) = 0;
    virtual void ScrollBarsOff() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void Hide() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool OutOfDate() const = 0;
    virtual void Redraw(bool full) = 0;
    // Empties the window and its two dimension lists, then lays it out.
    virtual void ClearContents() = 0;
    virtual void UpdateMenus() = 0;
    virtual void SetToolbarCheck(std::int32_t command, int state) = 0;
    virtual bool TakesColours() const = 0;
    virtual void ZoomToFit() = 0;
    // Draws a 2D (space 4) or 3D (space 8) entity with a palette colour code
    // (1000: the window's own drawing colour; xorLine: an inverted line in
    // pixel coordinates). False when the draw failed.
    virtual bool Draw(ModelDb* db, const void* entity, int space, int colourCode, bool xorLine) = 0;
    // The 3D view's frame; false without a 3D view.
    virtual bool ViewSpace(Space* out) const = 0;
    // Told when the active window changed (the Inquire window follows it).
    virtual void ActiveChanged(DocumentWindow*) {}
    // The window's local coordinate system; false while it uses the global one.
    virtual bool LocalSpace(Space*) const { return false; }
    // A window made on the heap is destroyed when its list drops it.
    virtual bool OnHeap() const { return false; }
};

// The modeless Inquire window (dialog 3210) of the graphics window, as the
// document uses it.
class InquireView {
public:
    virtual ~InquireView() = default;
    // Shows an element's data.
    virtual void ShowElement(ModelDb* db, std::int32_t id) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The active window changed; refresh when its display mode differs.
    virtual void WindowChanged(bool otherDisplayMode) = 0;
    // Closes the Add Line and Add Arc windows: commands that rebuild the
    // model call it first, so no add window holds a stale preview.
    virtual void CloseAddWindows() {}
    // Enables or disables every control of the inquiry and its data windows.
    virtual void EnableAll(bool) {}
};

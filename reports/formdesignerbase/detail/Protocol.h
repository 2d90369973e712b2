// The mouse protocol shared by the controls' callbacks: rubber-band
// creation, handle resizes and moving the selection. Each callback keeps its
// own state; one interactive operation runs at a time.
#pragma once

#include <vector>

#include "reports/formdesignerbase/Shape.h"

namespace fdb::detail {

// The work view's device context for the span of a block; null without a view.
class WorkDC {
public:
    WorkDC();
    ~WorkDC();
    WorkDC(const WorkDC&) = delete;
    WorkDC& operator=(const WorkDC&) = delete;
    win::CDC* get() const { return m_dc; }

private:
    win::CDC* m_dc;
};

enum class Band { Line, Rect };
// A rubber band (a temporary line or rectangle) in the colour.
void DrawBand(win::CDC* dc, Band band, CPoint a, CPoint b, COLORREF colour, int penStyle);

// What a creation does once the button is released.
enum class AfterCreate {
    Nothing,
    WhiteBand,           // the last band drawn in white
    MinusOneWhenNoMove,  // -1 when released where pressed
    BitmapCancelled,     // white band and a redraw when nothing was made
};

struct CreateState {
    bool armed = false;
    CPoint anchor{0, 0};
    CPoint last{0, 0};
};
int RubberCreate(CreateState& st, int message, void* data, int command, Band band, int penStyle, AfterCreate after);

struct EditState {
    CShape* shape = nullptr;
    CPoint handle{0, 0};
    int kind = 3;  // 0 horizontal, 1 vertical, 2 corner, 3 none
    bool drawn = false;
    CRect band{0, 0, 0, 0};
};
// The new rectangle when the handle of r is dragged to m.
CRect ResizedRect(const CRect& r, CPoint handle, int kind, CPoint m);
// Press: the last selected shape hit by the pressed point takes the handle.
void EditPress(EditState& st, void* data);
// Drag: the rubber band of the resized rectangle and message 2024.
void EditDrag(EditState& st, void* data);
// Tells the process's main window the size of a band being dragged (2024).
void SendSizeMessage(int width, int height);

// Moving the selected shapes of one type by their own callbacks: outlines
// while dragged, the shapes offset directly when released.
struct MoveState {
    CPoint pressed{0, 0};
    std::vector<CRect> outlines;  // per selected shape; empty rect = none
    std::vector<bool> lines;
};
int MoveOfType(MoveState& st, int type, int message, void* data);

// The paper in view units.
CSize PaperView();

}  // namespace fdb::detail

// The frame and fill that rectangles, text labels and data controls share.
#pragma once

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {

struct BoxStyle {
    int opaque = 0;
    COLORREF fill = 0xFFFFFF;
    float thickness = 0.25f;
    int penStyle = 0;
    COLORREF penColour = 0;
};

// Accessors of a box-styled control, spelled as the engine's classes name them.
#define FDB_BOX_STYLE_ACCESSORS                                              \
    void SetOpaque(int v) { m_box.opaque = v; }                              \
    int InqOpaque() const { return m_box.opaque; }                           \
    void SetFillColor(COLORREF c) { m_box.fill = c; }                        \
    COLORREF InqFillColor() const { return m_box.fill; }                     \
    void SetPenStyle(int s) { m_box.penStyle = s; }                          \
    int InqPenStyle() const { return m_box.penStyle; }                       \
    void SetPenThickness(float t) { m_box.thickness = t; }                   \
    float InqPenThickness() const { return m_box.thickness; }                \
    void SetPenColor(COLORREF c) { m_box.penColour = c; }                    \
    COLORREF InqPenColor() const { return m_box.penColour; }                 \
    const BoxStyle& InqBoxStyle() const { return m_box; }

}  // namespace fdb

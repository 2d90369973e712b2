// LayersWindow: the drawing's layers (at most 30), each with its colour and
// the switches A (all), G (geometry), D (dimensions), N (notes) and
// S (do not save) as check boxes; a column button switches one column of
// every layer, and a scroll bar brings the rows that do not fit into view.
// A switch goes to the layer table at once; the views show it at their
// next redraw.
#pragma once

#include <array>
#include <vector>

#include "apps/import/core/LayerColorTable.h"
#include "lib/window/ChildAppWindow.h"

namespace imp {
class ImpLayerMap;
}

namespace importer_ui {

// One layer's switches.
class LayerRow {
public:
    enum Column { A = 0, G = 1, D = 2, N = 3, S = 4 };
    LayerRow(imp::ImpLayerMap* layers, int layer);
    // Inverts one switch with its consequences for the others.
    void Toggle(int column);
    int State(int column) const { return states_[static_cast<std::size_t>(column)]; }
    int Layer() const { return layer_; }
    int Kept() const { return !states_[S]; }
    // Writes G, D, N and the keep flag to the layer table.
    void Store(imp::ImpLayerMap* layers) const;

private:
    int layer_;
    std::array<int, 5> states_{};
};

class LayersWindow : public ChildAppWindow {
public:
    // Control ids: the header texts, the column buttons, the scroll bar;
    // the label of layer k is kLabelId + k, its box of column j
    // kBoxId + 30 j + k.
    static constexpr int kHeaderId = 5000, kScrollId = 5006, kLabelId = 5009, kColumnId = 5031, kBoxId = 5039;

    LayersWindow(ChildAppWindow* owner, imp::ImpLayerMap* layers);
    ~LayersWindow() override;
    int Paint(PaintEvent e) override;
    int Resize(ResizeEvent e) override;
    win::LRESULT WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // A switch of one layer (1..count) or, with layer 0, of every layer.
    bool Toggle(int layer, int column);
    int LayerCount() const { return static_cast<int>(rows_.size()); }
    const LayerRow& Row(int layer) const { return rows_[static_cast<std::size_t>(layer - 1)]; }
    int FirstRow() const { return firstRow_; }
    int VisibleRows() const { return visibleRows_; }
    // The colour box of a layer in client pixels (top-down), empty when its
    // row is hidden.
    win::RECT ColorBox(int layer) const;

private:
    void Layout();
    void PaintColorBoxes();
    // The boxes of a layer's row show its states.
    void RefreshRow(int layer);
    void Scroll(unsigned code, int thumb);
    int PageStep();
    // A child control at library position (x, y) (y up from the client
    // bottom) of the size.
    win::HWND Make(const char* cls, const char* text, std::uint32_t style, int id, int x, int y, int w, int h);
    void Place(win::HWND control, int x, int y, int w, int h);

    imp::ImpLayerMap* layers_;
    importer::LayerColorTable colors_;
    std::vector<LayerRow> rows_;
    win::HWND bar_ = nullptr;
    std::array<win::HWND, 5> headers_{};
    std::array<win::HWND, 5> columns_{};
    std::vector<win::HWND> labels_;                 // per row
    std::vector<std::array<win::HWND, 5>> boxes_;   // per row
    std::vector<win::RECT> colorBoxes_;             // per row, top-down client pixels
    int firstRow_ = 0;
    int visibleRows_ = 0;
    bool building_ = true;
};

}  // namespace importer_ui

// LayersWindow: the drawing's layers (at most 30), each with its colour and
// the switches A (all), G (geometry), D (dimensions), N (notes) and
// S (do not save). A switch goes to the layer table at once; the views
// show it at their next redraw.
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
    LayersWindow(ChildAppWindow* owner, imp::ImpLayerMap* layers);
    int Paint(PaintEvent e) override;
    // A switch of one layer (1..count) or, with layer 0, of every layer.
    bool Toggle(int layer, int column);
    int LayerCount() const { return static_cast<int>(rows_.size()); }
    const LayerRow& Row(int layer) const { return rows_[static_cast<std::size_t>(layer - 1)]; }

private:
    imp::ImpLayerMap* layers_;
    importer::LayerColorTable colors_;
    std::vector<LayerRow> rows_;
};

}  // namespace importer_ui

#include "apps/import/ui/LayersWindow.h"

#include <algorithm>
#include <cstdio>

#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/ui/ImportIds.h"
#include "lib/window/ResString.h"
#include "platform/win/Window.h"

namespace importer_ui {

LayerRow::LayerRow(imp::ImpLayerMap* layers, int layer) : layer_(layer) {
    const std::uint32_t key = layers->Key(static_cast<unsigned>(layer));
    states_[G] = layers->InView1(key);
    states_[D] = layers->InView2(key);
    states_[N] = layers->InView3(key);
    states_[A] = states_[G] && states_[D] && states_[N];
    states_[S] = !layers->IsOn(key);
}

void LayerRow::Toggle(int j) {
    if (j < A || j > S) return;
    states_[static_cast<std::size_t>(j)] = !states_[static_cast<std::size_t>(j)];
    if (j == A) {
        states_[G] = states_[D] = states_[N] = states_[A];
        if (states_[A]) states_[S] = 0;
    } else if (j == S) {
        // A layer that is not kept shows nothing; keeping it shows all.
        states_[A] = states_[G] = states_[D] = states_[N] = !states_[S];
    } else if (states_[static_cast<std::size_t>(j)]) {
        states_[S] = 0;
        if (states_[G] && states_[D] && states_[N]) states_[A] = 1;
    } else {
        states_[A] = 0;
    }
}

void LayerRow::Store(imp::ImpLayerMap* layers) const {
    layers->SetViewFlags(static_cast<unsigned>(layer_), states_[G], states_[D], states_[N]);
    layers->SetOn(static_cast<unsigned>(layer_), !states_[S]);
}

LayersWindow::LayersWindow(ChildAppWindow* owner, imp::ImpLayerMap* layers)
    : ChildAppWindow(owner, win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CAPTION | win::WS_THICKFRAME, 3),
      layers_(layers) {
    SetCaption(ResString(kStrLayers, 40).Text());
    const int count = layers ? std::min(30, static_cast<int>(layers->Count())) : 0;
    for (int k = 1; k <= count; ++k) rows_.emplace_back(layers, k);
    const Extent a = GetTextExtent("A");
    const int rowH = a.Height() + a.Height() / 3;
    int height = 10 * a.Height() + count * rowH;
    if (owner) height = std::min(height, owner->ClientArea().Top());
    ChangeSize(Extent(26 * a.Width(), height));
    if (owner) {
        const IntRect c = owner->ClientArea();
        ChangePos(IntPoint(c.Right() - 3 * a.Width() - 26 * a.Width(), c.Top() - height));
    }
}

bool LayersWindow::Toggle(int layer, int column) {
    if (layer < 0 || layer > LayerCount() || column < 0 || column > 4) return false;
    for (LayerRow& r : rows_) {
        if (layer != 0 && r.Layer() != layer) continue;
        r.Toggle(column);
        r.Store(layers_);
    }
    Repaint();
    return true;
}

int LayersWindow::Paint(PaintEvent) {
    const Extent a = GetTextExtent("A");
    const int h = a.Height(), cw = a.Width(), rowH = h + h / 3;
    int y = ClientArea().Top() - 3 * h / 2;
    for (int i = 0; i < 5; ++i, y -= h) PaintText(ResString(kStrLayerHeaders + i, 40).Text(), IntPoint(2 * cw, y));
    int rowY = ClientArea().Top() - (8 * h + 10);
    for (const LayerRow& r : rows_) {
        char line[64];
        std::snprintf(line, sizeof line, "%2d  %c %c %c %c %c", r.Layer(), r.State(0) ? 'X' : '-',
                      r.State(1) ? 'X' : '-', r.State(2) ? 'X' : '-', r.State(3) ? 'X' : '-', r.State(4) ? 'X' : '-');
        PaintText(line, IntPoint(cw, rowY));
        rowY -= rowH;
        if (rowY < 0) break;
    }
    return 1;
}

}  // namespace importer_ui

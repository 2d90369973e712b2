/*
 * Creates, deletes and draws the manager's view as a TkUnloaderView. A null view draws nothing,
 * and rubberBand chooses DrawRbUnloader over DrawUnloader.
 */
#include "tooling/pickarm/detail/ManagerView.h"

#include "tooling/pickarm/TkUnloaderView.h"

namespace pickarm::detail {

TkUnloaderView* NewManagerView() { return new TkUnloaderView; }

void DeleteManagerView(TkUnloaderView* view) { delete view; }

void DrawManagerView(TkUnloaderView* view, float x, float y, const TkUnloaderState& state, bool rubberBand) {
    if (!view) return;
    if (rubberBand) view->DrawRbUnloader(x, y, &state);
    else view->DrawUnloader(x, y, &state);
}

}  // namespace pickarm::detail

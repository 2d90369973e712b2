// The manager's unloader view, reached through these functions so that the
// manager links without the drawing code: the library defines them over
// TkUnloaderView (ManagerView.cpp); a program that opens no window links the
// manager with ManagerNoView.cpp instead, and its manager has no view.
#pragma once

namespace pickarm {

class TkUnloaderState;
class TkUnloaderView;

namespace detail {

TkUnloaderView* NewManagerView();
void DeleteManagerView(TkUnloaderView* view);
// The arms of `state` with arm 1 at (x, y); `rubberBand` draws between the
// host's BeginRbDraw and EndRbDraw. Nothing without a view.
void DrawManagerView(TkUnloaderView* view, float x, float y, const TkUnloaderState& state, bool rubberBand);

}  // namespace detail
}  // namespace pickarm

// The manager of a program that opens no window: no view, nothing drawn.
#include "tooling/pickarm/detail/ManagerView.h"

namespace pickarm::detail {

TkUnloaderView* NewManagerView() { return nullptr; }

void DeleteManagerView(TkUnloaderView*) {}

void DrawManagerView(TkUnloaderView*, float, float, const TkUnloaderState&, bool) {}

}  // namespace pickarm::detail

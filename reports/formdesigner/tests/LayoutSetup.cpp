// The designer registers its resources when it starts; the layout check
// registers them the same way.
#include "reports/formdesigner/Resources.h"

void DialogLayoutSetup() { fdes::RegisterDesignerResources(); }

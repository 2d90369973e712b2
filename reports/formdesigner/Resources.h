// Registers the designer's resources once (the program's module).
#pragma once

namespace fdes {
void RegisterDesignerResources();
}

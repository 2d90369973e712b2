// The script's answers to the window's dialogs and questions: the core's
// (apps/import/core/ImportScript.h), named here as the window's code uses them.
#pragma once

#include "apps/import/core/ImportScript.h"

namespace importer_ui {

using importer::ImportScript;
using importer::InstallScriptMessageBoxes;
using importer::Script;

}  // namespace importer_ui

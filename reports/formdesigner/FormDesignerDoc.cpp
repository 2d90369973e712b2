/*
 * Gives the document template the runtime class it creates documents from.
 */
#include "reports/formdesigner/FormDesignerDoc.h"

namespace fdes {
using win::CDocument;
IMPLEMENT_DYNCREATE(CFormDesignerDoc, CDocument)
}  // namespace fdes

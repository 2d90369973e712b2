// The designer's document: the report itself lives in the engine's
// document singleton; this one only carries the framework's modified flag.
#pragma once

#include "platform/win/Afx.h"

namespace fdes {

class CFormDesignerDoc : public win::CDocument {
    DECLARE_DYNCREATE(CFormDesignerDoc)
};

}  // namespace fdes

// Names the report engine exports from libFormDesignerBase.so; everything
// else stays hidden.
#pragma once

#define FDB_API __attribute__((visibility("default")))

#include "platform/win/AfxTypes.h"
#include "platform/win/WinDefs.h"

namespace win {
class CDC;
}

namespace fdb {
using win::CPoint;
using win::CRect;
using win::CSize;
using win::COLORREF;
using win::LOGFONT;
using ::UINT;
using ::LONG;

// Messages go through one sink so the designer shows them in boxes and
// headless callers (the host, tests) collect them.
using MessageSink = void (*)(const char* text, unsigned type);
FDB_API void SetMessageSink(MessageSink sink);
FDB_API void ShowMessage(const char* text, unsigned type = 0);

// The engine's default fonts: Times New Roman 12 as the designer starts them.
FDB_API LOGFONT DefaultReportFont();
}  // namespace fdb

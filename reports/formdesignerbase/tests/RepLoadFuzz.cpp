// Any bytes given to the template reader: refused or read, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reports/formdesignerbase/FormDesigner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fdb::SetMessageSink([](const char*, unsigned) {});
    fdb::CFormDesigner* doc = fdb::CReportFactory::InitInstance();
    doc->CreateNewReport(0);
    if (doc->LoadFromBytes(std::vector<std::uint8_t>(data, data + size))) {
        doc->InqPageSet()->CoordConvert_PrintToView();
        doc->BuildImage();
    }
    return 0;
}

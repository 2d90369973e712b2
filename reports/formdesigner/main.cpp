// FormDesigner: the report template designer, alone or started by the host
// with its window handle as the command line.
#include "platform/win/AfxApp.h"
#include "reports/formdesigner/FormDesignerApp.h"

int main(int argc, char** argv) {
    fdes::CFormDesignerApp app;
    return win::AfxWinMain(argc, argv);
}

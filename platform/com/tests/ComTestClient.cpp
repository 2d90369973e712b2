// A second client process for the local-server tests:
//   ComTestClient pid    creates the sample object and prints the server's pid
//   ComTestClient hold   creates it, prints "ready <pid>" and waits to be killed
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/com/Com.h"
#include "platform/com/sample/ComSample.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    win::CoInitialize(nullptr);
    win::CLSID clsid;
    if (FAILED(win::CLSIDFromProgID(u"Korven.ComSample", &clsid))) return 3;
    comsample::IComSample* s = nullptr;
    const win::HRESULT hr = win::CoCreateInstance(clsid, nullptr, win::CLSCTX_LOCAL_SERVER, comsample::IID_IComSample,
                                                  reinterpret_cast<void**>(&s));
    if (FAILED(hr)) {
        std::printf("hr=0x%08X\n", unsigned(hr));
        return 1;
    }
    win::LONG pid = 0;
    s->ServerPid(&pid);
    if (std::strcmp(argv[1], "hold") == 0) {
        std::printf("ready %d\n", int(pid));
        std::fflush(stdout);
        while (true) ::pause();
    }
    std::printf("%d\n", int(pid));
    s->Release();
    win::CoUninitialize();
    return 0;
}

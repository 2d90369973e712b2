// The SY2 job-file server's class and interface: an in-process COM-lite
// server that owns the file JobCardOut's lines go to. The slot order after
// IUnknown's is the contract: open, add line, a third method, close.
#pragma once

#include "platform/com/ComTypes.h"

namespace sy2server {

// {35EAB8B0-6423-49F8-8A8F-D5E2654BFCDB}
inline constexpr win::CLSID CLSID_Sy2Writer = {0x35EAB8B0, 0x6423, 0x49F8,
                                               {0x8A, 0x8F, 0xD5, 0xE2, 0x65, 0x4B, 0xFC, 0xDB}};
// {8ECBE28E-972D-4881-BA42-7531DE39438A}
inline constexpr win::IID IID_ISy2Writer = {0x8ECBE28E, 0x972D, 0x4881,
                                            {0xBA, 0x42, 0x75, 0x31, 0xDE, 0x39, 0x43, 0x8A}};

struct ISy2Writer : win::IUnknown {
    // Starts the file at path (mode 1: create or replace). The text reaches
    // the path only at Close.
    virtual win::HRESULT Open(const win::OLECHAR* path, win::LONG mode) = 0;
    // One line, written as UTF-8 and ended by CR LF.
    virtual win::HRESULT AddLine(const win::OLECHAR* line) = 0;
    virtual win::HRESULT Reserved() = 0;  // E_NOTIMPL
    // Puts the file in place (a temporary renamed over the path).
    virtual win::HRESULT Close() = 0;

protected:
    ~ISy2Writer() = default;
};

}  // namespace sy2server

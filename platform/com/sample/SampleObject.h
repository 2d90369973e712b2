// The sample object behind both sample servers, and its class factory.
#pragma once

#include "platform/com/Com.h"
#include "platform/com/sample/ComSample.h"

namespace comsample {

inline constexpr win::CLSID CLSID_ComSample = {0xD16757F2, 0xC273, 0x486F, {0x82, 0xA7, 0x2D, 0x84, 0x64, 0xF1, 0x08, 0x36}};
inline constexpr win::GUID APPID_ComSample = {0xD9A929C2, 0x66A3, 0x466F, {0x9C, 0xC1, 0x44, 0x57, 0x1D, 0x4A, 0x50, 0xF7}};
inline constexpr win::CLSID CLSID_ComSampleInproc = {0x943E858A, 0xC0C5, 0x4544, {0xB7, 0x89, 0x2B, 0xE1, 0xC1, 0xE0, 0x34, 0x23}};

// What keeps the module alive: the local server's process count, or the
// in-process library's own count. Each binary defines them.
void ModuleLock();
void ModuleUnlock();

// A new class factory for the sample object (one reference).
win::IClassFactory* NewSampleFactory();

}  // namespace comsample

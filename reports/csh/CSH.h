// The context-help module. Linux libraries have no export ordinals: the
// designer calls CSH_Init by name where the original module was called by
// its second ordinal.
#pragma once

extern "C" {
// Takes the help file the program's context help opens; 1 when accepted.
__attribute__((visibility("default"))) int CSH_Init(const char* helpFile, int flags);
// The help file last given to CSH_Init ("" before).
__attribute__((visibility("default"))) const char* CSH_HelpFile();
}

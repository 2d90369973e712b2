// PartFileWindow: what the part files need of SheetSolver's part window:
// the owner of their message boxes, the two model references the window
// keeps (kinds 0 and 1, element ids), and the window's name. The graphics
// window implements it; tests and the headless commands give their own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace win {
class CWnd;
}

class PartFileWindow {
public:
    virtual ~PartFileWindow() = default;
    // Null for boxes without an owner.
    virtual win::CWnd* Owner() = 0;
    virtual std::uint32_t Reference(int kind) = 0;
    virtual void SetReference(int kind, std::uint32_t id) = 0;
    // Set once both references came back from a model image.
    virtual void SetReferencesRestored(int restored) = 0;
    virtual std::string WindowName() = 0;
};

// The part checker's block at the end of a model image. Both calls stand on
// the block's first byte; 1 done, 0 a block that is short or damaged (Load
// then changes nothing).
class PartCheckState {
public:
    virtual ~PartCheckState() = default;
    virtual int SaveState(std::FILE* file, int version) = 0;
    virtual int LoadState(std::FILE* file, int version) = 0;
    // What the checker keeps beyond its block, after everything else of the
    // image (readers that do not know it stop before it). Load stands where
    // the image's own content ends, which is the end of the file for an
    // image written without it. 1 done, 0 damaged.
    virtual int SaveTail(std::FILE*) { return 1; }
    virtual int LoadTail(std::FILE*) { return 1; }
};

// The part geometry of one face, read once per build: its records' fields,
// its plane and what each collector code gave.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "apps/sheetsolver/display/hidden/EdgeSet.h"
#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"
#include "apps/sheetsolver/display/hidden/HlrCollector.h"
#include "platform/win/WinDefs.h"

namespace sheetdisplay {

struct HiddenLineModel::FaceData {
    bool read = false;
    int type = 0;
    int side = 0;
    std::uint32_t parent = 0;
    // The record's own frame and the plane the face is sorted and split by.
    FacePlane frame;
    FacePlane plane;
    std::map<int, EdgeSet> collected;
    std::map<int, std::vector<EdgeSet>> figures;
};

// The state of one redraw.
struct HiddenLineModel::Painter {
    HiddenLineWindow* window = nullptr;
    win::HWND hwnd = nullptr;
    win::HDC hdc = nullptr;
    win::HRGN faceRegion = nullptr;
    win::HRGN outlineRegion = nullptr;
    win::HRGN clientRegion = nullptr;
    Vector3d viewZ;
    EdgeSet faceEdges;
    bool stopped = false;
};

}  // namespace sheetdisplay

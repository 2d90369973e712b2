// Editing commands: every change made with the mouse or the edit menu is a
// command record carried out by CFDCmdExecuter on the current page and the
// selection.
#pragma once

#include <vector>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {
class CShape;

enum FdCommand {
    kCmdCut = 1,
    kCmdCopy = 2,
    kCmdPaste = 3,
    kCmdDelete = 4,
    kCmdMove = 5,
    kCmdCreateLine = 100,
    kCmdCreateRectangle = 101,
    kCmdCreateTextLabel = 102,
    kCmdCreateData = 103,
    kCmdCreateBitmap = 104,
    kCmdCreateTable = 105,
    kCmdCreatePicture = 106,
    kCmdEditLine = 200,
    kCmdEditPicture = 206,
};

struct FDB_API _FD_CMD {
    int type = 0;
    std::vector<CShape*> shapes;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int dx = 0, dy = 0;
};

class FDB_API CFDCmdExecuter {
public:
    // 1 when carried out; 0 for an unknown type or a bitmap creation that
    // made nothing. Nothing is recorded.
    static int Execute(_FD_CMD* cmd);
    // The bitmap a create-bitmap command places: asked of the designer
    // (a file dialog), as a packed DIB; empty when cancelled.
    using BitmapSource = bool (*)(std::vector<unsigned char>& dib);
    static void SetBitmapSource(BitmapSource source);

protected:
    static int Execute_Cut(_FD_CMD* cmd);
    static int Execute_Copy(_FD_CMD* cmd);
    static int Execute_Paster(_FD_CMD* cmd);
    static int Execute_Del(_FD_CMD* cmd);
    static int Execute_Move(_FD_CMD* cmd);
    static int Execute_Create(_FD_CMD* cmd);
    static int Execute_Edit(_FD_CMD* cmd);
};

// Moves a clipboard shape's anchor 15 right and 15 down while it stays on
// the paper, then the shape to the anchor.
FDB_API void MoveByPasteAnchor(CShape& s);

class FDB_API CClipBoardMgr {
public:
    static CClipBoardMgr* Instance();
    static void Release();
    std::vector<CShape*>& GetCtrs() { return m_shapes; }
    // Releases what was held (ids back to the pool) and takes shapes over.
    void SetCtrls(const std::vector<CShape*>& shapes);

protected:
    ~CClipBoardMgr();
    void AutoTearOff();

private:
    std::vector<CShape*> m_shapes;
};

// A bounded stack of command records for the designer's undo history.
class FDB_API CFDCmdQueue {
public:
    static constexpr std::size_t kDepth = 10;
    static CFDCmdQueue* Instance();
    static void Release();
    // Takes the record over; when full, the oldest record is deleted (the
    // shapes it names stay with their owners).
    int Push(_FD_CMD* cmd);
    _FD_CMD* Pop();
    _FD_CMD* InqStackTop();
    std::size_t Size() const { return m_records.size(); }

private:
    ~CFDCmdQueue();
    std::vector<_FD_CMD*> m_records;
};

}  // namespace fdb

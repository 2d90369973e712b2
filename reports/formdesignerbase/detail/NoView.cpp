// The drawing and mouse entry points of the report engine for programs that
// open no window (they only read, convert and write reports): nothing is
// drawn or erased, no mouse message is taken, no dialog opens. The library
// itself has them in detail/Drawing.cpp and MouseProtocol.cpp.
#include "reports/formdesignerbase/BmpControl.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"
#include "reports/formdesignerbase/detail/Drawing.h"

namespace fdb {

void CLine::Draw(win::CDC*, int) {}
void CRectangle::Draw(win::CDC*, int) {}
void CTextLabel::Draw(win::CDC*, int) {}
void CZentrovaDataControl::Draw(win::CDC*, int) {}
void CTableControl::Draw(win::CDC*, int) {}
void CPictureControl::Draw(win::CDC*, int) {}
void CBmpControl::Draw(win::CDC*, int) {}
void CGroup::Draw(win::CDC*, int) {}
void CPage::Draw(win::CDC*, int) {}
void CPage::RedrawAllPattern(win::CDC*, int) {}

void CLine::EraseCtrl(win::CDC*, COLORREF) {}
void CRectangle::EraseCtrl(win::CDC*, COLORREF) {}
void CTextLabel::EraseCtrl(win::CDC*, COLORREF) {}
void CZentrovaDataControl::EraseCtrl(win::CDC*, COLORREF) {}
void CTableControl::EraseCtrl(win::CDC*, COLORREF) {}
void CPictureControl::EraseCtrl(win::CDC*, COLORREF) {}
void CBmpControl::EraseCtrl(win::CDC*, COLORREF) {}
void CGroup::EraseCtrl(win::CDC*, COLORREF) {}

int CLine::CreateLine(int, void*, int) { return 0; }
int CLine::EditLIne(int, void*, int) { return 0; }
int CLine::MoveLine(int, void*, int) { return 0; }
int CRectangle::CreateRectangle(int, void*, int) { return 0; }
int CRectangle::EditRectangle(int, void*, int) { return 0; }
int CRectangle::MoveRectangle(int, void*, int) { return 0; }
int CTextLabel::CreateTextLabel(int, void*, int) { return 0; }
int CTextLabel::EditTextLabel(int, void*, int) { return 0; }
int CTextLabel::MoveTextLabel(int, void*, int) { return 0; }
int CZentrovaDataControl::CreateDataControl(int, void*, int) { return 0; }
int CZentrovaDataControl::EditDataControl(int, void*, int) { return 0; }
int CZentrovaDataControl::MoveDataControl(int, void*, int) { return 0; }
int CTableControl::CreateTableControl(int, void*, int) { return 0; }
int CTableControl::EditTableControl(int, void*, int) { return 0; }
int CTableControl::MoveTableControl(int, void*, int) { return 0; }
int CPictureControl::CreatePictureControl(int, void*, int) { return 0; }
int CPictureControl::EditPictureControl(int, void*, int) { return 0; }
int CPictureControl::MovePictureControl(int, void*, int) { return 0; }
int CBmpControl::CreateBmpControl(int, void*, int) { return 0; }
int CBmpControl::EditBmpControl(int, void*, int) { return 0; }
int CBmpControl::MoveBmpControl(int, void*, int) { return 0; }

// Without drawing no device bitmap is ever made: there is none to free.
void CBmpControl::DropDevice() { m_device = nullptr; }

namespace detail {
// No dialog to pick a picture with: a new bitmap control is cancelled.
bool PickPictureFile(std::vector<unsigned char>&) { return false; }
}  // namespace detail

}  // namespace fdb

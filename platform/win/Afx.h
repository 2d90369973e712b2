// The class-library classes the classic programs derive from, in one include.
#pragma once

#include "platform/win/AfxApp.h"
#include "platform/win/AfxColorButton.h"
#include "platform/win/AfxCommonDialogs.h"
#include "platform/win/AfxCtrl.h"
#include "platform/win/AfxDDX.h"
#include "platform/win/AfxDialog.h"
#include "platform/win/AfxDoc.h"
#include "platform/win/AfxFrame.h"
#include "platform/win/AfxGdi.h"
#include "platform/win/AfxGrid.h"
#include "platform/win/AfxSheet.h"
#include "platform/win/AfxTabWnd.h"
#include "platform/win/AfxTypes.h"
#include "platform/win/AfxWnd.h"

// ToolRoster's resource and control ids: the dialogs, strings and pictures
// it registers under its own module name, and the controls the dialogs and
// the wizard's pages share.
#pragma once

namespace toolroster::res {

inline constexpr const char* kModule = "ToolRoster.dll";

// Called before a window is shown, so that a program linking the library's
// objects statically keeps the resource tables too.
void LinkResources();

// Dialogs.
inline constexpr unsigned kToolSetupDialog = 5000;
inline constexpr unsigned kToolSetupPage = 5002;
inline constexpr unsigned kMakerPage = 5003;
inline constexpr unsigned kDieClearanceDialog = 5008;

// Strings.
inline constexpr unsigned kQuantityRange = 1;
inline constexpr unsigned kCheckTitle = 5023;
inline constexpr unsigned kValueTitle = 5024;
inline constexpr unsigned kApplyText = 5025;
inline constexpr unsigned kCancelText = 5026;
inline constexpr unsigned kDieCaption = 5027;

// Pictures: the product (5006, 5007) and two machine makers (5008, 5009).
inline constexpr unsigned kProductPicture = 5006;
inline constexpr unsigned kSidePicture = 5007;
inline constexpr unsigned kVordaPicture = 5008;
inline constexpr unsigned kTrelsaPicture = 5009;

// Controls.
inline constexpr int kCheckAll = 5000;
inline constexpr int kToolList = 5001;
inline constexpr int kPrevMaker = 5002;
inline constexpr int kNextMaker = 5003;
inline constexpr int kUnit = 5005;
inline constexpr int kInPlaceEdit = 5006;
inline constexpr int kMakerName = 5008;
inline constexpr int kBack = 5009;
inline constexpr int kNext = 5010;
inline constexpr int kMakerList = 5011;
inline constexpr int kPrompt = 5012;
inline constexpr int kMakerLabel = 5013;
inline constexpr int kVordaImage = 5015;
inline constexpr int kTrelsaImage = 5016;
inline constexpr int kProductImage = 5017;
inline constexpr int kByLetter = 5018;
inline constexpr int kToolMaker = 5019;
inline constexpr int kSaveAs = 5020;
inline constexpr int kPath = 5021;
inline constexpr int kDieButton = 5022;  // the die clearance dialog's list has this id too

// Messages of the in-place edits and the sort header to their list.
inline constexpr unsigned kCommitEdit = 32769;
inline constexpr unsigned kHideEdit = 32770;

}  // namespace toolroster::res

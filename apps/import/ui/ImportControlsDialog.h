// ImportControlsDialog: the open-file dialog of an import with the settings
// panel 750: file type (2-D or 3-D), units, the angle and coordinate
// tolerances, the bulge factor, and whether dimensions and texts are read.
// A script answers in its place (importer::ScriptedImportChoice).
#pragma once

#include <string>

#include "apps/import/core/ImportSettings.h"
#include "platform/win/AfxDialog.h"

namespace importer_ui {

class ImportControlsDialog : public win::CFileDialog {
public:
    ImportControlsDialog(win::CWnd* owner, int drawingType, int twoD, int units, double angleTolerance,
                         double coordTolerance);
    // Runs the dialog; on OK the 2-D choice and the tolerances go to the
    // caller's variables (the coordinate tolerance in the chosen units).
    void Run(int* twoD, double* coordTolerance, double* angleTolerance);

    bool Cancelled() const { return cancelled_; }
    const std::string& ChosenPath() const { return chosen_; }
    int UnitsChoice() const { return unitsChoice_; }
    int IncludeDimensions() const { return includeDimensions_; }
    int IncludeText() const { return includeText_; }
    // The remembered folder of each drawing type (tests start clean): the
    // folder of the type's last chosen file.
    static void RememberFolder(int drawingType, const std::string& path);
    static void ForgetFolders();

    BOOL OnInitDialog() override;
    BOOL OnFileNameOK() override;
    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;

private:
    bool ApplyFields();
    std::string Field(int id) const;

    win::CWnd* owner_;
    int type_;
    int twoD_;
    int unitsChoice_;
    int includeDimensions_ = 1;
    int includeText_ = 1;
    bool cancelled_ = true;
    importer::ImportFields fields_;
    std::string folder_, fileName_, defExt_, caption_, filterTitle_, chosen_;
    std::string shownAngle_, shownCoord_, shownBulge_;
    char buffer_[260] = {};
};

}  // namespace importer_ui

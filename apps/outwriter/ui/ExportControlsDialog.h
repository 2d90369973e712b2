// ExportControlsDialog: the "Exporter Controls" save dialog: the output
// kind (IGES, DXF, CADL) by its filter, a proposed name from the loaded
// file, the kind's folder (last used, else its profile key), and a name
// check that asks before an existing file is replaced. The check never
// creates or empties the file: the writers write through a temporary, so a
// refused name or a failed export leaves an existing file as it was.
#pragma once

#include <string>

#include "platform/win/AfxDialog.h"

namespace outwriter_ui {

class ExportControlsDialog : public win::CFileDialog {
public:
    ExportControlsDialog(win::CWnd* parent, unsigned templateId, int kind);

    void SetDefaultFileName(const std::string& name);
    // 1 always; cancelled afterwards tells whether a path was chosen.
    int Run(int* kind, std::string* path);
    std::string GetChosenPath() const { return cancelled_ ? std::string() : chosen_; }
    bool Cancelled() const { return cancelled_; }
    int Kind() const { return kind_; }
    const std::string& InitialFolder() const { return initialFolder_; }
    const std::string& FileName() const { return fileName_; }

    BOOL OnFileNameOK() override;
    void OnTypeChange() override;
    void OnFolderChange() override;

    // The last-used folder of a kind ("" before the first export of it).
    static std::string LastFolder(int kind);
    static void ForgetFolders();

private:
    void SetKind(int kind);
    void Restore();
    // The name check on a path; true accepts it.
    bool CheckName(const std::string& path);

    int kind_;
    bool cancelled_ = true;
    std::string pattern_;
    std::string fileSpec_;
    std::string initialFolder_;
    std::string fileName_;
    std::string proposed_;
    std::string chosen_;
    std::string defExt_;
    win::CWnd* parent_;
    char buffer_[260] = {};
};

// The file dialogs of the two load commands.
class ExpFile : public win::CFileDialog {
public:
    ExpFile(win::CWnd* owner, unsigned templateId, int inputType);
    int Run(int* cancelled, int* inputType, int* folded, int* thickness, std::string* path);
    int GetFileName(std::string* path) const;

    BOOL OnFileNameOK() override;
    void OnTypeChange() override;
    void OnInitDone() override;
    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;

    const std::string& StartFolder() const { return startFolder_; }
    int InputType() const { return inputType_; }

private:
    void SetType(int type);
    bool CheckName(const std::string& path);

    int cancelled_ = 1;
    int inputType_ = 0;
    int folded_ = 1;
    int thickness_ = 0;
    std::string pattern_;
    std::string chosen_;
    std::string fileSpec_;
    std::string startFolder_;
    std::string previous_;
    std::string defExt_;
    char buffer_[260] = {};
};

class ChoosePartFile {
public:
    // Runs the part file dialog at once.
    explicit ChoosePartFile(win::CWnd* owner);
    int GetChosenPath(std::string* path) const;
    const std::string& StartFolder() const { return startFolder_; }
    static std::string LastFolder();
    static void ForgetFolder();

private:
    std::string startFolder_;
    std::string chosen_;
};

}  // namespace outwriter_ui

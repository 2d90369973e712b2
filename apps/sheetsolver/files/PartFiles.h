// PartFiles: SheetSolver's current part file and every load and save of the
// part: the imported wireframe (.imp), the text part (.3d), the model image
// (.mdl: the 3D database's image, then thickness, the checker's block, the
// window's two references and its name), the wireframe write-back of the
// part or its flat pattern, and the table dumps.
//
// Loads replace the current part only when the whole file was accepted: a
// damaged file, a wrong record or Esc leaves the part as it was, with the
// message shown. Saves write a temporary file renamed over the target, so a
// failed save keeps the previous file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class AppSettings;
class PartCheckState;
class PartFileWindow;
class PartModel;
class PromptWind;

namespace sheetfiles {

class PartFiles {
public:
    enum Format : int { kNone = 0, kImported = 1, kPartText = 2, kModelImage = 3 };
    static constexpr int kModelVersion = 2;

    // The part window's files: messages over the window, what a load or save
    // is doing on the status line.
    PartFiles(PartFileWindow* window, AppSettings* settings, PromptWind* statusLine, PartModel* model,
              PartCheckState* checker);
    // The same for a run that opens no window. The window's part (this
    // constructor's sibling, LoadFileDialog, the status line) is defined
    // apart, so such a run needs no window system. A headless program that
    // keeps a part window's references (the base lines and the name a model
    // image holds) passes its stand-in for that window.
    PartFiles(AppSettings* settings, PartModel* model, PartCheckState* checker, PartFileWindow* window = nullptr);

    int LoadLastImported();
    int Open();
    // Mode 0 Save As, 1 Load, 2 Save Flat; through the part file dialog.
    int LoadFileDialog(int mode);
    int Save(int flat);
    int SaveModelImage();
    int ReadImported(const std::string& fileName);
    int SaveText(const std::string& fileName, int flat);
    int LoadModel(const std::string& fileName);
    int SaveModel(const std::string& fileName);
    // The model image SaveModel writes, into an open stream (seekable) that
    // the caller commits: for a run whose outputs appear all or nothing.
    // 1 when written whole.
    int WriteModel(std::FILE* f);
    int LoadPartText(const std::string& fileName);
    int DumpDb();
    int DumpFlat();

    void SetFile(int format, const char* path);
    void SetName(const std::string& name) { name_ = name.substr(0, 255); }
    void SetSavePath(const std::string& path) { savePath_ = path; }

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    const std::string& SavePath() const { return savePath_; }
    int CurrentFormat() const { return format_; }
    int ModelSaved() const { return modelSaved_; }
    // Elements the last wireframe load skipped (zero radius arcs).
    int Skipped() const { return skipped_; }

    // The work folder's last import: [Morvalen] TMP followed by part.imp.
    static std::string LastImportedFile();
    // Where the write-back of an imported wireframe goes with PCDEBUG set:
    // <name>.debug.imp beside the file read.
    static std::string DebugCopyName(const std::string& fileName);

private:
    void Status(std::uint32_t id);
    int Dump(int flat);

    PartFileWindow* window_;
    AppSettings* settings_;
    PromptWind* statusLine_;
    void (*showStatus_)(PromptWind* line, std::uint32_t id) = nullptr;  // set with the status line
    PartModel* model_;
    PartCheckState* checker_;
    std::string name_;
    std::string path_;
    std::string savePath_;
    int format_ = kNone;
    int modelSaved_ = 0;
    int skipped_ = 0;
};

}  // namespace sheetfiles

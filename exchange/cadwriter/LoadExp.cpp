/*
 * Runs one export from a part path to a drawing file chosen by the output's extension. RunExport
 * constructs a CLoadExp, has LoadPart fill elements_ through CamPartLoader, then calls Write,
 * which merges half circles and picks a writer. DXF and IGES go through an AtomicFile, while DWG
 * is converted by DrawPort from a temporary DXF. Failures while writing travel as a thrown
 * WriteFailure, which RunExport turns into a message box and a 0 result. LoadPart must come before
 * Write, since an empty or absent elements_ makes Write fail.
 */
#include "exchange/cadwriter/LoadExp.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <iostream>
#include <vector>

#include "exchange/cadwriter/CamPartLoader.h"
#include "exchange/cadwriter/MergeHalfCircles.h"
#include "exchange/drawport/DrawPort.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Module.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"

namespace cadwriter {

namespace {

// Case is ignored, so "out.v2/part.DXF" gives kTargetDxf; "out.v2/part" gives kTargetNone because
// its last dot lies before the last slash.
int TargetOf(const std::string& output) {
    // The extension of the file name only: a dot in a folder name is none.
    const std::size_t slash = output.find_last_of("/\\");
    const std::size_t dot = output.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kTargetNone;
    std::string ext = output.substr(dot);
    // The cast matters: tolower is undefined for negative char values, which bytes above 127 can
    // be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dxf") return kTargetDxf;
    if (ext == ".dwg") return kTargetDwg;
    if (ext == ".igs") return kTargetIges;
    return kTargetNone;
}

[[noreturn]] void Fail() { throw WriteFailure{}; }

// A file of our own in the temporary folder, removed when done with.
class TempFile {
public:
    explicit TempFile(const char* suffix) {
        std::string tmpl = (plat::TempFolder() / "cadwriterXXXXXX").string() + suffix;
        std::vector<char> name(tmpl.begin(), tmpl.end());
        // mkstemps rewrites the six X's in place, so it needs a writable, terminated buffer and
        // the length of the suffix that follows them.
        name.push_back('\0');
        const int fd = ::mkstemps(name.data(), static_cast<int>(std::strlen(suffix)));
        if (fd < 0) return;
        path_ = name.data();
        stream_ = ::fdopen(fd, "wb");
        // path_ stays set here, so the destructor still removes the file; callers see the failure
        // as a null Stream().
        if (!stream_) ::close(fd);
    }
    ~TempFile() {
        Close();
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    std::FILE* Stream() const { return stream_; }
    const std::string& Path() const { return path_; }
    // Reports whether all the text reached the file; a repeated call does nothing and returns
    // true.
    bool Close() {
        if (!stream_) return true;
        const bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        return ok && closed;
    }

private:
    std::string path_;
    std::FILE* stream_ = nullptr;
};

}  // namespace

void ShowMessage(const char* text) { win::MessageBox(nullptr, text, kAppName, win::MB_OK); }

// Counts the multiplications by ten that bring the tolerance to about 1, plus one: 0.00001 takes
// five steps and gives 6 decimals.
int DecimalsFor(float tolerance) {
    int d = 1;
    // A tolerance that never reaches 0.9 (0, negative, not a number) stops at ten.
    for (float t = tolerance; t < 0.9f && d < 10; ++d) t = t * 10.0f;
    return d;
}

// target_ is computed from outputPath_, so outputPath_ must be declared before it in the class.
CLoadExp::CLoadExp(const char* partPath, const char* outputPath)
    : partPath_(partPath ? partPath : ""), outputPath_(outputPath ? outputPath : ""), target_(TargetOf(outputPath_)),
      downgradeFolder_(OwnModuleFolder()) {
    ReadSettings();
}

CLoadExp::~CLoadExp() {
    outputPath_.clear();
    elements_.reset();
}

void CLoadExp::ReadSettings() {
    const std::string units = win::GetProfileString("Morvalen", "UNITS", "");
    // Flag 1 makes the writers multiply lengths by 25.4; an empty setting or one starting with '1'
    // leaves them unscaled.
    unitFlag_ = !units.empty() && units[0] != '1' ? 1 : 0;
    lengthTolerance_ = 0.00001f;
    angleTolerance_ = 0.00001f;
}

void CLoadExp::LoadPart() {
    ReadSettings();
    elements_ = std::make_unique<GeomList>();
    // Inch 0 keeps the coordinates as read, because the writers apply the unit factor themselves.
    CamPartLoader loader(partPath_, *elements_, 0);
    loader.SetDowngradeFolder(downgradeFolder_);
    loader.SetLimits(mostSegments_, mostWork_);
    int status = 0;
    if (loader.Read(&status) == 1) {
        loader.ToGeomList();
        if (!loader.LeftOutNote().empty()) std::cerr << "CadWriter: warning: " << loader.LeftOutNote() << "\n";
        if (!loader.CutNote().empty()) std::cerr << "CadWriter: warning: " << loader.CutNote() << "\n";
    } else {
        // Why it failed is for the host's log; the user sees the save failing.
        std::cerr << "CadWriter: " << loader.Message() << "\n";
        // No exception is thrown here: the missing list makes IsLoaded return 0, and Write then
        // fails.
        elements_.reset();
    }
}

int CLoadExp::IsLoaded() const { return elements_ && elements_->GetCount() > 0 ? 1 : 0; }

void CLoadExp::MergeHalfCircles() {
    if (!elements_) return;
    // A null result means the present list is kept.
    if (auto merged = cadwriter::MergeHalfCircles(*elements_, lengthTolerance_, angleTolerance_))
        elements_ = std::move(merged);
}

void CLoadExp::WriteThroughTemporary(int (CLoadExp::*writer)(std::FILE*, int, std::uint32_t), const char* message) {
    plat::AtomicFile file(plat::MapPath(outputPath_));
    std::string why;
    if (!file.Open(&why)) {
        std::cerr << "CadWriter: " << why << "\n";
        Fail();
    }
    if ((this->*writer)(file.Stream(), 1, 0) == 0) {
        // The user sees this box first, then RunExport's general one once Fail is caught.
        ShowMessage(message);
        file.Abandon();
        Fail();
    }
    if (!file.Commit(&why)) {
        std::cerr << "CadWriter: " << why << "\n";
        Fail();
    }
}

void CLoadExp::WriteDwg() {
    TempFile dxf(".dxf");
    if (!dxf.Stream()) Fail();
    // The DXF must be flushed and closed before the converter opens it by path.
    if (WriteDxf(dxf.Stream(), 1, 0) == 0 || !dxf.Close()) Fail();
    win::HMODULE h = win::LoadLibrary("DrawPort.dll");
    if (h == nullptr) {
        std::cerr << "CadWriter: DrawPort is missing: " << plat::LastModuleError() << "\n";
        Fail();
    }
    auto convert = plat::GetProc<drawport::ConvertDWGDXFFn>(h, "ConvertDWGDXF");
    auto lastError = plat::GetProc<drawport::DrawPortLastErrorFn>(h, "DrawPortLastError");
    std::string dxfPath = dxf.Path(), dwgPath = plat::MapPath(outputPath_).string();
    const int converted = convert ? convert(dxfPath.data(), dwgPath.data()) : 0;
    // The error text is fetched while the library is still loaded; FreeLibrary then runs before
    // Fail, as the throw would skip it.
    if (converted == 0)
        std::cerr << "CadWriter: no DWG written: " << (convert && lastError ? lastError() : "no ConvertDWGDXF") << "\n";
    win::FreeLibrary(h);
    if (converted == 0) Fail();
}

void CLoadExp::Write() {
    if (!IsLoaded()) Fail();
    MergeHalfCircles();
    switch (target_) {
        case kTargetIges: WriteThroughTemporary(&CLoadExp::WriteIges, "write igs file erro"); break;
        case kTargetDxf: WriteThroughTemporary(&CLoadExp::WriteDxf, "write dxf file erro"); break;
        case kTargetDwg: WriteDwg(); break;
        default:
            std::cerr << "CadWriter: " << outputPath_ << ": not a .dxf, .dwg or .igs output, nothing written\n";
            Fail();
    }
}

int RunExport(const char* partPath, const char* outputPath) {
    if (partPath == nullptr || outputPath == nullptr || std::strlen(partPath) >= kPathBuffer ||
        std::strlen(outputPath) >= kPathBuffer) {
        ShowMessage(" erro when save dxf file");
        return 0;
    }
    std::unique_ptr<CLoadExp> job;
    try {
        job = std::make_unique<CLoadExp>(partPath, outputPath);
        job->LoadPart();
    } catch (...) {
        // The job and its geometry are released before the message box waits for the user.
        job.reset();
        ShowMessage("loading prt erro");
        return 0;
    }
    try {
        job->Write();
    } catch (...) {
        job.reset();
        ShowMessage(" erro when save dxf file");
        return 0;
    }
    return 1;
}

}  // namespace cadwriter

// The callers' side of FoldPack: the module is loaded by name for each call
// and freed afterwards; a missing module or entry point is never called and
// reads as failure. Work files go to a private temporary folder.
#pragma once

#include <filesystem>
#include <string>

namespace foldpack {

// A fresh folder of our own under the temporary folder, removed with
// everything in it when the object goes.
class PrivateFolder {
public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    bool Ok() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

enum class PackResult { Done, Failed, NoModule };

// Adds the file to the pack under its own name.
PackResult PackFile(const std::string& pack, const std::filesystem::path& file);
// Unpacks the pack into the folder.
PackResult Unpack(const std::string& pack, const std::filesystem::path& folder);

// The module name asked for ("FoldPack.dll"); tests point it elsewhere to
// see a missing module handled.
void SetModuleName(const std::string& name);
const std::string& ModuleName();

}  // namespace foldpack

// What the fuzz targets share: one scratch folder per process (removed at
// exit) into which inputs are written for readers that take a path, and the
// source tree's folders the targets copy their installation files from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzzsupport {

// The scratch folder, made on first use; KORVEN_ROOT points into it, so
// mapped Windows paths stay inside it too.
const std::filesystem::path& Scratch();
// The top of the source tree (SUITE_SOURCE_DIR, else the compiled-in one).
std::filesystem::path SourceDir();
// Writes the bytes to Scratch()/name and returns the path.
std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);
void WriteText(const std::filesystem::path& path, std::string_view text);
std::string ReadText(const std::filesystem::path& path);
// Copies every file of `from` into `to` (made when missing).
void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace fuzzsupport

// The exporter's dimensions: the record list and the list of their texts,
// the reader of a part file's dimension section, the screen pass and the
// DXF output (the header template, one anonymous block per dimension and
// one DIMENSION entity inserting it).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/outwriter/DimRecord.h"
#include "exchange/outwriter/DxfWriter.h"

class View3dWindow;

namespace outwriter {

class DimTextList {
public:
    // Texts hold at most 99 bytes; a longer one is cut at a character
    // boundary.
    static constexpr std::size_t kMaxText = 99;
    int Append(const std::string& text);
    int Count() const { return static_cast<int>(texts_.size()); }
    // 1-based; false when there is no such text.
    bool GetText(int index, std::string* text) const;
    void Clear() { texts_.clear(); }
    void Dump() const;

private:
    std::vector<std::string> texts_;
};

class DimList : public DxfDimensionSource {
public:
    void Append(const DimRecord& r) { records_.push_back(r); }
    int Count() const { return static_cast<int>(records_.size()); }
    const DimRecord& At(int position) const { return records_.at(static_cast<std::size_t>(position - 1)); }
    void Clear() {
        records_.clear();
        texts_.Clear();
    }
    DimTextList& Texts() { return texts_; }
    const DimTextList& Texts() const { return texts_; }

    // One dimension section; 1, or 0 at the first fault (the records read
    // before stay).
    int Read(std::FILE* f, int toMillimetre);
    int ReadFile(const std::string& path, int toMillimetre, std::string* error);
    // Shows every dimension in the view: the exporter's view library
    // (outwriter_view) holds it, so that the list's readers and writers need
    // no window layer.
    void Draw(View3dWindow& window) const;
    void Dump() const;

    bool HasDimensions() const override;
    bool CopyDxfHeader(std::FILE* out) override;
    bool WriteBlocks(std::FILE* out) override;
    bool WriteDimensions(std::FILE* out) override;

    // The header template: HDXF in the folder of APPPATH when there is one,
    // else the one installed beside the program. A template that holds
    // BLOCKS, ENTITIES or EOF is refused.
    static std::string HeaderTemplatePath();
    static bool CheckHeaderTemplate(const std::string& text, std::string* why);

private:
    // Each draw or write pass measures from the list's own datum origin
    // (its first datum record), never from a point left by another pass.
    void StartPass() const;

    std::vector<DimRecord> records_;
    DimTextList texts_;
};

// The program-wide lists (the exporter keeps one of each).
DimList& ProgramDimensions();

}  // namespace outwriter

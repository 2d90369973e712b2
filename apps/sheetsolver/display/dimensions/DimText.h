// DimText: one text of a dimension, or alone a note: its box in the text
// plane (width along the baseline, height, baseline angle), where it was
// placed, its characters (one byte each, no terminator) and the placement
// that maps the text plane (origin at the lower left corner of the text,
// x along the baseline, y up) into the model. Copies are deep: no two texts
// share a character list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"

namespace sheetdisplay {

class DimText {
public:
    // An empty text: no characters, identity placement.
    DimText();
    // With a transform that is not the identity the placement is its matrix
    // times the scale and position, width and height stay as given (they are
    // in the text plane); otherwise those three are scaled.
    DimText(const Point3d& position, double width, double height, double angle, std::uint32_t word1,
            std::uint32_t word2, std::uint32_t word3, double scale, const Transform3d* transform,
            std::uint32_t spare);
    DimText(const DimText& other);
    DimText& operator=(const DimText& other);
    DimText(DimText&& other) noexcept = default;
    DimText& operator=(DimText&& other) noexcept = default;
    ~DimText() = default;

    // Appends the bytes of a zero-terminated string (a null one does nothing).
    void Append(const char* text);
    // A zero-terminated copy owned by the caller; null without a list.
    std::unique_ptr<char[]> NewString() const;
    // 1 with the characters and a zero copied; 0 when size is not larger
    // than count + 1 or there is no character list.
    int CopyTo(char* buffer, std::size_t size) const;

    const Point3d& Position() const { return position_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    double Angle() const { return angle_; }
    std::uint32_t Count() const { return count_; }
    std::uint32_t NoteFlag() const { return noteFlag_; }
    const Transform3d& Placement() const { return placement_; }
    const std::vector<char>* Chars() const { return chars_.get(); }
    void SetPosition(const Point3d& p) { position_ = p; }
    void SetWidth(double w) { width_ = w; }
    void SetHeight(double h) { height_ = h; }
    void SetAngle(double a) { angle_ = a; }
    void SetNoteFlag(std::uint32_t f) { noteFlag_ = f; }
    void SetPlacement(const Transform3d& t) { placement_ = t; }
    // Takes the characters over (null: none); the count follows.
    DimText& SetChars(std::unique_ptr<std::vector<char>> chars);
    void ReleaseChars() { SetChars(nullptr); }

    struct Words {
        std::uint32_t spare, word1, word2, word3;
    };
    Words GetWords() const { return {spare_, word1_, word2_, word3_}; }

private:
    std::uint32_t count_ = 0;
    std::uint32_t spare_ = 1;
    double width_ = 0.0;
    double height_ = 0.0;
    double angle_ = 0.0;
    std::uint32_t word1_ = 0, word2_ = 0, word3_ = 1;
    Point3d position_;
    std::unique_ptr<std::vector<char>> chars_;
    std::uint32_t noteFlag_ = 0;
    Transform3d placement_;
};

using DimTextList = std::vector<DimText>;

}  // namespace sheetdisplay

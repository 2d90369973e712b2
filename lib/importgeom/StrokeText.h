// StrokeText: texts as stroke geometry in a geometry list. The stroke font
// (font.txt, the display's L/T/N/W/X/Y/K command file, read with its own
// rules) is read once into a character table and a table of stroke words; each text is then laid out along its base
// line at its insertion point, size and angle (optionally mirrored, set
// vertically or fitted to a length), placed through its own attributes,
// and appended to a GeomList as chains of straight segments headed by a
// three-record marker: the insertion point, a V record whose length is the
// number of the record after the text, and the text's far corner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/importgeom/Gbase.h"
#include "lib/importgeom/GeomList.h"

namespace imp {

// The tables of one font file, shared by every text made from it.
struct StrokeFont {
    // Per character (numbered from 1) the index of its first stroke word,
    // negative for a composite character; 0 for a code the font leaves out.
    // One more entry ends the last character.
    std::vector<std::int32_t> characters;
    // Stroke words in file order; word 0 is a filler, so no character
    // starts at index 0 and 0 stays free for "none".
    std::vector<std::uint32_t> strokes;
    // Per thousand-group of codes, the character number of the group's
    // code 1 (0: the group is absent).
    std::int32_t groupStart[10] = {};

    // The character number of a code, 0 when the font has none.
    std::int32_t NumberOf(std::int32_t code) const;
    // The stroke words of character `number`: [first, end).
    bool Range(std::int32_t number, std::size_t* first, std::size_t* end, bool* composite) const;
};

// font.txt in the folder of FONTPATH ([Morvalen] of WIN.INI), else the
// font.txt installed beside the program.
std::string DefaultStrokeFontPath();

// Reads a font file; null with *error when it cannot be read.
std::shared_ptr<const StrokeFont> ReadStrokeFont(const std::string& path, std::string* error = nullptr);
// The same from the file's text.
std::shared_ptr<const StrokeFont> ParseStrokeFont(const std::string& text);

class StrokeText : public Gbase {
public:
    static constexpr int kMirrorNone = 0;
    static constexpr int kMirrorX = 1;
    static constexpr int kMirrorY = 2;

    StrokeText() = default;
    // Reads the font (no tables when it cannot be read), then Setup.
    StrokeText(const std::string& fontPath, double h, double w, double angle, int hSpacing, int vSpacing,
               int vertical, int mirror);
    StrokeText(std::shared_ptr<const StrokeFont> font, double h, double w, double angle, int hSpacing,
               int vSpacing, int vertical, int mirror);
    // Shares the other's font and copies its size, fit length, steps,
    // spacing and flags; no codes.
    StrokeText(const StrokeText& other);
    StrokeText& operator=(const StrokeText&) = delete;

    void Setup(double h, double w, double angle, int vertical, int mirror, int hSpacing, int vSpacing);
    void SetText(const Point3d& insertion, const std::int32_t* codes, int count, double h, double w, double angle);
    void SetTextBytes(const Point3d& insertion, const unsigned char* bytes, int count, int group, double h,
                      double w, double angle);

    Point3d WorldOrigin() const { return PointToWorld(origin_); }
    double Angle() const;
    double TextWidth() const;
    // 1, or 0 when a record cannot be written (what was written stays).
    int Generate(GeomList& target);

    bool HasFont() const { return font_ != nullptr; }
    const StrokeFont* Font() const { return font_.get(); }
    double ScaleFactor() const { return scale_; }
    double FitLength() const { return fit_; }
    double CosStep() const { return cos_; }
    double SinStep() const { return sin_; }

private:
    struct Emitter;
    double Spacing() const { return vertical_ ? vSpacing_ : hSpacing_; }
    void SetSteps(double angle);

    std::shared_ptr<const StrokeFont> font_;
    Point3d insertion_;
    Point3d origin_;
    double mirrorX2_ = 0.0, mirrorY2_ = 0.0;
    double scale_ = 0.05;
    double fit_ = 0.0;
    double cos_ = 0.05, sin_ = 0.0;
    int vertical_ = 0;
    int mirror_ = 0;
    int hSpacing_ = 0, vSpacing_ = 0;
    std::vector<std::int32_t> codes_;
};

}  // namespace imp

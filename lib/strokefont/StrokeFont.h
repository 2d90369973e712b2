// StrokeFont: the system's stroke font. It loads font.txt, holds a text with
// its position, size, direction, spacing, layout and mirror mode, and lays
// the text out as straight segments sent to its target, a StrokeSink (the
// model display's ModelTextTarget feeds a model database, a model visitor
// or both).
//
// Glyphs are short stroke programmes on a grid of whole numbers, a cell 100
// units high from the base line; a code is font x 1000 + character.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lib/strokefont/StrokeSink.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Point2d.h"

class StrokeFont {
public:
    enum : int { kMaxFont = 9 };
    // Pen actions of the emitting step.
    enum : int { kMove = 1, kDraw = 2, kDrawLift = 3 };

    // Loads fonts 0 to lastFont from the open file, which it reads to its end
    // and closes. A file outside the format leaves the font not loaded
    // (Loaded() false) with a message naming fileName and the line.
    StrokeFont(std::FILE* file, int lastFont, double size1, double size2, double angle, int charSpacing,
               int lineSpacing, int vertical, int mirror, const char* fileName = "font.txt");
    // A copy sharing the other's glyph tables, with its size, direction,
    // spacings, layout and mirror mode; no target, no text.
    StrokeFont(const StrokeFont& other);
    StrokeFont& operator=(const StrokeFont&) = delete;
    ~StrokeFont();

    bool Loaded() const { return loaded_; }
    const std::string& LoadError() const { return error_; }

    // Where the segments go; none (nullptr) leaves the font without a target.
    void SetTarget(strokefont::StrokeSink* sink) { sink_ = sink; }
    // As the constructor without loading (a zero unit stays zero); a
    // spacing of 0 keeps that spacing.
    void SetStyle(double size1, double size2, double angle, int vertical, int mirror, int charSpacing, int lineSpacing);
    // A new text at start: bytes (0 to 255) of one font. Height, fit length
    // and angle change the style only when non-zero.
    void SetText(const Point2d& start, const char* text, int length, int font, double height, double fitLength,
                 double angle);
    void SetCodes(const Point2d& start, const std::int32_t* codes, int count, double height, double fitLength,
                  double angle);
    // Lays the text out and consumes it: 0 with no text left or no target,
    // else what the target's BeginText returned.
    std::int32_t Draw(std::int32_t parameter);
    // The spacing, in model units, that stretches the text to the fit length.
    double FitSpacing();

    Point2d PenPosition() const { return pen_; }
    double Unit() const { return k_; }

private:
    struct Tables;

    bool Load(std::FILE* file, int lastFont, const char* fileName);
    void SetUnit(double k);
    void SetDirection(double angle);
    void StartText(const Point2d& start, double height, double fitLength, double angle);
    // Resolves a code: 0 to drop it, 1 a glyph (words first to end - 1), 2 a
    // composite (part codes in words first to end - 1).
    int Resolve(std::int32_t code, int* first, int* end);
    int AdvanceWidth(int first);
    void RunGlyph(int first, int end);
    Point2d Place(double u, double v) const;
    void Pen(double u, double v, int action);

    std::shared_ptr<Tables> tables_;
    bool loaded_ = false;
    std::string error_;

    strokefont::StrokeSink* sink_ = nullptr;
    std::int32_t parameter_ = 0;
    int penState_ = 3;
    Entity2d segment_;
    Point2d pen_{0.0, 0.0};
    Point2d start_{0.0, 0.0};
    double k_ = 0.05;
    double angle_ = 0.0;
    double fit_ = 0.0;
    double dx_ = 0.05, dy_ = 0.0;
    int vertical_ = 0;
    int mirror_ = 0;
    int charSpacing_ = 0;
    int lineSpacing_ = 0;
    // The text, last code first: the back is the next code to draw.
    std::vector<std::int32_t> codes_;
};

// Stroke font: loading font.txt into the glyph tables, laying texts out
// glyph by glyph, and the pen that turns strokes into segments.
#include "lib/strokefont/StrokeFont.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "lib/strokefont/GlyphWordList.h"
#include "platform/core/Crt.h"

namespace {

// Turns texts into line segments using glyphs read from a font file. Load parses the file into
// 16-bit words plus an index of where each glyph starts, then checks arcs and composites; copies
// of a font share these tables. SetText or SetCodes fills a stack of codes and sets the start, and
// Draw pops it: Resolve finds the glyph, composites push their parts back, and RunGlyph decodes
// strokes into Pen calls. Pen places each point on the drawing and hands segments to the sink. A
// text must be set before each Draw, because drawing empties the stack.
constexpr double kPi = 3.141592653589793;
// Index entries and word numbers are 16-bit signed.
constexpr int kMaxWords = 32767;
// Eleven characters hold a sign and ten digits.
constexpr int kMaxField = 11;
// Composites nested deeply enough could multiply their parts beyond any
// text; past this many pending codes further parts are dropped.
constexpr std::size_t kMaxPendingCodes = 1u << 20;
// The largest glyph a font may expand to, composites included. A real
// stroke font's largest glyph has a few hundred strokes; this leaves room
// for symbol glyphs built from many parts while keeping one glyph's
// drawing bounded.
constexpr long kMaxGlyphStrokes = 10000;

// Point words read by a stroke of a type and count.
int StrokeWords(int type, int n) {
    // Must agree with what RunGlyph reads for the same type and count. Load steps from stroke to
    // stroke by these numbers, so a difference would make it take point words for stroke words.
    switch (type) {
    case 1:
    case 2: return n + 1;
    case 3: return n < 1 ? 1 : n;
    case 4: return 2 * (n < 1 ? 1 : n);
    case 5:
    case 6: return (n == 0 || n == 15) ? 1 : 0;
    case 7:
    case 8: return n <= 7 ? 3 : 2;
    case 9:
    case 10: return 3;
    case 11:
    case 12: return n == 0 ? 2 : 1;
    case 13: return n >= 8 ? 1 : 0;
    case 14: return 2;
    default: return 0;
    }
}

// A size or angle word: bits 0-7 and the signed bits 8-15 less 128.
int LowByte(std::int16_t w) { return static_cast<std::uint16_t>(w) & 0xFF; }
// The stored byte 128 means 0, 0 means -128 and 255 means 127.
int HighSigned(std::int16_t w) { return ((static_cast<std::uint16_t>(w) >> 8) & 0xFF) - 128; }

// The sweep of an angle word in turns.
double SweepTurns(std::int16_t w) { return HighSigned(w) / 100.0; }

}  // namespace

// Shared between a font and its copies, and filled only while the constructor loads the file.
// Slots and words are both numbered from 1.
struct StrokeFont::Tables {
    GlyphWordList index;
    GlyphWordList words;
    // For each font the slot of its character 1, with character ch at base + ch - 1. Slots start
    // at 1, so 0 marks a font that was not loaded.
    int base[kMaxFont + 1] = {};
    int lastChar[kMaxFont + 1] = {};
    // The words of a loaded font, read once: the paged lists stay the
    // store, this is what drawing reads.
    std::vector<std::int16_t> indexCache{0};
    // The leading 0 makes positions equal the paged list's numbers from 1. It also lets the sign
    // of an index entry mark a composite, which a start at 0 could not carry.
    std::vector<std::int16_t> wordCache{0};
};

// Takes over the file and closes it whether or not loading succeeds. Without a file the object
// stays usable but unloaded, and Resolve then finds no glyph. Horizontal text takes its unit from
// size1 / 100 and its fit length from size2; vertical text swaps the roles and uses size2 / 50.
StrokeFont::StrokeFont(std::FILE* file, int lastFont, double size1, double size2, double angle, int charSpacing,
                       int lineSpacing, int vertical, int mirror, const char* fileName)
    : tables_(std::make_shared<Tables>()) {
    vertical_ = vertical & 0xF ? 1 : 0;
    mirror_ = mirror & 0xF;
    charSpacing_ = charSpacing & 0xFF;
    lineSpacing_ = lineSpacing & 0xFF;
    double k = vertical_ ? size2 / 50.0 : size1 / 100.0;
    fit_ = vertical_ ? size1 : size2;
    if (k == 0.0) k = 0.05;
    // The angle and the mirror mode must be set before SetUnit, which derives the direction vector
    // from them.
    angle_ = angle;
    SetUnit(k);
    // Keeps lastFont within the base and lastChar arrays, which Load indexes by font number.
    if (lastFont < 0) lastFont = 0;
    if (lastFont > kMaxFont) lastFont = kMaxFont;
    loaded_ = file && Load(file, lastFont, fileName ? fileName : "font.txt");
    if (file) std::fclose(file);
    if (!file) error_ = std::string("no font file ") + (fileName ? fileName : "font.txt");
}

// Shares the glyph tables, so a copy does not read the file again, and takes over the style.
// Pending codes, pen and sink are left out: the copy needs its own text before it can draw.
StrokeFont::StrokeFont(const StrokeFont& other)
    : tables_(other.tables_),
      loaded_(other.loaded_),
      error_(other.error_),
      k_(other.k_),
      angle_(other.angle_),
      fit_(other.fit_),
      dx_(other.dx_),
      dy_(other.dy_),
      vertical_(other.vertical_),
      mirror_(other.mirror_),
      charSpacing_(other.charSpacing_),
      lineSpacing_(other.lineSpacing_) {}

StrokeFont::~StrokeFont() = default;

// Works in two passes. The first turns commands into words and index entries as they come; the
// second needs the finished index, since a glyph ends where the next slot begins and a composite
// may name a glyph defined later. On failure the tables stay partly filled, but loaded_ remains
// false and Resolve does not use them.
bool StrokeFont::Load(std::FILE* f, int lastFont, const char* fileName) {
    Tables& t = *tables_;
    int line = 1;
    // Reports the current value of line, so callers set it back to the command's or glyph's own
    // line first.
    auto fail = [&](const std::string& what) {
        error_ = plat::FormatC("%s line %d: ", fileName, line) + what;
        return false;
    };
    int c;
    // The first line is a title, whatever it holds.
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
    if (c == EOF) return fail("no glyphs");
    ++line;
    int type = 0, count = 0, x = 0;
    int nextSlot = 1;
    int font = -1;
    // Runs parallel to wordCache and gives the source line of each word for errors found after
    // parsing.
    std::vector<int> wordLine{0};
    struct Composite {
        int slot, line;
    };
    std::vector<Composite> composites;
    // Stores the low 16 bits, so 65001 becomes a negative word that readers turn back through
    // uint16_t. Word numbers go into signed index entries, negated for composites, which is why
    // the count stops at 32767.
    auto addWord = [&](int w) {
        if (t.words.Count() >= kMaxWords) return false;
        t.words.Add(static_cast<std::int16_t>(w & 0xFFFF));
        t.wordCache.push_back(static_cast<std::int16_t>(w & 0xFFFF));
        wordLine.push_back(line);
        return true;
    };
    // Only appends, so it must be called once per slot in ascending order; nextSlot keeps that
    // order.
    auto setIndex = [&](int slot, int value) {
        t.index.Add(static_cast<std::int16_t>(value));
        t.indexCache.push_back(static_cast<std::int16_t>(value));
        (void)slot;
    };
    bool stop = false;
    while (!stop && (c = std::fgetc(f)) != EOF) {
        if (c == ' ' || c == '\r' || c == '\t') continue;
        if (c == '\n') {
            ++line;
            continue;
        }
        // Any other character drops the rest of its line, also after a command on the same line.
        if (!std::strchr("LTNWXYK", c)) {
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
            if (c == '\n') ++line;
            continue;
        }
        const int letter = c;
        const int commandLine = line;
        // One character after the letter is taken without a look at it, so "L 65," and "L=65,"
        // read the same.
        const int sep = std::fgetc(f);
        if (sep == EOF) break;
        if (sep == '\n') ++line;
        std::string field;
        bool tooLong = false;
        // A comma, full stop or semicolon ends the value. A line end does not: it becomes part of
        // the field and only moves the line count.
        while ((c = std::fgetc(f)) != EOF && c != ',' && c != '.' && c != ';') {
            if (c == '\n') ++line;
            if (field.size() < static_cast<std::size_t>(kMaxField))
                field.push_back(static_cast<char>(c));
            else
                tooLong = true;
        }
        if (tooLong) {
            line = commandLine;
            return fail("a value field longer than 11 characters");
        }
        // "%d": leading blanks, a sign, digits; what follows is not read. A
        // field without a number stands for its length plus one.
        long value = static_cast<long>(field.size()) + 1;
        {
            std::size_t i = 0;
            while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
            // The digit test comes before strtol because strtol returns 0 for a field without a
            // number, which could not be told from a real 0. "12ab" gives 12, "abc" gives 4 and an
            // empty field gives 1.
            std::size_t j = i;
            if (j < field.size() && (field[j] == '+' || field[j] == '-')) ++j;
            if (j < field.size() && std::isdigit(static_cast<unsigned char>(field[j])))
                value = std::strtol(field.c_str() + i, nullptr, 10);
        }
        auto inRange = [&](long lo, long hi) { return value >= lo && value <= hi; };
        switch (letter) {
        // The value is font * 1000 + character, negative for a composite: -2065 is character 65 of
        // font 2, built from other glyphs.
        case 'L': {
            const bool composite = value < 0;
            const long code = composite ? -value : value;
            const int f = static_cast<int>(code / 1000), ch = static_cast<int>(code % 1000);
            // Fonts come in ascending order, so the first one above lastFont ends the reading. The
            // break leaves only the switch; stop ends the loop.
            if (f > lastFont) {
                stop = true;
                break;
            }
            line = commandLine;
            if (f < font) return fail("font " + std::to_string(f) + " after font " + std::to_string(font));
            if (f > font) {
                t.base[f] = nextSlot;
                t.lastChar[f] = 0;
                font = f;
            }
            // Characters must rise strictly within a font, which refuses duplicates and also
            // character 0, as lastChar starts at 0.
            if (ch <= t.lastChar[f]) return fail("character " + std::to_string(ch) + " out of order");
            const int slot = t.base[f] + ch - 1;
            // Characters skipped by the file get this same start, so their range is empty. If 68
            // follows 65, the slots of 66 and 67 begin and end here, and 65 ends here too.
            const int here = t.words.Count() + 1;
            while (nextSlot < slot) setIndex(nextSlot++, here);
            setIndex(nextSlot++, composite ? -here : here);
            t.lastChar[f] = ch;
            if (composite) composites.push_back({slot, commandLine});
            break;
        }
        case 'T':
            // The comma operator sets line first and then returns the result of fail. This is
            // needed because the field may have run over line ends. The type, like count and X,
            // stays in force until it is given again.
            if (!inRange(0, 15)) return line = commandLine, fail("stroke type " + field + " outside 0-15");
            type = static_cast<int>(value);
            break;
        case 'N':
            if (!inRange(0, 15)) return line = commandLine, fail("count " + field + " outside 0-15");
            count = static_cast<int>(value);
            break;
        case 'W':
            if (!inRange(0, 255)) return line = commandLine, fail("value " + field + " outside 0-255");
            // Value in bits 0-7, type in 8-11, count in 12-15. Value 100 with type 1 and count 3
            // gives 0x3164.
            if (!addWord(static_cast<int>(value) | type << 8 | count << 12))
                return line = commandLine, fail("more than 32767 words");
            break;
        case 'X':
            if (!inRange(0, 255)) return line = commandLine, fail("X " + field + " outside 0-255");
            x = static_cast<int>(value);
            break;
        case 'Y':
            if (!inRange(-128, 127)) return line = commandLine, fail("Y " + field + " outside -128 to 127");
            // Y completes a point with the last X. X 10 and Y 50 give the high byte 178 and the
            // word 0xB20A.
            if (!addWord(x | ((static_cast<int>(value) + 128) & 0xFF) << 8))
                return line = commandLine, fail("more than 32767 words");
            break;
        case 'K':
            // A full 16-bit word without type or count, as a composite needs for the glyph codes
            // of its parts.
            if (!addWord(static_cast<int>(value & 0xFFFF))) return line = commandLine, fail("more than 32767 words");
            break;
        default: break;
        }
    }
    // The closing entry gives the last glyph its end.
    setIndex(nextSlot, t.words.Count() + 1);
    // The number of the closing slot. Glyphs run from 1 to slots - 1, so slot + 1 can be read for
    // each of them.
    const int slots = static_cast<int>(t.indexCache.size()) - 1;
    auto entry = [&](int slot) { return t.indexCache[static_cast<std::size_t>(slot)]; };

    // Every glyph's strokes must stay within its words, and arcs within
    // the sweep their chord count can divide.
    for (int slot = 1; slot < slots; ++slot) {
        const int e1 = entry(slot);
        // The next entry is negative when that glyph is a composite. In a font with 32767 words
        // the closing value 32768 is stored as -32768, and taking the absolute value as an int
        // restores it.
        const int end = std::abs(entry(slot + 1));
        if (e1 <= 0) continue;
        // Steps from stroke word to stroke word. A last stroke that asks for more words than
        // remain merely ends the walk; RunGlyph cuts it short when drawing.
        for (int p = e1; p < end;) {
            const std::int16_t w = t.wordCache[static_cast<std::size_t>(p)];
            const int st = (w >> 8) & 0xF, n = (w >> 12) & 0xF;
            const int reads = StrokeWords(st, n);
            // Only arcs with count 0 carry an angle word, the second after the stroke word. A
            // stored sweep of 101 hundredths passes and 102 is refused.
            if ((st == 11 || st == 12) && n == 0 && p + 2 < end &&
                std::fabs(SweepTurns(t.wordCache[static_cast<std::size_t>(p + 2)])) > 1.01) {
                line = wordLine[static_cast<std::size_t>(p + 2)];
                return fail("an arc sweeping more than 1.01 turns");
            }
            p += 1 + reads;
        }
    }
    // Composites must not name themselves, directly or through others.
    auto slotOf = [&](int code) {
        const int f = code / 1000, ch = code % 1000;
        if (code < 0 || f > kMaxFont || t.base[f] == 0 || ch < 1 || ch > t.lastChar[f]) return 0;
        return t.base[f] + ch - 1;
    };
    std::vector<int> state(static_cast<std::size_t>(slots) + 1, 0);  // 0 new, 1 on the path, 2 done
    // Depth-first walk through the parts: meeting a slot that is still on the path means a cycle.
    // Finished slots are not walked again, so parts shared by many composites cost little.
    std::function<bool(int)> acyclic = [&](int slot) {
        if (state[static_cast<std::size_t>(slot)] == 1) return false;
        if (state[static_cast<std::size_t>(slot)] == 2) return true;
        state[static_cast<std::size_t>(slot)] = 1;
        const int e1 = entry(slot);
        if (e1 < 0) {
            const int end = std::abs(entry(slot + 1));
            for (int p = -e1; p < end; ++p) {
                const int part = slotOf(static_cast<std::uint16_t>(t.wordCache[static_cast<std::size_t>(p)]));
                if (part && !acyclic(part)) return false;
            }
        }
        state[static_cast<std::size_t>(slot)] = 2;
        return true;
    };
    // Starting from the composites is enough, since a plain glyph names no parts.
    for (const Composite& comp : composites) {
        if (!acyclic(comp.slot)) {
            line = comp.line;
            return fail("a composite glyph that contains itself");
        }
    }
    // A composite may name the same part many times, and parts may be
    // composites again: the strokes a glyph expands to can double with each
    // level, so 26 small lines can make one letter of millions of strokes.
    // Count what every glyph expands to, once per glyph, and refuse a font
    // whose glyph is larger than any real stroke font's.
    std::vector<long> strokes(static_cast<std::size_t>(slots) + 1, -1);
    // Recurses without a cycle test of its own, so it may run only after the check above has
    // passed. With one stroke at the bottom and each level naming the level below twice, 13 levels
    // give 8192 strokes and pass; 14 give 16384 and are refused.
    std::function<long(int)> expanded = [&](int slot) -> long {
        // The reference stays valid through the recursion because the vector is never resized.
        long& memo = strokes[static_cast<std::size_t>(slot)];
        if (memo >= 0) return memo;
        long total = 0;
        const int e1 = entry(slot);
        const int end = std::abs(entry(slot + 1));
        if (e1 < 0) {
            // Stops as soon as the limit is passed. As each part adds at most 10001, the total
            // stays below about 20000 and cannot overflow.
            for (int p = -e1; p < end && total <= kMaxGlyphStrokes; ++p) {
                const int part = slotOf(static_cast<std::uint16_t>(t.wordCache[static_cast<std::size_t>(p)]));
                if (part) total += expanded(part);
            }
        } else if (e1 > 0) {
            for (int p = e1; p < end; ++total) {
                const std::int16_t w = t.wordCache[static_cast<std::size_t>(p)];
                p += 1 + StrokeWords((w >> 8) & 0xF, (w >> 12) & 0xF);
            }
        }
        // One above the limit is enough to mark a glyph as too large.
        memo = std::min(total, kMaxGlyphStrokes + 1);
        return memo;
    };
    for (const Composite& comp : composites) {
        if (expanded(comp.slot) > kMaxGlyphStrokes) {
            line = comp.line;
            return fail("a composite glyph that expands to more than " + std::to_string(kMaxGlyphStrokes) +
                        " strokes");
        }
    }
    return true;
}

// The direction vector contains the unit, so it must be computed anew with each change of k_.
void StrokeFont::SetUnit(double k) {
    k_ = k;
    SetDirection(angle_);
}

// Sets dx_, dy_ to the drawing vector of one font unit along the baseline. Place and the pen
// advance in Draw both build on it.
void StrokeFont::SetDirection(double angle) {
    angle_ = angle;
    dx_ = k_ * std::cos(angle);
    // For mirror 1 and 2 the slope is negated here, because Place reflects the point afterwards.
    // The two together keep the text on a line at the requested angle.
    dy_ = (mirror_ == 1 || mirror_ == 2) ? -k_ * std::sin(angle) : k_ * std::sin(angle);
}

// A spacing of 0 keeps the previous one, while sizes, angle and mirror are always replaced.
// vertical_, mirror_ and angle_ have to be set before SetUnit uses them.
void StrokeFont::SetStyle(double size1, double size2, double angle, int vertical, int mirror, int charSpacing,
                          int lineSpacing) {
    vertical_ = vertical & 0xF ? 1 : 0;
    mirror_ = mirror & 0xF;
    if (charSpacing) charSpacing_ = charSpacing & 0xFF;
    if (lineSpacing) lineSpacing_ = lineSpacing & 0xFF;
    fit_ = vertical_ ? size1 : size2;
    angle_ = angle;
    SetUnit(vertical_ ? size2 / 50.0 : size1 / 100.0);
}

// Zero for a height, fit length or angle means keep the current value, so an angle of 0 does not
// turn the text back to horizontal. Height 5 gives a unit of 0.05. For vertical text the fit
// length sets the unit and the height becomes the length to fill.
void StrokeFont::StartText(const Point2d& start, double height, double fitLength, double angle) {
    start_ = pen_ = start;
    if (!vertical_) {
        if (height != 0.0) SetUnit(height / 100.0);
        if (fitLength != 0.0) fit_ = fitLength;
    } else {
        if (fitLength != 0.0) SetUnit(fitLength / 50.0);
        if (height != 0.0) fit_ = height;
    }
    if (angle != 0.0) SetDirection(angle);
}

// Pushes the characters last to first, because Draw pops from the back. The byte goes through
// unsigned char so that those above 127 stay positive: 'A' in font 2 becomes 2065. A null text
// leaves no codes.
void StrokeFont::SetText(const Point2d& start, const char* text, int length, int font, double height,
                         double fitLength, double angle) {
    codes_.clear();
    for (int i = length - 1; i >= 0 && text; --i)
        codes_.push_back(static_cast<unsigned char>(text[i]) + font * 1000);
    StartText(start, height, fitLength, angle);
}

// Takes complete codes, font * 1000 + character, so one text can mix fonts. Negative codes are
// accepted here and draw nothing.
void StrokeFont::SetCodes(const Point2d& start, const std::int32_t* codes, int count, double height,
                          double fitLength, double angle) {
    codes_.clear();
    for (int i = count - 1; i >= 0 && codes; --i) codes_.push_back(codes[i]);
    StartText(start, height, fitLength, angle);
}

// Returns 0 for nothing to draw, 1 for a stroke glyph and 2 for a composite. The words run from
// first up to but not including end; both are left unset on 0.
int StrokeFont::Resolve(std::int32_t code, int* first, int* end) {
    const Tables& t = *tables_;
    if (!loaded_ || code < 0) return 0;
    const int f = code / 1000, ch = code % 1000;
    // Character 0, fonts not loaded and characters past a font's last draw nothing.
    if (f > kMaxFont || t.base[f] == 0 || ch < 1 || ch > t.lastChar[f]) return 0;
    const int slot = t.base[f] + ch - 1;
    const int e1 = t.indexCache[static_cast<std::size_t>(slot)];
    const int e2 = t.indexCache[static_cast<std::size_t>(slot) + 1];
    *end = std::abs(e2);
    if (e1 < 0) {
        *first = -e1;
        return 2;
    }
    *first = e1;
    return 1;
}

// The low byte of a glyph's first stroke word serves also as its width in font units.
int StrokeFont::AdvanceWidth(int first) {
    const Tables& t = *tables_;
    // An empty glyph's entry points at the next glyph's first word.
    if (first < 1 || first >= static_cast<int>(t.wordCache.size())) return 0;
    return LowByte(t.wordCache[static_cast<std::size_t>(first)]);
}

// Finds the extra space per gap, in drawing units, that makes the text fill fit_. Three glyphs of
// 40 units at k_ 0.5 take 60; for a fit of 100 each of the two gaps gets 20. The result is
// negative when the text is too long, which moves glyphs together.
double StrokeFont::FitSpacing() {
    // Works on a copy, since measuring pops the codes that Draw still needs.
    std::vector<std::int32_t> pending = codes_;
    int glyphs = 0;
    double width = 0.0;
    while (!pending.empty()) {
        const std::int32_t code = pending.back();
        pending.pop_back();
        int first = 0, end = 0;
        const int kind = Resolve(code, &first, &end);
        if (kind == 2) {
            for (int p = end - 1; p >= first && pending.size() < kMaxPendingCodes; --p)
                pending.push_back(static_cast<std::uint16_t>(tables_->wordCache[static_cast<std::size_t>(p)]));
        } else if (kind == 1) {
            ++glyphs;
            width += AdvanceWidth(first);
        }
    }
    // A single glyph has no gap to stretch, and the division below needs at least one.
    if (glyphs < 2) return 0.0;
    return (fit_ - width * k_) / (glyphs - 1);
}

// Moves u along the baseline and v at a right angle to it. With dx_ 0.05 and dy_ 0, the point (20,
// 100) lies 1 right of the pen and 5 above it. Mirroring is about the start of the text, not the
// pen, so the whole text flips as one.
Point2d StrokeFont::Place(double u, double v) const {
    double x = pen_.x() + u * dx_ - v * dy_;
    double y = pen_.y() + u * dy_ + v * dx_;
    if (mirror_ == 1) x = 2 * start_.x() - x;
    if (mirror_ == 2) y = 2 * start_.y() - y;
    return Point2d(x, y);
}

// A move only sets the point down when the pen is up, which is state 3, or when there is no point
// yet. In another state it draws, so a stroke that ends in kDraw is joined to the start of the
// next one.
void StrokeFont::Pen(double u, double v, int action) {
    const Point2d p = Place(u, v);
    const Point2d* last = segment_.Type() == EntityTypes::POINT ? segment_.StartPoint() : segment_.EndPoint();
    if ((penState_ == 3 && action == kMove) || !last) {
        segment_.SetPoint(p);
        penState_ = action == kMove ? 1 : action;
        return;
    }
    // Set before the zero-length test, so that an action which yields no segment still changes the
    // pen state.
    penState_ = action;
    // Copied because last points into segment_, which SetLine is about to overwrite.
    const Point2d from = *last;
    if (from.x() == p.x() && from.y() == p.y()) return;  // a zero-length segment is never emitted
    segment_.SetLine(from, p);
    sink_->Segment(segment_, parameter_);
}

// Decodes one glyph from its words. Even stroke types of the pairs 1-2, 5-6, 7-8, 9-10 and 11-12
// end with the pen lifted; the odd ones leave it down for the next stroke.
void StrokeFont::RunGlyph(int first, int end) {
    const std::vector<std::int16_t>& words = tables_->wordCache;
    int p = first;
    // The next word of the glyph; past its end a stroke is cut short.
    auto next = [&](std::int16_t* w) {
        if (p >= end) return false;
        *w = words[static_cast<std::size_t>(p++)];
        return true;
    };
    // The base is 78, not 128, so v is the file's Y plus 50: Y -50 is stored as 78 and gives 0, Y
    // 50 is stored as 178 and gives 100.
    auto point = [](std::int16_t w, double* u, double* v) {
        *u = LowByte(w);
        *v = ((static_cast<std::uint16_t>(w) >> 8) & 0xFF) - 78;
    };
    while (p < end) {
        const std::int16_t sw = words[static_cast<std::size_t>(p++)];
        const int w = LowByte(sw), type = (sw >> 8) & 0xF, n = (sw >> 12) & 0xF;
        std::int16_t pw;
        double u, v;
        switch (type) {
        case 1:
        case 2: {
            const int last = type == 1 ? kDraw : kDrawLift;
            // A single point and no move: draws on from where the pen stands and then lifts, which
            // finishes a run left open by an earlier stroke.
            if (type == 2 && n == 0) {
                if (!next(&pw)) return;
                point(pw, &u, &v);
                Pen(u, v, kDrawLift);
                break;
            }
            if (!next(&pw)) return;
            point(pw, &u, &v);
            Pen(u, v, kMove);
            for (int i = 0; i < n; ++i) {
                if (!next(&pw)) return;
                point(pw, &u, &v);
                Pen(u, v, i == n - 1 ? last : kDraw);
            }
            break;
        }
        // A closed outline: the first point is kept and drawn to again at the end.
        case 3: {
            const int m = n < 1 ? 1 : n;
            double u0 = 0, v0 = 0;
            for (int i = 0; i < m; ++i) {
                if (!next(&pw)) return;
                point(pw, &u, &v);
                if (i == 0) u0 = u, v0 = v;
                Pen(u, v, i == 0 ? kMove : kDraw);
            }
            Pen(u0, v0, kDrawLift);
            break;
        }
        // Separate lines, two points each, with the pen lifted after each pair.
        case 4: {
            const int m = n < 1 ? 1 : n;
            for (int i = 0; i < m; ++i) {
                if (!next(&pw)) return;
                point(pw, &u, &v);
                Pen(u, v, kMove);
                if (!next(&pw)) return;
                point(pw, &u, &v);
                Pen(u, v, kDrawLift);
            }
            break;
        }
        case 5:
        case 6: {
            double x = 0, y = 0;
            if (n == 0 || n == 15) {
                if (!next(&pw)) return;
                point(pw, &x, &y);
            }
            // Lines within a box w wide and 100 high, chosen by the count. Count 11 with w 60 runs
            // from (0,0) to (60,100). Rows 0 and 15 are not used, as those counts take their start
            // from a point word.
            static const double lines[16][4] = {
                {0, 0, 0, 0},       {0, 0, 0, 100},     {0, 100, 0, 0},   {1, 0, 1, 100},
                {1, 100, 1, 0},     {0, 50, 1, 50},     {1, 50, 0, 50},   {0, 100, 1, 100},
                {1, 100, 0, 100},   {0, 0, 1, 0},       {1, 0, 0, 0},     {0, 0, 1, 100},
                {1, 100, 0, 0},     {0, 100, 1, 0},     {1, 0, 0, 100},   {0, 0, 0, 0},
            };
            double a[4];
            if (n == 0) {
                a[0] = x, a[1] = y, a[2] = x + w, a[3] = y;
            } else if (n == 15) {
                a[0] = x, a[1] = y, a[2] = x, a[3] = y + w;
            } else {
                // Column 0 and 2 of the table are 0 or the length w.
                a[0] = lines[n][0] * w, a[1] = lines[n][1], a[2] = lines[n][2] * w, a[3] = lines[n][3];
            }
            Pen(a[0], a[1], kMove);
            Pen(a[2], a[3], type == 5 ? kDraw : kDrawLift);
            break;
        }
        case 7:
        case 8:
        case 9:
        case 10: {
            std::int16_t cw, sz, ch = 0;
            const bool octagon = type >= 9 || n <= 7;
            // Centre first, then size, then the corner cut, which plain rectangles do not have.
            if (!next(&cw) || !next(&sz)) return;
            if (octagon && !next(&ch)) return;
            double xc, yc;
            point(cw, &xc, &yc);
            const int bw = LowByte(sz);
            // Half the height; its sign gives the direction in which the corners are visited.
            int hh = HighSigned(sz);
            const int dir = hh < 0 ? -1 : 1;
            if (hh < 0) hh = -hh;
            const int cx = LowByte(ch), cy = HighSigned(ch);
            // A width of 25 around 50 gives 38 as the left edge and 63 as the right one.
            const double x0 = xc - bw / 2;  // whole-number division of the width
            double corner[8][2];
            int corners;
            if (octagon) {
                const double oc[8][2] = {{x0, yc - hh + cy},      {x0 + cx, yc - hh},      {x0 + bw - cx, yc - hh},
                                         {x0 + bw, yc - hh + cy}, {x0 + bw, yc + hh - cy}, {x0 + bw - cx, yc + hh},
                                         {x0 + cx, yc + hh},      {x0, yc + hh - cy}};
                for (int i = 0; i < 8; ++i) corner[i][0] = oc[i][0], corner[i][1] = oc[i][1];
                corners = 8;
            } else {
                const double rc[4][2] = {{x0, yc - hh}, {x0 + bw, yc - hh}, {x0 + bw, yc + hh}, {x0, yc + hh}};
                for (int i = 0; i < 4; ++i) corner[i][0] = rc[i][0], corner[i][1] = rc[i][1];
                corners = 4;
            }
            int startCorner, visited;
            bool closed;
            if (type <= 8) {
                // visited counts the corners before the last call. Counts 0-7 give a closed
                // octagon, 8-11 a closed rectangle, and 12-15 three sides of a rectangle, each
                // from the chosen start corner.
                if (n <= 7) startCorner = n, visited = 8, closed = true;
                else if (n <= 11) startCorner = n - 8, visited = 4, closed = true;
                else startCorner = n - 12, visited = 3, closed = false;
            } else {
                // Open octagons: seven of the eight sides, or five for counts 8-15.
                if (n <= 7) startCorner = n, visited = 7;
                else startCorner = n - 8, visited = 5;
                closed = false;
            }
            const int endAction = (type == 7 || type == 9) ? kDraw : kDrawLift;
            // The second remainder brings negative steps back into range: from corner 0 backwards
            // among four, -1 becomes 3.
            auto at = [&](int i) { return ((startCorner + dir * i) % corners + corners) % corners; };
            int prev = at(0);
            Pen(corner[prev][0], corner[prev][1], kMove);
            for (int i = 1; i < visited; ++i) {
                const int c = at(i);
                // Neighbouring corners coincide when a cut is 0, and the repeated one is passed
                // over.
                if (corner[c][0] != corner[prev][0] || corner[c][1] != corner[prev][1])
                    Pen(corner[c][0], corner[c][1], kDraw);
                prev = c;
            }
            const int lastCorner = closed ? at(0) : at(visited);
            Pen(corner[lastCorner][0], corner[lastCorner][1], endAction);
            break;
        }
        case 11:
        case 12: {
            std::int16_t cw, aw = 0;
            if (!next(&cw)) return;
            if (n == 0 && !next(&aw)) return;
            // The centre word has been read by now, so leaving here keeps the words in step with
            // StrokeWords.
            if (n > 8) break;
            double xc, yc;
            point(cw, &xc, &yc);
            double start, sweep;
            // Start angle and sweep of the half circles for counts 1 to 8. Each even row is the
            // arc of the row before it, run backwards. Row 0 is not used, as count 0 reads its
            // angles from the word.
            static const double halves[9][2] = {{0, 0},          {0, kPi},          {kPi, -kPi},
                                                {kPi / 2, kPi},  {3 * kPi / 2, -kPi}, {kPi, kPi},
                                                {2 * kPi, -kPi}, {3 * kPi / 2, kPi}, {kPi / 2, -kPi}};
            if (n == 0) {
                // Angles count in hundredths of a turn, so 25 is a quarter turn.
                start = LowByte(aw) * 2 * kPi / 100;
                sweep = HighSigned(aw) * 2 * kPi / 100;
            } else {
                start = halves[n][0];
                sweep = halves[n][1];
            }
            const int endAction = type == 11 ? kDraw : kDrawLift;
            const double r = w / 2.0;
            if (sweep == 0.0) {
                // No sweep: a single point, nothing to stroke.
                Pen(xc + r * std::cos(start), yc + r * std::sin(start), kMove);
                break;
            }
            // The load refused sweeps of more than 1.01 turns, so q >= 1.
            const int q = std::abs(static_cast<int>(2 * kPi * 1.01 / sweep));
            // q is how many such sweeps make a turn, and m the number of chords. With w 100 a full
            // turn has q 1 and 21 chords, a half turn q 2 and 11, so chord length stays about the
            // same.
            const int m = w / (5 * q) + 1;
            for (int j = 0; j <= m; ++j) {
                const double a = start + j * sweep / m;
                Pen(xc + r * std::cos(a), yc + r * std::sin(a), j == 0 ? kMove : (j == m ? endAction : kDraw));
            }
            break;
        }
        // A full circle of diameter w, starting at an eighth of a turn per count. Below count 8 it
        // is centred at (w / 2, 50); from 8 on, a word gives the centre.
        case 13: {
            double xc = w / 2.0, yc = 50;
            if (n >= 8) {
                if (!next(&pw)) return;
                point(pw, &xc, &yc);
            }
            const double start = (n % 8) * kPi / 4;
            const double r = w / 2.0;
            // A diameter of 100 gives 21 points.
            const int m = w / 5 + 1;
            for (int j = 0; j < m; ++j) {
                const double a = start + j * 2 * kPi / m;
                Pen(xc + r * std::cos(a), yc + r * std::sin(a), j == 0 ? kMove : kDraw);
            }
            // Computed from the start angle again, not from a full turn later, so the circle
            // closes on exactly the same point.
            Pen(xc + r * std::cos(start), yc + r * std::sin(start), kDrawLift);
            break;
        }
        case 14: {
            std::int16_t tip, sz;
            if (!next(&tip) || !next(&sz)) return;
            double xt, yt;
            point(tip, &xt, &yt);
            // Length back from the tip and half the width of the base. With a tip at (50,50),
            // length 10, half width 4 and angle 0 the base corners are (40,54) and (40,46).
            const double l = LowByte(sz), b = HighSigned(sz);
            const double a = w * 2 * kPi / 100;
            const double b1x = xt - l * std::cos(a) - b * std::sin(a), b1y = yt - l * std::sin(a) + b * std::cos(a);
            const double b2x = xt - l * std::cos(a) + b * std::sin(a), b2y = yt - l * std::sin(a) - b * std::cos(a);
            Pen(b1x, b1y, kMove);
            Pen(xt, yt, kDraw);
            Pen(b2x, b2y, kDraw);
            Pen(b1x, b1y, kDrawLift);
            break;
        }
        default: break;  // 0 and 15: the width only
        }
    }
}

// Draws the pending text and empties it. Returns the value of BeginText, or 0 when there are no
// codes or no sink; without a sink the codes stay pending.
std::int32_t StrokeFont::Draw(std::int32_t parameter) {
    if (codes_.empty()) return 0;
    if (!sink_) return 0;
    parameter_ = parameter;
    // Pen up and no last point, so the first stroke is not joined to the previous text. Neither is
    // reset between glyphs.
    penState_ = 3;
    segment_ = Entity2d();
    const std::int32_t drawn = sink_->BeginText(parameter);
    // The spacing in font units. The fitted one comes in drawing units and is divided by k_,
    // because the advance below multiplies by dx_ and dy_, which contain k_.
    double s;
    if (fit_ == 0.0)
        s = vertical_ ? lineSpacing_ : charSpacing_;
    else
        s = FitSpacing() / k_;
    while (!codes_.empty()) {
        const std::int32_t code = codes_.back();
        codes_.pop_back();
        int first = 0, end = 0;
        const int kind = Resolve(code, &first, &end);
        // An unknown code neither draws nor moves the pen.
        if (kind == 0) continue;
        if (kind == 2) {
            // Pushed last to first, so the first part is popped next and nested composites unfold
            // before the rest of the text.
            for (int p = end - 1; p >= first && codes_.size() < kMaxPendingCodes; --p)
                codes_.push_back(static_cast<std::uint16_t>(tables_->wordCache[static_cast<std::size_t>(p)]));
            continue;
        }
        const int w = AdvanceWidth(first);
        // An empty glyph draws nothing but still moves the pen.
        if (first < end) RunGlyph(first, end);
        // Horizontal text moves by the glyph's width, vertical text by a fixed 100 units at a
        // right angle to the baseline. At angle 0 with dx_ 0.05 and s 20, a width of 60 moves 4 to
        // the right, while vertical text moves 6 down.
        if (!vertical_)
            pen_ = Point2d(pen_.x() + (w + s) * dx_, pen_.y() + (w + s) * dy_);
        else
            pen_ = Point2d(pen_.x() + (100 + s) * dy_, pen_.y() - (100 + s) * dx_);
    }
    sink_->EndText();
    return drawn;
}

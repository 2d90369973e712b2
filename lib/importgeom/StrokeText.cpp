/*
 * Turns text into chains of points, using a font whose characters are small programs of stroke
 * words. ParseStrokeFont compiles the font's text into one array of words and an index of
 * characters, and NumberOf and Range lead from a character code to its words. SetText stores the
 * codes and the placement; Generate then runs each character's words and writes the points through
 * Emitter into a GeomList. TextWidth makes the same walk to measure, and Generate takes its
 * spacing from it when a fit size is set. Generate moves origin_ along the text, so SetText must
 * run again before the text is repeated at its insertion point.
 */
#include "lib/importgeom/StrokeText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace imp {
namespace {

constexpr double kPi = 3.141592653589793;
// A composite may name composites; deeper nesting (or a loop) is cut here.
constexpr int kMaxExpansions = 256;

// A stroke word holds its value in bits 0 to 7, its type in bits 8 to 11 and its count in bits 12
// to 15. Value 50, type 5, count 1 is 0x1532.
std::uint32_t ValueOf(std::uint32_t w) { return w & 0xFFu; }
std::uint32_t CodeOf(std::uint32_t w) { return (w >> 8) & 0xFu; }
std::uint32_t CountOf(std::uint32_t w) { return (w >> 12) & 0xFu; }
// A point word: x in font units, height above the base line.
double PointU(std::uint32_t w) { return static_cast<double>(w & 0xFFu); }
// The parser stores Y + 128, so the height is Y + 50: a Y of -50 lies on the base line and a Y of
// 50 at height 100.
double PointH(std::uint32_t w) { return static_cast<double>((w >> 8) & 0xFFu) - 78.0; }
// The signed second byte of a size or chamfer word.
double SecondByte(std::uint32_t w) { return static_cast<double>((w >> 8) & 0xFFu) - 128.0; }

// "%d" of a value field: blanks, a sign, digits; a field without a number
// counts as its length plus one, as the font loader of the display reads it.
long FieldValue(const std::string& field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    std::size_t j = i;
    if (j < field.size() && (field[j] == '+' || field[j] == '-')) ++j;
    if (j >= field.size() || field[j] < '0' || field[j] > '9') return static_cast<long>(field.size()) + 1;
    long v = 0;
    // Digits past the ninth significant one are dropped, which keeps v below 1000000000 and within
    // a 32-bit long.
    for (std::size_t k = j; k < field.size() && field[k] >= '0' && field[k] <= '9'; ++k)
        if (v < 100000000) v = v * 10 + (field[k] - '0');
    return field[i] == '-' ? -v : v;
}

}  // namespace

// A code is 1000 * group + position, and groupStart holds the character number of position 1, or 0
// for an absent group. With groupStart[1] = 97, code 1065 is number 97 + 65 - 1 = 161. Numbers
// count from 1, so 0 can mean that the font has no such character.
std::int32_t StrokeFont::NumberOf(std::int32_t code) const {
    if (code <= 0) return 0;
    const std::int32_t group = code / 1000, within = code % 1000;
    if (group >= 10 || within == 0 || groupStart[group] == 0) return 0;
    const std::int32_t n = groupStart[group] + within - 1;
    // The last entry of characters is the end mark, not a character, hence >= here.
    if (n < 1 || n >= static_cast<std::int32_t>(characters.size())) return 0;
    return characters[static_cast<std::size_t>(n - 1)] == 0 ? 0 : n;
}

// Finds the words [first, end) of a character. A negative entry marks a composite, whose words are
// codes of other characters. With entries 1, 0, 9, 20, number 1 has words 1 to 8, number 2 is
// undefined, and number 3 ends at the closing mark 20. The outputs count only when the result is
// true.
bool StrokeFont::Range(std::int32_t number, std::size_t* first, std::size_t* end, bool* composite) const {
    if (number < 1 || number >= static_cast<std::int32_t>(characters.size())) return false;
    const std::int32_t e = characters[static_cast<std::size_t>(number - 1)];
    if (e == 0) return false;
    *composite = e < 0;
    *first = static_cast<std::size_t>(std::abs(e));
    // The next character that the font defines ends this one.
    std::size_t stop = strokes.size();
    for (std::size_t k = static_cast<std::size_t>(number); k < characters.size(); ++k)
        if (characters[k] != 0) {
            stop = static_cast<std::size_t>(std::abs(characters[k]));
            break;
        }
    *end = std::min(stop, strokes.size());
    return *first <= *end;
}

// Reads items made of a letter, one separator, a value and a terminator (comma, period or
// semicolon). A line is skipped from the first unknown letter on. No input is refused; text
// without usable items gives a font without characters.
std::shared_ptr<const StrokeFont> ParseStrokeFont(const std::string& text) {
    auto font = std::make_shared<StrokeFont>();
    // Word 0 is a filler: an index of 0 means an undefined character, and 0 could not carry the
    // minus sign of a composite.
    font->strokes.push_back(0);
    // Type and count of the stroke word being built, and the X of the
    // point word, keep their values until set again.
    std::uint32_t type = 0, count = 0, x = 0;
    std::size_t i = text.find('\n');  // the first line is a title
    i = i == std::string::npos ? text.size() : i + 1;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        if (std::string("LTNWXYK").find(c) == std::string::npos) {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (i >= text.size()) break;
        ++i;  // the separator
        std::string field;
        while (i < text.size() && text[i] != ',' && text[i] != '.' && text[i] != ';') {
            if (field.size() < 11) field.push_back(text[i]);
            ++i;
        }
        ++i;  // the terminator
        const long v = FieldValue(field);
        switch (c) {
        case 'L': {
            const long code = std::labs(v);
            const long group = code / 1000;
            if (group >= 10 || code % 1000 == 0) break;
            auto& chars = font->characters;
            // A group starts at the next free number when its first code appears. With 96 entries
            // present, L 1065 sets groupStart[1] to 97 and takes number 161; entries 97 to 160 are
            // filled with 0 as undefined.
            if (font->groupStart[group] == 0) font->groupStart[group] = static_cast<std::int32_t>(chars.size()) + 1;
            const long number = font->groupStart[group] + code % 1000 - 1;
            // A code below one already defined in its group is out of order:
            // its slot is taken, so it is left out.
            if (number < static_cast<long>(chars.size()) + 1) break;
            while (static_cast<long>(chars.size()) < number - 1) chars.push_back(0);
            const auto index = static_cast<std::int32_t>(font->strokes.size());
            chars.push_back(v < 0 ? -index : index);
            break;
        }
        case 'T': type = static_cast<std::uint32_t>(v) & 0xFu; break;
        case 'N': count = static_cast<std::uint32_t>(v) & 0xFu; break;
        // The value completes the word, so T and N must come before their W.
        case 'W': font->strokes.push_back((static_cast<std::uint32_t>(v) & 0xFFu) | type << 8 | count << 12); break;
        case 'X': x = static_cast<std::uint32_t>(v) & 0xFFu; break;
        // Y completes a point word with the X last set; a run of points with the same X need not
        // repeat it.
        case 'Y': font->strokes.push_back(x | ((static_cast<std::uint32_t>(v + 128) & 0xFFu) << 8)); break;
        case 'K': font->strokes.push_back(static_cast<std::uint32_t>(v) & 0xFFFFu); break;
        default: break;
        }
    }
    // The end mark gives the last character its end in Range.
    font->characters.push_back(static_cast<std::int32_t>(font->strokes.size()));
    return font;
}

std::string DefaultStrokeFontPath() {
    const std::string folder = win::GetProfileString("Morvalen", "FONTPATH", "");
    if (!folder.empty()) {
        std::string path = plat::MapPath(folder).string();
        if (path.back() != '/') path += '/';
        return path + "font.txt";
    }
    return (plat::ExecutablePath().parent_path() / "font.txt").string();
}

// Returns null when the file cannot be opened, with the reason in error if the caller passed one.
std::shared_ptr<const StrokeFont> ReadStrokeFont(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open the stroke font " + path;
        return nullptr;
    }
    std::ostringstream s;
    s << f.rdbuf();
    return ParseStrokeFont(s.str());
}

// An unreadable font leaves font_ null; Generate then writes nothing and returns 1, and TextWidth
// returns 0.
StrokeText::StrokeText(const std::string& fontPath, double h, double w, double angle, int hSpacing, int vSpacing,
                       int vertical, int mirror)
    : StrokeText(ReadStrokeFont(fontPath), h, w, angle, hSpacing, vSpacing, vertical, mirror) {}

StrokeText::StrokeText(std::shared_ptr<const StrokeFont> font, double h, double w, double angle, int hSpacing,
                       int vSpacing, int vertical, int mirror)
    : font_(std::move(font)) {
    Setup(h, w, angle, vertical, mirror, hSpacing, vSpacing);
    // A size of 0 would collapse the text to a point. The default 0.05 corresponds to a height of
    // 5 in horizontal text.
    if (scale_ == 0.0) {
        scale_ = 0.05;
        SetSteps(angle);
    }
}

// The copy shares the font and takes over the style, but neither the text with its position nor
// the Gbase attributes; it needs its own SetText.
StrokeText::StrokeText(const StrokeText& other)
    : Gbase(),
      font_(other.font_),
      scale_(other.scale_),
      fit_(other.fit_),
      cos_(other.cos_),
      sin_(other.sin_),
      vertical_(other.vertical_),
      mirror_(other.mirror_),
      hSpacing_(other.hSpacing_),
      vSpacing_(other.vSpacing_) {}

// cos_ and sin_ are the x and y steps of one font unit along the base line, scale included. Place
// mirrors the finished point, which would flip the tilt of the base line; the negated sine makes
// up for that.
void StrokeText::SetSteps(double angle) {
    cos_ = scale_ * std::cos(angle);
    sin_ = scale_ * std::sin(angle);
    if (mirror_ == kMirrorX || mirror_ == kMirrorY) sin_ = -sin_;
}

// One dimension sets the scale and the other becomes the length to fit, with 0 for no fitting.
// Horizontal text takes 100 units to its height, vertical text 50 units to its width: h = 5 or w =
// 2.5 gives 0.05. A spacing of 0 keeps the present one.
void StrokeText::Setup(double h, double w, double angle, int vertical, int mirror, int hSpacing, int vSpacing) {
    vertical_ = vertical ? 1 : 0;
    mirror_ = mirror;
    if (vertical_) {
        scale_ = 0.02 * w;
        fit_ = h;
    } else {
        scale_ = 0.01 * h;
        fit_ = w;
    }
    SetSteps(angle);
    if (hSpacing != 0) hSpacing_ = hSpacing & 0xFF;
    if (vSpacing != 0) vSpacing_ = vSpacing & 0xFF;
}

// A size or an angle of 0 keeps the value already set. The mirror axes pass through the insertion
// point, so the doubled coordinates are stored for Place.
void StrokeText::SetText(const Point3d& insertion, const std::int32_t* codes, int count, double h, double w,
                         double angle) {
    insertion_ = insertion;
    origin_ = insertion;
    mirrorX2_ = 2.0 * insertion.x();
    mirrorY2_ = 2.0 * insertion.y();
    codes_.clear();
    if (codes && count > 0) codes_.assign(codes, codes + count);
    const double sizing = vertical_ ? w : h;
    const double fitting = vertical_ ? h : w;
    if (sizing != 0.0) {
        const double scale = vertical_ ? 0.02 * w : 0.01 * h;
        if (scale_ != 0.0) {
            // Rescaling the steps by the ratio keeps their direction and the mirror sign without
            // knowing the angle.
            const double k = scale / scale_;
            cos_ *= k;
            sin_ *= k;
            scale_ = scale;
        } else {
            scale_ = scale;
            SetSteps(0.0);
        }
    }
    if (fitting != 0.0) fit_ = fitting;
    if (angle != 0.0) SetSteps(angle);
}

// Byte 65 in group 1 becomes code 1065. A zero byte stands at position 0 of its group, which
// NumberOf rejects.
void StrokeText::SetTextBytes(const Point3d& insertion, const unsigned char* bytes, int count, int group, double h,
                              double w, double angle) {
    std::vector<std::int32_t> codes;
    if (bytes && count > 0)
        for (int i = 0; i < count; ++i) codes.push_back(bytes[i] + 1000 * group);
    SetText(insertion, codes.data(), static_cast<int>(codes.size()), h, w, angle);
}

// The scale cancels out, but the mirror sign does not: a mirrored text reports the negated angle.
double StrokeText::Angle() const { return std::atan2(sin_, cos_); }

double StrokeText::TextWidth() const {
    if (!font_) return 0.0;
    double sum = 0.0;
    long characters = 0;
    int expansions = 0;
    // A stack with the first code on top. A composite is replaced by its members, pushed in
    // reverse so that they come next in reading order.
    std::vector<std::int32_t> pending(codes_.rbegin(), codes_.rend());
    while (!pending.empty()) {
        const std::int32_t code = pending.back();
        pending.pop_back();
        std::size_t first = 0, end = 0;
        bool composite = false;
        if (!font_->Range(font_->NumberOf(code), &first, &end, &composite)) continue;
        if (composite) {
            if (++expansions > kMaxExpansions) continue;
            for (std::size_t k = end; k > first; --k)
                pending.push_back(static_cast<std::int32_t>(font_->strokes[k - 1]));
            continue;
        }
        if (first < end) sum += ValueOf(font_->strokes[first]);
        ++characters;
    }
    if (fit_ == 0.0) return (sum + Spacing() * static_cast<double>(characters - 1)) * scale_;
    if (characters < 2) return 0.0;
    return (fit_ - sum * scale_) / static_cast<double>(characters - 1);
}

// Writes the points of one text: placement, mirroring, the repeated-point
// rule and the chain modes.
struct StrokeText::Emitter {
    StrokeText& text;
    GeomList& list;
    std::uint32_t attribute;
    bool ok = true;
    bool haveMemory = false;
    double memU = 0.0, memH = 0.0;
    int lastRecord = 0;
    double lastU = 0.0, lastH = 0.0;
    bool haveLast = false;

    // u runs along the base line and h at right angles to it, both in font units from the current
    // origin_. Mirroring comes after the turn and before the curve's own placement.
    Point3d Place(double u, double h) const {
        const Point3d& o = text.origin_;
        double x = o.x() + u * text.cos_ - h * text.sin_;
        double y = o.y() + u * text.sin_ + h * text.cos_;
        if (text.mirror_ == kMirrorX) x = text.mirrorX2_ - x;
        if (text.mirror_ == kMirrorY) y = text.mirrorY2_ - y;
        return text.PointToWorld(Point3d(x, y, o.z()));
    }
    void ClearMemory() { haveMemory = false; }
    // s: 0 start, 1 continue, 2 end. closing: attribute 0.
    void Point(double u, double h, int s, bool closing = false) {
        // A start at the point just written is dropped, so the new stroke carries on the open
        // chain. Ends are always written, and so are points at u = 0.
        if (s != 2 && haveMemory && u == memU && h == memH && u != 0.0) return;
        if (!list.AddPoint(Place(u, h), s, 1, closing ? 0 : (s == 2 ? attribute : attribute))) ok = false;
        lastRecord = list.Seek(0) - 1;
        lastU = u;
        lastH = h;
        haveLast = true;
        if (s == 2) {
            ClearMemory();
        } else {
            haveMemory = true;
            memU = u;
            memH = h;
        }
    }
    // The end of a chain at a point that may repeat the last one written:
    // the repeated record becomes the end.
    void EndAt(double u, double h, int s) {
        // Needed where neighbouring corners of a chamfered box coincide: Point would drop a
        // repeated continuing point or write a repeated end as a second record. With mode 1 the
        // memory stays, so the next stroke can still join on.
        if (haveLast && haveMemory && u == lastU && h == lastH && lastRecord > 0) {
            GeomRecord r;
            r.AssignP(Place(u, h), s, 1, attribute);
            if (!list.RewriteRecord(lastRecord, r)) ok = false;
            if (s == 2) ClearMemory();
            return;
        }
        Point(u, h, s);
    }
};

int StrokeText::Generate(GeomList& target) {
    if (codes_.empty()) return 1;
    if (!font_) return 1;
    const std::uint32_t attribute = target.SetAttributes(width_ * ScaleX(), s_, l_);
    // Spacing in font units: a gap from TextWidth is in drawing units, so 2.5 at scale 0.05
    // becomes 50.
    const double sp = fit_ == 0.0 ? Spacing() : (scale_ != 0.0 ? TextWidth() / scale_ : 0.0);
    const int m = target.Seek(0);
    // Three head records come first. The second and third are placeholders, rewritten at the end
    // when the extent of the text is known.
    bool ok = target.AddPoint(WorldOrigin(), 0, 0, attribute) && target.AddPoint(origin_, 0, 1, attribute) &&
              target.AddPoint(origin_, 0, 1, attribute);
    Emitter out{*this, target, attribute};
    const auto& words = font_->strokes;
    int expansions = 0;
    std::vector<std::int32_t> pending(codes_.rbegin(), codes_.rend());
    while (!pending.empty() && ok) {
        const std::int32_t code = pending.back();
        pending.pop_back();
        std::size_t first = 0, end = 0;
        bool composite = false;
        if (!font_->Range(font_->NumberOf(code), &first, &end, &composite)) continue;
        if (composite) {
            if (++expansions > kMaxExpansions) continue;
            for (std::size_t k = end; k > first; --k) pending.push_back(static_cast<std::int32_t>(words[k - 1]));
            continue;
        }
        if (first >= end) continue;
        // Points are relative to origin_, which moves between characters, so equal numbers in the
        // next character are not the same place.
        out.ClearMemory();
        // The first word gives the advance and is then also run as an instruction by the loop
        // below.
        const double advance = ValueOf(words[first]);
        std::size_t i = first;
        // Tells whether k more words belong to this character. An instruction cut short ends the
        // character; points already written stay.
        auto has = [&](std::size_t k) { return i + k <= end; };
        while (i < end) {
            const std::uint32_t op = words[i++];
            const int n = static_cast<int>(CountOf(op));
            const double v = ValueOf(op);
            switch (CodeOf(op)) {
            // A start and n continuing points; the chain stays open for the next instruction.
            case 1:
                if (!has(static_cast<std::size_t>(n) + 1)) { i = end; break; }
                out.Point(PointU(words[i]), PointH(words[i]), 0);
                ++i;
                for (int k = 0; k < n; ++k, ++i) out.Point(PointU(words[i]), PointH(words[i]), 1);
                break;
            case 2: {
                // n = 0: only the point that ends the chain; else a start,
                // n - 1 continuing points and the end.
                if (n == 0) {
                    if (!has(1)) { i = end; break; }
                    out.Point(PointU(words[i]), PointH(words[i]), 2);
                    ++i;
                    break;
                }
                if (!has(static_cast<std::size_t>(n) + 1)) { i = end; break; }
                out.Point(PointU(words[i]), PointH(words[i]), 0);
                ++i;
                for (int k = 1; k < n; ++k, ++i) out.Point(PointU(words[i]), PointH(words[i]), 1);
                out.Point(PointU(words[i]), PointH(words[i]), 2);
                ++i;
                break;
            }
            // A closed polygon of n points. The closing side goes back to the first point with
            // attribute 0; a count of 0 is read as 1.
            case 3: {
                if (!has(static_cast<std::size_t>(std::max(n, 1)))) { i = end; break; }
                const std::uint32_t w0 = words[i];
                out.Point(PointU(w0), PointH(w0), 0);
                for (int k = 1; k < n; ++k) out.Point(PointU(words[i + k]), PointH(words[i + k]), 1);
                out.Point(PointU(w0), PointH(w0), 2, true);
                i += static_cast<std::size_t>(std::max(n, 1));
                break;
            }
            case 4:
                if (!has(2 * static_cast<std::size_t>(std::max(n, 1)))) { i = end; break; }
                for (int k = 0; k < std::max(n, 1); ++k, i += 2) {
                    out.Point(PointU(words[i]), PointH(words[i]), 0);
                    out.Point(PointU(words[i + 1]), PointH(words[i + 1]), 2);
                }
                break;
            case 5:
            case 6: {
                double u0 = 0, h0 = 0, u1 = 0, h1 = 0;
                // Counts 0 and 15 draw a horizontal or vertical stroke of length v from a given
                // point. The others pick a line of the character cell, v wide and 100 high: count
                // 11 with v = 60 runs from (0, 0) to (60, 100). Type 5 leaves the chain open, type
                // 6 ends it.
                if (n == 0 || n == 15) {
                    if (!has(1)) { i = end; break; }
                    u0 = PointU(words[i]);
                    h0 = PointH(words[i]);
                    ++i;
                    u1 = n == 0 ? u0 + v : u0;
                    h1 = n == 0 ? h0 : h0 + v;
                } else {
                    static const double cell[15][4] = {
                        {0, 0, 0, 0},     {0, 0, 0, 100},   {0, 100, 0, 0},   {1, 0, 1, 100},   {1, 100, 1, 0},
                        {0, 50, 1, 50},   {1, 50, 0, 50},   {0, 100, 1, 100}, {1, 100, 0, 100}, {0, 0, 1, 0},
                        {1, 0, 0, 0},     {0, 0, 1, 100},   {1, 100, 0, 0},   {0, 100, 1, 0},   {1, 0, 0, 100}};
                    u0 = cell[n][0] * v;
                    h0 = cell[n][1];
                    u1 = cell[n][2] * v;
                    h1 = cell[n][3];
                }
                out.Point(u0, h0, 0);
                out.Point(u1, h1, CodeOf(op) == 5 ? 1 : 2);
                break;
            }
            case 7:
            case 8:
            case 9:
            case 10: {
                // Types 7 and 8 share one set of shapes, 9 and 10 the other; 7 and 9 leave the
                // chain open. The operands are the centre, the size and, for an octagon, the
                // chamfer.
                const int selector = CodeOf(op) <= 8 ? 1 : 2;
                const int endMode = (CodeOf(op) == 7 || CodeOf(op) == 9) ? 1 : 2;
                const bool octagon = selector == 2 || n < 8;
                if (!has(octagon ? 3 : 2)) { i = end; break; }
                const double u = PointU(words[i]), h = PointH(words[i]);
                const double W = PointU(words[i + 1]);
                // The height is half the box, and its sign gives the direction: negative runs the
                // ring backwards, that is clockwise.
                double H = SecondByte(words[i + 1]);
                const int dir = H < 0 ? -1 : 1;
                H = std::fabs(H);
                const double x0 = u - std::floor(W / 2);
                std::vector<std::pair<double, double>> ring;
                if (octagon) {
                    const double c = PointU(words[i + 2]), d = SecondByte(words[i + 2]);
                    ring = {{x0, h - H + d},     {x0 + c, h - H},     {x0 + W - c, h - H}, {x0 + W, h - H + d},
                            {x0 + W, h + H - d}, {x0 + W - c, h + H}, {x0 + c, h + H},     {x0, h + H - d}};
                } else {
                    ring = {{x0, h - H}, {x0 + W, h - H}, {x0 + W, h + H}, {x0, h + H}};
                }
                i += octagon ? 3 : 2;
                const int size = static_cast<int>(ring.size());
                int startVertex = n, steps = 0;
                // The count picks the start corner and how many sides are drawn. Types 7 and 8
                // draw the full octagon (below 8), the full rectangle (8 to 11) or three of its
                // sides (12 to 15); types 9 and 10 draw seven or five sides of the octagon.
                if (selector == 1 && n < 8) steps = 8;
                else if (selector == 1 && n < 12) { startVertex = n - 8; steps = 4; }
                else if (selector == 1) { startVertex = n - 12; steps = 3; }
                else if (n < 8) steps = 7;
                else { startVertex = n - 8; steps = 5; }
                startVertex %= size;
                out.Point(ring[startVertex].first, ring[startVertex].second, 0);
                for (int k = 1; k <= steps; ++k) {
                    // % keeps the sign of a negative number, so size is added: start 1, backwards,
                    // k = 3 on a rectangle gives (-2 + 4) % 4 = 2.
                    const int idx = ((startVertex + dir * k) % size + size) % size;
                    const auto& p = ring[static_cast<std::size_t>(idx)];
                    if (k < steps)
                        out.Point(p.first, p.second, 1);
                    else
                        out.EndAt(p.first, p.second, endMode == 1 ? 1 : 2);
                }
                break;
            }
            case 11:
            case 12: {
                if (!has(n == 0 ? 2 : 1)) { i = end; break; }
                const double cu = PointU(words[i]), ch = PointH(words[i]);
                double s = 0, A = 0;
                static const double table[9][2] = {{0, 0},          {0, kPi},          {kPi, -kPi},
                                                   {kPi / 2, kPi},  {3 * kPi / 2, -kPi}, {kPi, kPi},
                                                   {2 * kPi, -kPi}, {3 * kPi / 2, kPi}, {kPi / 2, -kPi}};
                // With count 0 a second word gives start and sweep in hundredths of a turn: 25 and
                // -50 mean a clockwise half turn from the top. Counts 1 to 8 are the half turns of
                // the table; higher counts leave A at 0 and draw nothing.
                if (n == 0) {
                    s = PointU(words[i + 1]) * 2 * kPi / 100;
                    A = SecondByte(words[i + 1]) * 2 * kPi / 100;
                } else if (n <= 8) {
                    s = table[n][0];
                    A = table[n][1];
                }
                i += n == 0 ? 2 : 1;
                if (A == 0.0) break;
                // Fewer chords for shorter sweeps: a half turn gives t = 2, so diameter 50 takes
                // 50 / 10 + 1 = 6 chords. A sweep of more than a full turn can truncate t to 0,
                // which would divide by zero below.
                long t = static_cast<long>(6.346017160251382 / A);
                if (t == 0) t = 1;
                const int k = static_cast<int>(static_cast<long>(v) / (5 * std::labs(t))) + 1;
                const double r = v / 2;
                for (int j = 0; j <= k; ++j) {
                    const double a = s + A * j / k;
                    const int mode = j == 0 ? 0 : (j < k ? 1 : (CodeOf(op) == 11 ? 1 : 2));
                    out.Point(cu + r * std::cos(a), ch + r * std::sin(a), mode);
                }
                break;
            }
            case 13: {
                // A full circle of diameter v, standing at the left of the cell at mid-height
                // unless a count of 8 or more brings its own centre. The start point lies at n % 8
                // eighths of a turn; diameter 50 takes 11 chords.
                double cu = v / 2, ch = 50;
                if (n >= 8) {
                    if (!has(1)) { i = end; break; }
                    cu = PointU(words[i]);
                    ch = PointH(words[i]);
                    ++i;
                }
                const double start = (n % 8) * kPi / 4;
                const int k = static_cast<int>(v) / 5 + 1;
                const double r = v / 2;
                for (int j = 0; j < k; ++j) {
                    const double a = start + 2 * kPi * j / k;
                    out.Point(cu + r * std::cos(a), ch + r * std::sin(a), j == 0 ? 0 : 1);
                }
                out.Point(cu + r * std::cos(start), ch + r * std::sin(start), 2, true);
                break;
            }
            case 14: {
                // A closed triangle with its tip at the first point, pointing along v hundredths
                // of a turn; a is its length and b half its base. Tip (50, 50) with v = 0, a = 10,
                // b = 4 has the base corners (40, 54) and (40, 46).
                if (!has(2)) { i = end; break; }
                const double tu = PointU(words[i]), th = PointH(words[i]);
                const double a = PointU(words[i + 1]), b = SecondByte(words[i + 1]);
                i += 2;
                const double t = v * 0.02 * kPi;
                const double ct = std::cos(t), st = std::sin(t);
                const double u1 = tu - (a * ct + b * st), h1 = th - (a * st - b * ct);
                const double u3 = tu - (a * ct - b * st), h3 = th - (a * st + b * ct);
                out.Point(u1, h1, 0);
                out.Point(tu, th, 1);
                out.Point(u3, h3, 1);
                out.Point(u1, h1, 2, true);
                break;
            }
            default: break;
            }
        }
        if (!out.ok) ok = false;
        // Vertical text steps down by the cell height of 100 plus spacing, whatever the advance.
        // Horizontal text steps along the base line: advance 50 and spacing 20 at scale 0.05 move
        // it by 3.5. origin_ itself is not mirrored; Place does that for each point.
        if (vertical_) {
            origin_ = Point3d(origin_.x() + (100 + sp) * sin_, origin_.y() - (100 + sp) * cos_, origin_.z());
        } else {
            origin_ = Point3d(origin_.x() + (advance + sp) * cos_, origin_.y() + (advance + sp) * sin_, origin_.z());
        }
    }
    const int e = target.Seek(0);
    GeomRecord v;
    // The length of this vector carries the list position after the text.
    v.AssignV(VectorToWorld(Vector3d(0, 0, 1)) * static_cast<double>(e), 0);
    const double X = origin_.x(), Y = origin_.y();
    // The spacing added after the last character is taken off again.
    const Point3d corner = vertical_ ? Point3d(X - sp * sin_ + 100 * cos_, Y + sp * cos_, origin_.z())
                                     : Point3d(X - sp * cos_, Y - sp * sin_ + 100 * cos_, origin_.z());
    GeomRecord c;
    c.AssignP(PointToWorld(corner), 2, 1, 0);
    if (!target.RewriteRecord(m + 1, v) || !target.RewriteRecord(m + 2, c)) ok = false;
    // Puts the list back behind the text, so that later records follow it.
    target.Seek(e);
    return ok ? 1 : 0;
}

}  // namespace imp

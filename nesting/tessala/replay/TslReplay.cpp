// TSL replay reader (see TslReplay.h), shared by the engines and the host.
#include "nesting/tessala/replay/TslReplay.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tslreplay {

// Turns a TSL replay file into an ordered stream of Sink calls. Reader keeps one current line as
// look-ahead: each record method is entered with its own line loaded, passes on that line and its
// member lines, and leaves the first line it does not own for the dispatch loop in Run. Most
// nested records are bracketed by an Add call and an End call, so a sink can attach elements to
// whatever was opened last. Settings gather in one object for the whole run and are checked here
// for infinities and NaN before they are applied. A malformed required value ends the reading
// through the sink, which must not return.
bool Settings::Finite() const {
    for (double v : {spacing, beamWidth, left, right, bottom, top, leadinX, leadinY, tolerance, pairRatio,
                     travelX, travelY, utlLowLimit, edgeAllowance, minHoleSize})
        if (!std::isfinite(v)) return false;
    return true;
}

void ReadTslLineCode(std::FILE* file, int32_t& code, char* buf, int length) {
    // A read error and the end of the file give the same 255 as an explicit end record, so callers
    // need one stop test only. The text is emptied so that no words of the previous line remain.
    if (!std::fgets(buf, length, file)) {
        buf[0] = '\0';
        code = 255;
        return;
    }
    std::string line(buf);
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && (blank(line.back()) || line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::size_t first = 0;
    while (first < line.size() && blank(line[first])) ++first;
    line.erase(0, first);
    // Trimming only shortens the text, so the bound does not cut anything; it keeps the copy and
    // its terminator inside buf.
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(length) - 1);
    std::memcpy(buf, line.data(), n);
    buf[n] = '\0';
    int value = 0;
    // Only the leading integer counts: "7 10 PLATE" gives 7, and a keyed settings line such as
    // "10.14 1" gives 10, its key being read later from the text. An empty line gives -999.
    code = std::sscanf(buf, "%d", &value) == 1 ? value : -999;
}

namespace {

// Room for the terminator; a line break read by fgets counts among the 198 characters.
constexpr int kTslLineSize = kLineChars + 1;

// Word 0 is the record code, so values start at index 1. Runs of blanks make no empty words, hence
// a value cannot be left out in the middle of a line.
std::vector<std::string> Words(const char* line) {
    std::vector<std::string> out;
    const char* p = line;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        out.emplace_back(start, static_cast<std::size_t>(p - start));
    }
    return out;
}

// A word that "%d" reads as a number: false when it is none; a number
// beyond 32 bits is no valid value (it is not wrapped the way "%d" would).
enum class IntWord { None, Value, TooLarge };

// Leaves out untouched unless it returns Value, which lets callers preset a default. Trailing text
// is ignored: "12abc" reads as 12 and "3.7" as 3.
IntWord ReadInt(const std::string& word, int32_t& out) {
    const char* p = word.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* digits = p + (*p == '+' || *p == '-' ? 1 : 0);
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return IntWord::None;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would make a good
    // number look too large.
    errno = 0;
    const long long v = std::strtoll(p, nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return IntWord::TooLarge;
    out = static_cast<int32_t>(v);
    return IntWord::Value;
}

// strtod reads a word as "%lf" does (the engine runs in the C locale).
bool Real(const std::vector<std::string>& w, std::size_t i, double& out) {
    // As with ReadInt, a missing or unreadable word leaves the caller's preset value in place.
    if (i >= w.size()) return false;
    char* end = nullptr;
    const double v = std::strtod(w[i].c_str(), &end);
    if (end == w[i].c_str()) return false;
    out = v;
    return true;
}


class Reader {
public:
    Reader(std::FILE* f, Sink& sink, double tolerance) : f_(f), sink_(sink) { settings_.tolerance = tolerance; }

    void Run() {
        Next();  // the title line
        // From here on a line is always loaded. In an empty file both reads give 255 and the loop
        // is not entered.
        Next();
        while (code_ != 255) {
            switch (code_) {
                case 6: Tool(); break;
                case 7: Part(); break;
                case 8: Stock(); break;
                case 9: Clamp(); break;
                case 10: SettingsRecord(); break;
                case 13: IrStock(); break;
                case 14: Cluster(); break;
                // Stepping on is what ends the loop for blank lines (-999), unknown codes and
                // stray member lines.
                default: Next(); break;  // not a record at the top level
            }
        }
    }

private:
    // Overwrites both the code and the text, so a record must split its line into words before
    // calling this.
    void Next() { ReadTslLineCode(f_, code_, line_, kTslLineSize); }

    [[noreturn]] void WrongFormat() const {
        sink_.WrongFormat(line_);
        std::abort();  // a sink that returns would let the reader run on past a bad line
    }

    // False means missing or not a number, which an optional value may ignore. A number beyond 32
    // bits ends the reading even where the value is optional.
    bool Int(const std::vector<std::string>& w, std::size_t i, int32_t& out) const {
        if (i >= w.size()) return false;
        const IntWord r = ReadInt(w[i], out);
        if (r == IntWord::TooLarge) WrongFormat();
        return r == IntWord::Value;
    }

    // Element lines 1 and 2; `withCode` when the boundary code leads.
    void Element(bool withCode) {
        const auto w = Words(line_);
        std::size_t i = 1;
        int32_t boundary = 0;
        if (withCode) {
            Int(w, i, boundary);
            // Moves on even when the boundary code was unreadable, so the coordinates keep their
            // columns. With a code, "1 4 0 0 10 5" becomes AddLine(0, 0, 10, 5, 4); a tool's "1 0
            // 0 10 5" gives the same line with boundary 0.
            ++i;
        }
        double v[5] = {0, 0, 0, 0, 0};
        for (int k = 0; k < 5; ++k) Real(w, i + static_cast<std::size_t>(k), v[k]);
        if (code_ == 1)
            sink_.AddLine(v[0], v[1], v[2], v[3], boundary);
        else
            sink_.AddArc(v[0], v[1], v[2], v[3], v[4], boundary);
    }

    void Tool() {
        const auto w = Words(line_);
        int32_t number = 0;
        if (!Int(w, 1, number)) WrongFormat();
        sink_.AddTool(number);
        Next();
        while (code_ == 1 || code_ == 2) {
            Element(false);
            Next();
        }
        sink_.EndTool();
    }

    // The angles sit in the middle of the line, so later values shift with their count. In "7 10
    // BRACKET 0 2 0 90 1 3" the angles are words 5 and 6, commonCut is word 7 and priority word 8;
    // grain and mirror keep their defaults.
    void Part() {
        const auto w = Words(line_);
        int32_t quantity = 0;
        if (!Int(w, 1, quantity) || w.size() < 3) WrongFormat();
        const std::string name = w[2];
        int32_t filler = 0, count = 0, commonCut = 0, priority = 1, mirror = 0;
        double grain = kNoGrain;
        Int(w, 3, filler);
        Int(w, 4, count);
        // A negative count would become a huge size in the casts below.
        if (count < 0) count = 0;
        // Checked before anything is sized by it: the store's limit, then
        // the words the line holds.
        if (count > kMaxAngles) sink_.TooManyAngles();
        // The inner min stops the unsigned subtraction from wrapping on a line of fewer than five
        // words: four words give 4 - 4 = 0 available angles.
        if (static_cast<std::size_t>(count) > w.size() - std::min<std::size_t>(w.size(), 5)) WrongFormat();
        std::vector<double> angles(static_cast<std::size_t>(count));
        std::size_t i = 5;
        for (int32_t k = 0; k < count; ++k, ++i)
            if (!Real(w, i, angles[static_cast<std::size_t>(k)])) WrongFormat();
        // Here i stands just past the last angle. Each of these four values is optional on its own
        // and keeps its default when unreadable.
        Int(w, i, commonCut);
        Int(w, i + 1, priority);
        Real(w, i + 2, grain);
        Int(w, i + 3, mirror);
        // The name and angle pointers are valid only until this method returns.
        sink_.AddPart(name.c_str(), quantity, filler, count, angles.empty() ? nullptr : angles.data(),
                commonCut, priority, grain, mirror);
        Next();
        // Members may come in any order. Code 6 means a tool hit here and a tool definition only
        // at the top level, so a tool record directly after a part is taken as one of its hits.
        for (;;) {
            if (code_ == 1 || code_ == 2) {
                Element(true);
                Next();
            } else if (code_ == 6) {
                ToolhitBlock();
            } else if (code_ == 11) {
                Leadin();
            } else {
                break;
            }
        }
        sink_.EndPart();
    }

    void ToolhitBlock() {
        const auto w = Words(line_);
        int32_t number = 0;
        Int(w, 1, number);
        sink_.AddToolhit(number);
        Next();
        while (code_ == 5) {
            const auto l = Words(line_);
            double v[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) Real(l, static_cast<std::size_t>(k + 1), v[k]);
            sink_.AddToolLocation(v[0], v[1], v[2]);
            Next();
        }
        sink_.EndToolhit();
    }

    // A lead-in ends at its line 12, or at any other code, whose line is
    // then the part's next member line.
    void Leadin() {
        sink_.AddLeadin();
        Next();
        while (code_ == 1 || code_ == 2) {
            Element(true);
            Next();
        }
        sink_.EndLeadin();
        if (code_ == 12) Next();
    }

    void Stock() {
        const auto w = Words(line_);
        int32_t quantity = 0, priority = 1;
        double ySize = 0, xSize = 0, grain = kNoGrain;
        // The Y size comes before the X size: "8 5 1500 3000" is five sheets with ySize 1500 and
        // xSize 3000.
        if (!Int(w, 1, quantity) || !Real(w, 2, ySize) || !Real(w, 3, xSize)) WrongFormat();
        Int(w, 4, priority);
        Real(w, 5, grain);
        sink_.AddStockSheet(quantity, ySize, xSize, priority, grain);
        Next();
    }

    void Clamp() {
        const auto w = Words(line_);
        double v[5] = {0, 0, 0, 0, 0};
        for (int k = 0; k < 5; ++k) Real(w, static_cast<std::size_t>(k + 1), v[k]);
        sink_.AddClamp(v[0], v[1], v[2], v[3], v[4]);
        Next();
    }

    void IrStock() {
        const auto w = Words(line_);
        int32_t quantity = 0, priority = 1;
        double grain = kNoGrain;
        if (!Int(w, 1, quantity) || w.size() < 3) WrongFormat();
        const std::string name = w[2];
        Int(w, 3, priority);
        Real(w, 4, grain);
        sink_.AddIrStockSheet(name.c_str(), quantity, priority, grain);
        Next();
        while (code_ == 1 || code_ == 2) {
            Element(true);
            Next();
        }
        sink_.EndIrStockSheet();
    }

    void Cluster() {
        const auto w = Words(line_);
        int32_t quantity = 0, type = 0;
        if (!Int(w, 1, quantity) || w.size() < 3 || !Int(w, 3, type)) WrongFormat();
        const std::string name = w[2];
        sink_.AddCluster(name.c_str(), type, quantity);
        Next();
        while (code_ == 15 || code_ == 16) {
            const auto m = Words(line_);
            int32_t count = 0;
            double x = 0, y = 0, angle = 0;
            if (!Int(m, 1, count) || m.size() < 3 || !Real(m, 3, x) || !Real(m, 4, y) ||
                !Real(m, 5, angle)) {
                WrongFormat();
            }
            // Lines with code 16 must pass the same format check, but are not handed to the sink.
            if (code_ == 15) sink_.AddPartToCluster(name.c_str(), m[2].c_str(), count, x, y, angle);
            Next();
        }
        sink_.EndCluster();
    }

    // "10.9" is a keyed line, a plain "10" a fixed one.
    static bool Keyed(const std::vector<std::string>& w) {
        return !w.empty() && w[0].find('.') != std::string::npos;
    }

    void SettingsRecord() {
        auto w = Words(line_);
        if (!Keyed(w)) {
            Fixed(w);
            Next();
        } else {
            // Consecutive keyed lines form one record and lead to a single ApplySettings. A fixed
            // line after them ends the run and is then dispatched as a record of its own.
            while (code_ == 10 && Keyed(w)) {
                KeyedLine(w);
                Next();
                w = Words(line_);
            }
        }
        // strtod accepts "inf" and "nan", so a value can read well and still be unusable.
        if (!settings_.Finite()) WrongFormat();
        sink_.ApplySettings(settings_);
    }

    void Fixed(const std::vector<std::string>& w) {
        // The code word and 19 required values, words 1 to 19.
        if (w.size() < 20) WrongFormat();
        Settings& s = settings_;
        bool ok = Int(w, 1, s.startCorner) && Int(w, 2, s.direction) && Int(w, 3, s.partInPart) &&
                  Real(w, 4, s.spacing) && Int(w, 5, s.commonPunch) && Real(w, 6, s.beamWidth) &&
                  Real(w, 7, s.left) && Real(w, 8, s.right) && Real(w, 9, s.bottom) &&
                  Real(w, 10, s.top) && Int(w, 11, s.machineType) && Int(w, 12, s.commonCut) &&
                  Int(w, 13, s.leadinType) && Real(w, 14, s.leadinX) && Real(w, 15, s.leadinY) &&
                  Int(w, 16, s.flatEnd) && Real(w, 17, s.tolerance) && Int(w, 18, s.pair) &&
                  Real(w, 19, s.pairRatio);
        if (!ok) WrongFormat();
        // The later values are optional.
        if (Real(w, 20, s.travelX) && Real(w, 21, s.travelY) && Int(w, 22, s.nestAroundClamp) &&
            Real(w, 23, s.utlLowLimit) && Int(w, 24, s.gridOption) && Int(w, 25, s.irStockFirst)) {
            // Reached only when words 20 to 25 all read. The chain stops at the first gap: a line
            // of 22 words sets travelX and travelY and leaves the rest as they were.
            Real(w, 26, s.edgeAllowance);
        }
    }

    void KeyedLine(const std::vector<std::string>& w) {
        const std::string& first = w[0];
        int32_t key = 0;  // a key beyond 32 bits is no key we know
        // Uses ReadInt directly, since Int would end the reading on an oversized key instead of
        // skipping it. The key is an integer, not a fraction: "10.1" is key 1 and "10.10" is key
        // 10.
        if (ReadInt(first.substr(first.find('.') + 1), key) != IntWord::Value) key = 0;
        Settings& s = settings_;
        bool ok = true;
        switch (key) {
            case 1: ok = Int(w, 1, s.startCorner); break;
            case 2: ok = Int(w, 1, s.direction); break;
            case 3:
                ok = Real(w, 1, s.left) && Real(w, 2, s.right) && Real(w, 3, s.bottom) &&
                     Real(w, 4, s.top);
                break;
            case 4: ok = Int(w, 1, s.machineType); break;
            case 5: ok = Int(w, 1, s.commonPunch); break;
            case 6: ok = Int(w, 1, s.commonCut); break;
            case 7: ok = Int(w, 1, s.leadinType) && Real(w, 2, s.leadinX) && Real(w, 3, s.leadinY); break;
            case 8: ok = Real(w, 1, s.beamWidth); break;
            case 9: ok = Real(w, 1, s.spacing); break;
            case 10: ok = Real(w, 1, s.travelX) && Real(w, 2, s.travelY); break;
            case 11: ok = Int(w, 1, s.nestAroundClamp); break;
            case 12: ok = Int(w, 1, s.gridOption); break;
            case 13: ok = Int(w, 1, s.flatEnd); break;
            case 14:
                ok = Int(w, 1, s.partInPart);
                // Unlike other values left out, the hole size falls back to 0 and not to that of
                // an earlier record.
                s.minHoleSize = 0;
                Real(w, 2, s.minHoleSize);
                break;
            case 15: ok = Real(w, 1, s.utlLowLimit); break;
            case 16: ok = Real(w, 1, s.tolerance); break;
            case 17: ok = Int(w, 1, s.pair) && Real(w, 2, s.pairRatio); break;
            case 18: ok = Int(w, 1, s.irStockFirst) && Real(w, 2, s.edgeAllowance); break;
            case 19: ok = Int(w, 1, s.nestExtension); break;
            default: break;  // unknown keys are skipped
        }
        if (!ok) WrongFormat();
    }

    std::FILE* f_;
    Sink& sink_;
    char line_[kTslLineSize] = {};
    int32_t code_ = -999;
    // Lives for the whole run, so each settings record builds on the ones before it.
    Settings settings_;
};


}  // namespace

// Reads from the current position of the file and does not close it.
void ReplayTsl(std::FILE* file, Sink& sink, double tolerance) {
    Reader reader(file, sink, tolerance);
    reader.Run();
}

}  // namespace tslreplay

// Text part file records, read word by word.
#include "lib/geometry/PartRecordReader.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Part.h"
#include "platform/core/Crt.h"

namespace {

// Keyword buffer of the file format: 19 characters and the terminator.
constexpr std::size_t kKeywordWidth = 19;
// Numbers are words too; no decimal number a writer puts out comes near this.
constexpr std::size_t kNumberWidth = 400;
// The loader's tables hold 100 flanges.
constexpr std::size_t kMaxFlanges = 100;

enum class Word { Ok, End, TooLong };

// The next white-space separated word. A word longer than max is consumed
// whole and reported as too long.
Word NextWord(std::FILE* f, std::string& word, std::size_t max) {
    word.clear();
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(static_cast<unsigned char>(c)));
    if (c == EOF) return Word::End;
    bool tooLong = false;
    while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
        if (word.size() < max)
            word.push_back(static_cast<char>(c));
        else
            tooLong = true;
        c = std::fgetc(f);
    }
    return tooLong ? Word::TooLong : Word::Ok;
}

bool SkipWord(std::FILE* f) {
    std::string w;
    return NextWord(f, w, kKeywordWidth) != Word::End;
}

// Digits, one optional point, an optional exponent: the decimal notation
// and nothing else.
bool IsDecimal(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == s.size();
}

bool ReadDouble(std::FILE* f, double& out) {
    std::string w;
    if (NextWord(f, w, kNumberWidth) != Word::Ok || !IsDecimal(w)) return false;
    std::size_t used = 0;
    double v = 0.0;
    if (!plat::ParseDouble(w, v, &used) || used != w.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ReadLong(std::FILE* f, long& out, long lo, long hi) {
    std::string w;
    if (NextWord(f, w, kNumberWidth) != Word::Ok) return false;
    std::size_t i = (!w.empty() && (w[0] == '+' || w[0] == '-')) ? 1 : 0;
    if (i == w.size()) return false;
    for (; i < w.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
    long v = 0;
    std::size_t used = 0;
    if (!plat::ParseLong(w, v, &used) || used != w.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ReadInt(std::FILE* f, int& out) {
    long v;
    if (!ReadLong(f, v, INT_MIN, INT_MAX)) return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadShort(std::FILE* f, std::int16_t& out) {
    long v;
    if (!ReadLong(f, v, SHRT_MIN, SHRT_MAX)) return false;
    out = static_cast<std::int16_t>(v);
    return true;
}

bool ReadDoubles(std::FILE* f, double* out, int n) {
    for (int i = 0; i < n; ++i)
        if (!ReadDouble(f, out[i])) return false;
    return true;
}

int ReadKeyword(std::FILE* f, bool segments) {
    std::string w;
    switch (NextWord(f, w, kKeywordWidth)) {
    case Word::End: return KeywordEnd;
    case Word::TooLong: return KeywordUnknown;
    case Word::Ok: break;
    }
    if (w == "}") return KeywordClose;
    if (w == "MultiLoop2d") return KeywordMultiLoop2d;
    if (segments) {
        if (w == "Line2d") return KeywordLine2d;
        if (w == "Arc2d") return KeywordArc2d;
        if (w == "Loop2d") return KeywordLoop2d;
    } else {
        if (w == "Bend") return KeywordBend;
        if (w == "Flange") return KeywordFlange;
        if (w == "Part") return KeywordPart;
    }
    return KeywordUnknown;
}

}  // namespace

int ReadPartKeyword(std::FILE* f) { return f ? ReadKeyword(f, false) : KeywordEnd; }

int ReadSeg2dKeyword(std::FILE* f) { return f ? ReadKeyword(f, true) : KeywordEnd; }

Bend ReadBend(std::FILE* f, int* ok) {
    int good = 0;
    Bend b;
    double angle = 0.0, radius = 0.0, neutral = 0.0;
    std::int16_t unused = 0, kind = 0;
    if (f && SkipWord(f) && ReadDouble(f, angle) && ReadShort(f, unused) && ReadDouble(f, radius) &&
        ReadShort(f, kind) && ReadDouble(f, neutral) && (kind == 0 || kind == 1)) {
        SkipWord(f);
        b.Set(angle, radius, kind, neutral);
        good = 1;
    }
    if (ok) *ok = good;
    return good ? b : Bend();
}

Line2d ReadLine2d(std::FILE* f, int* ok) {
    double v[4];
    if (f && SkipWord(f) && ReadDoubles(f, v, 4)) {
        SkipWord(f);
        if (ok) *ok = 1;
        return Line2d(Point2d(v[0], v[1]), Vector2d(v[2], v[3]));
    }
    if (ok) *ok = 0;
    return Line2d(Point2d(0, 0), Vector2d(0, 0));
}

Arc2d ReadArc2d(std::FILE* f, int* ok) {
    double v[5];
    if (f && SkipWord(f) && ReadDoubles(f, v, 5)) {
        SkipWord(f);
        if (ok) *ok = 1;
        return Arc2d(Point2d(v[0], v[1]), v[2], v[3], v[4]);
    }
    if (ok) *ok = 0;
    return Arc2d(Point2d(0, 0), 0.0, 0.0, 0.0);
}

// A sweep of a whole turn (either way): centre, radius, start and sweep.
// A turn written with few decimals falls a little short of or past 2 pi;
// its ends still meet, which is what loses it in a loop.
bool FullTurn(const Arc2d& arc, double* v) {
    if (!(std::fabs(arc.MoveAng()) > 3.141592653589793) || !(arc.Radius() > GlobalCoordTolerance)) return false;
    // A sweep of 2 pi as a double is a turn whatever the tolerance: its ends
    // miss each other by rounding (r x 2.4e-16), which the default point
    // tolerance of 1e-15 does not cover for a radius past 4.
    const bool exactTurn = std::fabs(std::fabs(arc.MoveAng()) - 6.283185307179586) <= 1e-9;
    if (!exactTurn && !(arc.StartPoint() == arc.EndPoint())) return false;
    v[0] = arc.Loc().x();
    v[1] = arc.Loc().y();
    v[2] = arc.Radius();
    v[3] = arc.StartAng();
    v[4] = arc.MoveAng();
    return true;
}

Loop2d* ReadLoop2d(std::FILE* f, int* ok) {
    int good = 0;
    auto* loop = new Loop2d;
    std::int16_t kind = 0, unused = 0;
    if (f && SkipWord(f) && ReadShort(f, kind) && ReadShort(f, unused)) {
        // The kind is kept as its 16 bits: -1 reads as 65535.
        loop->SetKind(static_cast<std::uint16_t>(kind));
        for (;;) {
            const int code = ReadSeg2dKeyword(f);
            if (code == KeywordClose) break;
            int segOk = 0;
            if (code == KeywordLine2d) {
                const Line2d line = ReadLine2d(f, &segOk);
                if (segOk) loop->Append(line);
            } else if (code == KeywordArc2d) {
                const Arc2d arc = ReadArc2d(f, &segOk);
                if (segOk) {
                    // A loop holds a segment by its ends and bulge: a full
                    // circle (start on end) goes in as its two halves, or the
                    // hole it makes would be lost.
                    double v[5] = {0, 0, 0, 0, 0};
                    if (FullTurn(arc, v)) {
                        loop->Append(Arc2d(Point2d(v[0], v[1]), v[2], v[3], v[4] / 2));
                        loop->Append(Arc2d(Point2d(v[0], v[1]), v[2], v[3] + v[4] / 2, v[4] / 2));
                    } else {
                        loop->Append(arc);
                    }
                }
            }
            good = segOk;
            if (!segOk) break;
        }
    }
    if (ok) *ok = good;
    return loop;
}

int ReadMultiLoop2d(std::FILE* f, MultiLoop2d* outline) {
    if (!f || !outline || !SkipWord(f)) return 0;
    for (;;) {
        const int code = ReadSeg2dKeyword(f);
        if (code == KeywordClose) return 1;
        if (code != KeywordLoop2d) return 0;
        int ok = 0;
        std::unique_ptr<Loop2d> loop(ReadLoop2d(f, &ok));
        if (!ok) {
            // What the loop holds is in the store; the loading road drops
            // the outline with the flange.
            loop->Release();
            return 0;
        }
        // The multi-loop takes the loop's segment ring over; only the
        // handle object goes.
        outline->Add(*loop);
    }
}

int ReadFlange(std::FILE* f, int* id, int* parentId, Point2d* point1, Vector2d* vector1, Point2d* point2,
               Vector2d* vector2, std::int16_t* state, Bend* bend, MultiLoop2d* outline) {
    if (!f) return 0;
    int ids[2];
    double row1[4], row2[4];
    std::int16_t s = 0;
    if (!SkipWord(f) || !ReadInt(f, ids[0]) || !ReadInt(f, ids[1]) || !ReadDoubles(f, row1, 4) ||
        !ReadDoubles(f, row2, 4) || !ReadShort(f, s))
        return 0;
    if (ReadPartKeyword(f) != KeywordBend) return 0;
    int ok = 0;
    const Bend b = ReadBend(f, &ok);
    if (!ok) return 0;
    if (ReadPartKeyword(f) != KeywordMultiLoop2d) return 0;
    if (!ReadMultiLoop2d(f, outline)) return 0;
    SkipWord(f);  // whatever it is, also at the end of the file
    if (id) *id = ids[0];
    if (parentId) *parentId = ids[1];
    if (point1) *point1 = Point2d(row1[0], row1[1]);
    if (vector1) *vector1 = Vector2d(row1[2], row1[3]);
    if (point2) *point2 = Point2d(row2[0], row2[1]);
    if (vector2) *vector2 = Vector2d(row2[2], row2[3]);
    if (state) *state = s;
    if (bend) *bend = b;
    return 1;
}


int ReadPartTree(std::FILE* f, Part* part, std::vector<PartTreeEntry>* entries, PartTreeHeader* fields,
                 const std::function<bool()>& stop) {
    if (entries) entries->clear();
    PartTreeHeader local;
    PartTreeHeader& h = fields ? *fields : local;
    h = PartTreeHeader{};
    if (!f || !part) return -1;
    if (Flange* root = part->Root()) part->DeleteSubtree(root);
    if (ReadPartKeyword(f) != KeywordPart) return -1;
    if (!SkipWord(f) || !ReadInt(f, h.version)) return -1;
    double thickness = 0.0;
    if (!ReadDouble(f, thickness)) return -1;
    h.thickness = thickness;
    part->SetThickness(thickness);
    double* frame = h.frame;
    if (!ReadDoubles(f, frame, 9)) return -1;
    h.complete = true;
    const PlaneFrame3d header(Point3d(frame[0], frame[1], frame[2]), Vector3d(frame[3], frame[4], frame[5]),
                              Vector3d(frame[6], frame[7], frame[8]));
    std::vector<int> ids;
    std::vector<Flange*> flanges;
    for (;;) {
        const int code = ReadPartKeyword(f);
        if (code == KeywordEnd || code == KeywordClose) return 0;
        if (code != KeywordFlange || flanges.size() >= kMaxFlanges) return -1;
        auto* outline = new MultiLoop2d;
        int id = 0, parentId = 0;
        Point2d p1, p2;
        Vector2d v1, v2;
        std::int16_t state = 0;
        Bend bend;
        Flange* parent = nullptr;
        bool ok = ReadFlange(f, &id, &parentId, &p1, &v1, &p2, &v2, &state, &bend, outline) != 0;
        if (ok && !flanges.empty()) {
            for (std::size_t i = 0; i < ids.size() && !parent; ++i)
                if (ids[i] == parentId) parent = flanges[i];
            ok = parent != nullptr;
        }
        if (!ok) {
            outline->Release();
            delete outline;
            return -1;
        }
        Flange* added;
        if (flanges.empty()) {
            added = part->AddRootFlange(outline, p1, v1);
            if (added) added->SetFrame(header);
        } else {
            added = part->AddFlange(outline, p1, v1, bend, parent, p2, v2);
        }
        if (!added) {
            outline->Release();
            delete outline;
            return -1;
        }
        ids.push_back(id);
        flanges.push_back(added);
        if (entries) entries->push_back({id, parentId, added, p1, p2, v1, v2, state});
        if (stop && stop()) return -2;
    }
}

/*
 * Rebuilds a part tree from a text file in one forward pass. The old tree is dropped, the header
 * sets thickness and placement, and then each flange block is attached to a flange already read. A
 * local table links the ids in the file to the flanges created, so a parent has to come before its
 * children. The first fault ends the reading.
 */
#include "apps/partbridge/PartTextFile.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "lib/geometry/Part.h"
#include "lib/geometry/PartRecordReader.h"
#include "lib/geometry/PlaneFrame3d.h"
#include "platform/core/Crt.h"

namespace partbridge {
namespace {

// Far more than any bent part has, and far more than the loader's tables
// of the other readers hold.
constexpr std::size_t kMaxFlanges = 1000;

// Returns 0 so that a caller can set the reason and leave in one statement; why may be null.
int Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return 0;
}

// The header after its keyword: "{", a short, the thickness, nine numbers.
bool ReadHeader(std::FILE* f, double& thickness, double frame[9]) {
    // fscanf takes its decimal sign from the current locale; under one with a comma, "1.5" would
    // be read as 1.
    const plat::ScopedCLocale c;
    char brace[8];
    short unused = 0;
    // Seven characters and the terminator fill brace exactly. Neither its text nor the short is
    // looked at afterwards.
    if (std::fscanf(f, "%7s %hd ", brace, &unused) != 2) return false;
    if (std::fscanf(f, "%lf ", &thickness) != 1) return false;
    for (int i = 0; i < 9; ++i)
        if (std::fscanf(f, "%lf", &frame[i]) != 1 || !std::isfinite(frame[i])) return false;
    // %lf also accepts "nan" and "inf", so a successful read does not yet mean a usable number.
    return std::isfinite(thickness);
}

}  // namespace

int ReadPartFile(Part* part, std::FILE* file, std::string* why) {
    if (!file || !part) return Fail(why, "no file or part");
    // Done before the keyword is checked, so a file that is no text part still leaves the part
    // without its old flanges.
    if (Flange* root = part->Root()) part->DeleteSubtree(root);
    if (ReadPartKeyword(file) != KeywordPart) return Fail(why, "not a text part");
    double thickness = 0.0, frame[9] = {};
    if (!ReadHeader(file, thickness, frame)) return Fail(why, "the part header is incomplete");
    part->SetThickness(thickness);
    const PlaneFrame3d partFrame(Point3d(frame[0], frame[1], frame[2]), Vector3d(frame[3], frame[4], frame[5]),
                                 Vector3d(frame[6], frame[7], frame[8]));
    struct Entry {
        int id;
        Flange* flange;
    };
    std::vector<Entry> table;
    for (;;) {
        const int code = ReadPartKeyword(file);
        // Also reached when no flange was read; the result is then 1 with no root.
        if (code == KeywordEnd || code == KeywordClose) return 1;
        if (code != KeywordFlange) return Fail(why, "a record other than a flange");
        // Past the bound the file is refused at once: the flat's boundary walk
        // grows with the square of the flanges (8000 took half a minute).
        if (table.size() >= kMaxFlanges) return Fail(why, "more flanges than a text part may hold (1000)");
        // Owned by this function until a flange has been created from it; a fault before that
        // frees it below.
        auto* outline = new MultiLoop2d;
        int id = 0, parentId = 0;
        Point2d p1, p2;
        Vector2d v1, v2;
        std::int16_t state = 0;
        Bend bend;
        Flange* parent = nullptr;
        const char* fault = nullptr;
        if (!ReadFlange(file, &id, &parentId, &p1, &v1, &p2, &v2, &state, &bend, outline)) {
            fault = "a flange block cannot be read";
        } else if (!table.empty()) {
            // The first match wins when an id occurs twice. For the first flange the table is
            // empty, and its parent id is ignored.
            for (const Entry& e : table)
                if (e.id == parentId) {
                    parent = e.flange;
                    break;
                }
            if (!parent) fault = "a flange's parent id names no earlier flange";
        }
        Flange* added = nullptr;
        if (!fault) {
            if (table.empty()) {
                added = part->AddRootFlange(outline, p1, v1);
                // Only the root gets the header's frame; later flanges are placed through their
                // parent and bend.
                if (added) added->SetFrame(partFrame);
            } else {
                added = part->AddFlange(outline, p1, v1, bend, parent, p2, v2);
                // The state is applied after linking, and only a stored 0 calls for the turn. The
                // root's state is not used.
                if (added && state == 0) part->TurnFlange1(added);
            }
            if (!added) fault = "a flange cannot be created";
        }
        if (fault) {
            outline->Release();
            delete outline;
            return Fail(why, fault);
        }
        // Added last, so a flange cannot name itself as its parent.
        table.push_back({id, added});
    }
}

}  // namespace partbridge

// Shared helpers of the model database tests.
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"

namespace modeltest {

namespace {
// Anything the code writes to the debug file goes to a private root.
struct PrivateRoot : ::testing::Environment {
    void SetUp() override {
        char tmpl[] = "/tmp/modeltest.XXXXXX";
        // mkdtemp fills in the X's in place, so the template must be a writable array. If it
        // fails, root stays empty, KORVEN_ROOT keeps its value and TearDown removes nothing.
        if (const char* dir = mkdtemp(tmpl)) {
            root = dir;
            setenv("KORVEN_ROOT", dir, 1);
        }
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec, which is ignored, so
        // leftovers don't fail the run.
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    std::string root;
};
// Registered during static initialization, ahead of RUN_ALL_TESTS. GoogleTest owns the environment
// and deletes it, so nothing here may.
const auto* const kRoot = ::testing::AddGlobalTestEnvironment(new PrivateRoot);
}  // namespace

ElementRecord El(ModelDb& db, std::int32_t id) {
    ElementRecord r;
    db.Table(1)->Read(r.Data(), id);
    return r;
}

FigureRecord Fig(ModelDb& db, std::int32_t id) {
    FigureRecord r;
    db.Table(2)->Read(r.Data(), id);
    return r;
}

FlangeRecord Fl(ModelDb& db, std::int32_t id) {
    FlangeRecord r;
    db.Table(4)->Read(r.Data(), id);
    return r;
}

// The initializers save the current globals before the body replaces them. The global pointer then
// refers to set_ inside this object, so nested scopes must end in reverse order.
ScopedTolerances::ScopedTolerances(double coord, double angle, double scale, double space, double bulge)
    : set_(coord, angle, scale, space, bulge),
      previous_(GlobalToleranceSet),
      previousCoord_(GlobalCoordTolerance),
      previousAngle_(GlobalAngleTolerance) {
    SetToleranceSet(&set_);
    SetGlobalTolerance(coord, angle);
}

ScopedTolerances::~ScopedTolerances() {
    SetToleranceSet(previous_);
    SetGlobalTolerance(previousCoord_, previousAngle_);
}

// fn must leave the stream open, since it is read back and closed here. Without a temporary file
// the result is empty and fn never runs.
std::string Capture(const std::function<void(std::FILE*)>& fn) {
    std::FILE* f = std::tmpfile();
    if (!f) return {};
    fn(f);
    std::fflush(f);
    // A stream that was written must be flushed or repositioned before it is read; rewinding also
    // starts the read at the first byte.
    std::rewind(f);
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

unsigned Seed(const char* test) {
    unsigned seed;
    // The variable wins over the default: MODEL_SEED=42 gives 42, and text without a leading
    // number gives 0.
    if (const char* s = std::getenv("MODEL_SEED"))
        seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    else
        seed = 20261215u;  // fixed default: CI stays repeatable
    std::printf("%s: MODEL_SEED=%u\n", test, seed);
    return seed;
}

namespace {
// %g keeps six significant digits, so 1234567 becomes 1.23457e+06 and coordinates differing beyond
// that look equal in recorded lines.
std::string Point(const Point3d* p) {
    if (!p) return "-";
    char b[96];
    std::snprintf(b, sizeof b, "%g,%g,%g", p->x(), p->y(), p->z());
    return b;
}
std::string Point(const Point2d* p) {
    if (!p) return "-";
    char b[64];
    std::snprintf(b, sizeof b, "%g,%g", p->x(), p->y());
    return b;
}
}  // namespace

// A line from (0,0) to (10,0) ends in "0,0 10,0"; a null entity ends in "-1 - -".
int RecordingListener::VisitEntity2d(ModelDb*, std::int32_t id, const Entity2d* e, int code) {
    lines.push_back("entity2d " + std::to_string(id) + " " + std::to_string(code) + " " +
                    std::to_string(e ? e->Type() : -1) + " " + (e ? Point(e->StartPoint()) : "-") + " " +
                    (e ? Point(e->EndPoint()) : "-"));
    return 1;
}

int RecordingListener::VisitEntity3d(ModelDb*, std::int32_t id, const Entity3d* e, int code) {
    lines.push_back("entity3d " + std::to_string(id) + " " + std::to_string(code) + " " +
                    std::to_string(e ? e->Type() : -1) + " " + (e ? Point(e->StartPoint()) : "-") + " " +
                    (e ? Point(e->EndPoint()) : "-"));
    return 1;
}

int RecordingListener::RecordChanged(ModelDb*, int kind, int table, std::int32_t id, int detail) {
    lines.push_back("record " + std::to_string(kind) + " " + std::to_string(table) + " " + std::to_string(id) + " " +
                    std::to_string(detail));
    return 1;
}

}  // namespace modeltest

// One golden dump per dumped class. The dumps are read by people, so the
// goldens are normalised (LF line ends, two-digit exponents) before the
// comparison. The goldens are computed from the values dumped here and the
// dump formats, without the kernel, by tests/golden/make_golden.py (which
// holds the same values: change both together).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "lib/geometry/Arc3d.h"
#include "lib/geometry/Box2d.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Gbase.h"
#include "lib/geometry/Gbase2d.h"
#include "lib/geometry/Line3d.h"
#include "lib/geometry/MatrixP.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Seg3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Space2d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

// Dumps sample objects into the debug file and compares the text with a stored golden file. Each
// kDumps entry pairs a name with a function that builds and dumps its objects; the name selects
// the golden file and labels the test. The test clears the debug file, switches output on, runs
// the function, then passes both texts through Normalise. That drops the carriage return of a CR
// LF pair and shortens three-digit exponents that start with 0, so "e+005" becomes "e+05" while
// "e+100" and "e+05" stay.
std::string Normalise(const std::string& text) {
    // Checks the index first, so looking ahead near the end of the text gives false and never
    // reads past it.
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
        // "1.0e+003" (the Windows runtime) reads as "1.0e+03".
        const bool sign = i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-');
        if (text[i] == 'e' && sign && i + 2 < text.size() && text[i + 2] == '0' && digit(i + 3) && digit(i + 4) &&
            !digit(i + 5)) {
            // The sign is copied here and i moves on to the leading 0; the loop's own increment
            // then steps over it, leaving the last two digits to be copied as usual.
            out += text[i + 1];
            i += 2;
        }
    }
    return out;
}

// Binary mode keeps the line ends as stored and leaves them to Normalise. A file that cannot be
// opened reads as an empty string, which is why the test checks that the golden exists first.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Dump {
    const char* name;
    std::function<void()> write;
};

// The objects are built when the test body calls the function, after the fixture's tolerance
// member has been constructed, and not when this table is initialised.
const Dump kDumps[] = {
    {"ToleranceSet", [] { ToleranceSet(0.01, 1.7453292519943296e-05, 1e-6, 1e-9, 0.5).Dump(); }},
    {"Point3d", [] { Point3d(1.5, -2.25, 1e6).Print(); }},
    {"Vector3d", [] { Vector3d(0.6, 0, -0.8).Print(); }},
    {"Seg3d",
     [] {
         Seg3d s;
         s.SetLoc(Point3d(1, 2, 3));
         s.Print();
     }},
    {"Line3d", [] { Line3d(Point3d(0, 0, 1), Vector3d(10, -5, 0.125)).Print(); }},
    {"Arc3d", [] { Arc3d(Point3d(9, 9, 9), Vector3d(0, 0, 1), Vector3d(2, 0, 0), 2, -1.5).Print(); }},
    {"MatrixT", [] { MatrixT(0, -1, 0, 1, 0, 0, 0, 0, 1, 10, -2.5, 1e-3).Dump(); }},
    {"MatrixP", [] { MatrixP(0, -1, 1, 0, 12.5, -7).Dump(); }},
    {"Space",
     [] {
         const Point3d origin(1, 2, 3);
         const Vector3d z(0, 0, 1), x(0, 1, 0);
         Space s(&origin, &z, &x);
         const Point3d nested(5, 0, 0);
         // A second frame pushed with null axes makes the dump cover a stack that is more than one
         // frame deep.
         s.Push(&nested, nullptr, nullptr);
         s.Dump();
     }},
    {"Space2d",
     [] {
         const Point2d origin(4, -1);
         const Vector2d x(0, 1);
         Space2d s(&origin, &x);
         s.Dump();
     }},
    {"Box3d",
     [] {
         const Point3d lo(-1.5, 0, 2), hi(3, 4.25, 1e5);
         const Box3d box(&lo, &hi);
         // All these dumps append to one debug file and so share one golden; changing their order
         // or number changes the expected text. The last one covers a box that was given no
         // points.
         box.Dump(nullptr, 1);
         box.Dump(nullptr, 2);
         box.Dump(nullptr, -12);
         box.Dump(nullptr, 0);
         Box3d().Dump(nullptr, 3);
     }},
    {"Box2d",
     [] {
         const Point2d lo(-1.5, 0), hi(3, 4.25);
         const Box2d box(&lo, &hi);
         box.Dump(nullptr, 0);
         box.Dump(nullptr, 7);
     }},
    {"Gbase",
     [] {
         // Three states are covered: the defaults with no placement, a scale together with a
         // matrix, and a matrix alone. The last matrix negates x, so its determinant is -1 and it
         // is left-handed.
         Gbase().Dump();
         const Vector3d scale(2, 1, 0.5);
         MatrixT turn;
         turn.SetRotationZ(1, 0);
         turn.SetTranslationXYZ(0, 0, 4);
         Gbase(42, 7, 0.35, 4, &scale, &turn).Dump();
         const MatrixT mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
         Gbase(-3, 1, 0, 6, nullptr, &mirror).Dump();
     }},
    {"Gbase2d",
     [] {
         Gbase2d().Dump();
         // One component other than 1 is enough for the block to keep a scale; (1, 1) would be
         // dropped and the dump would show none.
         const Vector2d scale(3, 1);
         const MatrixP shift(1, 0, 0, 1, 2, 0);
         Gbase2d(5, 2, 1.25, 0, &scale, &shift).Dump();
     }},
};

class DumpGolden : public ::testing::TestWithParam<Dump> {
protected:
    kernel_test::ScopedToleranceSet tol{1e-9, 1e-6, 1e-6, 1e-9, 1e-9};
};

TEST_P(DumpGolden, MatchesTheGoldenFile) {
    const Dump& dump = GetParam();
    kernel_test::RemoveDebugFile();
    EnableDebugOutput();
    dump.write();
    const std::string actual = Normalise(kernel_test::ReadDebugFile());
    // Stops here with the dump's name, so that a dump that wrote nothing is reported as such and
    // not as a text difference.
    ASSERT_FALSE(actual.empty()) << dump.name << " wrote nothing";
    const std::filesystem::path golden = std::filesystem::path(GEOMETRY_GOLDEN_DIR) / (std::string(dump.name) + ".txt");
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing; tests/golden/make_golden.py writes it";
    EXPECT_EQ(actual, Normalise(ReadFile(golden))) << dump.name;
}

// GoogleTest requires these names to be unique and made of letters, digits and underscores, so a
// new kDumps entry needs such a name, which must also fit its golden file.
INSTANTIATE_TEST_SUITE_P(Kernel, DumpGolden, ::testing::ValuesIn(kDumps),
                         [](const ::testing::TestParamInfo<Dump>& info) { return std::string(info.param.name); });

}  // namespace

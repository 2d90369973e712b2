// The host's draw and pick commands on model images written by the
// database: the picture of a fitted model and picks by model point.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/tests/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using HostRun = plat::test::ProgramRun;

// Each test builds a small square model, writes it to a file in a temporary directory of its own
// and runs the host program on that file. The exit status, the printed text or the PNG it leaves
// is then checked. The tolerance set is a member, and the global pointer to it is set before a
// model is built and cleared again in TearDown, while the member still exists.
class DrawPickHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "draw-pick-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so dir_ can be taken from pattern
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        SetToleranceSet(&tolerances_);
        SetGlobalTolerance(1e-9, 1e-9);
    }
    void TearDown() override {
        SetToleranceSet(nullptr);
        fs::remove_all(dir_);
    }
    HostRun Host(std::vector<std::string> args) {
        args.insert(args.begin(), "host");
        return plat::test::RunProgram(dir_, std::move(args));
    }
    // The file is closed before the path is returned, so the host process reads a fully flushed
    // image.
    std::string Save(ModelDb& db, const char* name) {
        const std::string path = (dir_ / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_EQ(db.WriteImage(f, 2, 1), 1);
        std::fclose(f);
        return path;
    }
    fs::path dir_;
    ToleranceSet tolerances_{1e-9, 1e-9, 1e-9, 1e-9, 1e-9};
};

// A square of side 100 from the origin: bottom, right, top, left.
std::unique_ptr<ModelDb> Square(int mode) {
    // Elements get ids from 1 in the order they are added: bottom 1, right 2, top 3, left 4. The
    // pick tests expect these numbers, so the order of the corners matters.
    auto db = std::make_unique<ModelDb>(mode, 5, 0.02);
    Box3d root;
    root.Set(Point3d(-10, -10, mode == 8 ? -10 : 0), Point3d(110, 110, mode == 8 ? 10 : 0));
    db->GetTable(5, 1);
    db->SetRootBox(&root);
    // The first corner is repeated at the end so that side i can run from c[i] to c[i + 1]; the
    // last side, i = 3, closes the square at the origin.
    const double c[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        if (mode == 8) {
            Entity3d e;
            e.SetLine(Point3d(c[i][0], c[i][1], 0), Point3d(c[i + 1][0], c[i + 1][1], 0));
            db->AddElement3d(e, 0, 0);
        } else {
            Entity2d e;
            e.SetLine(Point2d(c[i][0], c[i][1]), Point2d(c[i + 1][0], c[i + 1][1]));
            db->AddElement2d(e, 0, 0);
        }
    }
    return db;
}

TEST_F(DrawPickHostTest, DrawFitsTheModelIntoTheInsetClientArea) {
    auto db = Square(4);
    const std::string model = Save(*db, "square.mdl");
    const std::string png = (dir_ / "square.png").string();
    const HostRun r = Host({"draw", model, png, "--size", "300", "300"});
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.width(), 300);
    ASSERT_EQ(image.height(), 300);
    // The model box's half diagonal maps to the inset rectangle's: the
    // square fills the area a tenth in from every side.
    const int edge = 30;
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    bool left = false, right = false;
    // The square's 100 units span 300 - 2 x 30 = 240 pixels, so its sides lie near x = 30 and x =
    // 270. Two pixels of slack each way allow for rounding and pen width.
    for (int dx = -2; dx <= 2; ++dx) {
        left = left || dark(edge + dx, 150);
        right = right || dark(300 - edge + dx, 150);
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_FALSE(dark(150, 150));
    EXPECT_FALSE(dark(5, 5));
}

TEST_F(DrawPickHostTest, PicksByModelPoint) {
    auto flat = Square(4);
    const std::string model = Save(*flat, "flat.mdl");
    // The point lies 3 to the left of the left side, and about 50 or more from the others.
    EXPECT_EQ(Host({"pick", model, "-3", "50"}).out, "element 4\n");
    // With middles allowed, the right side's midpoint (100, 50) is about 2.2 away, while the
    // nearest corner is 48 away.
    EXPECT_EQ(Host({"pick", model, "99", "52", "--key", "--middles"}).out,
              "key 3 element 2 point 100.000000 50.000000\n");
    auto solid = Square(8);
    const std::string model3 = Save(*solid, "solid.mdl");
    EXPECT_EQ(Host({"pick", model3, "50", "98", "40"}).out, "element 3\n");
    EXPECT_EQ(Host({"pick", model3, "50", "2", "0", "--key", "--middles"}).out,
              "key 3 element 1 point 50.000000 0.000000 0.000000\n");
    // A malformed point ends with status 2, a model file that does not exist with 1.
    EXPECT_EQ(Host({"pick", model3, "2", "x"}).status, 2);
    const HostRun bad = Host({"pick", (dir_ / "none.mdl").string(), "1", "1"});
    EXPECT_EQ(bad.status, 1);
}

}  // namespace

// The road the exporters take: a part of the newer layout is converted by
// the real libPartDowngrade.so beside the program and read by the part
// loader as plain segments.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "exchange/outwriter/CamPartLoader.h"
#include "lib/geometry/Arc2d.h"
#include "exchange/partdowngrade/tests/Part52Builder.h"
#include "platform/core/AtomicFile.h"

namespace {

TEST(PartDowngradeRoad, ExporterLoaderReadsTheConvertedPart) {
    const auto dir = std::filesystem::temp_directory_path() / ("partdowngrade-road-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "v80.prt";
    // A V shape (height 5 along +x, right apex angle) at (10, 0), a circle
    // and a line, as CadReader writes them.
    ASSERT_TRUE(plat::WriteFileAtomic(
        path, part52::Build({{9, 0, 0, 10, 0, {5, 0, 0, 0, 1.57079633f, 0, 0, 0, 0}},
                             {1, 0, 0, 30, 0, {2, 0, 0, 0, 0, 0, 0, 0, 0}},
                             {4, 0, 0, 0, 20, {8, 0, 0, 0, 0, 0, 0, 0, 0}}})));
    imp::GeomList list;
    outwriter::CamPartLoader loader(path.string(), list, 0);
    loader.SetDowngradeFolder(PARTDOWNGRADE_DIR);
    int code = 0;
    ASSERT_EQ(loader.Load(&code), 1) << loader.Message();
    bool leg1 = false, leg2 = false, line = false, circle = false;
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-4; };
    auto& ring = loader.Ring();
    ring.First();
    while (std::unique_ptr<Seg2d> s{ring.Next()}) {
        const auto a = s->StartPoint(), b = s->EndPoint();
        if (s->Type() == Seg2d::LineType) {
            leg1 = leg1 || (near(a.x(), 10) && near(a.y(), -5) && near(b.x(), 15) && near(b.y(), 0));
            leg2 = leg2 || (near(a.x(), 15) && near(a.y(), 0) && near(b.x(), 10) && near(b.y(), 5));
            line = line || (near(a.x(), 0) && near(a.y(), 20) && near(b.x(), 8) && near(b.y(), 20));
        } else {
            auto* arc = static_cast<Arc2d*>(s.get());
            circle = circle || (near(arc->Loc().x(), 30) && near(arc->Radius(), 2));
        }
    }
    EXPECT_TRUE(leg1);
    EXPECT_TRUE(leg2);
    EXPECT_TRUE(line);
    EXPECT_TRUE(circle);
    std::filesystem::remove_all(dir);
}

}  // namespace

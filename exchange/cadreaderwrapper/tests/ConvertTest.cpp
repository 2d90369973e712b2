// The converter library as the exporter loads it: a part converted through
// ConvertPrtDxfDwg is byte for byte the drawing of the exporter's own route,
// refused requests leave an existing output alone, and the export driver
// reports a missing library or function.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exchange/outwriter/ExportDriver.h"
#include "exchange/outwriter/tests/PartFixture.h"
#include "platform/core/Module.h"

namespace {

namespace fs = std::filesystem;
using Convert = int (*)(const char*, const char*, const char*, const char*, int);

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Converter : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = owtest::ScratchFolder("convert");
        part_ = dir_ / "panel.prt";
        owtest::WritePart(part_, owtest::SamplePanel());
        lib_ = win::LoadLibrary("CadReaderWrapper.dll");
        ASSERT_NE(lib_, nullptr) << plat::LastModuleError();
        convert_ = plat::GetProc<Convert>(lib_, "ConvertPrtDxfDwg");
        ASSERT_NE(convert_, nullptr);
    }
    void TearDown() override {
        if (lib_) win::FreeLibrary(lib_);
        outwriter::SetConverterLibrary("CadReaderWrapper.dll");
        fs::remove_all(dir_);
    }
    // The exporter's own route: load, join, WriteDxf.
    std::string OwnRoute(int metric) {
        outwriter::UseExporterTolerances();
        auto list = std::make_unique<imp::GeomList>();
        std::string error;
        EXPECT_TRUE(outwriter::LoadDrawing(part_.string(), outwriter::InputKind::Part, *list, &error)) << error;
        outwriter::JoinHalfCircles(list);
        outwriter::ExportContext ctx;
        ctx.metric = metric;
        const fs::path own = dir_ / "own.dxf";
        EXPECT_TRUE(outwriter::WriteDrawing(*list, outwriter::OutputKind::Dxf, own.string(), ctx)) << ctx.error;
        return Slurp(own);
    }

    fs::path dir_, part_;
    win::HMODULE lib_ = nullptr;
    Convert convert_ = nullptr;
};

TEST_F(Converter, GivesTheExportersOwnDrawing) {
    for (int metric : {0, 1}) {
        const fs::path out = dir_ / "conv.dxf";
        ASSERT_EQ(convert_(part_.c_str(), out.c_str(), "pdd", "ACAD2000", metric), 1);
        const std::string dxf = Slurp(out);
        EXPECT_EQ(dxf, OwnRoute(metric)) << "metric " << metric;
        EXPECT_NE(dxf.find("CIRCLE"), std::string::npos);  // the half circles were joined
    }
    // The other option and version give the same drawing.
    const fs::path out = dir_ / "pd.dxf";
    ASSERT_EQ(convert_(part_.c_str(), out.c_str(), "pd", "ACAD2004", 0), 1);
    EXPECT_EQ(Slurp(out), OwnRoute(0));
}

TEST_F(Converter, RefusalsLeaveTheOutputAlone) {
    const fs::path damaged = dir_ / "damaged.prt";
    std::ofstream(damaged, std::ios::binary) << "not a part";
    const fs::path out = dir_ / "keep.dxf", dwg = dir_ / "keep.dwg";
    const struct {
        const char* part;
        const char* out;
        const char* option;
        const char* version;
    } cases[] = {
        {part_.c_str(), out.c_str(), "dp", "ACAD2000"},     // not a part-to-DXF option
        {part_.c_str(), out.c_str(), "pdd", "ACAD2010"},    // unknown version
        {part_.c_str(), dwg.c_str(), "pdd", "ACAD2000"},    // DWG
        {"/nonexistent/x.prt", out.c_str(), "pdd", "ACAD2000"},
        {damaged.c_str(), out.c_str(), "pdd", "ACAD2000"},
        {part_.c_str(), "/nonexistent/dir/x.dxf", "pdd", "ACAD2000"},
        {"", out.c_str(), "pdd", "ACAD2000"},
        {nullptr, out.c_str(), "pdd", "ACAD2000"},
    };
    for (const auto& c : cases) {
        std::ofstream(out) << "keep";
        std::ofstream(dwg) << "keep";
        testing::internal::CaptureStderr();
        EXPECT_EQ(convert_(c.part, c.out, c.option, c.version, 0), 0) << c.option << " " << c.version;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("CadReaderWrapper: "), std::string::npos);
        EXPECT_EQ(Slurp(out), "keep");
        EXPECT_EQ(Slurp(dwg), "keep");
    }
    testing::internal::CaptureStderr();
    convert_(part_.c_str(), dwg.c_str(), "pdd", "ACAD2000", 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("DWG cannot be written on this system"), std::string::npos);
}

// Words of a DXF standing as whole lines.
int Entities(const std::string& dxf, const std::string& name) {
    int n = 0;
    for (std::size_t at = dxf.find("\n" + name + "\r"); at != std::string::npos;
         at = dxf.find("\n" + name + "\r", at + 1))
        ++n;
    return n;
}

// A drive-letter output goes where the platform maps it, as the input does,
// also at the root of a drive; nothing is written under the literal name.
TEST_F(Converter, DriveLetterOutputLandsInTheMappedFolder) {
    const fs::path root = dir_ / "root";
    fs::create_directories(root / "c" / "MORVALEN");
    const char* old = std::getenv("KORVEN_ROOT");
    const std::string oldRoot = old ? old : "";
    ::setenv("KORVEN_ROOT", root.c_str(), 1);
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    const struct {
        const char* out;
        fs::path mapped;
    } cases[] = {{"C:\\MORVALEN\\o.dxf", root / "c" / "MORVALEN" / "o.dxf"},
                 {"c:\\morvalen\\p.dxf", root / "c" / "MORVALEN" / "p.dxf"},
                 {"C:\\q.dxf", root / "c" / "q.dxf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(convert_(part_.c_str(), c.out, "pd", "ACAD2004", 0), 1);
        EXPECT_TRUE(fs::exists(c.mapped));
        EXPECT_FALSE(fs::exists(dir_ / c.out));
    }
    fs::current_path(here);
    if (old)
        ::setenv("KORVEN_ROOT", oldRoot.c_str(), 1);
    else
        ::unsetenv("KORVEN_ROOT");
}

// A circle far from the origin is one CIRCLE, whatever its radius.
TEST_F(Converter, FarCircleIsOneCircle) {
    const struct {
        float x, y, r;
    } cases[] = {{49033.65f, 5790.35f, 145.197f}, {1e6f, 1e6f, 0.01f}, {-1e6f, 5e5f, 50000}, {0, 0, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " at " << c.x << ", " << c.y);
        const fs::path part = dir_ / "far.prt", out = dir_ / "far.dxf";
        owtest::WritePart(part, {{1, 0, c.x, c.y, {c.r}}});
        ASSERT_EQ(convert_(part.c_str(), out.c_str(), "pd", "ACAD2004", 0), 1);
        const std::string dxf = Slurp(out);
        EXPECT_EQ(Entities(dxf, "CIRCLE"), 1);
        EXPECT_EQ(Entities(dxf, "ARC"), 0);
    }
}

TEST_F(Converter, ExportDriverRoutesPartsToDxfThroughIt) {
    const fs::path out = dir_ / "driver.dxf";
    outwriter::ExportContext ctx;
    ASSERT_TRUE(outwriter::ExportFile(part_.string(), out.string(), ctx)) << ctx.error;
    EXPECT_EQ(Slurp(out), OwnRoute(0));
    EXPECT_EQ(ctx.exported, 0);  // the converter's route does not set it

    // A missing library and a library without the function fail the export
    // (the fixture's handle goes first: a loaded module is found by name).
    win::FreeLibrary(lib_);
    lib_ = nullptr;
    const struct {
        std::string library;
        const char* message;
    } cases[] = {
        {(dir_ / "nowhere" / "CadReaderWrapper.dll").string(), "cannot be loaded"},
        {std::string(DOWNGRADE_STUB) + "/PartDowngrade.dll", "has no ConvertPrtDxfDwg"},
    };
    for (const auto& c : cases) {
        outwriter::SetConverterLibrary(c.library);
        std::ofstream(out) << "keep";
        outwriter::ExportContext failed;
        EXPECT_FALSE(outwriter::ExportFile(part_.string(), out.string(), failed));
        EXPECT_NE(failed.error.find(c.message), std::string::npos) << failed.error;
        EXPECT_EQ(Slurp(out), "keep");
    }
}

}  // namespace

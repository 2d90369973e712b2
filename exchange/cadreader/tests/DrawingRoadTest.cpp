// The DXF road end to end: dimensions, the layer list and its settings
// file, the part file bytes, and libCadReader.so loaded by name with the
// drawing library under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "exchange/cadreader/CadReader.h"
#include "exchange/cadreader/Converter.h"
#include "exchange/cadreader/PartFileWriter.h"
#include "platform/core/Module.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;
using pattern_space::pattern_line;

// Every test runs under its own root folder (WIN.INI, LTypeCfg.INI, parts).
class Root : public ::testing::Environment {
public:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cadreader-road-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("KORVEN_ROOT", dir.c_str(), 1);
        ::setenv("TEMP", (dir / "tmp").c_str(), 1);
        fs::create_directories(dir / "tmp");
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "c:\\ZENTROVA\\PARM");
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", "c:\\PARTS\\");
        fs::create_directories(dir / "c" / "PARTS");
        fs::create_directories(dir / "c" / "ZENTROVA" / "PARM");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};
Root* g_root = static_cast<Root*>(::testing::AddGlobalTestEnvironment(new Root));

std::string Dxf(const std::string& entities, const std::string& tables = "", const std::string& blocks = "") {
    std::string pairs;
    if (!tables.empty()) pairs += "0 SECTION\n2 TABLES\n" + tables + "0 ENDSEC\n";
    if (!blocks.empty()) pairs += "0 SECTION\n2 BLOCKS\n" + blocks + "0 ENDSEC\n";
    pairs += "0 SECTION\n2 ENTITIES\n" + entities + "0 ENDSEC\n0 EOF\n";
    std::istringstream in(pairs);
    std::string out, line;
    while (std::getline(in, line)) {
        size_t sp = line.find(' ');
        out += line.substr(0, sp) + "\n" + (sp == std::string::npos ? "" : line.substr(sp + 1)) + "\n";
    }
    return out;
}

std::string WriteFile(const std::string& name, const std::string& text) {
    fs::path p = g_root->dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An independent reading of the part file: the header and the records.
struct PartFile {
    uint16_t version = 0;
    float width = 0, height = 0;
    uint32_t count = 0;
    struct Rec {
        uint8_t kind;
        uint32_t flags;
        float x, y;
        float p[9];
    };
    std::vector<Rec> records;
    size_t size = 0;
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
float F32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = U32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

PartFile Parse(const std::vector<uint8_t>& b) {
    PartFile f;
    f.size = b.size();
    if (b.size() < 101) return f;
    f.version = static_cast<uint16_t>(b[0] | b[1] << 8);
    f.width = F32(b, 2), f.height = F32(b, 6);
    f.count = U32(b, 97);
    for (uint32_t i = 0; i < f.count && 101 + 93 * (i + 1) <= b.size(); ++i) {
        size_t at = 101 + 93 * static_cast<size_t>(i);
        PartFile::Rec r;
        r.kind = b[at];
        r.flags = U32(b, at + 5);
        r.x = F32(b, at + 9), r.y = F32(b, at + 13);
        for (int k = 0; k < 9; ++k) r.p[k] = F32(b, at + 21 + 4 * static_cast<size_t>(k));
        f.records.push_back(r);
    }
    return f;
}

TEST(Dimensions, TransformByTypeCopiesAndTexts) {
    struct Case {
        int type;
        bool p1, p2, p3, text;
    } cases[] = {{1, true, true, false, true},  {4, true, true, true, true},   {5, false, false, false, false},
                 {9, false, false, false, true}, {13, true, false, false, true}, {11, true, true, false, true}};
    for (const Case& c : cases) {
        CDim d;
        d.SetType(c.type);
        d.Transform(Vector2{10, 0});
        EXPECT_EQ(d.getPt1().x, c.p1 ? 10 : 0) << c.type;
        EXPECT_EQ(d.getPt2().x, c.p2 ? 10 : 0) << c.type;
        EXPECT_EQ(d.getPt3().x, c.p3 ? 10 : 0) << c.type;
        EXPECT_EQ(d.getTextPt().x, c.text ? 10 : 0) << c.type;
    }
    CDim* a = new CDim;
    a->SetText("A");
    CDim b(*a);
    delete a;
    EXPECT_STREQ(b.GetText(), "A");
    b.SetText(nullptr);
    EXPECT_EQ(b.GetText(), nullptr);
    b.SetText(std::string(400, 'x').c_str());
    EXPECT_EQ(std::strlen(b.GetText()), 255u);  // fits a 256-byte buffer

    CDimList list;
    list.GetDimList().push_back(new CDim(b));
    CDimList copy(list);
    list.Clear();
    ASSERT_EQ(copy.GetDimList().size(), 1u);
    copy = copy;
    EXPECT_EQ(copy.GetDimList().size(), 1u);
}

// The drawing library loaded by name, and this library's own exports.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = win::LoadLibrary("CadReader.dll");
        ASSERT_NE(module_, nullptr) << plat::LastModuleError();
        convert_ = plat::GetProc<int (*)(const char*, const char*, int)>(module_, "ConvertDXFToPart");
        dims_ = plat::GetProc<bool (*)(CDim**)>(module_, "GetDimFromList");
        importPat_ = plat::GetProc<int (*)(CPatternCollection*, const char*)>(module_, "ImportPatCol");
        export_ = plat::GetProc<bool (*)(CPatternCollection*, CDimList*, char*, char*, char*)>(module_, "ConvertAndExport");
        layList_ = plat::GetProc<ImpXLayList*>(module_, "g_layList");
        inventor_ = plat::GetProc<int32_t*>(module_, "bInventor");
        ASSERT_TRUE(convert_ && dims_ && importPat_ && export_ && layList_ && inventor_);
        settings_ = layList_->SettingsFile();
    }
    void TearDown() override {
        *inventor_ = 0;
        layList_->Clear();
        fs::remove(plat::MapPath(settings_));
        win::FreeLibrary(module_);
    }
    void Settings(const std::string& option, const std::vector<std::pair<std::string, std::string>>& entries) {
        const char* f = settings_.c_str();
        win::WritePrivateProfileString("Config", "Option", option.c_str(), f);
        win::WritePrivateProfileString("Config", "LTCount", std::to_string(entries.size()).c_str(), f);
        for (size_t i = 0; i < entries.size(); ++i) {
            std::string k = std::to_string(i);
            win::WritePrivateProfileString("Name", k.c_str(), entries[i].first.c_str(), f);
            win::WritePrivateProfileString("Description", k.c_str(), ";;", f);
            win::WritePrivateProfileString("Setting", k.c_str(), entries[i].second.c_str(), f);
        }
    }
    std::string Entry(const char* section, int i) {
        return win::GetPrivateProfileString(section, std::to_string(i), "", settings_);
    }
    PartFile Convert(const std::string& dxf, const std::string& out = "part.prt") {
        std::string in = WriteFile("in.dxf", dxf);
        std::string target = (g_root->dir / out).string();
        EXPECT_EQ(convert_(in.c_str(), target.c_str(), 0), 1);
        return Parse(ReadBytes(target));
    }

    win::HMODULE module_ = nullptr;
    int (*convert_)(const char*, const char*, int) = nullptr;
    bool (*dims_)(CDim**) = nullptr;
    int (*importPat_)(CPatternCollection*, const char*) = nullptr;
    bool (*export_)(CPatternCollection*, CDimList*, char*, char*, char*) = nullptr;
    ImpXLayList* layList_ = nullptr;
    int32_t* inventor_ = nullptr;
    std::string settings_;
};

TEST_F(Library, EmptyDrawingAndTheWorkedExample) {
    PartFile empty = Convert(Dxf(""));
    EXPECT_EQ(empty.size, 2284u);
    EXPECT_EQ(empty.version, 80);
    EXPECT_EQ(empty.count, 0u);
    EXPECT_EQ(empty.width, 0);

    // Lowest corner (-10, 5), highest (90, 25): moved by (10, -5).
    PartFile f = Convert(Dxf("0 LINE\n10 -10\n20 5\n11 90\n21 5\n"
                             "0 LINE\n10 90\n20 5\n11 90\n21 25\n"
                             "0 CIRCLE\n10 40\n20 15\n40 2\n"
                             "0 ARC\n10 0\n20 15\n40 5\n50 90\n51 180\n"
                             "0 POINT\n10 50\n20 20\n"
                             "0 DIMENSION\n70 1\n10 0\n20 25\n11 40\n21 24\n13 -10\n23 5\n14 90\n24 5\n42 100\n"));
    EXPECT_FLOAT_EQ(f.width, 100);
    EXPECT_FLOAT_EQ(f.height, 20);
    ASSERT_EQ(f.count, 5u);
    EXPECT_EQ(f.size, 101 + 93 * 5 + 1907 + 4 * 5 + 276u);
    // Points, lines, arcs, circles in this order.
    std::vector<int> kinds;
    for (const auto& r : f.records) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<int>{17, 4, 4, 5, 1}));
    EXPECT_FLOAT_EQ(f.records[0].x, 60);
    EXPECT_FLOAT_EQ(f.records[0].y, 15);
    EXPECT_FLOAT_EQ(f.records[4].x, 50);
    EXPECT_FLOAT_EQ(f.records[4].y, 10);
    EXPECT_FLOAT_EQ(f.records[4].p[0], 2);
    const auto& arc = f.records[3];
    EXPECT_FLOAT_EQ(arc.x, 10);
    EXPECT_NEAR(arc.p[1], 3.14159265f / 2, 1e-6);
    EXPECT_NEAR(arc.p[2], 3.14159265f / 2, 1e-6);
    // The host's dimensions moved with the part, handed out once each.
    CDim* d = nullptr;
    ASSERT_TRUE(dims_(&d));
    EXPECT_FLOAT_EQ(d->getPt1().x, 0);
    EXPECT_FLOAT_EQ(d->getPt1().y, 0);
    EXPECT_FLOAT_EQ(d->getTextPt().x, 50);
    EXPECT_FLOAT_EQ(d->getDimDist(), 100);
    delete d;
    EXPECT_FALSE(dims_(&d));
}

// join3.dxf and dup3.dxf: three lines on y = -2.4x + 40.8, a
// long one, a short piece near the origin, and a third overlapping the first
// (or the first again). Both roads gave three records, two covering the same
// stretch, so the line was cut twice; the join leaves two.
TEST_F(Library, CollinearPiecesFarApartJoinOnBothRoads) {
    const std::string longLine = "0 LINE\n8 0\n10 387\n20 -888\n11 1812\n21 -4308\n";
    const std::string shortPiece = "0 LINE\n8 0\n10 97\n20 -192\n11 147\n21 -312\n";
    const std::string overlap = "0 LINE\n8 0\n10 1237\n20 -2928\n11 2042\n21 -4860\n";
    auto load = plat::GetProc<int (*)(int, const char*)>(module_, "Load3DToZentrova");
    ASSERT_NE(load, nullptr);
    for (const auto& [name, dxf] : {std::pair{"join3", Dxf(longLine + shortPiece + overlap)},
                                    std::pair{"dup3", Dxf(longLine + shortPiece + longLine)}}) {
        const std::string in = WriteFile(std::string(name) + ".dxf", dxf);
        const PartFile road = Convert(dxf, std::string(name) + ".prt");
        ASSERT_EQ(load(1, in.c_str()), 1) << name;
        std::vector<uint8_t> ownBytes;
        for (const auto& e : fs::recursive_directory_iterator(g_root->dir / "c"))
            if (e.path().filename() == std::string(name) + ".prt") ownBytes = ReadBytes(e.path().string());
        const PartFile own = Parse(ownBytes);
        for (const PartFile* f : {&road, &own}) {
            ASSERT_EQ(f->count, 2u) << name;
            // No two records overlap on x.
            const auto& a = f->records[0];
            const auto& b = f->records[1];
            const float a0 = std::min(a.x, a.x + a.p[0]), a1 = std::max(a.x, a.x + a.p[0]);
            const float b0 = std::min(b.x, b.x + b.p[0]), b1 = std::max(b.x, b.x + b.p[0]);
            EXPECT_TRUE(a1 < b0 || b1 < a0) << name;
        }
    }
}

// Pieces of one slanted line, and arcs of one circle, at drawn decimal
// coordinates (not exact in floats), directly and through turned and
// mirrored blocks: each stretch comes out once on both roads, the
// rectangle on a line's edge as its four edges.
TEST_F(Library, DecimalPiecesOfOneLineOrCircleComeOutOnceOnBothRoads) {
    auto line = [](double x1, double y1, double x2, double y2) {
        std::ostringstream o;
        o.precision(17);
        o << "0 LINE\n8 0\n10 " << x1 << "\n20 " << y1 << "\n11 " << x2 << "\n21 " << y2 << "\n";
        return o.str();
    };
    const std::string arcBlock = "0 BLOCK\n2 A\n70 0\n10 0\n20 0\n"
                                 "0 ARC\n8 0\n10 15.669\n20 -5.084\n40 24.471\n50 59.38381381614671\n51 86.28823442416869\n"
                                 "0 ENDBLK\n";
    const std::string quarter = "0 BLOCK\n2 Q\n70 0\n10 0\n20 0\n0 ARC\n8 0\n10 0\n20 0\n40 10\n50 0\n51 90\n0 ENDBLK\n";
    struct Case {
        const char* name;
        std::string dxf;
        size_t lines, arcs;
        double length, sweep;  // of all lines, of all arcs (radians)
    };
    const double pi = 3.14159265358979;
    const Case cases[] = {
        {"contained", Dxf(line(1432.2, 1192.6, 1484.9, 1174.1) + line(1437.47, 1190.75, 1442.74, 1188.9)), 1, 0,
         std::hypot(52.7, 18.5), 0},
        {"touching", Dxf(line(1177.2, 1897.3, 1197.4, 1966.2) + line(1197.4, 1966.2, 1217.6, 2035.1)), 1, 0,
         std::hypot(40.4, 137.8), 0},
        {"identical", Dxf(line(1007.9, 1370.6, 1073.6, 1286.9) + line(1073.6, 1286.9, 1007.9, 1370.6)), 1, 0,
         std::hypot(65.7, 83.7), 0},
        {"rot90",
         Dxf("0 INSERT\n8 0\n2 L\n10 1.5\n20 2.5\n50 90\n" + line(1.5, 22.5, 1.5, 52.5), "",
             "0 BLOCK\n2 L\n70 0\n10 0\n20 0\n" + line(0, 0, 40, 0) + "0 ENDBLK\n"),
         1, 0, 50, 0},
        // The block's arc turned half a turn: 239.38 to 266.29 degrees,
        // the drawn one 252.84 to 276.29.
        {"block_arc",
         Dxf("0 INSERT\n8 0\n2 A\n10 -18.025\n20 1.903\n50 180\n"
             "0 ARC\n8 0\n10 -33.694\n20 6.987000000000002\n40 24.471\n50 252.83602412015767\n51 276.2882344241687\n",
             "", arcBlock),
         0, 1, 0, (276.2882344241687 - 239.38381381614671) * pi / 180},
        // A quarter mirrored by x scale -1 (90 to 180 degrees) beside the
        // quarter drawn from 0 to 90 on the same circle.
        {"mirrored arcs",
         Dxf("0 INSERT\n8 0\n2 Q\n10 100.25\n20 50.5\n41 -1\n"
             "0 ARC\n8 0\n10 100.25\n20 50.5\n40 10\n50 0\n51 90\n",
             "", quarter),
         0, 1, 0, pi},
        // A rectangle turned 45 degrees and a line on half of one edge.
        {"rect_edge",
         Dxf("0 LWPOLYLINE\n8 0\n90 4\n70 1\n10 100.3\n20 200.7\n10 117.97766952966369\n20 218.37766952966369\n"
             "10 100.3\n20 236.05533905932738\n10 82.62233047033631\n20 218.37766952966369\n" +
             line(100.3, 200.7, 109.13883476483184, 209.53883476483184)),
         4, 0, 4 * 25, 0},
    };
    auto load = plat::GetProc<int (*)(int, const char*)>(module_, "Load3DToZentrova");
    ASSERT_NE(load, nullptr);
    for (const Case& c : cases) {
        const std::string in = WriteFile(std::string(c.name) + ".dxf", c.dxf);
        const PartFile road = Convert(c.dxf, std::string(c.name) + ".prt");
        ASSERT_EQ(load(1, in.c_str()), 1) << c.name;
        std::vector<uint8_t> ownBytes;
        for (const auto& e : fs::recursive_directory_iterator(g_root->dir / "c"))
            if (e.path().filename() == std::string(c.name) + ".prt") ownBytes = ReadBytes(e.path().string());
        const PartFile own = Parse(ownBytes);
        for (const PartFile* f : {&road, &own}) {
            const char* which = f == &road ? "DrawPort road" : "own road";
            size_t lines = 0, arcs = 0;
            double length = 0, sweep = 0;
            for (const auto& r : f->records) {
                if (r.kind == 4) ++lines, length += std::hypot(r.p[0], r.p[1]);
                if (r.kind == 5) {
                    ++arcs;
                    sweep += r.p[2];
                    EXPECT_GT(r.p[2], 0) << c.name << ", " << which << ": a sweep turned round";
                }
            }
            EXPECT_EQ(f->count, lines + arcs) << c.name << ", " << which;
            EXPECT_EQ(lines, c.lines) << c.name << ", " << which;
            EXPECT_EQ(arcs, c.arcs) << c.name << ", " << which;
            EXPECT_NEAR(length, c.length, 1e-3) << c.name << ", " << which;
            EXPECT_NEAR(sweep, c.sweep, 1e-4) << c.name << ", " << which;
        }
    }
}

// The largest distance of a point from the segments (drawing units).
double DistanceToSegments(double px, double py, const std::vector<std::array<double, 4>>& segments) {
    double best = 1e300;
    for (const auto& [ax, ay, bx, by] : segments) {
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx - px, ay + t * dy - py));
    }
    return best;
}

// A thin elliptic arc 700 long, drawn beside the origin and again at
// (40000, 40000), where a float step is 0.004: far out, consecutive chords
// were joined into one wherever their shared corner lay within the join's
// allowance for rounding there (about 0.04) of the joined line, putting
// the curve up to twice the chord tolerance off its lines, with a third of
// the chords. On both roads no point of the curve now lies further than
// the tolerance (and the rounding of a float there) from the lines, and
// the chords are about as many far out as near the origin (50 for 142
// before).
TEST_F(Library, ChordsOfACurveFarOutStayWithinTheToleranceOnBothRoads) {
    constexpr double kTolerance = 0.05, kRounding = 0.004;
    constexpr double a = 364.0054944640259, ratio = 0.03, t0 = 0.3, t1 = 5.0;  // semi-major |(350, 100)|
    const double ux = 350 / a, uy = 100 / a;
    auto load = plat::GetProc<int (*)(int, const char*)>(module_, "Load3DToZentrova");
    ASSERT_NE(load, nullptr);
    std::map<std::string, size_t> counts;
    for (const auto& [name, cx, cy] : {std::tuple{"ell_near", 0.25, 0.5}, std::tuple{"ell_far", 40000.25, 40000.5}}) {
        // The point is the lowest corner: the part is moved by it exactly.
        const double px = cx - 1000, py = cy - 1000;
        std::ostringstream o;
        o.precision(17);
        o << "0 POINT\n8 0\n10 " << px << "\n20 " << py << "\n"
          << "0 ELLIPSE\n8 0\n10 " << cx << "\n20 " << cy << "\n11 350\n21 100\n40 " << ratio << "\n41 " << t0
          << "\n42 " << t1 << "\n";
        const std::string dxf = Dxf(o.str());
        const std::string in = WriteFile(std::string(name) + ".dxf", dxf);
        const PartFile road = Convert(dxf, std::string(name) + ".prt");
        ASSERT_EQ(load(1, in.c_str()), 1) << name;
        std::vector<uint8_t> ownBytes;
        for (const auto& e : fs::recursive_directory_iterator(g_root->dir / "c"))
            if (e.path().filename() == std::string(name) + ".prt") ownBytes = ReadBytes(e.path().string());
        const PartFile own = Parse(ownBytes);
        for (const PartFile* f : {&road, &own}) {
            const std::string which = std::string(name) + (f == &road ? ", DrawPort road" : ", own road");
            double mx = 0, my = 0;
            std::vector<std::array<double, 4>> chords;
            for (const auto& r : f->records) {
                if (r.kind == 17) mx = px - r.x, my = py - r.y;
            }
            for (const auto& r : f->records)
                if (r.kind == 4) chords.push_back({r.x + mx, r.y + my, r.x + r.p[0] + mx, r.y + r.p[1] + my});
            ASSERT_GT(chords.size(), 10u) << which;
            counts[which] = chords.size();
            // Every point of the curve near its lines ...
            double worst = 0;
            for (int i = 0; i <= 20000; ++i) {
                const double t = t0 + (t1 - t0) * i / 20000.0;
                const double ex = a * std::cos(t), ey = a * ratio * std::sin(t);
                worst = std::max(worst, DistanceToSegments(cx + ux * ex - uy * ey, cy + uy * ex + ux * ey, chords));
            }
            EXPECT_LT(worst, kTolerance + kRounding) << which << ": " << chords.size() << " chords";
            // ... and every line's ends on the curve: the nearest of the
            // samples, refined by thirds between its neighbours.
            auto curve = [&](double t) {
                const double ex = a * std::cos(t), ey = a * ratio * std::sin(t);
                return std::pair{cx + ux * ex - uy * ey, cy + uy * ex + ux * ey};
            };
            double endOff = 0;
            for (const auto& [ax, ay, bx, by] : chords)
                for (const auto& [x, y] : {std::pair{ax, ay}, std::pair{bx, by}}) {
                    auto off = [&](double t) {
                        const auto [qx, qy] = curve(t);
                        return std::hypot(qx - x, qy - y);
                    };
                    constexpr int kSamples = 20000;
                    const double step = (t1 - t0) / kSamples;
                    int best = 0;
                    for (int i = 1; i <= kSamples; ++i)
                        if (off(t0 + step * i) < off(t0 + step * best)) best = i;
                    double lo = t0 + step * std::max(0, best - 1), hi = t0 + step * std::min(kSamples, best + 1);
                    for (int k = 0; k < 100; ++k) {
                        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                        if (off(m1) < off(m2)) hi = m2;
                        else lo = m1;
                    }
                    endOff = std::max(endOff, off(0.5 * (lo + hi)));
                }
            EXPECT_LT(endOff, kRounding) << which;
        }
    }
    for (const char* road : {", DrawPort road", ", own road"}) {
        const size_t nearCount = counts[std::string("ell_near") + road], farCount = counts[std::string("ell_far") + road];
        // Chords whose corner lies within the rounding of a float there
        // still join (their lines stay within the tolerance): a few fewer.
        EXPECT_GE(farCount * 10, nearCount * 8) << road << ": " << farCount << " chords far out, " << nearCount << " near";
    }
}

TEST_F(Library, LayersLineTypesAndOrigin) {
    // Hidden layer, selected line type, ByLayer through the layer's type,
    // IV_ layers, "select" in lower case.
    std::string tables = "0 TABLE\n2 LTYPE\n0 LTYPE\n2 DASHED\n3 dashes\n0 LTYPE\n2 Center\n3 c\n0 LTYPE\n2 Continuous\n0 ENDTAB\n"
                         "0 TABLE\n2 LAYER\n0 LAYER\n2 CUT\n62 7\n6 CONTINUOUS\n0 LAYER\n2 OFF\n62 -7\n6 CONTINUOUS\n"
                         "0 LAYER\n2 BENDS\n62 7\n6 DASHED\n0 ENDTAB\n";
    std::string entities = "0 LINE\n8 CUT\n10 0\n20 0\n11 100\n21 0\n"
                           "0 LINE\n8 CUT\n6 DASHED\n10 0\n20 10\n11 100\n21 10\n"
                           "0 LINE\n8 BENDS\n10 0\n20 20\n11 100\n21 20\n"
                           "0 LINE\n8 OFF\n10 0\n20 30\n11 100\n21 30\n"
                           "0 LINE\n8 IV_TANGENT\n10 0\n20 40\n11 100\n21 40\n"
                           "0 CIRCLE\n8 IV_TANGENT\n10 50\n20 50\n40 1\n"
                           "0 LINE\n8 IV_BEND\n10 0\n20 60\n11 100\n21 60\n"
                           "0 DIMENSION\n8 OFF\n70 1\n13 0\n23 0\n14 1\n24 0\n"
                           "0 DIMENSION\n8 NEVERHEARD\n70 1\n13 0\n23 0\n14 1\n24 0\n";
    std::string drawing = WriteFile("layers.dxf", Dxf(entities, tables));
    // A new settings file lists the drawing's line types, none selected.
    ASSERT_TRUE(layList_->ReadLayers(drawing.c_str()));
    EXPECT_EQ(win::GetPrivateProfileInt("Config", "LTCount", 0, settings_.c_str()), 3);
    EXPECT_EQ(Entry("Name", 0), "DASHED");
    EXPECT_EQ(Entry("Description", 0), ";dashes;");
    EXPECT_EQ(Entry("Name", 1), "CENTER");
    EXPECT_EQ(Entry("Name", 2), "Other...");
    EXPECT_EQ(Entry("Setting", 2), "N");
    EXPECT_FALSE(layList_->IsLayerVisible("OFF"));
    EXPECT_TRUE(layList_->IsLayerVisible("off"));  // another name

    auto kindsOf = [](const PartFile& f) {
        std::vector<std::pair<float, bool>> v;  // y of each line, selected flag
        for (const auto& r : f.records)
            if (r.kind == 4) v.push_back({r.y, (r.flags & 0x40) != 0});
        return v;
    };
    Settings("select", {{"DASHED", "Y"}, {"Other...", "N"}});
    PartFile lower = Convert(Dxf(entities, tables));
    for (auto [y, selected] : kindsOf(lower)) EXPECT_FALSE(selected) << y;

    Settings("SELECT", {{"DASHED", "Y"}, {"Other...", "N"}});
    PartFile f = Convert(Dxf(entities, tables));
    auto lines = kindsOf(f);
    // Hidden OFF and IV_TANGENT lines are gone; the IV_TANGENT circle stays.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines, (std::vector<std::pair<float, bool>>{{0, false}, {10, true}, {20, true}, {60, false}}));
    EXPECT_EQ(f.records.back().kind, 1);
    CDim* d = nullptr;
    int kept = 0;
    while (dims_(&d)) ++kept, delete d;
    EXPECT_EQ(kept, 1);  // the hidden layer's dimension is dropped

    *inventor_ = 1;
    f = Convert(Dxf(entities, tables));
    EXPECT_TRUE(kindsOf(f).back().second);  // IV_BEND is a bend line now

    // Far drawings are shifted before narrowing; the part is the same.
    *inventor_ = 0;
    PartFile near = Convert(Dxf("0 LINE\n10 1.25\n20 0.5\n11 3.75\n21 2\n0 CIRCLE\n10 2\n20 2\n40 0.5\n"));
    PartFile far = Convert(Dxf("0 LINE\n10 12345.25\n20 0.5\n11 12347.75\n21 2\n0 CIRCLE\n10 12346\n20 2\n40 0.5\n"));
    ASSERT_EQ(near.records.size(), far.records.size());
    for (size_t i = 0; i < near.records.size(); ++i) {
        EXPECT_FLOAT_EQ(near.records[i].x, far.records[i].x);
        EXPECT_FLOAT_EQ(near.records[i].p[0], far.records[i].p[0]);
    }
}

TEST_F(Library, SettingsFileGrowsAndOtherStandsForNewTypes) {
    // LTCount 3: DASHED, HIDDEN, Other... (selected); CENTER and PHANTOM are new.
    Settings("SELECT", {{"DASHED", "N"}, {"HIDDEN", "N"}, {"Other...", "Y"}});
    std::string tables = "0 TABLE\n2 LTYPE\n0 LTYPE\n2 CENTER\n3 c\n0 LTYPE\n2 phantom\n3 p\n0 LTYPE\n2 BYLAYER\n"
                         "0 LTYPE\n2 dashed\n3 again\n0 LTYPE\n2 BAD=NAME\n0 ENDTAB\n";
    std::string drawing = WriteFile("types.dxf", Dxf("", tables));
    ASSERT_TRUE(layList_->ReadLayers(drawing.c_str()));
    EXPECT_EQ(win::GetPrivateProfileInt("Config", "LTCount", 0, settings_.c_str()), 5);
    EXPECT_EQ(Entry("Name", 2), "CENTER");
    EXPECT_EQ(Entry("Setting", 2), "Y");
    EXPECT_EQ(Entry("Name", 3), "PHANTOM");
    EXPECT_EQ(Entry("Name", 4), "Other...");
    EXPECT_EQ(Entry("Setting", 4), "Y");
    // An unlisted type counts as selected through "Other...", Continuous
    // and a listed "N" type do not.
    std::string entities = "0 LINE\n6 DOT\n10 0\n20 0\n11 9\n21 0\n0 LINE\n6 Continuous\n10 0\n20 1\n11 9\n21 1\n"
                           "0 LINE\n6 HIDDEN\n10 0\n20 2\n11 9\n21 2\n";
    PartFile f = Convert(Dxf(entities));
    ASSERT_EQ(f.records.size(), 3u);
    EXPECT_TRUE(f.records[0].flags & 0x40);
    EXPECT_FALSE(f.records[1].flags & 0x40);
    EXPECT_FALSE(f.records[2].flags & 0x40);
    // A drawing the library cannot read: false, the list empty.
    EXPECT_FALSE(layList_->ReadLayers((g_root->dir / "missing.dxf").c_str()));
    EXPECT_TRUE(layList_->GetLayList().empty());
}

TEST_F(Library, RefusalsAndExchangeExports) {
    std::string target = (g_root->dir / "bad.prt").string();
    std::ofstream(target) << "old";
    EXPECT_EQ(convert_((g_root->dir / "missing.dxf").c_str(), target.c_str(), 0), 0);
    EXPECT_EQ(convert_(WriteFile("bad.dxf", Dxf("0 LINE\n10 zz\n")).c_str(), target.c_str(), 0), 0);
    std::ifstream old(target);
    std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old");  // an older file is never spoiled
    CDim* d = nullptr;
    EXPECT_FALSE(dims_(&d));

    // Preview and the default part folder.
    std::string in = WriteFile("Bracket.dxf", Dxf("0 LINE\n10 0\n20 0\n11 1\n21 1\n"));
    EXPECT_EQ(convert_(in.c_str(), "", 1), 1);
    EXPECT_TRUE(fs::exists(g_root->dir / "tmp" / "preview.prt"));
    EXPECT_EQ(convert_(in.c_str(), nullptr, 0), 1);
    EXPECT_TRUE(fs::exists(plat::MapPath("c:\\PARTS\\Bracket.prt")));

    CPatternCollection pc;
    EXPECT_EQ(importPat_(&pc, nullptr), 0);
    EXPECT_EQ(importPat_(&pc, in.c_str()), 1);
    EXPECT_EQ(pc.lines.size(), 1u);
    CDimList none;
    std::string out = (g_root->dir / "exported.dxf").string();
    EXPECT_TRUE(export_(&pc, &none, out.data(), const_cast<char*>("R12"), const_cast<char*>("")));
    EXPECT_TRUE(fs::exists(out));
}

// The part file writer's flags: a selected line with the drawing's
// attribute block.
TEST(PartFileWriter, SelectedLineWithAttributes) {
    cadreader::PatternRecogniser rec;
    pattern_line l;
    l.start = cadreader::ComparablePoint2d(0, 0);
    l.dx = 5, l.dy = 0, l.kind = 1;
    l.attributes.present = 1;
    l.attributes.values[0] = 1.5f, l.attributes.number = 7, l.attributes.flag = 3;
    rec.AddLine(l);
    cadreader::ImpStores stores;
    stores.patterns = &rec;
    std::string path = (g_root->dir / "flags.prt").string();
    cadreader::PartFileWriter w(path, 1, 0, 0);
    w.SetModel(stores);
    ASSERT_TRUE(w.write_file());
    PartFile f = Parse(ReadBytes(path));
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].flags, 0x10000040u);
    EXPECT_FLOAT_EQ(f.records[0].p[4], 1.5f);
    EXPECT_FLOAT_EQ(f.records[0].p[7], 7);
    EXPECT_FLOAT_EQ(f.records[0].p[8], 3);
    // Unwritable destination: false, nothing left.
    cadreader::PartFileWriter bad((g_root->dir / "no" / "such" / "x.prt").string(), 1, 0, 0);
    bad.SetModel(stores);
    EXPECT_FALSE(bad.write_file());
}

}  // namespace

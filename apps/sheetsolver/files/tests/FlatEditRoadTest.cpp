// A whole road through the flat-pattern edits: an L bracket whose base
// carries a slot cut-out (two lines and two polyline half circles) and two
// text figures is saved as a model file and loaded again, unfolded, has its
// bend modified, its strip resized, its base split and joined, and is
// exported to a CAD/CAM part file. Every figure is still there at the end,
// and with grouped patterns the slot is written as the slot it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/sheetsolver/files/CadCamExport.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/files/tests/FilesTestSupport.h"
#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/FigureList.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/Entity2d.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;
constexpr double kSlotLength = 6, kSlotRadius = 2;
constexpr int kPieces = 18;

// Record kinds of the part file and their payloads.
struct PrtRecord {
    int kind;
    std::vector<float> p;
};

std::vector<PrtRecord> ReadPrt(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    std::vector<PrtRecord> out;
    if (b.size() < 82) return out;
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); };
    auto f32 = [&](std::size_t at) {
        std::uint32_t u = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    };
    const int payload[18] = {0, 4, 16, 12, 16, 20, 12, 0, 0, 0, 0, 0, 0, 0, 0, 12, 12, 0};
    std::size_t at = 80;
    for (unsigned i = 0, n = u16(74); i < n; ++i) {
        if (at + 17 > b.size()) return {};
        const int kind = b[at];
        if (kind < 1 || kind > 17) return {};
        PrtRecord r{kind, {}};
        for (int k = 0; k < payload[kind] / 4; ++k) r.p.push_back(f32(at + 17 + 4 * k));
        at += 17 + payload[kind];
        out.push_back(r);
    }
    return out;
}

class FlatEditRoad : public files_test::FilesTest {
protected:
    // Every figure of the flat pattern's flange records of the tree.
    std::vector<foldtest::FigureEntry> FlatFigures(PartModel& part) {
        std::vector<foldtest::FigureEntry> all;
        ModelDb& flat = *part.FlatDb();
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(4)); ++id) {
            FlangeHandle h(&flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
            h.Release(0);
            for (const auto& f : foldtest::ListFigures(flat, id)) all.push_back(f);
        }
        return all;
    }
    static int Count(const std::vector<foldtest::FigureEntry>& all, int type, const char* parentPath) {
        int n = 0;
        for (const auto& f : all)
            if (f.type == type && f.path.size() >= std::strlen(parentPath) &&
                f.path.compare(f.path.size() - std::strlen(parentPath), std::string::npos, parentPath) == 0)
                ++n;
        return n;
    }
    // The flat record of a type that is first in id order (in the tree).
    static std::int32_t FirstOfType(ModelDb& db, int type) {
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db.Count(4)); ++id) {
            FlangeHandle h(&db, id);
            if (h.RawId() > 0 && h.Buffer().Type() == type && (id == 1 || h.Buffer().Parent() != 0)) return id;
        }
        return 0;
    }
    // The part made, saved and loaded back into part.
    void LoadPart(PartModel& part) {
        AppSettings settings;
        {
            PartModel made(nullptr, nullptr);
            foldtest::BuiltPart built;
            ASSERT_TRUE(foldtest::BuildPart(made, foldtest::LBracket(50, 30, kPi / 2, 3, 1, 0.4), &built));
            foldtest::AddSlotAndTexts3d(*made.ModelDb(), built.flange[0], Point2d(6, 15), kSlotLength, kSlotRadius,
                                        kPieces);
            files_test::FakeWindow window;
            sheetfiles::PartFiles files(&window, &settings, nullptr, &made, nullptr);
            fs::create_directories(OnC("parts"));
            ASSERT_EQ(files.SaveModel("C:\\parts\\slot.mdl"), 1);
        }
        files_test::FakeWindow window;
        sheetfiles::PartFiles loader(&window, &settings, nullptr, &part, nullptr);
        ASSERT_EQ(loader.LoadModel("C:\\parts\\slot.mdl"), 1);
    }
};

TEST_F(FlatEditRoad, EveryFigureSurvivesTheEditsAndTheSlotIsExportedAsASlot) {
    for (int group : {1, 0}) {
        SCOPED_TRACE(group);
        PartModel part(nullptr, nullptr);
        LoadPart(part);
        if (HasFatalFailure()) return;
        OperationVisitor unfold(&part, nullptr);
        ASSERT_EQ(unfold.BuildFlat(), 0);
        ModelDb& flat = *part.FlatDb();
        const auto unfolded = FlatFigures(part);
        ASSERT_EQ(Count(unfolded, 21, "/18/21"), 2) << "the slot's half circles, polylines in its cut-out";
        // The unfold takes both texts: the one in the sub-flange and the one
        // placed directly in the flange.
        ASSERT_EQ(Count(unfolded, 19, "10/19"), 1) << "the text in the sub-flange";
        ASSERT_EQ(std::count_if(unfolded.begin(), unfolded.end(), [](const auto& f) { return f.path == "19"; }), 1)
            << "and the text in the flange";
        const auto polylines = foldtest::Signature([&] {
            std::vector<foldtest::FigureEntry> v;
            for (const auto& f : unfolded)
                if (f.type == 21 || f.type == 19) v.push_back(f);
            return v;
        }());

        // Modify the bend (a smaller factor, flanges moving).
        std::int32_t bend3d = FirstOfType(*part.ModelDb(), 11);
        ASSERT_GT(bend3d, 0);
        {
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(bend3d, 3, 0, kPi / 2, 0.3, 0, 0, 0, 0, 0), 0);
        }
        // Resize the strip across its middle, out and back.
        const std::int32_t strip = FirstOfType(flat, 11);
        ASSERT_GT(strip, 0);
        const foldtest::Extent s = foldtest::FlatExtent(flat, strip);
        Entity2d middle;
        if (s.Width() > s.Height())
            middle.SetLine(Point2d(s.xmin - 5, (s.ymin + s.ymax) / 2), Point2d(s.xmax + 5, (s.ymin + s.ymax) / 2));
        else
            middle.SetLine(Point2d((s.xmin + s.xmax) / 2, s.ymin - 5), Point2d((s.xmin + s.xmax) / 2, s.ymax + 5));
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.ResizeBendStrip(strip, &middle, 1.0, 0), 0);
        ASSERT_EQ(ws.ResizeBendStrip(strip, &middle, -1.0, 0), 0);
        // Split the base flange across, clear of the slot, and join it again.
        const foldtest::Extent b = foldtest::FlatExtent(flat, 1);
        const std::int32_t piece = fold_detail::AppendLooseFlange(&flat, 9);
        Entity2d across;
        const bool wide = b.Width() > b.Height();
        // Across the middle of its long axis, clear of the slot.
        const double lo = wide ? b.xmin : b.ymin, hi = wide ? b.xmax : b.ymax;
        const double at = lo + (hi - lo) * 0.5;
        if (wide)
            across.SetLine(Point2d(at, b.ymin - 5), Point2d(at, b.ymax + 5));
        else
            across.SetLine(Point2d(b.xmin - 5, at), Point2d(b.xmax + 5, at));
        ASSERT_EQ(ws.SplitFlange(&across, 1, 1, piece, 2, 1), 0);
        ASSERT_EQ(ws.JoinPair(1, piece, 0, 1, 0), 0);
        fold_detail::DropFlange(&flat, piece);

        const auto edited = FlatFigures(part);
        const auto kept = foldtest::Signature([&] {
            std::vector<foldtest::FigureEntry> v;
            for (const auto& f : edited)
                if (f.type == 21 || f.type == 19) v.push_back(f);
            return v;
        }());
        EXPECT_EQ(kept, polylines) << "the slot's polylines and the texts, nested and placed as they were";

        // The export, through the program's own steps.
        AppSettings settings;
        settings.SetGroupPatterns(group);
        sheetfiles::CadCamExport x;
        x.model = &part;
        x.settings = &settings;
        x.ask = [](std::uint32_t) { return true; };
        const fs::path out = OnC("parts/slot.prt");
        x.chooseFile = [&](const std::string&) { return out.string(); };
        x.collectLoops = [&](EscapeChecker* progress, int mold, int bend, int mid, int g) {
            OperationVisitor op(&part, progress);
            return static_cast<std::int32_t>(op.CollectFlatLoops(mold, bend, mid, g));
        };
        std::vector<std::uint32_t> messages;
        x.showMessage = [&](std::uint32_t id) { messages.push_back(id); };
        ASSERT_EQ(sheetfiles::ExportToCadCam(x), 1);
        EXPECT_TRUE(messages.empty());
        const std::vector<PrtRecord> recs = ReadPrt(out);
        ASSERT_FALSE(recs.empty());
        int slots = 0, arcs = 0, lines = 0;
        for (const PrtRecord& r : recs) {
            if (r.kind == 6) {
                ++slots;
                EXPECT_NEAR(r.p[0], kSlotLength + 2 * kSlotRadius, 1e-4) << "the slot's overall length";
                EXPECT_NEAR(r.p[1], 2 * kSlotRadius, 1e-4) << "its width";
            }
            if (r.kind == 5) ++arcs;
            if (r.kind == 4) ++lines;
        }
        if (group) {
            EXPECT_EQ(slots, 1) << "the two lines and the two arcs fitted to the half circles form the slot";
        } else {
            EXPECT_EQ(slots, 0);
            EXPECT_EQ(arcs, 0) << "no grouping: the half circles stay chords";
            EXPECT_GE(lines, 2 + 2 * kPieces);
        }
    }
}

}  // namespace

// The part checker's block in a model image written and read by the part
// files: a run stopped on an issue is saved, loaded into another part and
// resumed to the end; an image whose checker block the checker refuses is
// refused whole, and the part and the checker stay as they were.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/CheckerImageBlock.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/win/Dialog.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

// Stands in for the window that shows issues. The value it returns decides whether a run goes on
// past an issue.
class Sink : public ModelVisitor {
public:
    // Only calls of kind 0 that carry a problem are recorded, since the pointer is read as a
    // CheckIssue just for those; the other calls still get the answer.
    int ReportIssue(std::int32_t, std::int32_t, void* problem, int kind) override {
        if (kind == 0 && problem) codes.push_back(static_cast<CheckIssue*>(problem)->Code());
        return answer;
    }
    std::vector<int> codes;
    // 0 leaves the run stopped at the issue, so Dudevu returns 0 and there is a state to save; 1
    // lets the run go on.
    int answer = 0;
};

// A part model with its bin tree, its checker and the part files on both.
struct Part {
    explicit Part(Sink* sink)
        : db(std::make_unique<ModelDb>(8, 5, 0.02)), flat(std::make_unique<ModelDb>(4, 5, 0.02)) {
        db->GetTable(5, 1);
        Box3d root;
        root.Set(Point3d(-500, -500, -500), Point3d(500, 500, 500));
        db->SetRootBox(&root);
        model = std::make_unique<PartModel>(db.get(), flat.get());
        checker = std::make_unique<PartChecker>(model.get(), sink, CHECK_TABLES_DIR);
        block = std::make_unique<CheckerImageBlock>(checker.get());
        files = std::make_unique<sheetfiles::PartFiles>(nullptr, nullptr, nullptr, model.get(), block.get());
    }
    // Raw pointers lead from the files to the block, the checker, the model and the databases, so
    // each user goes before what it points to. The databases go last, as members, after this body.
    ~Part() {
        files.reset();
        block.reset();
        checker.reset();
        model.reset();
    }
    std::unique_ptr<ModelDb> db, flat;
    std::unique_ptr<PartModel> model;
    std::unique_ptr<PartChecker> checker;
    std::unique_ptr<CheckerImageBlock> block;
    std::unique_ptr<sheetfiles::PartFiles> files;
};

// Counts the records of one type in table 4. Ids run from 1 to the count inclusive, and a record
// whose state is above 0 is skipped.
int Flanges(ModelDb* db, int type) {
    int n = 0;
    for (std::uint32_t i = 1; i <= db->Count(4); ++i) {
        JournalledStore* s = db->Table(4);
        std::int32_t state = 0;
        s->TrailerWords(static_cast<std::int32_t>(i), &state, nullptr);
        if (state > 0) continue;
        FlangeHandle h(db, static_cast<std::int32_t>(i));
        n += h.Id() > 0 && h.Buffer().Type() == type ? 1 : 0;
    }
    return n;
}

class CheckerImage : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GlobalToleranceSet;
        GlobalToleranceSet = &tolerances_;
        std::string pattern = (fs::temp_directory_path() / "checker-image-XXXXXX").string();
        // mkdtemp replaces the X's inside the string's own buffer, so afterwards the pattern holds
        // the name of the directory made.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Message boxes are caught here and answered with 1, so a refusal can be counted. The hook
        // captures the fixture, which is why TearDown must remove it.
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned) {
            boxes_.push_back(text);
            return 1;
        });
    }
    void TearDown() override {
        win::SetMessageBoxHook(nullptr);
        fs::remove_all(dir_);
        GlobalToleranceSet = previous_;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded; an earlier file of that name is overwritten.
    static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
    fs::path dir_;
    std::vector<std::string> boxes_;
};

TEST_F(CheckerImage, AStoppedRunSavedLoadedAndResumedEndsAndABadBlockIsRefused) {
    const unfoldprofile::Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    unfoldprofile::Wireframe w = unfoldprofile::Build(p);
    unfoldprofile::Edge dup;  // a second thickness line at the base flange's corner: issue 1001
    dup.start = Point3d(p.width, 0, 0);
    dup.end = Point3d(p.width, 0, 1);
    w.edges.push_back(dup);

    Sink sink;
    Part saved(&sink);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(unfoldprofile::Load(*saved.db, w, &ids));
    // The wireframe counts its edges from 1 and ids from 0, hence the - 1. The duplicate was
    // appended last, so both base positions still hold.
    ASSERT_TRUE(saved.checker->SetBaseFlange(ids[w.baseOuter - 1], ids[w.baseInner - 1]));
    ASSERT_EQ(saved.checker->Dudevu(1), 0);
    ASSERT_EQ(sink.codes, std::vector<int>{1001});
    const fs::path good = dir_ / "stopped.mdl";
    ASSERT_EQ(saved.files->SaveModel(good.string()), 1);

    // Where the block starts: behind the image and the thickness.
    long blockAt = 0;
    {
        // The image is written once more to a scratch file just to measure it. The model must not
        // change between SaveModel and here, or the offset would miss the block.
        std::FILE* f = std::tmpfile();
        ASSERT_EQ(saved.db->WriteImage(f, 2, 1), 1);
        std::fseek(f, 0, SEEK_END);
        blockAt = std::ftell(f) + 8;
        saved.db->EndIdMap();
        std::fclose(f);
    }
    const std::string bytes = Read(good);
    // 48 + 4 * 4 + 2 * 2 = 68 bytes of fields, so each patch below stays inside the file.
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(blockAt) + 68);
    // Low byte first: 12 at offset 64 becomes the bytes 0C 00.
    auto patched16 = [&](long at, int value) {
        std::string s = bytes;
        s[blockAt + at] = static_cast<char>(value & 0xFF);
        s[blockAt + at + 1] = static_cast<char>((value >> 8) & 0xFF);
        return s;
    };
    // Low byte first as well: 100000 at offset 48 becomes A0 86 01 00.
    auto patched32 = [&](long at, std::int32_t value) {
        std::string s = bytes;
        for (int i = 0; i < 4; ++i) s[blockAt + at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return s;
    };
    // Box 48 bytes, flange, figure, bend flange, bend figure, stage, side state.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"stage 12", patched16(64, 12)},
        {"side state 6", patched16(66, 6)},
        {"flange id beyond the table", patched32(48, 100000)},
        {"block cut short", bytes.substr(0, static_cast<std::size_t>(blockAt) + 60)},
    };
    // Each case gets a fresh part that already holds a small L profile, so a load that replaced or
    // emptied it would show in the element count. The cut at 60 bytes ends the file just before
    // the bend figure.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        Sink otherSink;
        Part other(&otherSink);
        unfoldprofile::Wireframe small = unfoldprofile::Build(unfoldprofile::LProfile(10, 10, kPi / 2, 1, 1));
        ASSERT_TRUE(unfoldprofile::Load(*other.db, small));
        const std::uint32_t elements = other.db->Count(1);
        const fs::path path = dir_ / "bad.mdl";
        Write(path, c.bytes);
        boxes_.clear();
        EXPECT_EQ(other.files->LoadModel(path.string()), 0);
        EXPECT_EQ(boxes_.size(), 1u) << "the user is told";
        EXPECT_EQ(other.db->Count(1), elements) << "the part stays";
        // No base flange was set on this part, so any record here would have come from the refused
        // image.
        EXPECT_EQ(other.db->Count(4), 0u);
        EXPECT_EQ(other.checker->Stage(), 0) << "the checker stays";
        EXPECT_EQ(other.checker->FlangeId(), 0);
    }

    Sink resumedSink;
    resumedSink.answer = 1;
    Part resumed(&resumedSink);
    boxes_.clear();
    ASSERT_EQ(resumed.files->LoadModel(good.string()), 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(resumed.checker->Stage(), saved.checker->Stage());
    EXPECT_EQ(resumed.checker->SideState(), saved.checker->SideState());
    // Nothing here sets a thickness on this part, so the value must come from the file; it is
    // compared exactly.
    EXPECT_EQ(resumed.model->Thickness(), p.thickness);
    // 2048 resumes the loaded run where 1 began the saved one; -2 means it reached the end.
    EXPECT_EQ(resumed.checker->Dudevu(2048), -2);
    // The U profile has the three flanges 15, 30 and 20 (type 9) and two bends between them (type
    // 11); the duplicated line adds neither.
    EXPECT_EQ(Flanges(resumed.db.get(), 9), 3);
    EXPECT_EQ(Flanges(resumed.db.get(), 11), 2);
}

}  // namespace

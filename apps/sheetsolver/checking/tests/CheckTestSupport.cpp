/*
 * Builds a small part model and hand-written check tables, so that a checker can run on known
 * input. After SetUp has made the stores and the model, a test draws its elements, composes table
 * text and calls MakeChecker, which writes the tables and ties the checker to the model and the
 * recording sink. The element queries then read the 3D store to tell which records are still live.
 * The stores, the folder and the global tolerance set last for one test.
 */
#include "apps/sheetsolver/checking/tests/CheckTestSupport.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"

namespace checktest {

// A null problem is still recorded, with zeros for everything but the kind. The caller gets the
// preset answer back.
int RecordingSink::ReportIssue(std::int32_t, std::int32_t, void* problem, int kind) {
    const auto* issue = static_cast<const CheckIssue*>(problem);
    shown.push_back({issue ? issue->Code() : 0, issue ? issue->MessageId() : 0, issue ? issue->OfferedResolutions() : 0,
                     kind, issue ? issue->ElementCount() : 0});
    return answer;
}

void CheckTest::SetUp() {
    // The global is a raw pointer to a fixture member, so the old value is kept for TearDown to
    // put back.
    previous_ = GlobalToleranceSet;
    GlobalToleranceSet = &tolerances_;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep tests running in parallel out of each other's
    // folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("checking-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    db_ = std::make_unique<ModelDb>(8, 5, 0.02);
    db_->GetTable(5, 1);
    Box3d root;
    root.Set(Point3d(-100, -100, -100), Point3d(100, 100, 100));
    db_->SetRootBox(&root);
    flat_ = std::make_unique<ModelDb>(4, 5, 0.02);
    model_ = std::make_unique<PartModel>(db_.get(), flat_.get());
    model_->SetThickness(1.0);
    db_->Append(4);
}

// Destruction runs against the order of construction: the checker was given the model's raw
// pointer, and the model those of both stores.
void CheckTest::TearDown() {
    checker_.reset();
    model_.reset();
    flat_.reset();
    db_.reset();
    std::filesystem::remove_all(folder_);
    GlobalToleranceSet = previous_;
}

std::string CheckTest::Write(const std::string& name, const std::string& text) {
    const std::string path = (folder_ / name).string();
    // Binary mode keeps the line endings as composed. The stream closes on return, so the file is
    // complete once the caller has the path.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

std::string CheckTest::SituationText(const std::vector<std::pair<std::int32_t, std::vector<int>>>& rows) {
    std::string s = "Key C1 C2 C3 C4 C5 C6 C7 C8\n";
    for (const auto& [key, entries] : rows) {
        for (int line = 0; line < 6; ++line) {
            if (line == 0) s += std::to_string(key) + " ";
            for (int c = 0; c < 8; ++c) {
                const std::size_t i = static_cast<std::size_t>(line * 8 + c);
                s += std::to_string(i < entries.size() ? entries[i] : 0) + " ";
            }
            s += "side" + std::to_string(line) + "\n";
        }
    }
    return s;
}

// Numbering runs on from the given rows into the padding: three rows with minRows 5 gain rows 4
// and 5.
std::string CheckTest::ProcedureText(const std::vector<std::string>& rows, int minRows) {
    std::string s = "No Kind Num OpA OpB Then Next Else\n";
    int n = 0;
    for (const std::string& r : rows) s += std::to_string(++n) + "   " + r + "\n";
    while (n < minRows) s += std::to_string(++n) + "   T 0 0.00 0.00 0 0 0 0\n";
    return s;
}

std::string CheckTest::ErrorText(const std::map<int, ErrorEntry>& entries, bool lf) {
    const std::size_t width = lf ? 126 : 126;
    auto line = [&](std::string text) {
        // Pads or cuts the text to 126 characters, so a record takes 127 bytes with LF and 128
        // with CR LF.
        text.resize(width, ' ');
        return text + (lf ? "\n" : "\r\n");
    };
    std::string s = line("Minor 20 Serious 20 Critical 20");
    s += line("# issue table of the tests");
    for (int base : {1000, 2000, 3000, 4000}) {
        for (int code = base; code < base + 20; ++code) {
            ErrorEntry e;
            e.resolutions = {-16};
            const auto it = entries.find(code);
            // A given entry replaces the default whole, resolutions included. Without one, code
            // 1003 gives " 0 1003 2500 -16 x 0 x" before padding.
            if (it != entries.end()) e = it->second;
            std::string r = " 0 " + std::to_string(code) + " " + std::to_string(e.messageId);
            for (int n : e.resolutions) r += " " + std::to_string(n) + " x";
            r += " 0 x";
            s += line(r);
        }
    }
    return s;
}

void CheckTest::MakeChecker(const std::string& t1, const std::string& t2, const std::map<int, ErrorEntry>& errors) {
    Write("pctable1.dat", t1);
    Write("pctable2.dat", t2);
    Write("pcerror.dat", ErrorText(errors));
    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, folder_.string());
}

std::int32_t CheckTest::Line(const Point3d& a, const Point3d& b) {
    Entity3d e;
    e.SetLine(a, b);
    db_->Append(2);
    const std::int32_t id = db_->AddElement3d(e, 1, 1);
    db_->Flush(2);
    return id;
}

std::int32_t CheckTest::Arc(const Point3d& start, const Point3d& centre, const Vector3d& axis) {
    Entity3d e;
    e.SetArcByAxis(start, centre, axis);
    db_->Append(2);
    const std::int32_t id = db_->AddElement3d(e, 1, 1);
    db_->Flush(2);
    return id;
}

// Returns the id of the figure, not of an element as Line and Arc do. Points n give n - 1
// elements, and fewer than two points leave the figure without any.
std::int32_t CheckTest::Polyline(const std::vector<Point3d>& pts) {
    db_->Append(2);
    const std::int32_t id = db_->Cursor()->FigureId();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        Entity3d e;
        e.SetLine(pts[i], pts[i + 1]);
        db_->AddElement3d(e, 1, 1);
    }
    db_->Flush(2);
    return id;
}

// Ids start at 1. An id out of range or a missing table counts as not live, as does a record whose
// first trailer word is above zero.
bool CheckTest::Live(std::int32_t id) const {
    JournalledStore* s = db_->Table(1);
    if (!s || id < 1 || static_cast<std::uint32_t>(id) > s->Count()) return false;
    std::int32_t state = 0;
    s->TrailerWords(id, &state, nullptr);
    return state <= 0;
}

bool CheckTest::HasElement(const Point3d& a, const Point3d& b) const {
    for (std::uint32_t i = 1; i <= db_->Count(1); ++i) {
        if (!Live(static_cast<std::int32_t>(i))) continue;
        Entity3d e;
        if (!db_->ReadElementEntity3d(&e, static_cast<std::int32_t>(i), 0, nullptr) || !e.StartPoint()) continue;
        // Direction counts: an element running from b to a is no match.
        if (*e.StartPoint() == a && *e.EndPoint() == b) return true;
    }
    return false;
}

int CheckTest::LiveElements() const {
    int n = 0;
    for (std::uint32_t i = 1; i <= db_->Count(1); ++i) n += Live(static_cast<std::int32_t>(i)) ? 1 : 0;
    return n;
}

}  // namespace checktest

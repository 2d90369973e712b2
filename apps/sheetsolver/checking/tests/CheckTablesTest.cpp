// The three check tables: loading, refusal of hostile tables, the situation
// lookup, operand decoding, issue records in both line-end forms, titles,
// and the repairs and answers of Report in each resolution mode.
#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/detail/TableText.h"
#include "apps/sheetsolver/checking/tests/CheckTestSupport.h"
#include "apps/sheetsolver/model/RecordHandle.h"

namespace {

using checktest::CheckTest;
using checktest::ErrorEntry;

class CheckTablesTest : public CheckTest {};

TEST_F(CheckTablesTest, SmallTablesLoadAndKeysAreFoundByTheBinarySearch) {
    std::vector<std::pair<std::int32_t, std::vector<int>>> rows;
    // The keys are 0, 101, up to 808, so the expected row is the key divided by 101 and a wrong
    // index is easy to see.
    for (int k = 0; k < 9; ++k) rows.push_back({k * 101, std::vector<int>(48, k)});
    MakeChecker(SituationText(rows), ProcedureText({"T 0 1.05 2.5 0 0 0 0", "M 0 12.00 0.00 0 0 0 0"}));
    CheckTableEngine* t = checker_->Tables();
    ASSERT_EQ(t->Situations().size(), 9u);
    ASSERT_EQ(t->Procedures().size(), 2u);
    EXPECT_TRUE(t->LoadErrors().empty());
    int compares = 0;
    EXPECT_EQ(t->FindSituation(0, &compares), 0);
    EXPECT_EQ(compares, 1) << "the first row is the first comparison";
    EXPECT_EQ(t->FindSituation(808, &compares), 8);
    EXPECT_EQ(compares, 2) << "the last row is the second comparison";
    EXPECT_EQ(t->FindSituation(404), 4);
    EXPECT_EQ(t->FindSituation(101), 1);
    EXPECT_EQ(t->FindSituation(707), 7);
    // 405 falls between the keys 404 and 505, and -1 lies below the first key; both searches have
    // to end without a row.
    EXPECT_EQ(t->FindSituation(405), -1);
    EXPECT_EQ(t->FindSituation(-1), -1);

    // "1.05" and "2.5" are column and item; an M row with number 0 calls the integer part.
    const ProcedureRow& r1 = t->Procedures()[0];
    // Column 1 and item 5 give 1 * 100 + 5. The next operand, "2.5", gives 205 and not 250,
    // because the fraction is a whole number.
    EXPECT_EQ(r1.operandA, 105);
    EXPECT_EQ(r1.operandB, 205);
    EXPECT_EQ(t->Procedures()[1].Kind(), ProcedureRow::kMacro);
    // A call keeps the integer part as it stands; the column form would have made it 1200.
    EXPECT_EQ(t->Procedures()[1].operandA, 12);

    // One row: found by the first comparison.
    std::vector<SituationRow> one;
    std::string error;
    ASSERT_TRUE(checking_detail::ParseSituationTable(SituationText({{77, {}}}), "one", &one, &error));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(SituationRow().entries[47], 0);
}

TEST_F(CheckTablesTest, KeysAndStageColumns) {
    // Each class takes two decimal digits, so the key is 5040302. The 9 in class 2 has no digits
    // of its own and would show up if it leaked in.
    const std::int32_t counts[5] = {2, 3, 9, 4, 5};
    EXPECT_EQ(CheckTableEngine::SituationKey(counts), 2 + 300 + 40000 + 5000000) << "class 2 stays out of the key";
    // Indexed by stage. Stages 2 and 5 share column 1, stages 7 and 10 share column 5, and the
    // stages 0 and 11 at either end have no column.
    const int columns[] = {-1, 0, 1, 2, 3, 1, 4, 5, 6, 7, 5, -1};
    for (int stage = 0; stage <= 11; ++stage) EXPECT_EQ(CheckTableEngine::StageColumn(stage), columns[stage]) << stage;
}

// Each case breaks one bound in an otherwise valid table, then checks the result, the emptied
// rows, and the file name and line in the message.
TEST_F(CheckTablesTest, HostileTablesAreRefusedWholeWithFileAndLine) {
    struct Case {
        const char* what;
        bool situation;
        std::string text;
        const char* line;
    } cases[] = {
        {"long caption", true, "Key C1 C2 C3 C4 C5 C6 C7 TwelveLetter\n", "line 1"},
        {"long label", true, SituationText({{1, {}}}) + "2 0 0 0 0 0 0 0 0 abcdefghijkl\n", "line 8"},
        {"continuation ends early", true, SituationText({{1, {}}}) + "2 0 0 0 0 0 0 0 0 a\n0 0 0\n", "line 9"},
        {"unsorted", true, SituationText({{5, {}}, {3, {}}}), "line 8"},
        {"duplicate key", true, SituationText({{5, {}}, {5, {}}}), "line 8"},
        {"key beyond 32 bits", true, "K a b c d e f g h\n4294967296 0 0 0 0 0 0 0 0 x\n", "line 2"},
        {"kind letter", false, ProcedureText({"T 0 1.01 1.02 0 0 0 0", "X 0 1.01 1.02 0 0 0 0"}), "line 3"},
        {"row number beyond 16 bits", false, "a b c d e f g h\n40000   T 0 1.01 1.02 0 0 0 0\n", "line 2"},
        {"operand beyond 16 bits", false, ProcedureText({"T 0 40000.01 1.02 0 0 0 0"}), "line 2"},
        {"item beyond two digits", false, ProcedureText({"T 0 1.123 1.02 0 0 0 0"}), "line 2"},
        {"number beyond its kind", false, ProcedureText({"T 12000 1.01 1.02 0 0 0 0"}), "line 2"},
        {"row ends early", false, ProcedureText({"T 0 1.01 1.02 0 0"}), "line 2"},
        {"operand without fraction", false, ProcedureText({"T 0 101 1.02 0 0 0 0"}), "line 2"},
    };
    for (const Case& c : cases) {
        // The table not under test is a valid one, so a failure belongs to the case at hand.
        MakeChecker(c.situation ? c.text : SituationText({{1, {}}}), c.situation ? ProcedureText({}) : c.text);
        CheckTableEngine* t = checker_->Tables();
        const std::string path = (folder_ / (c.situation ? "pctable1.dat" : "pctable2.dat")).string();
        // Reads the table again by its path to get the return value; the newest message is then
        // the last in LoadErrors.
        EXPECT_EQ(c.situation ? t->ReadSituationTable(path) : t->ReadProcedureTable(path), 0) << c.what;
        // Also covers the cases whose first row is good: it must not survive the refusal of the
        // second.
        EXPECT_TRUE(c.situation ? t->Situations().empty() : t->Procedures().empty()) << c.what;
        ASSERT_FALSE(t->LoadErrors().empty()) << c.what;
        const std::string& message = t->LoadErrors().back();
        EXPECT_NE(message.find(c.situation ? "pctable1.dat" : "pctable2.dat"), std::string::npos) << message;
        EXPECT_NE(message.find(c.line), std::string::npos) << c.what << ": " << message;
    }
    // A missing file: an empty table, reading fails, the checker still runs.
    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, (folder_ / "nowhere").string());
    EXPECT_TRUE(checker_->Tables()->Situations().empty());
    EXPECT_FALSE(checker_->Tables()->LoadErrors().empty());
    // Trailing words that are no row end the table.
    std::vector<SituationRow> rows;
    std::string error;
    EXPECT_TRUE(checking_detail::ParseSituationTable(SituationText({{1, {}}}) + "END\n", "t", &rows, &error));
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(CheckTablesTest, FolderJoinIsLengthChecked) {
    std::string error;
    EXPECT_EQ(checking_detail::JoinTablePath("/a/b", "pcerror.dat", &error), "/a/b/pcerror.dat");
    EXPECT_EQ(checking_detail::JoinTablePath("/a/b/", "pcerror.dat", &error), "/a/b/pcerror.dat");
    EXPECT_EQ(checking_detail::JoinTablePath("c:\\sys\\", "pcerror.dat", &error), "c:\\sys\\pcerror.dat");
    // 5000 characters exceed the limit of 4095 even before the name is added, so the result is
    // empty and the message gives the reason.
    EXPECT_EQ(checking_detail::JoinTablePath(std::string(5000, 'a'), "pcerror.dat", &error), "");
    EXPECT_NE(error.find("too long"), std::string::npos);
}

TEST_F(CheckTablesTest, IssueRecordsInBothLineEndForms) {
    const std::map<int, ErrorEntry> errors = {
        {1001, {2500, {2, -1}}},       // Delete (may be tried), Ignore (offered only)
        {2005, {2580, {-7, 8, 16}}},   // the first has a bit: Select
        {3002, {2620, {15}}},
        {4001, {2630, {}}},            // no resolutions at all
        {1004, {2510, {9}}},           // a number without a bit
    };
    // Both forms must give the same answers although their records differ in length, 127 bytes
    // with LF and 128 with CR LF.
    for (bool lf : {false, true}) {
        const std::string path = Write("pcerror.dat", ErrorText(errors, lf));
        CheckIssue issue(path);
        int first = 0;
        ASSERT_EQ(issue.Load(1001, &first), 1) << lf << issue.LoadError();
        EXPECT_EQ(issue.MessageId(), 2500);
        EXPECT_EQ(issue.OfferedResolutions(), CheckIssue::kDelete | CheckIssue::kIgnore);
        // Number 2 is positive and becomes a default; -1 is negative, so Ignore appears among the
        // offered resolutions but not here.
        EXPECT_EQ(issue.DefaultResolutions(), CheckIssue::kDelete);
        EXPECT_EQ(first, CheckIssue::kDelete);
        ASSERT_EQ(issue.Load(2005, &first), 1) << lf;
        EXPECT_EQ(issue.MessageId(), 2580);
        EXPECT_EQ(first, CheckIssue::kSelectNearest);
        // The -7 supplies the first resolution but is no default because of its sign, so the bits
        // of 8 and 16 remain.
        EXPECT_EQ(issue.DefaultResolutions(), CheckIssue::kSelectAny | CheckIssue::kContinue);
        ASSERT_EQ(issue.Load(3002, &first), 1);
        EXPECT_EQ(first, CheckIssue::kClose);
        ASSERT_EQ(issue.Load(4001, &first), 1);
        EXPECT_EQ(issue.OfferedResolutions(), 0);
        EXPECT_EQ(first, CheckIssue::kClose) << "no first number: bit 2";
        EXPECT_EQ(issue.Load(1004, &first), 0) << "resolution 9 has no bit";
        EXPECT_EQ(issue.Load(999, &first), 0);
        EXPECT_EQ(issue.Load(5000, &first), 0);
        EXPECT_EQ(issue.Load(4500, &first), 0) << "beyond the file";
        EXPECT_FALSE(issue.LoadError().empty());
    }
    // A record that holds another code fails the lookup.
    std::string text = ErrorText(errors);
    // The blanks around the code keep the match to the code field. The replacement has the same
    // eight characters, so the record length holds and only the code inside differs from the one
    // looked up.
    const std::size_t at = text.find(" 0 1002 ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, " 0 1202 ");
    CheckIssue shifted(Write("pcerror.dat", text));
    EXPECT_EQ(shifted.Load(1002, nullptr), 0);
    // The other records still load, so the mismatch affects that one lookup and not the file.
    EXPECT_EQ(shifted.Load(1001, nullptr), 1);
    // Records of another length are refused.
    std::string odd = ErrorText(errors);
    // One byte less shortens the first line, from which the record length is taken. Neither
    // accepted length fits then, and code 1001 fails although its record is there.
    odd.erase(0, 1);
    CheckIssue bad(Write("pcerror.dat", odd));
    EXPECT_EQ(bad.Load(1001, nullptr), 0);
    EXPECT_NE(bad.LoadError().find("128"), std::string::npos);
}

// A leading digit selects the severity word for %s, 1 for Minor and 3 for Serious, and the code
// fills %d. Any other use of a conversion makes FormatTitle return 0.
TEST_F(CheckTablesTest, IssueTitlesTakeSeverityAndCodeOnly) {
    std::string title;
    int lines = 0;
    EXPECT_EQ(CheckIssue::FormatTitle("1%s Error %d: Duplicated Geometry", 1001, &title, &lines), 1);
    EXPECT_EQ(title, "Minor Error 1001: Duplicated Geometry");
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(CheckIssue::FormatTitle("3%s Error %d: Wrong Bend", 2680, &title, &lines), 1);
    EXPECT_EQ(title, "Serious Error 2680: Wrong Bend");
    // Without a leading digit and conversions the text passes unchanged and counts as success,
    // with a line count of 0.
    EXPECT_EQ(CheckIssue::FormatTitle("Wrong Thickness", 3005, &title, &lines), 1);
    EXPECT_EQ(title, "Wrong Thickness");
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(CheckIssue::FormatTitle("2Width %lf of %s", 4001, &title, &lines), 0);
    EXPECT_EQ(title, "Width %lf of %s") << "shown bare, never formatted";
    // A second %s would ask for an argument that is not supplied, and %n would write to memory in
    // a real formatted print, so message text must not reach one. The doubled %d below is refused
    // for the same reason.
    EXPECT_EQ(CheckIssue::FormatTitle("1%s %s %n", 1001, &title, &lines), 0);
    EXPECT_EQ(CheckIssue::FormatTitle("1%d %d", 1001, &title, &lines), 0);
}

TEST_F(CheckTablesTest, IssueAccessorsAndElementList) {
    CheckIssue issue("");
    Point3d ends[2] = {Point3d(1, 2, 3), Point3d(4, 5, 6)};
    Box3d box;
    issue.SetMarkerPoints(ends);
    issue.SetBox(&box);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(issue.AddElement(EntityRef(1, i + 1, 0)), 1);
    EXPECT_EQ(issue.AddElement(EntityRef(1, 11, 0)), 0) << "an issue holds ten elements";
    EXPECT_EQ(issue.ElementCount(), 10);
    // Elements and marker points are numbered from 1, so 0 is out of range and 10 is the last
    // element.
    EXPECT_EQ(issue.Element(0), nullptr);
    EXPECT_EQ(issue.Element(11), nullptr);
    EXPECT_EQ(issue.Element(10)->Id(), 10);
    EXPECT_EQ(issue.MarkerPoint(3), nullptr);
    // The issue hands back the caller's own address, not a copy, so the points must live as long
    // as the issue uses them.
    EXPECT_EQ(issue.MarkerPoint(2), &ends[1]);
    // Setting a code drops the marker points and the box, so they have to be set after the code.
    issue.SetCode(2016);
    EXPECT_EQ(issue.MarkerPoint(1), nullptr);
    EXPECT_EQ(issue.Box(), nullptr);
    EXPECT_EQ(issue.AddElement(EntityRef()), 1);
    EXPECT_EQ(issue.ElementCount(), 0) << "a null reference empties the list";
    EXPECT_EQ(issue.Load(1001, nullptr), 0) << "no path";
}

// Runs Report on a fresh line for each pair of code and mode. Mode 1 shows the issue and then
// repairs, mode 4 deletes without asking, and mode 128 goes on with the element kept. A mode that
// has no repair for the code returns 0 and changes nothing.
TEST_F(CheckTablesTest, ReportRepairsAndAnswersByResolutionMode) {
    struct Case {
        int code, mode;
        int result;
        int shown;
        bool deleted;       // the element given was deleted
        // For 1003 this tells replacing from deleting: modes 1 and 16 delete the element and add a
        // thickness line, mode 4 deletes alone.
        int thicknessLines; // class 2 members added
        int stage;          // after (starts at 1)
    } cases[] = {
        {1001, 1, 1, 1, true, 0, 1},      {1001, 4, 1, 0, true, 0, 1},   {1001, 128, 1, 0, false, 0, 1},
        {1001, 16, 0, 0, false, 0, 1},    {1002, 1, 1, 1, true, 0, 1},   {1002, 4, 1, 0, true, 0, 1},
        {1002, 128, 1, 0, false, 0, 1},   {1003, 1, 1, 1, true, 1, 1},   {1003, 4, 1, 0, true, 0, 1},
        {1003, 16, 1, 0, true, 1, 1},     {1003, 128, 1, 0, false, 0, 1}, {1003, 32, 0, 0, false, 0, 1},
        {2001, 1, 1, 1, false, 0, 2},     {2001, 32, 1, 0, false, 0, 2}, {2001, 4, 0, 0, false, 0, 1},
        {2016, 1, 1, 1, true, 0, 1},      {2016, 4, 1, 0, true, 0, 1},   {2016, 128, 1, 0, false, 0, 1},
        {2016, 8, 0, 0, false, 0, 1},
    };
    double y = 0;
    for (const Case& c : cases) {
        // A new y for each case, so HasElement, which searches by the end points, cannot mistake a
        // line left from an earlier case for this one.
        y += 1;
        MakeChecker(SituationText({{0, {}}}), ProcedureText({}));
        checker_->SetStage(1);
        checker_->EdgeEnd(0) = Point3d(0, 0, 0);
        checker_->EdgeEnd(1) = Point3d(0, 0, 1);
        const std::int32_t id = Line(Point3d(5, y, 0), Point3d(6, y, 0));
        CheckTableEngine* t = checker_->Tables();
        sink_.shown.clear();
        t->SetResolutionMode(c.mode);
        const int before = LiveElements();
        const int result = t->Report(c.code, EntityRef(1, id, 0), EntityRef());
        const std::string what = std::to_string(c.code) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(result, c.result) << what;
        EXPECT_EQ(static_cast<int>(sink_.shown.size()), c.shown) << what;
        EXPECT_EQ(!HasElement(Point3d(5, y, 0), Point3d(6, y, 0)), c.deleted) << what;
        EXPECT_EQ(t->Count(2), c.thicknessLines) << what;
        // The model must change by just these two effects. For 1003 in mode 1 one line is added
        // and one deleted, so the count stays the same.
        EXPECT_EQ(LiveElements() - before, c.thicknessLines - (c.deleted ? 1 : 0)) << what;
        EXPECT_EQ(checker_->Stage(), c.stage) << what;
        // After a refusal the mode is left unchecked; the return to asking is tied to a repair
        // that went through.
        if (c.result) {
            EXPECT_EQ(t->ResolutionMode(), 1) << what << ": back to asking after a repair";
        }
    }
}

// Follows one checker through a series of reports, so each step depends on the mode and the sink
// answer left by the one before.
TEST_F(CheckTablesTest, OtherIssuesAskAndKeepTheFirstResolution) {
    MakeChecker(SituationText({{0, {}}}), ProcedureText({}), {{2005, {2580, {-7, 8}}}});
    CheckTableEngine* t = checker_->Tables();
    const std::int32_t a = Line(Point3d(0, 0, 0), Point3d(1, 0, 0)), b = Line(Point3d(0, 1, 0), Point3d(1, 1, 0));
    EXPECT_EQ(t->Report(2005, EntityRef(1, a, 0), EntityRef(1, b, 0)), 1);
    ASSERT_EQ(sink_.shown.size(), 1u);
    EXPECT_EQ(sink_.shown[0].elements, 2);
    EXPECT_EQ(sink_.shown[0].messageId, 2580);
    // The first number, -7, sets the new mode although its sign keeps it out of the defaults.
    EXPECT_EQ(t->ResolutionMode(), CheckIssue::kSelectNearest);
    // The user went on, so no issue is pending any more, but the report is still counted.
    EXPECT_EQ(t->Issue()->Code(), 0);
    EXPECT_EQ(t->Issue()->ReportCount(), 1);
    // In another mode nothing is shown and the step stops.
    EXPECT_EQ(t->Report(2005, EntityRef(), EntityRef()), 0);
    EXPECT_EQ(sink_.shown.size(), 1u);
    // The user stops: the issue stays pending.
    t->SetResolutionMode(1);
    sink_.answer = 0;
    EXPECT_EQ(t->Report(2005, EntityRef(1, a, 0), EntityRef()), 0);
    EXPECT_EQ(t->Issue()->Code(), 2005);
    // A code without a valid record is still shown, with its code.
    sink_.answer = 1;
    t->SetResolutionMode(1);
    // The sink would go on, yet the result is 0: without a valid record there is no resolution to
    // take.
    EXPECT_EQ(t->Report(4500, EntityRef(), EntityRef()), 0);
    // Two reports of 2005 and this one; the report made in the other mode added nothing.
    ASSERT_EQ(sink_.shown.size(), 3u);
    EXPECT_EQ(sink_.shown[2].code, 4500);
    EXPECT_EQ(sink_.shown[2].messageId, 0);
    // Code 1 turns the side state; code 0 without a sink goes on.
    EXPECT_EQ(t->Report(1, EntityRef(), EntityRef()), 1);
    EXPECT_EQ(checker_->SideState(), 5);
    // Without a sink there is nobody to ask, and code 0 must still let the step continue.
    checker_->SetIssueSink(nullptr);
    EXPECT_EQ(t->Report(0, EntityRef(), EntityRef()), 1);
}

}  // namespace

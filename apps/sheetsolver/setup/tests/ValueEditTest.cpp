// The value field's state machine, driven as its dialog drives it: each
// change of the edit control's text notifies the dialog, which calls
// Validate. Message boxes are answered by the platform's hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/sheetsolver/setup/ValueEdit.h"
#include "lib/window/DialogWindow.h"
#include "lib/window/ResString.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/WinResources.h"

using namespace win;

namespace {

// kOther is a second edit control whose changes TextChanged ignores; its id also serves as an
// argument to CheckNotEmpty.
constexpr int kDlg = 700, kField = 701, kOther = 702;

// The template has static lifetime because its address is handed to RegisterDialog. It must stay
// above the registrar, since objects in one source file are initialized in the order they are
// declared.
const DialogTemplate kTemplate = [] {
    DialogTemplate d;
    d.caption = "Field";
    d.cx = 160;
    d.cy = 60;
    d.items = {DlgEditText(kField, 7, 7, 120, 12, ES_AUTOHSCROLL), DlgEditText(kOther, 7, 25, 120, 12)};
    return d;
}();
// The constructor runs during static initialization, so the dialog is registered before a test
// creates it.
struct Registrar {
    Registrar() { RegisterDialog("", kDlg, &kTemplate); }
} registrar;

// Routes the field's notifications to Validate and notes what the
// outermost call returned (a put-back notifies from inside a call).
class FieldDialog : public DialogWindow {
public:
    FieldDialog() : DialogWindow(nullptr, kDlg) {}
    int TextChanged(ControlEvent e) override {
        // The field is null while Build clears the control, and that notification must not reach a
        // field that is gone.
        if (!field || e.Id() != kField) return 1;
        // Putting the accepted text back changes the control again, so this method is entered a
        // second time before the first call returns. Depth is then 2 for the inner call, and its
        // result is not noted; only the return to 0 stores one.
        ++depth;
        const int state = settle ? field->ValidateChange() : field->Validate();
        if (--depth == 0) last = state;
        return 1;
    }
    std::unique_ptr<ValueEdit> field;
    bool settle = false;  // route through ValidateChange
    int depth = 0;
    // -1 means that no notification has come since Change last reset it.
    int last = -1;
};

// States in the tables: 4 is checked and accepted, 3 is refused and put back, 5 is emptied, and 0
// is let through without a check.
struct Step {
    const char* text;     // set as the user's change
    int state;            // what Validate returned
    const char* shown;    // the control's text afterwards
    // This differs from the shown text after an unchecked change: with 12.5 accepted, an unchecked
    // 12.55 is on show while 12.5 stays the text to put back.
    const char* accepted;
    std::uint32_t message;  // the box shown, 0 none
};
// The steps of one case act on the same field, so each outcome depends on the steps before it.
// Inserting or removing one shifts which later changes are checked.
struct Case {
    const char* name;
    int kind;
    int length;
    std::vector<Step> steps;
};

// Expected messages are looked up by id in the string resources, so the tables need not repeat
// their wording.
std::string Text(const std::uint32_t id) { return ResString(id, 260).Text(); }

class ValueEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<FieldDialog>();
        ASSERT_NE(dialog->Handle(), nullptr);
        SetMessageBoxHook([this](HWND owner, const std::string& text, const std::string& caption, UINT type) {
            boxes.push_back(text);
            // The state is taken while the box is up because it moves on once the box is answered:
            // a refused text shows 6 here and ends as 3.
            boxStates.push_back(dialog->field ? dialog->field->State() : -1);
            EXPECT_EQ(owner, nullptr);
            EXPECT_EQ(caption, "Error!");
            // The mask keeps the icon bits and ignores which buttons the box has.
            EXPECT_EQ(type & 0xF0u, 0x10u) << "hand icon";
            return IDOK;
        });
    }
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetMessageBoxHook(nullptr); }

    // The old field goes first, so clearing the control notifies nobody, and the new field then
    // starts on an empty control in state 1.
    void Build(int kind, int length) {
        dialog->field.reset();
        SetDlgItemText(dialog->Handle(), kField, "");
        dialog->field = std::make_unique<ValueEdit>(dialog.get(), kField, kind, length);
    }
    // The notification arrives inside SetDlgItemText, so the result and any boxes are ready when
    // this returns. Clearing them first ties what is found to this one change.
    void Change(const char* text) {
        boxes.clear();
        boxStates.clear();
        dialog->last = -1;
        SetDlgItemText(dialog->Handle(), kField, text);
    }
    std::string Shown() const {
        // Text beyond 63 characters would be cut here; the tests stay well below that.
        char buf[64] = {};
        GetDlgItemText(dialog->Handle(), kField, buf, sizeof buf);
        return buf;
    }

    std::unique_ptr<FieldDialog> dialog;
    std::vector<std::string> boxes;
    std::vector<int> boxStates;  // the field's state while each box was up

    void RunCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Build(c.kind, c.length);
            EXPECT_EQ(dialog->field->State(), 1);
            int n = 0;
            for (const Step& s : c.steps) {
                SCOPED_TRACE(::testing::Message() << "step " << ++n << " \"" << s.text << "\"");
                Change(s.text);
                EXPECT_EQ(dialog->last, s.state);
                EXPECT_EQ(Shown(), s.shown);
                EXPECT_STREQ(dialog->field->AcceptedText(), s.accepted);
                if (s.message) {
                    // This must stop the test on a mismatch, because the next lines index the
                    // first box.
                    ASSERT_EQ(boxes.size(), 1u);
                    EXPECT_EQ(boxes[0], Text(s.message));
                    EXPECT_EQ(boxStates[0], 6) << "the put-back while the box is up is not checked";
                } else {
                    EXPECT_TRUE(boxes.empty()) << boxes[0];
                }
            }
        }
    }
};

// Validate lets one change pass unchecked after each accepted or refused one. After 12.5 is
// accepted, 12.55 passes with state 0, then "12.5." is checked, refused and replaced by 12.5. The
// next text, -12.5, passes although this kind holds no sign. Short filler steps such as "1" use up
// that free turn so that the following text is really checked.
TEST_F(ValueEditTest, KindsRefuseWhatTheyDoNotHoldAndSkipTheNotificationAfterACheck) {
    // Some outcomes are easy to misread. 123 in a field of two digits is cut to 12 and accepted,
    // not refused. Unfinished floats such as E5 and 1e are accepted. Fixed text is put back
    // without a box, so its message is 0.
    const std::vector<Case> cases = {
        {"positive decimal", 1, 20,
         {{"12.5", 4, "12.5", "12.5", 0},
          {"12.55", 0, "12.55", "12.5", 0},  // the change after an accepted one is not checked
          {"12.5.", 3, "12.5", "12.5", 6209},
          {"-12.5", 0, "-12.5", "12.5", 0},  // the one after a put-back neither
          {"+1", 3, "12.5", "12.5", 6209},
          {"1", 0, "1", "12.5", 0},
          {"1a", 3, "12.5", "12.5", 6209}}},
        {"signed decimal", 4, 20,
         {{"-0.25", 4, "-0.25", "-0.25", 0}, {"-0.2", 0, "-0.2", "-0.25", 0}, {"-0.2-", 3, "-0.25", "-0.25", 6206}}},
        {"positive float", 2, 20,
         {{"1.5E-3", 4, "1.5E-3", "1.5E-3", 0},
          {"1E2", 0, "1E2", "1.5E-3", 0},
          {"1E2.5", 3, "1.5E-3", "1.5E-3", 6208},
          {"1", 0, "1", "1.5E-3", 0},
          {"1.5E+-3", 3, "1.5E-3", "1.5E-3", 6208},
          {"1", 0, "1", "1.5E-3", 0},
          {"E5", 4, "E5", "E5", 0},
          {"1", 0, "1", "E5", 0},
          {"1e", 4, "1e", "1e", 0}}},
        {"signed float", 5, 20,
         {{"-1.5e+3", 4, "-1.5e+3", "-1.5e+3", 0}, {"1", 0, "1", "-1.5e+3", 0}, {"1.5e3-", 3, "-1.5e+3", "-1.5e+3", 6205}}},
        {"positive integer of two digits", 0, 2,
         {{"123", 4, "12", "12", 0}, {"9", 0, "9", "12", 0}, {"99", 4, "99", "99", 0}, {"1", 0, "1", "99", 0},
          {"7a", 3, "99", "99", 6210}, {"0", 0, "0", "99", 0}, {"", 5, "", "", 0}}},
        {"signed integer", 3, 6,
         {{"+12", 4, "+12", "+12", 0}, {"1", 0, "1", "+12", 0}, {"1+2", 3, "+12", "+12", 6207}}},
        {"string", 6, 10,
         {{"a b/c", 4, "a b/c", "a b/c", 0}, {"", 0, "", "a b/c", 0}, {"x", 4, "x", "x", 0}, {"y", 0, "y", "x", 0},
          {"", 5, "", "", 0}}},
        {"fixed text", 7, 10,
         {{"fixed", 4, "fixed", "fixed", 0},  // the first text after construction is taken
          {"x", 0, "x", "fixed", 0},
          {"y", 3, "fixed", "fixed", 0},
          {"", 0, "", "fixed", 0},
          {"z", 3, "fixed", "fixed", 0}}},
    };
    RunCases(cases);
}

TEST_F(ValueEditTest, ValidateChangeChecksEveryChange) {
    // With this set, TextChanged calls ValidateChange, which leaves no free turn: -12.5 straight
    // after a refusal is refused too, where Validate would let it pass.
    dialog->settle = true;
    RunCases({
        {"positive decimal", 1, 20,
         {{"12.5", 4, "12.5", "12.5", 0},
          {"12.5x", 3, "12.5", "12.5", 6209},
          {"-12.5", 3, "12.5", "12.5", 6209},
          {"12.55", 4, "12.55", "12.55", 0},
          {"", 5, "", "", 0},
          {"7", 4, "7", "7", 0}}},
        {"fixed text", 7, 10, {{"fixed", 4, "fixed", "fixed", 0}, {"x", 3, "fixed", "fixed", 0}, {"y", 3, "fixed", "fixed", 0}}},
    });
}

TEST_F(ValueEditTest, EmptinessIsTrackedOnlyForFieldsBuiltWithoutALength) {
    // A positive length gives a field that does not track emptiness: it stays in mode 1, and
    // CheckNotEmpty returns 1 even though the text is gone.
    Build(0, 4);
    Change("5");
    // This change takes the unchecked turn after the accepted 5, so that emptying the field is the
    // one that gets checked.
    Change("56");
    Change("");
    EXPECT_EQ(dialog->last, 5);
    EXPECT_EQ(dialog->field->Mode(), 1);
    EXPECT_EQ(dialog->field->CheckNotEmpty(kOther, 0), 1);

    // The minus sign asks for emptiness to be tracked, and the size of the number is still the
    // length limit, here 4.
    Build(0, -4);
    EXPECT_EQ(dialog->field->MaxLength(), 4);
    EXPECT_EQ(dialog->field->Mode(), 0);
    Change("12");
    Change("1");
    Change("");
    EXPECT_EQ(dialog->last, 5);
    EXPECT_EQ(dialog->field->Mode(), 2);
    EXPECT_EQ(dialog->field->IsOpenWithText(), 0);
    // With id 0 the empty field is reported by the return value alone; the call with kOther below
    // returns 0 as well but also shows the box.
    EXPECT_EQ(dialog->field->CheckNotEmpty(0, 0), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog->field->CheckNotEmpty(kOther, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Invalid Input.\nField can not be empty!");
    // Given the field's own id and 1, the call returns that id and locks the field, which puts it
    // back in mode 1 and disables the control.
    EXPECT_EQ(dialog->field->CheckNotEmpty(kField, 1), kField);
    EXPECT_EQ(dialog->field->Mode(), 1) << "locked";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog->Handle(), kField)));
}

TEST_F(ValueEditTest, DigitLimitsCutRoundAndRefuse) {
    struct Limit {
        int kind;
        const char* text;
        // The limits count digits left of the point, digits right of it, and characters of the
        // exponent with its sign.
        int a, b, c;
        const char* result;
    };
    // Extra digits on the left are dropped from the front and those on the right are rounded:
    // 12345.678 with 3 and 2 becomes 345.68. A carry may outgrow the left limit, as 9.996 with 1
    // and 2 becomes 10.00. For 123.456e+789 with 2, 1 and 2 the parts become 23, .5 and e+7, since
    // the sign takes one of the two exponent characters.
    const Limit limits[] = {
        {1, "12345.678", 3, 2, 0, "345.68"},
        {1, "9.996", 1, 2, 0, "10.00"},
        {1, "99.95", 2, 1, 0, "100.0"},
        {1, "12.5", 3, 0, 0, "13."},
        {2, "123.456e+789", 2, 1, 2, "23.5e+7"},
        {0, "123456", 4, -1, -1, "3456"},
        {1, "1.25", 5, 5, 5, "1.25"},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.text);
        Build(l.kind, 20);
        Change(l.text);
        ASSERT_EQ(dialog->last, 4);
        // Right after a check the call only settles the state.
        EXPECT_EQ(dialog->field->SetDigitLimits(l.a, l.b, l.c), 0);
        EXPECT_STREQ(dialog->field->AcceptedText(), l.text);
        // The second call does the cutting. It returns 2 when the text was changed and 0 when it
        // already fitted, as 1.25 does.
        const int state = dialog->field->SetDigitLimits(l.a, l.b, l.c);
        EXPECT_STREQ(dialog->field->AcceptedText(), l.result);
        EXPECT_EQ(Shown(), l.result);
        EXPECT_EQ(state, std::string(l.text) == l.result ? 0 : 2);
    }

    // With the limits in force an over-long entry is refused with them named.
    Build(1, 20);
    Change("1.5");
    dialog->field->SetDigitLimits(3, 2, 0);
    // The call is repeated because the first one after an accepted change applies nothing.
    dialog->field->SetDigitLimits(3, 2, 0);
    Change("1234.5");
    EXPECT_EQ(dialog->last, 3);
    ASSERT_EQ(boxes.size(), 1u);
    // A text that breaks the digit limits shows 7 while its box is up, where a text of the wrong
    // form shows 6.
    EXPECT_EQ(boxStates[0], 7);
    EXPECT_EQ(boxes[0],
              "This field expects a positive decimal number with up to 3 digits to the left of the decimal point and "
              "up to 2 digits to the right of the decimal point.");
    EXPECT_EQ(Shown(), "1.5");
    // This uses up the free turn after the refusal, so 123.45 is really checked; it fills both
    // limits exactly and is accepted.
    Change("1");
    Change("123.45");
    EXPECT_EQ(dialog->last, 4);

    Build(6, 10);
    EXPECT_EQ(dialog->field->SetDigitLimits(3, 0, 0), 2) << "strings are not reformatted";
}

TEST_F(ValueEditTest, ForbiddenCharactersAreRefusedAndRemoved) {
    Build(6, 20);
    EXPECT_EQ(dialog->field->FindForbidden("a/b"), -1) << "no set yet";
    Change("a/b\\c");
    ASSERT_EQ(dialog->last, 4);
    // Setting the characters cleans the text already accepted: both slashes leave a/b\c, and abc
    // is stored and shown at once.
    dialog->field->SetForbidden("/\\");
    EXPECT_STREQ(dialog->field->AcceptedText(), "abc");
    EXPECT_EQ(Shown(), "abc");
    // The result is the zero-based position of the first forbidden character, or -1 if there is
    // none.
    EXPECT_EQ(dialog->field->FindForbidden("xy/z"), 2);
    EXPECT_EQ(dialog->field->FindForbidden(""), -1);
    Change("ab");
    // The refusal brings back abc and not ab, because ab went through unchecked and never became
    // the accepted text.
    Change("ab/");
    EXPECT_EQ(dialog->last, 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Character \" / \" is forbidden for the edited field.");
    EXPECT_EQ(Shown(), "abc");
    // A null pointer removes the set, after which a slash is no longer found.
    dialog->field->SetForbidden(nullptr);
    EXPECT_EQ(dialog->field->FindForbidden("/"), -1);
}

TEST_F(ValueEditTest, TypedKeysArePutBackAtTheCaret) {
    Build(1, 20);
    HWND edit = GetDlgItem(dialog->Handle(), kField);
    ShowWindow(dialog->Handle(), SW_SHOW);
    // The simulated keys need the focus in the edit control. Each one is a change of its own,
    // unlike the whole texts set by Change.
    SetFocus(edit);
    SimulateText("3");
    SimulateText(".");
    SimulateText("5");
    PumpPendingMessages();
    EXPECT_EQ(Shown(), "3.5");
    EXPECT_STREQ(dialog->field->AcceptedText(), "3.5") << "3 and 3.5 were checked, 3. was not";
    EXPECT_EQ(dialog->field->State(), 4);
    // From caret 1, x gives 3x.5 with the caret at 2, unchecked. Then y gives 3xy.5 with the caret
    // at 3, which is refused: 3.5 returns and the caret moves to 2.
    SendMessage(edit, EM_SETSEL, 1, 1);
    SimulateText("x");  // not checked: it follows an accepted change
    SimulateText("y");
    PumpPendingMessages();
    EXPECT_EQ(Shown(), "3.5");
    // Two wrong keys raise a single box, because the first was never checked.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(6209));
    DWORD start = 0, end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u) << "the caret goes back one from where the refused key left it";
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(ValueEditTest, HitTestUsesTheRectangleOfConstruction) {
    Build(0, 4);
    const IntPoint at = dialog->field->GetPos();
    const Extent size = dialog->field->Size();
    // The control is disabled behind the field's back, so its being enabled at the end can only
    // come from the hit test.
    EnableWindow(GetDlgItem(dialog->Handle(), kField), FALSE);
    EXPECT_EQ(dialog->field->HitTest(IntPoint(at.X() - 1, at.Y()), 1), 0);
    // The far corner, position plus size, still counts as inside. With 0 as second argument a hit
    // is merely reported and the mode stays 1.
    EXPECT_EQ(dialog->field->HitTest(IntPoint(at.X() + size.Width(), at.Y() + size.Height()), 0), 1);
    EXPECT_EQ(dialog->field->Mode(), 1);
    // A hit with 1 also opens the field: the mode becomes 0 and the control is enabled again. The
    // miss above, though it passed 1 as well, changed nothing.
    EXPECT_EQ(dialog->field->HitTest(IntPoint(at.X() + 1, at.Y() + 1), 1), 1);
    EXPECT_EQ(dialog->field->Mode(), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog->Handle(), kField)));
}

}  // namespace

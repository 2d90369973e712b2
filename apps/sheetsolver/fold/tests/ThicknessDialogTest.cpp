// The Define new Thickness dialog under scripted input: the thickness shown
// in display units, a refused thickness reported with the bend's id while
// the dialog stays open, an accepted one applied to the part, Cancel.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartServices.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/fold/ThicknessDialog.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/testing/DialogScript.h"

using namespace win;
using namespace dialogscript;

namespace {

// Drives the thickness dialog with scripted typing and clicks against an L-shaped part, checking
// both what gets reported and what the part becomes. The fake document supplies the settings and
// records each refusal as id plus text, while a hook collects message boxes in a list. Each test
// sets the units factor before building the dialog, and registers its script before Execute.
class FakeDocument : public PartServices {
public:
    AppSettings* Settings() override { return &settings; }
    PromptWind* StatusLine() override { return nullptr; }
    void ShowMessage(win::CWnd*, std::int32_t id, const char* text) override {
        messages.push_back(std::to_string(id) + ": " + (text ? text : ""));
    }
    AppSettings settings;
    std::vector<std::string> messages;
};

class ThicknessDialogTest : public foldtest::FoldTest {
protected:
    void SetUp() override {
        FoldTest::SetUp();
        // An L of thickness 2 whose bend has outside radius 5.
        ASSERT_EQ(foldtest::LoadPartText(part, foldtest::kLText), 0);
        // With a factor of 1 the typed numbers equal model units; a test needing another factor
        // sets it before constructing its dialog.
        doc.settings.SetUnitsFactor(1.0);
        SetMessageBoxHook([this](HWND, const std::string& t, const std::string& caption, UINT) {
            boxes.push_back(caption + ": " + t);
            return IDOK;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        SetMessageBoxHook(nullptr);
        SetModalHook(nullptr);
        FoldTest::TearDown();
    }
    PartModel part{nullptr, nullptr};
    FakeDocument doc;
    std::vector<std::string> boxes;
};

TEST_F(ThicknessDialogTest, RefusalKeepsTheDialogOpenAndModifyApplies) {
    ThicknessDialog dialog(nullptr, &doc, &part);
    ASSERT_NE(dialog.Handle(), nullptr);
    EXPECT_EQ(FieldText(dialog.Handle(), 3311), "2.000");
    WhenRunning([&](HWND d) {
        std::string error;
        EXPECT_TRUE(SaveWindowImage(d, "thickness-dialog.png", &error)) << error;
        // 6 exceeds the bend's outside radius of 5, so this value has to be refused.
        Type(d, 3311, "6");
        Click(d, 3229);
        ASSERT_EQ(doc.messages.size(), 1u);
        EXPECT_EQ(doc.messages[0],
                  "2099: Value for thickness is greater than radius of bend #2 . Operation Canceled!");
        EXPECT_DOUBLE_EQ(part.Thickness(), 2.0) << "refused: the part is unchanged";
        Type(d, 3311, "1.5");
        // This second click in the same script works only if the refusal left the dialog open.
        Click(d, 3229);
    });
    EXPECT_EQ(dialog.Execute(0), 1);
    EXPECT_DOUBLE_EQ(part.Thickness(), 1.5);
    EXPECT_TRUE(boxes.empty());
    // The refolded part keeps its outside box.
    const foldtest::Box b = foldtest::ModelBox(*part.ModelDb());
    EXPECT_NEAR(b.hi[2] - b.lo[2], 40, 1e-9);
}

TEST_F(ThicknessDialogTest, DisplayUnitsAndCancel) {
    doc.settings.SetUnitsFactor(25.4);
    ThicknessDialog dialog(nullptr, &doc, &part);
    EXPECT_EQ(FieldText(dialog.Handle(), 3311), "50.800");
    WhenRunning([&](HWND d) {
        // Applied, 25.4 would become 25.4 / 25.4 = 1.0 in model units, so a thickness still at 2.0
        // shows that Cancel dropped the entry.
        Type(d, 3311, "25.4");
        Click(d, 2);
    });
    EXPECT_EQ(dialog.Execute(0), 0);
    EXPECT_DOUBLE_EQ(part.Thickness(), 2.0);
    EXPECT_TRUE(doc.messages.empty());
}

}  // namespace

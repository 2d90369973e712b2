#include <gtest/gtest.h>

#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"
#include "apps/sheetsolver/display/hidden/HiddenLineView.h"
#include "apps/sheetsolver/display/hidden/tests/HiddenTestParts.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/ToleranceSet.h"

using namespace sheetdisplay;

TEST(HiddenSmoke, Pictures) {
    ToleranceSet tol{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* prev = GlobalToleranceSet;
    GlobalToleranceSet = &tol;
    for (const char* text : {hiddentest::kPlate, hiddentest::kLPart, hiddentest::kZPart}) {
        PartModel part(nullptr, nullptr);
        ASSERT_TRUE(hiddentest::LoadText(part, text));
        AppSettings settings;
        HiddenLineModel m;
        m.SetPartModel(&part);
        m.SetSettings(&settings);
        m.Build();
        HiddenLineView view(400, 300);
        view.FillBackground(0xFFFFFF);
        view.Fit(part.ModelDb()->Extent(), Vector3d(1, -2, 1.5), Vector3d(0, 0, 1));
        m.Draw(&view);
        static int n = 0;
        std::string err;
        view.SavePng("/tmp/hidden_" + std::to_string(n++) + ".png", &err);
        printf("faces %zu %zu nodes %zu\n", m.FlangeIds().size(), m.BendIds().size(), m.Nodes().size());
    }
    GlobalToleranceSet = prev;
}

// Every turret test starts from an empty turret and leaves one behind.
#pragma once

#include <gtest/gtest.h>

#include "tooling/turretlayout/TurretLayout.h"

namespace turrettest {

using turret::CTurretLayout;

class TurretTest : public ::testing::Test {
protected:
    void SetUp() override { CTurretLayout::ResetAll(); }
    void TearDown() override { CTurretLayout::ResetAll(); }

    // A main station appended to the station list.
    static CTurretLayout* Add(float size, int id = 0) {
        auto* s = new CTurretLayout(0);
        s->m_size = size;
        s->m_ID = id;
        CTurretLayout::stnList.AddTail(s);
        return s;
    }
    // A sub-station of the multi-tool station at 1-based position mt.
    static CTurretLayout* AddSub(int mt, float size, float radius, float angle, int id = 0) {
        auto* s = new CTurretLayout(0);
        s->m_size = size;
        s->m_radius = radius;
        s->m_angle = angle;
        s->m_flag = turret::kSubStation;
        s->m_MTInfo = mt;
        s->m_ID = id;
        CTurretLayout::mainSubList.AddTail(s);
        return s;
    }
    static CTurretLayout* Main(int i) {
        return static_cast<CTurretLayout*>(CTurretLayout::stnList.GetAt(CTurretLayout::stnList.FindIndex(i)));
    }
    static CTurretLayout* Sub(int i) {
        return static_cast<CTurretLayout*>(CTurretLayout::mainSubList.GetAt(CTurretLayout::mainSubList.FindIndex(i)));
    }
};

}  // namespace turrettest

// Machine state operations and what Publish writes into an action.
#include <gtest/gtest.h>

#include "runtime/gcodelexer/MachineAction.h"
#include "runtime/gcodelexer/MachineState.h"
#include "runtime/gcodelexer/NCCodes.h"

namespace {

TEST(MachineState, MovesOriginAndOffsets) {
    MachineState s;
    // Setting the origin also carries the current and previous positions along, so it does not
    // count as travel.
    s.SetOrigin(100, 200);
    EXPECT_DOUBLE_EQ(s.originX, 100);
    EXPECT_DOUBLE_EQ(s.currentY, 200);
    EXPECT_DOUBLE_EQ(s.previousX, 100);
    // A step of 0.000001 is within the tolerance and counts as standing still. The flags are kept
    // per axis, so the next call reports Y alone.
    s.MoveTo(100.000001, 200);
    EXPECT_FALSE(s.xMoved);
    EXPECT_FALSE(s.yMoved);
    s.MoveTo(100.000001, 210);
    EXPECT_FALSE(s.xMoved);
    EXPECT_TRUE(s.yMoved);
    EXPECT_DOUBLE_EQ(s.previousY, 200);

    s.g98Set = true;
    s.g98RefX = 10;
    s.g98RefY = 20;
    s.pitchX = 5;
    s.pitchY = 7;
    // The second index goes with pitchX and the first with pitchY. While replaying, X is 10 + 2 *
    // 5 + 1 = 21 and Y is 20 + 3 * 7 + 1 = 42; otherwise the pitch terms drop out, leaving 11 and
    // 21.
    s.SetPatternIndex(3, 2);
    s.g93Set = true;
    s.g93OffsetX = 1;
    s.g93OffsetY = 1;
    double x = 0, y = 0;
    s.replaying = true;
    s.ApplyOffsets(&x, &y);
    EXPECT_DOUBLE_EQ(x, 21);
    EXPECT_DOUBLE_EQ(y, 42);
    s.replaying = false;
    // ApplyOffsets adds to its targets, so they are cleared first. The call with a null X is made
    // without clearing and takes Y from 21 to 42.
    x = y = 0;
    s.ApplyOffsets(&x, &y);
    EXPECT_DOUBLE_EQ(x, 11);
    EXPECT_DOUBLE_EQ(y, 21);
    s.ApplyOffsets(nullptr, &y);  // either target may be absent
    EXPECT_DOUBLE_EQ(y, 42);
}

TEST(MachineState, ToolsAndModes) {
    MachineState s;
    s.SetTool(4, true, 90);
    EXPECT_DOUBLE_EQ(s.modelCValue, 90);
    EXPECT_DOUBLE_EQ(s.currentCValue, 90);
    // A second tool setting changes the current angle, but the model angle keeps the 90 of the
    // first.
    s.SetTool(5, true, 45);
    EXPECT_DOUBLE_EQ(s.modelCValue, 90);
    EXPECT_DOUBLE_EQ(s.currentCValue, 45);
    EXPECT_EQ(s.previousTool, 4);

    // With these flags the angle 30 is not taken over.
    s.ChangeTool(true, false, 7, 30);
    EXPECT_EQ(s.currentTool, 7);
    EXPECT_DOUBLE_EQ(s.currentCValue, 0);
    EXPECT_DOUBLE_EQ(s.modelCValue, 0);  // a tool change clears the model angle

    EXPECT_TRUE(s.m500Mode);
    // Switching M501 off leaves M500 as it was; only switching it on clears M500.
    s.SetM501Mode(false);
    EXPECT_TRUE(s.m500Mode);
    s.SetM501Mode(true);
    EXPECT_FALSE(s.m500Mode);
    EXPECT_TRUE(s.m501Mode);
}

// Publish carries the start point over to the next action as PreStartPoint, so the order of the
// calls matters: publishing the same state twice gives different results.
TEST(MachineState, StartAndEndPointClasses) {
    G01_Code g01;
    G92_Code g92;
    MachineState s;
    s.SetCurrentCode(&g01);
    s.SetCurrentCode(&g01);
    s.punchOn = true;
    s.currentTool = s.previousTool = 3;
    MachineAction a1, a2, a3;
    s.Publish(a1);
    EXPECT_EQ(a1.GetString("PreStartPoint"), "NULL");
    EXPECT_EQ(a1.GetString("Start_Point"), "Up_DeadZone");
    s.Publish(a2);
    EXPECT_EQ(a2.GetString("PreStartPoint"), "Up_DeadZone");
    EXPECT_EQ(a2.GetString("Start_Point"), "Standby_Position");
    s.upPointMode = true;
    s.Publish(a3);
    EXPECT_EQ(a3.GetString("Start_Point"), "2_Up_DeadZone");
    EXPECT_EQ(a3.GetString("End_Point"), "2_Up_DeadZone");

    // Punch off: special codes and unmoved steps publish NULL.
    MachineState t;
    t.SetCurrentCode(&g92);
    t.MoveTo(5, 5);
    t.currentTool = t.previousTool = 5;
    MachineAction b1;
    t.Publish(b1);
    EXPECT_EQ(b1.GetString("Start_Point"), "NULL");
    EXPECT_EQ(b1.GetString("End_Point"), "NULL");
    t.SetCurrentCode(&g01);
    t.MoveTo(6, 6);
    MachineAction b2;
    t.Publish(b2);
    EXPECT_EQ(b2.GetString("Start_Point"), "Standby_Position");
    EXPECT_EQ(b2.GetString("End_Point"), "Standby_Position");
    // There is no new move before this publish and the tool is now 0. The start point drops to
    // NULL while the end point stays, so the two are classified separately.
    t.currentTool = 0;
    MachineAction b3;
    t.Publish(b3);
    EXPECT_EQ(b3.GetString("Start_Point"), "NULL");
    EXPECT_EQ(b3.GetString("End_Point"), "Standby_Position");

    MachineState u;
    // Tapping takes precedence over the up-point mode when both are on.
    u.multiTapMode = true;
    u.upPointMode = true;
    MachineAction c1;
    u.Publish(c1);
    EXPECT_EQ(c1.GetString("Start_Point"), "Tap_Up_End");
    EXPECT_EQ(c1.GetString("End_Point"), "Tap_Up_End");
}

TEST(MachineState, PublishedNamesAndFeedSet) {
    G01_Code g01;
    MachineState s;
    s.SetCurrentCode(&g01);
    s.materialType = 3;
    s.fSet = true;
    s.fValue = 5;
    s.originX = 10;
    s.currentX = 15;
    s.m104Mode = 9;
    MachineAction a, b;
    s.Publish(a);
    EXPECT_EQ(a.GetString("Cur_NC_Code"), "G01");
    // The code was set just once, so there is no previous one to name yet.
    EXPECT_EQ(a.GetString("Pre_NC_Code"), "NCNULL");
    EXPECT_EQ(a.GetString("Next_NC_Code"), "NCNULL");
    EXPECT_EQ(a.GetString("Material_Type"), "SPC");
    EXPECT_EQ(a.GetString("M104_Mode"), "M104_NoEnd");
    // The machine coordinate is the position less the origin, 15 - 10 = 5, while the start
    // coordinate keeps the 15.
    EXPECT_DOUBLE_EQ(a.GetDouble("Cur_Mac_Coor_X"), 5);
    EXPECT_DOUBLE_EQ(a.GetDouble("Cur_X_Start_Coordinate"), 15);
    EXPECT_TRUE(a.GetBOOL("IsFCodeSet"));
    EXPECT_EQ(a.GetString("F_Val"), "");
    s.Publish(b);
    // Publishing uses up fSet: the second action reports no feed although the test did not clear
    // the flag, which is why it is set again below.
    EXPECT_FALSE(b.GetBOOL("IsFCodeSet"));

    s.fSet = true;
    s.fValue = 3;
    s.materialType = 2;
    MachineAction c;
    s.Publish(c);
    EXPECT_EQ(c.GetString("F_Val"), "F3");
    EXPECT_EQ(c.GetString("Material_Type"), "AL");
}

}  // namespace

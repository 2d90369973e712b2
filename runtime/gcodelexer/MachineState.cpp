// Machine state operations and their publication into actions.
#include "runtime/gcodelexer/MachineState.h"

#include <cmath>

#include "runtime/gcodelexer/MachineAction.h"
#include "runtime/gcodelexer/NCCode.h"

namespace {

// A move shorter than this on an axis does not count as a move of that axis.
constexpr double kMoveTolerance = 0.00001;

// Picks out the code types whose step gets "NULL" as both start and end class in Publish while
// neither punching nor tapping is on, even when the head moved.
bool IsSpecial(int type) {
    return type == 4 || type == 6 || type == 50 || type == 70 || type == 92 || type == 93;
}

// Any type other than 1 and 2, the default 0 included, is named "SPC".
const char* MaterialName(int type) {
    if (type == 1) return "SUS";
    if (type == 2) return "AL";
    return "SPC";
}

// Mode 1, the default, has no case of its own and shares "M104_NoEnd" with any number outside 2 to
// 5.
const char* M104ModeName(int mode) {
    switch (mode) {
        case 2: return "Z_Order";
        case 3: return "M00_Order";
        case 4: return "M01_Order";
        case 5: return "M180_Order";
        default: return "M104_NoEnd";
    }
}

}  // namespace

// Shifts the records by one step without taking ownership; nextCode stays as it is, so it has to
// be set separately for each step.
INCCode* MachineState::SetCurrentCode(INCCode* code) {
    INCCode* former = currentCode;
    previousCode = currentCode;
    currentCode = code;
    return former;
}

void MachineState::SetOrigin(double x, double y) {
    originSet = true;
    originX = currentX = previousX = x;
    originY = currentY = previousY = y;
}

// The flags are worked out before currentX and currentY are overwritten, because they compare the
// target with the old position. A move below the tolerance still updates the position: going from
// 10 to 10.000005 leaves xMoved false but stores 10.000005.
void MachineState::MoveTo(double x, double y) {
    xMoved = std::fabs(x - currentX) >= kMoveTolerance;
    yMoved = std::fabs(y - currentY) >= kMoveTolerance;
    previousX = currentX;
    previousY = currentY;
    currentX = x;
    currentY = y;
}

// The move flags keep what the last MoveTo gave them; only the coordinates are brought level.
void MachineState::SyncPrevious() {
    previousX = currentX;
    previousY = currentY;
}

// The column steps along X and the row along Y, and the pitches count only when a G98 reference is
// set as well. With g98RefX 100, pitchX 50, gridColumn 2 and g93OffsetX 5 during a replay, an x of
// 10 becomes 10 + 100 + 100 + 5 = 215. A null pointer skips that axis.
void MachineState::ApplyOffsets(double* x, double* y) const {
    double dx = 0, dy = 0;
    if (g98Set) {
        dx += g98RefX;
        dy += g98RefY;
        if (replaying) {
            dx += gridColumn * pitchX;
            dy += gridRow * pitchY;
        }
    }
    if (g93Set) {
        dx += g93OffsetX;
        dy += g93OffsetY;
    }
    if (x != nullptr) *x += dx;
    if (y != nullptr) *y += dy;
}

void MachineState::SetTool(int tool, bool autoIndex, double cValue) {
    previousTool = currentTool;
    previousAutoIndex = currentAutoIndex;
    currentTool = tool;
    currentAutoIndex = autoIndex;
    // Entering auto index takes the new angle as the starting angle too, so no turn is shown from
    // a stale value. With an old angle of 30 and a new one of 90, modelCValue becomes 90 on entry,
    // but 30 if auto index was already on.
    if (!previousAutoIndex && autoIndex) currentCValue = cValue;
    modelCValue = currentCValue;
    currentCValue = cValue;
}

// With change false the tool argument is ignored and previousTool equals currentTool afterwards,
// so Publish reports no tool change. The angle handling still runs in that case.
void MachineState::ChangeTool(bool change, bool autoIndex, int tool, double cValue) {
    previousTool = currentTool;
    if (change) currentTool = tool;
    previousAutoIndex = currentAutoIndex;
    if (autoIndex) {
        currentAutoIndex = true;
        if (!previousAutoIndex) currentCValue = cValue;
        modelCValue = currentCValue;
        currentCValue = cValue;
    } else {
        currentAutoIndex = false;
        modelCValue = currentCValue;
        currentCValue = 0;
    }
    // Must come after both branches, since it overrides the model angle they set. Going from 30 to
    // 90 with auto index already on gives modelCValue 30 without a tool change and 0 with one.
    if (change) modelCValue = 0;
}

// Ends a tool change: once previous and current agree, Publish writes IsChangeTool as false and no
// longer treats the step as fresh on account of the tool.
void MachineState::CommitTool() {
    previousTool = currentTool;
    previousAutoIndex = currentAutoIndex;
    modelCValue = currentCValue;
}

void MachineState::SetE(int value) {
    previousEValue = currentEValue;
    currentEValue = value;
}

// Shifts on each call, even for an unchanged value, so two calls with the same number make
// previous and current equal.
void MachineState::SetPierceE(int value) {
    previousPierceEValue = pierceEValue;
    pierceEValue = value;
}

// Turning M501 on turns M500 off; turning it off leaves m500Mode alone.
void MachineState::SetM501Mode(bool flag) {
    m501Mode = flag;
    if (flag) m500Mode = false;
}

void MachineState::SetPatternIndex(int row, int column) {
    gridRow = row;
    gridColumn = column;
}

// Null counts as not an M code, which lets Publish ask before any code has been set.
bool MachineState::IsMCode(INCCode* code) {
    if (code == nullptr) return false;
    const int type = code->GetCodeType();
    return type >= 1000 && type <= 1999;
}

// Call it once per action: each call moves the position class on by one step, and the next call
// reads that class to choose its start point. Seal comes after the last Set.
void MachineState::Publish(MachineActionImpl& a) {
    using namespace mv;
    a.Set(Model_NC_TNo, previousTool);
    a.Set(Cur_NC_TNo, currentTool);
    a.Set(Pre_TNo_AI, previousAutoIndex);
    a.Set(Cur_TNo_AI, currentAutoIndex);
    a.Set(Model_NC_C_Value, modelCValue);
    a.Set(Cur_NC_C_Value, currentCValue);
    a.Set(Mac_Org_X, originX);
    a.Set(Mac_Org_Y, originY);
    // Machine coordinates are relative to the origin, while the start and end coordinates below
    // are absolute. With originX 100 and currentX 130, Cur_Mac_Coor_X is 30 and
    // Cur_X_Start_Coordinate is 130.
    a.Set(Pre_Mac_Coor_X, previousX - originX);
    a.Set(Pre_Mac_Coor_Y, previousY - originY);
    a.Set(Cur_Mac_Coor_X, currentX - originX);
    a.Set(Cur_Mac_Coor_Y, currentY - originY);
    a.Set(Cur_X_Start_Coordinate, currentX);
    a.Set(Pre_X_End_Coordinate, previousX);
    a.Set(Cur_Y_Start_Coordinate, currentY);
    a.Set(Pre_Y_End_Coordinate, previousY);
    if (currentCode != nullptr) a.Set(Cur_NC_Code, currentCode->GetName());
    if (previousCode != nullptr) {
        a.Set(Pre_NC_Code, previousCode->GetName());
    } else {
        a.Set(Pre_NC_Code, "NCNULL");
    }
    if (nextCode != nullptr) {
        a.Set(Next_NC_Code, nextCode->GetName());
    } else {
        a.Set(Next_NC_Code, "NCNULL");
    }
    a.Set(G93X, g93OffsetX);
    a.Set(G93Y, g93OffsetY);
    a.Set(Punch_On, punchOn);
    a.Set(Material_Type, MaterialName(materialType));
    a.Set(G06_Thickness, g06Thickness);
    a.Set(KnockOut_Mode, knockOutMode);
    a.Set(Slotting_Mode, slottingMode);
    a.Set(Forming_Mode, formingMode);
    a.Set(Marking_Mode, markingMode);
    a.Set(Nibbling_Mode, nibblingMode);
    a.Set(M08_Mode, m08Mode);
    a.Set(M180_Mode, m180Mode);
    a.Set(M288_Mode, m288Mode);
    a.Set(M500_Mode, m500Mode);
    a.Set(M501_Mode, m501Mode);
    a.Set(M592_Mode, m592Mode);
    a.Set(M696_Mode, m696Mode);
    a.Set(Mild_Mode, mildMode);
    a.Set(MultiTap_Mode, multiTapMode);
    a.Set(MultiTap_No, multiTapNo);
    a.Set(MultiTap_Next_No, multiTapNextNo);
    a.Set(Brush_Sufacing_Mode, brushSurfacingMode);
    a.Set(UpPoint_Mode, upPointMode);
    a.Set(MultiTap_Diameter, multiTapDiameter);
    a.Set(HasXMoved, xMoved);
    a.Set(HasYMoved, yMoved);
    a.Set(Cutting_Mode, cuttingMode);
    a.Set(First_Pierce, firstPierceState == 1);
    a.Set(Pre_E_Value, previousEValue);
    a.Set(Cur_E_Value, currentEValue);
    a.Set(Next_E_Value, nextEValue);
    a.Set(M104_Mode, M104ModeName(m104Mode));
    a.Set(M104_Z_Value, m104ZValue);
    a.Set(StartPoint_Speed_Setting, startPointSpeedSetting);
    a.Set(EndPoint_Speed_Setting, endPointSpeedSetting);
    a.Set(Cutting_Move_Distance, cuttingMoveDistance);
    a.Set(Cur_Action_Angle, actionAngle);
    a.Set(mv::Pie_Type, pieType);
    a.Set(mv::Pierce_E_Value, pierceEValue);
    a.Set(Pre_Pierce_E_Value, previousPierceEValue);

    // Head position classes: where the head is at the start and at the end of
    // the step, for the formulas to test.
    const bool punch = punchOn;
    const bool tap = multiTapMode;
    const bool bu = brushSurfacingMode || upPointMode;
    const bool moved = xMoved || yMoved;
    // -1 stands for no code; it is neither a special type nor in the M range.
    const int type = currentCode != nullptr ? currentCode->GetCodeType() : -1;
    const int previousType = previousCode != nullptr ? previousCode->GetCodeType() : -1;
    const bool special = IsSpecial(type);
    const bool mFamily = IsMCode(currentCode);
    // Reads position before it is replaced below, so it still holds the start class of the
    // previous step. A preceding type 70 suppresses only the "NULL" test; a tool change makes the
    // step fresh regardless.
    const bool fresh = (previousType != 70 && position == "NULL") || previousTool != currentTool;

    const char* start;
    if (!punch && !tap) {
        start = (special || mFamily || !moved || currentTool == 0) ? "NULL" : "Standby_Position";
    } else if (!tap) {
        // With punching on, no tool change and position "NULL" after a code other than type 70,
        // the first step starts at "Up_DeadZone". The next one finds that class in position and
        // starts at "Standby_Position", or at "2_Up_DeadZone" in brush or up-point mode.
        start = fresh ? "Up_DeadZone" : (bu ? "2_Up_DeadZone" : "Standby_Position");
    } else {
        start = (fresh || bu) ? "Tap_Up_End" : "Tap_MidPoint";
    }
    // The old class has to be written out before position takes the new one. Only the start class
    // is carried over; the end class is not stored.
    a.Set(PreStartPoint, position);
    position = start;
    a.Set(Start_Point, start);

    const char* end;
    if (!punch && !tap) {
        // Type 1692 is let through here but not for the start, and the end looks at previousTool
        // instead of currentTool. A moving 1692 step with both tools nonzero therefore starts at
        // "NULL" and ends at "Standby_Position".
        const bool mForEnd = mFamily && type != 1692;
        end = (special || mForEnd || !moved || previousTool == 0) ? "NULL" : "Standby_Position";
    } else if (tap && bu) {
        end = "Tap_Up_End";
    } else if (!tap && bu) {
        end = "2_Up_DeadZone";
    } else if (tap) {
        end = "Tap_MidPoint";
    } else {
        end = "Standby_Position";
    }
    a.Set(End_Point, end);

    a.Set(G04_Time, g04Time);
    a.Set(IsFCodeSet, fSet);
    if (fSet) {
        // Only 1 to 4 give a feed name, 3 becoming "F3", and the flag then stays set for later
        // actions. Any other value clears it.
        if (fValue >= 1 && fValue <= 4) {
            std::string feed = "F";
            feed += std::to_string(fValue);
            a.Set(F_Val, feed);
        } else {
            fSet = false;
        }
    }
    a.Set(IsChangeTool, previousTool != currentTool);
    a.Set(Arc_Radius, arcRadius);
    a.Seal();
}

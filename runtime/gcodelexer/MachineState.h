// MachineState: the running picture of the punch or laser machine that the
// action builder keeps while it turns code records into actions: head
// position, tool and index angle, offsets and repeat patterns, M-code modes,
// E, F, pierce and M104 settings. After each change the builder publishes the
// state into the new action. Positions and offsets are millimetres.
#pragma once

#include <string>

class INCCode;
class MachineActionImpl;

class MachineState {
public:
    MachineState() = default;
    virtual ~MachineState() = default;

    // previous := current; current := code. Returns the former current code.
    INCCode* SetCurrentCode(INCCode* code);
    void SetNextCode(INCCode* code) { nextCode = code; }
    // Origin, current and previous position all become (x, y).
    void SetOrigin(double x, double y);
    void MoveTo(double x, double y);
    // No move: the previous position catches up with the current one.
    void SyncPrevious();
    // Adds the G98 reference (plus the grid cell's pitches while a macro is
    // replayed) and the accumulated G93 offset to the targets given.
    void ApplyOffsets(double* x, double* y) const;
    void SetTool(int tool, bool autoIndex, double cValue);
    void ChangeTool(bool change, bool autoIndex, int tool, double cValue);
    void CommitTool();
    void SetE(int value);
    void SetPierceE(int value);
    void SetM501Mode(bool flag);
    void SetPatternIndex(int row, int column);
    static bool IsMCode(INCCode* code);
    // Writes the state into an action as its named variables. Changes the
    // state only in the position class and the F-set flag.
    void Publish(MachineActionImpl& action);

    // The fields, in the order of the machine's description. Ints are 32-bit.
    INCCode* currentCode = nullptr;  // not owned
    INCCode* previousCode = nullptr;
    INCCode* nextCode = nullptr;
    bool originSet = false;
    double originX = 0, originY = 0;
    double currentX = 0, currentY = 0;
    double previousX = 0, previousY = 0;
    int previousTool = 0;
    int currentTool = 0;
    bool previousAutoIndex = false;
    bool currentAutoIndex = false;
    double modelCValue = 0;
    double currentCValue = 0;
    double g06Thickness = 0.062;
    int materialType = 0;
    bool patternOriginSet = false;
    double patternOriginX = 0, patternOriginY = 0;
    bool g98Set = false;
    double g98RefX = 0, g98RefY = 0;
    double pitchX = 0, pitchY = 0;
    double countX = 0, countY = 0;
    bool g93Set = false;
    double g93OffsetX = 0, g93OffsetY = 0;
    bool recording = false;
    bool replaying = false;
    int gridRow = 0, gridColumn = 0;
    int macroNumber = 0;
    bool punchOn = false;
    std::string position = "NULL";
    bool knockOutMode = false, slottingMode = false, formingMode = false, markingMode = false,
         nibblingMode = false, m08Mode = false, m180Mode = false, m288Mode = false, m500Mode = true,
         m501Mode = false, m592Mode = false, m696Mode = false;
    bool mildMode = false;
    bool multiTapMode = false;
    int multiTapNo = 0, multiTapNextNo = 0;
    bool brushSurfacingMode = false, upPointMode = false;
    bool xMoved = false, yMoved = false;
    double multiTapDiameter = 8.0;
    bool cuttingMode = false;
    int pierceEValue = 101, previousPierceEValue = 101;
    int previousEValue = 1, currentEValue = 1, nextEValue = 1;
    int firstPierceState = -1;
    int pieType = 1;
    int m104Mode = 1;
    double m104ZValue = 0;
    int startPointSpeedSetting = 0, endPointSpeedSetting = 0;
    double arcRadius = 0;
    double cuttingMoveDistance = 0;
    double actionAngle = 0;
    double g04Time = 0;
    bool fSet = false;
    int fValue = 0;
};

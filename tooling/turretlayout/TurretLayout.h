// The turret of a punching machine: each CTurretLayout is one station, the
// class's static members hold the turret as a whole (kind, dimensions,
// station lists, view, display switches). The host reads and writes the
// public statics directly and calls the static functions.
#pragma once

#include "platform/win/AfxColl.h"
#include "platform/win/AfxTypes.h"
#include "platform/win/WinDefs.h"
#include "tooling/turretlayout/StnGeometry.h"

namespace win {
class CDC;
}

namespace turret {

class MapSys;
class TurretLayoutView;

// Station flag bits.
inline constexpr unsigned char kMultiTool = 0x40;  // sub-stations in the sub-station list
inline constexpr unsigned char kSubStation = 0x80;

// Turret kinds.
inline constexpr int kRound = 0;
inline constexpr int kClamp = 1;
inline constexpr int kRack = 2;

// The "not given" position of the drawing functions.
inline constexpr float kAtOwnCentre = 1e10f;

class TURRET_API CTurretLayout : public win::CObject {
public:
    explicit CTurretLayout(int unused = 0);
    CTurretLayout(const CTurretLayout& o);
    CTurretLayout& operator=(const CTurretLayout& o);
    ~CTurretLayout() override;

    // ---- the station -----------------------------------------------------------
    int m_type = 0;         // 0 gets key marks; 6 is the second clamp outline
    int m_ID = 0;           // the station number
    float m_size = 0;       // diameter
    float m_subTrtSize = 0; // diameter of a multi-tool station's sub-turret
    float m_radius = 0;     // polar radius (round, sub-stations) or rack position
    float m_angle = 0;      // polar angle, radians
    float m_keyAngles[6] = {0, 0, 0, 0, 0, 0};
    int m_keyAngleCount = 0;
    float m_hvRect[4] = {0, 0, 0, 0};
    unsigned char m_flag = 0;  // kMultiTool, kSubStation
    int m_MTInfo = 0;          // a sub-station's 1-based multi-tool station position
    int m_selected = 0;
    int m_deleted = 0;  // 1: removed by RefreshStnList
    bool m_reservedFlags[3] = {false, false, false};
    float m_clampPoint[3] = {0, 0, 0};
    float m_reservedFloats[2] = {0, 0};
    int m_reservedInts[4] = {0, 0, 0, 0};
    float m_stnNumPosX = 0;
    float m_stnNumPosY = 0;
    int m_stnNumInCenter = 0;
    int m_relativeMark = 0;

    float InqOrgAngle() const { return m_angle; }
    void SetOrgAngle(float a) { m_angle = a; }
    float InqOrgRadius() const { return m_radius; }
    float InqLinePos() const { return m_radius; }
    // Negative values and NaN store 0.
    void SetOrgRadius(float r) { m_radius = r > 0 ? r : 0; }
    void SetLinePos(float p) { m_radius = p; }
    float GetStationNumberPosX() const { return m_stnNumPosX; }
    void SetStationNumberPosX(float v) { m_stnNumPosX = v; }
    float GetStationNumberPosY() const { return m_stnNumPosY; }
    void SetStationNumberPosY(float v) { m_stnNumPosY = v; }
    int GetStationNumInCenterOfStation() const { return m_stnNumInCenter; }
    void SetStationNumInCenterOfStation(int v) { m_stnNumInCenter = v; }

    // Centre of this station by the turret kind; index: its 1-based place
    // (clamp turrets).
    void InqStnCenter(float& x, float& y, int index) const;
    // True when this station may sit at (x, y) with that size.
    bool IsMoveValid(float x, float y, float size) const;

    // Drawing (nothing without a view).
    void DrawStation(int index, bool keep, bool atLocation, float x, float y);
    void DrawStationNumber(float x, float y);
    void ReDrawStationNum(float x, float y);
    void SetStationNumberPos(float x, float y);
    void MoveStnTo(float x0, float y0, float x1, float y1, int erase);
    // The view's transform for (x, y) turned by angle; the view keeps it.
    void GetDllTransform2d(float& x, float& y, float& angle);

    // ---- the turret ------------------------------------------------------------
    static int trtType;   // kRound, kClamp, kRack
    static int stnNum;    // clamp positions
    static float trtSize[3];  // width (diameter, rack pitch), length, clamp interval
    static float maxStnSize;
    static int maxStnID;
    static float clampRefLoc;
    static float clampWidth;
    static float clampHeight;
    static int actualKeyed;
    static int IsviewStationNumbers;
    static int IsPrint;
    static int m_zoomOutTimes;
    static int hasTool;
    static int m_stationIndex;
    static win::COLORREF m_bkColor;
    static int bShowBKGrnd;
    static int bAddStn;
    static win::CObList stnList;
    static win::CObList mainSubList;
    static win::CObList workSubList;
    static win::CObList* pList;
    static float m_fMaxStnRad;

    static float InqWidth() { return trtSize[0]; }
    static void SetWidth(float v) { trtSize[0] = v; }
    static float InqDiameter() { return trtSize[0]; }
    static void SetDiameter(float v) { trtSize[0] = v; }
    static float InqLength() { return trtSize[1]; }
    static void SetLength(float v) { trtSize[1] = v; }
    static float InqInterval() { return trtSize[2]; }
    static void SetInterval(float v) { trtSize[2] = v; }
    static float InqClampRefLoc() { return clampRefLoc; }
    static void SetClampRefLoc(float v) { clampRefLoc = v; }
    static int InqstationIndex() { return m_stationIndex; }
    static void SetstationIndex(int v) { m_stationIndex = v; }
    static win::COLORREF InqBkColor() { return m_bkColor; }
    static void SetBkColor(win::COLORREF c) { m_bkColor = c; }
    static void ShowBKGrnd(int v) { bShowBKGrnd = v; }
    static float GetMaxStnRad() { return m_fMaxStnRad; }
    static void SetMaxStnRad(float v) { m_fMaxStnRad = v; }
    static win::HWND GetWindow() { return m_hWnd; }

    // Placement and lists.
    static void InitRoundTrtStn();
    static void InitRackTrtStn();
    static void InitClampTrtStn();
    static void InitStaNumPostion(CTurretLayout* station, int index);
    static int GetStnIndex(const CTurretLayout* station);
    static void CreateSubList(CTurretLayout* station);
    static void SaveSubList();
    static void RefreshStnList();
    static void rotate_Station(win::CObList* list, float delta);
    static void RealseStationView();
    // Deletes every station and the view and restores every static to its
    // starting value.
    static void ResetAll();

    // Hit tests: device points of the turret window.
    static void ConvertPointToWorld(win::POINT p, float& x, float& y);
    static void PtClientToWorld(win::CPoint p, float& x, float& y);
    static float Dist2Pt(const StnPoint* a, const StnPoint* b);
    static double PntAngleTwoPi(win::CPoint origin, win::CPoint p);
    static double PntAngleTwoPi(const StnPoint* origin, const StnPoint* p);
    static float DistToTurOrg(win::CPoint p);
    static double AngleToTurOrg(win::CPoint p);
    static bool IsPointInTurret(win::CPoint p);
    static CTurretLayout* FindNearestStationInRoundTrt(win::CPoint p);
    static CTurretLayout* FindNearestStationInRackTrt(win::CPoint p, float maxDist, int& position);
    static int FindNearestStationInClampTrt(win::CPoint p, float refLoc, float interval, int count);
    static int GetStationFromPoint(win::CPoint p);
    static bool IsInnerStation(win::CPoint p, CTurretLayout** found);
    static bool IsInnerStation(win::CPoint p);

    // The .trt file, through the file dialogs.
    static bool Export();
    static bool Import(char* chosenPath);

    // The view.
    static void InitTurretView(win::HWND window);
    static void InitTurretView(win::CDC* printer, win::CRect deviceRect);
    static void SetWorldRect(float left, float bottom, float right, float top);
    static void ZoomWindow(float factor, win::CPoint& at, int out);
    static void MoveWindow(int dx, int dy);
    static win::CRect GetRectOfTrt();
    static MapSys* GetMapSys();
    static TurretLayoutView* GetView() { return m_pTurretView; }
    static void SetTrtLocation(float x, float y);
    static void SetMStnOffSetX(float v);
    static void SetMStnOffSetY(float v);

    // Drawing.
    static void DrawTrtandStn(bool atLocation, int unused);
    static void DrawBaseLine(float x1, float y1, float x2, float y2);
    static void DrawBaseCircle(float x, float y, float radius);
    static void DrawTool(float x, float y, float a, float b, float c, int code, int& unused, float& angle);

private:
    void DrawNumber(win::POINT p, bool keep, float x, float y);
    static bool FreeRadiusTest(const StnPoint& w, CTurretLayout** found);

    static TurretLayoutView* m_pTurretView;
    static win::HWND m_hWnd;
};

// The stations of a list in order.
inline CTurretLayout* StationAt(win::CObList& list, win::POSITION pos) {
    return static_cast<CTurretLayout*>(list.GetAt(pos));
}

}  // namespace turret

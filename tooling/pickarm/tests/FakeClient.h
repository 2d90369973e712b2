// A host client for the tests: parts are rectangles on the sheet (a cup is
// on a part when its circle lies inside), positions relative to a part are
// offsets from its bottom-left corner, and every call is logged.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tooling/pickarm/TkManager.h"

namespace faketest {

using namespace pickarm;

// The format must consume exactly two doubles; text beyond 63 characters is cut.
inline std::string Fmt(const char* f, double a, double b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

class FakeClient : public TkClient {
public:
    bool CupOnPart(const TkCircle& c) override {
        ++cupCalls;
        asked.push_back(c);
        // A test's own rule replaces the rectangle test. The call is counted and recorded first,
        // so cupCalls and asked also cover cups that the rule answers.
        if (cupOnPart) return cupOnPart(c);
        const TkPoint& p = c.GetCenter();
        const float r = c.GetRadius();
        // Touching an edge still counts as on the part: radius 4 at y 4 holds on a part whose
        // bottom is 0.
        return p.x - r >= part.Left() && p.x + r <= part.Right() && p.y - r >= part.Bottom() && p.y + r <= part.Top();
    }
    int PollKey() override {
        log.push_back("key");
        // Keys are handed out in the order queued; an empty queue answers 0, so a test must queue
        // as many as it needs.
        if (keys.empty()) return 0;
        const int k = keys.front();
        keys.pop_front();
        return k;
    }
    void GetPartLocation(const TkPartInstId&, TkPoint& out) override { out = location; }
    void DrawPart(const TkPartInstId&, const TkPoint& at, int mode) override {
        log.push_back("part " + std::to_string(mode) + Fmt(" %g %g", at.x, at.y));
    }
    void DrawPartRb(const TkPartInstId&, const TkPoint& at) override { log.push_back(Fmt("rb %g %g", at.x, at.y)); }
    // Hands out 1 and 2 as marks that EndRbDraw expects back. The depth returns to 0 only if the
    // caller keeps both values and pairs its calls.
    void BeginRbDraw(int& a, int& b) override {
        a = 1;
        b = 2;
        ++rbDepth;
        if (onBeginRb) onBeginRb();
    }
    void EndRbDraw(int& a, int& b) override {
        if (a == 1 && b == 2) --rbDepth;
        // Runs after the depth is lowered, while onBeginRb runs after it is raised, so a hook sees
        // the new depth.
        if (onEndRb) onEndRb();
    }
    void PartToSheet(const TkPartInstId& id, TkPoint& p) override {
        ++toSheetCalls;
        p += TkPoint(id.PartRect().Left(), id.PartRect().Bottom());
    }
    // Exact inverse of PartToSheet, but without a call counter.
    void SheetToPart(const TkPartInstId& id, TkPoint& p) override {
        p -= TkPoint(id.PartRect().Left(), id.PartRect().Bottom());
    }
    void MapStackLocation(TkPoint& p) override { p += stackShift; }
    void LoadData() override { ++loadCalls; }
    // Hides parts by their second id alone; the default -1 hides none whose second id is 0 or
    // more.
    bool IsPartShown(const TkPartInstId& id) override { return id.Id(1) != hiddenSecondId; }

    TkRect part;
    std::function<bool(const TkCircle&)> cupOnPart;
    int cupCalls = 0;
    int toSheetCalls = 0;
    int loadCalls = 0;
    int rbDepth = 0;
    int hiddenSecondId = -1;
    std::vector<TkCircle> asked;
    std::deque<int> keys;
    std::vector<std::string> log;
    TkPoint location;
    TkPoint stackShift;
    std::function<void()> onBeginRb, onEndRb;
};

// A part instance with its rectangle.
inline TkPartInstId Part(int a, int b, int c, int d, float l = 0, float bt = 0, float r = 0, float t = 0) {
    TkPartInstId p(a, b, c, d);
    p.SetPartRect(l, bt, r, t);
    return p;
}

// Two arms: 1 (width 10) and 2 (width 6), arm distance 20 within [15, 40].
inline TkUnloader* TwoArmUnloader() {
    // The arms come without cups, so a search test has to add them. The caller receives a plain
    // pointer, normally to pass on to AttachUnloader.
    auto* u = new TkUnloader(0);
    u->SetDist(20);
    u->SetMinDist(15);
    u->SetMaxDist(40);
    auto* a1 = new TkArm(1);
    a1->SetWidth(10);
    a1->SetLength(100);
    auto* a2 = new TkArm(2);
    a2->SetWidth(6);
    a2->SetLength(80);
    u->AddAndAttachArm(a1);
    u->AddAndAttachArm(a2);
    return u;
}

}  // namespace faketest

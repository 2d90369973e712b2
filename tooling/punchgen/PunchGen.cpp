// Our PunchGen: keeps the settings and the contour in memory and writes the
// GMT and SPO files as the line-based texts of README.md. Every call is
// logged, so that the callers' arguments can be checked.
#include "tooling/punchgen/PunchGen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

// C linkage keeps the factory names unmangled, so that a host can look them up by plain name, and
// default visibility exports them.
#define PUNCHGEN_API extern "C" __attribute__((visibility("default")))

namespace punchgen {
namespace {

// One log shared by the objects of both generators. It lives outside them, so it survives
// Gmt::Init and the deletion of a generator.
std::string& Log() {
    static std::string log;
    return log;
}

std::string Num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}
// Null is logged without quotes, which keeps it apart from an empty string, logged as "".
std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

void Call(const std::string& line) { Log() += line + "\n"; }

// Copies at most kPathChars - 1 = 259 characters and then the terminator, so longer text is cut.
// The buffer has to hold kPathChars bytes; a null one is skipped.
void CopyOut(const std::string& s, char* out) {
    if (!out) return;
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(kPathChars - 1));
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

// An empty path never reaches MapPath and gets its own error text; otherwise the error comes from
// WriteFileAtomic.
bool Write(const std::string& path, const std::string& text, std::string& error) {
    if (!path.empty() && plat::WriteFileAtomic(plat::MapPath(path), text, &error)) return true;
    if (path.empty()) error = "no file name";
    return false;
}

// One AddUsedTool call, kept until CreateGmt writes it; dims holds its arguments a to e in order.
struct UsedTool {
    std::string name, shape, die;
    int station;
    double dims[5];
    char kind;
};

// The setters only store values, and CreateGmt turns them into text. Writing a file does not clear
// anything, so a second program starts from the same settings and tools unless Init is called in
// between.
class Gmt final : public CGmtGenerator {
public:
    // Replaces the whole object with a new one: settings, tools, work folders and last error go,
    // and the unit is METR again. The mode is only logged.
    int Init(int mode) override {
        Call("Gmt.Init " + std::to_string(mode));
        *this = Gmt();
        return 1;
    }
    void SetUnit(const char* unit) override {
        Call("Gmt.SetUnit " + Text(unit));
        // Null gives an empty unit, not the initial METR.
        m_unit = unit ? unit : "";
    }
    void SetSheetSize(double x, double y) override {
        Call("Gmt.SetSheetSize " + Num(x) + " " + Num(y));
        m_sheet[0] = x;
        m_sheet[1] = y;
    }
    void SetThickness(double t) override {
        Call("Gmt.SetThickness " + Num(t));
        m_thickness = t;
    }
    // Reads exactly kClampCount positions, so a shorter array must not be passed; null sets them
    // all to 0. The logged values are the stored ones.
    void SetClamps(const double* clamps) override {
        std::string line = "Gmt.SetClamps";
        for (int i = 0; i < kClampCount; ++i) {
            m_clamps[i] = clamps ? clamps[i] : 0;
            line += " " + Num(m_clamps[i]);
        }
        Call(line);
    }
    void SetDate(const char* t) override { SetText("SetDate", t, m_date); }
    void SetComment(const char* t) override { SetText("SetComment", t, m_comment); }
    void SetProgrammer(const char* t) override { SetText("SetProgrammer", t, m_programmer); }
    void SetPartNumber(const char* t) override { SetText("SetPartNumber", t, m_partNumber); }
    void SetMaterial(const char* t) override { SetText("SetMaterial", t, m_material); }
    int AddUsedTool(const char* name, int station, double a, double b, double c, double d, double e,
                    const char* shape, const char* die, char kind) override {
        Call("Gmt.AddUsedTool " + Text(name) + " " + std::to_string(station) + " " + Num(a) + " " + Num(b) + " " +
             Num(c) + " " + Num(d) + " " + Num(e) + " " + Text(shape) + " " + Text(die) + " " +
             std::to_string(static_cast<int>(kind)));
        // Only the name is required. A refused tool leaves the list as it was, and a null shape or
        // die is stored as empty text.
        if (!name || !*name) return Fail("a used tool needs a name");
        m_tools.push_back({name, shape ? shape : "", die ? die : "", station, {a, b, c, d, e}, kind});
        return 1;
    }
    int CreateGmt(const char* path, const char* program) override {
        Call("Gmt.CreateGmt " + Text(path) + " " + Text(program));
        std::string t = "GMT 1\nPROGRAM " + std::string(program ? program : "") + "\nUNIT " + m_unit + "\nSHEET " +
                        Num(m_sheet[0]) + " " + Num(m_sheet[1]) + "\nTHICKNESS " + Num(m_thickness) + "\nCLAMPS";
        for (double c : m_clamps) t += " " + Num(c);
        t += "\nDATE " + m_date + "\nCOMMENT " + m_comment + "\nPROGRAMMER " + m_programmer + "\nPART " +
             m_partNumber + "\nMATERIAL " + m_material + "\n";
        for (const UsedTool& u : m_tools) {
            // A tool at station 5 with sizes 10, 0, 0, 0, 0, kind 'A', name R10 and no shape or
            // die gives "TOOL 5 10 0 0 0 0 65 R10||".
            t += "TOOL " + std::to_string(u.station);
            for (double v : u.dims) t += " " + Num(v);
            t += " " + std::to_string(static_cast<int>(u.kind)) + " " + u.name + "|" + u.shape + "|" + u.die + "\n";
        }
        t += "END\n";
        std::string error;
        // A null path is treated like an empty one, so the message ends in "no file name".
        if (!Write(path ? path : "", t, error)) return Fail("the GMT file could not be written: " + error);
        return 1;
    }
    // The last argument is the index into m_dirs. Each setter and its getter must use the same
    // one, and GetSptFileName relies on 2 for the SPT folder.
    int SetLaserParDir(const char* d) override { return SetDir("SetLaserParDir", d, 0); }
    int SetPunchParDir(const char* d) override { return SetDir("SetPunchParDir", d, 1); }
    int SetSptDir(const char* d) override { return SetDir("SetSptDir", d, 2); }
    int SetGmtDir(const char* d) override { return SetDir("SetGmtDir", d, 3); }
    int SetLmtDir(const char* d) override { return SetDir("SetLmtDir", d, 4); }
    int GetLaserParDir(char* out) override { return GetDir("GetLaserParDir", out, 0); }
    int GetPunchParDir(char* out) override { return GetDir("GetPunchParDir", out, 1); }
    int GetSptDir(char* out) override { return GetDir("GetSptDir", out, 2); }
    int GetGmtDir(char* out) override { return GetDir("GetGmtDir", out, 3); }
    int GetLmtDir(char* out) override { return GetDir("GetLmtDir", out, 4); }
    int PutWorkDirsIntoRegistry() override {
        Call("Gmt.PutWorkDirsIntoRegistry");
        return 1;
    }
    // Success does not clear the text, so it only means something right after a call returned 0.
    // The pointer is into m_error and should be copied before the next call on this object.
    const char* GetLastErrorMsg() override {
        Call("Gmt.GetLastErrorMsg");
        return m_error.c_str();
    }
    int GetSptFileName(const char* part, char* out) override {
        Call("Gmt.GetSptFileName " + Text(part));
        if (!part || !*part) return Fail("no part name");
        std::string dir = m_dirs[2];
        // A separator is added only where needed: folder "D:\spt" and part "P1" give
        // "D:\spt\P1.spt", and with no folder set the result is just "P1.spt".
        if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '\\';
        CopyOut(dir + part + ".spt", out);
        return 1;
    }

private:
    void SetText(const char* what, const char* t, std::string& field) {
        Call(std::string("Gmt.") + what + " " + Text(t));
        field = t ? t : "";
    }
    int SetDir(const char* what, const char* d, int i) {
        Call(std::string("Gmt.") + what + " " + Text(d));
        // Null is refused and the old folder stays; an empty string is accepted and clears it.
        if (!d) return Fail("no folder");
        m_dirs[i] = d;
        return 1;
    }
    int GetDir(const char* what, char* out, int i) {
        Call(std::string("Gmt.") + what);
        CopyOut(m_dirs[i], out);
        // A null buffer returns 0 without setting an error text.
        return out ? 1 : 0;
    }
    int Fail(const std::string& why) {
        m_error = why;
        return 0;
    }

    std::string m_unit = "METR";
    double m_sheet[2] = {};
    double m_thickness = 0;
    double m_clamps[kClampCount] = {};
    std::string m_date, m_comment, m_programmer, m_partNumber, m_material;
    std::vector<UsedTool> m_tools;
    std::string m_dirs[5];
    std::string m_error;
};

// Each contour element is turned into its finished text line when it is added, so CreateSpo only
// has to join them in the order of the calls.
class Spo final : public CSpoGenerator {
public:
    int Count() override {
        Call("Spo.Count");
        return static_cast<int>(m_items.size());
    }
    // The unit and the last error stay; only the elements go.
    void DeleteContents() override {
        Call("Spo.DeleteContents");
        m_items.clear();
    }
    int AddLine(double x1, double y1, double x2, double y2) override {
        Call("Spo.AddLine " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2));
        return Add("LINE " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2));
    }
    int AddArc(double x1, double y1, double x2, double y2, double cx, double cy, double dir) override {
        Call("Spo.AddArc " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " " + Num(cx) + " " + Num(cy) +
             " " + Num(dir));
        // Both ends must be equally far from the centre. The tolerance is 1e-6 up to radius 1 and
        // grows with the radius beyond that: at radius 500 the two distances may differ by 0.0005.
        const double r1 = std::hypot(x1 - cx, y1 - cy), r2 = std::hypot(x2 - cx, y2 - cy);
        if (r1 <= 0 || std::fabs(r1 - r2) > 1e-6 * std::max(1.0, r1)) {
            m_error = "the arc's ends are not on one circle around its centre";
            return 0;
        }
        return Add("ARC " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " " + Num(cx) + " " + Num(cy) +
                   (dir > 0 ? " CCW" : " CW"));
    }
    int AddCircle(double cx, double cy, double r) override {
        Call("Spo.AddCircle " + Num(cx) + " " + Num(cy) + " " + Num(r));
        // Written as a negation so that a NaN radius is refused along with zero and negative ones.
        if (!(r > 0)) {
            m_error = "a circle needs a positive radius";
            return 0;
        }
        return Add("CIRCLE " + Num(cx) + " " + Num(cy) + " " + Num(r));
    }
    int CreateSpo(const char* path, const char* part) override {
        Call("Spo.CreateSpo " + Text(path) + " " + Text(part));
        // Checked before anything is written, so an empty contour leaves an existing file at the
        // path untouched.
        if (m_items.empty()) {
            m_error = "the contour is empty";
            return 0;
        }
        std::string t = "SPO 1\nPART " + std::string(part ? part : "") + "\nUNIT " + m_unit + "\nCOUNT " +
                        std::to_string(m_items.size()) + "\n";
        for (const std::string& i : m_items) t += i + "\n";
        t += "END\n";
        std::string error;
        if (!Write(path ? path : "", t, error)) {
            m_error = "the SPO file could not be written: " + error;
            return 0;
        }
        return 1;
    }
    const char* GetLastErrorMsg() override {
        Call("Spo.GetLastErrorMsg");
        return m_error.c_str();
    }
    void SetUnitText(const char* unit) override {
        Call("Spo.SetUnitText " + Text(unit));
        // Keeps the first four characters: "METRIC" becomes "METR". Null gives an empty unit.
        m_unit = unit ? std::string(unit).substr(0, 4) : "";
    }
    const char* GetUnitText() override { return m_unit.c_str(); }

private:
    int Add(std::string item) {
        m_items.push_back(std::move(item));
        return 1;
    }
    std::vector<std::string> m_items;
    std::string m_unit = "METR";
    std::string m_error;
};

}  // namespace
}  // namespace punchgen

// The caller owns the object; the base's virtual destructor lets it be deleted through the
// returned pointer.
PUNCHGEN_API punchgen::CGmtGenerator* PunchGenNewGmt() { return new punchgen::Gmt; }
PUNCHGEN_API punchgen::CSpoGenerator* PunchGenNewSpo() { return new punchgen::Spo; }
// The pointer is into the live log, so the next logged call or a clear can invalidate it.
PUNCHGEN_API const char* PunchGenCallLog() { return punchgen::Log().c_str(); }
PUNCHGEN_API void PunchGenClearLog() { punchgen::Log().clear(); }

// CheckIssue: the issue the automatic unfold is stopped at: its code and
// severity, the string-table block of its message, the resolutions the
// Errors dialog offers and those a trial may preview, up to ten elements it
// is about, the edge ends it marks, the flange it concerns and the element
// the user selected. Records are read on demand from pcerror.dat, a file of
// fixed-length text records (one per code) in the check folder.
#pragma once

#include <cstdint>
#include <string>

#include "apps/sheetsolver/model/EntityRef.h"

class Box3d;
class Point3d;

class CheckIssue {
public:
    // Resolution bits of the issue and of the resolution mode.
    enum : int {
        kContinue = 1, kClose = 2, kDelete = 4, kAdd = 8, kReplace = 16, kConnect = 32, kModify = 64,
        kIgnore = 128, kSelectNearest = 256, kSelectAny = 512, kResolveOkay = 1024, kResume = 2048
    };
    static constexpr int kMaxElements = 10;

    explicit CheckIssue(const std::string& path);
    CheckIssue(const CheckIssue&) = delete;
    CheckIssue& operator=(const CheckIssue&) = delete;

    // Reads the record of code. 1 when it was found, its code matches and
    // its resolution list is valid; fills the code, message id and both
    // resolution sets and, when asked, the bit of the first resolution
    // listed (2 when that number has no bit). 0 leaves the code set and the
    // message id 0, so the failure can still be shown with its code.
    int Load(int code, int* firstResolution = nullptr);
    // Why the last Load failed (empty after a success).
    const std::string& LoadError() const { return loadError_; }

    // The bit of a resolution number of pcerror.dat, 0 for none.
    static int ResolutionBit(int number);
    // The title of a message block ("1%s Error %d: Duplicated Geometry"): the
    // leading digit counts the description lines, %s takes the severity and
    // %d the code. A title with any other conversion (or a second %s or %d)
    // is not formatted: it is returned as it stands and 0 is the result.
    static int FormatTitle(const std::string& text, int code, std::string* title, int* lines);
    // "Minor", "Serious" or "Critical" by the code.
    static const char* Severity(int code);

    const std::string& Path() const { return path_; }
    int ReportCount() const { return reportCount_; }
    void SetReportCount(int n) { reportCount_ = n; }
    void CountReport() { ++reportCount_; }
    int Code() const { return code_; }
    void SetCode(int code) { code_ = code; }
    int MessageId() const { return messageId_; }
    int DefaultResolutions() const { return defaults_; }
    void SetDefaultResolutions(int bits) { defaults_ = bits; }
    int HasDefault(int bits) const { return defaults_ & bits; }
    int OfferedResolutions() const { return offered_; }
    void SetOfferedResolutions(int bits) { offered_ = bits; }
    int Offers(int bits) const { return offered_ & bits; }

    // A null reference empties the list; 0 when ten elements are held.
    int AddElement(EntityRef ref);
    int ElementCount() const { return elementCount_; }
    // Element i (1-based), null outside 1..count.
    EntityRef* Element(int i);
    void ClearElements() { elementCount_ = 0; }

    void SetMarkerPoints(Point3d* two) { markers_ = two; }
    // Marker i (1 or 2), null otherwise and for code 2016.
    const Point3d* MarkerPoint(int i) const;
    void SetClassCounts(std::int32_t* five) { classCounts_ = five; }
    const std::int32_t* ClassCounts() const { return classCounts_; }
    void SetFlangeId(std::int32_t id) { flangeId_ = id; }
    std::int32_t FlangeId() const { return flangeId_; }
    void SetBox(Box3d* box) { box_ = box; }
    // Null for code 2016.
    const Box3d* Box() const;
    void SetSelection(EntityRef ref) { selection_ = ref; }
    EntityRef Selection() const { return selection_; }
    // What the check found where it stopped, shown in place of the first
    // description line; empty for the tables' own text. Load clears it.
    void SetDetail(const std::string& text) { detail_ = text; }
    const std::string& Detail() const { return detail_; }

private:
    std::string path_;
    int reportCount_ = 0;
    int code_ = 0;
    int messageId_ = 0;
    int defaults_ = 0;
    int offered_ = 0;
    int elementCount_ = 0;
    EntityRef elements_[kMaxElements];
    Point3d* markers_ = nullptr;
    std::int32_t* classCounts_ = nullptr;
    std::int32_t flangeId_ = 0;
    Box3d* box_ = nullptr;
    EntityRef selection_;
    std::string loadError_;
    std::string detail_;
};

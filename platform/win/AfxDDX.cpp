/*
 * Moves values between a dialog's members and its controls and checks them, in one pass whose
 * direction is m_bSaveAndValidate. CWnd::UpdateData makes a CDataExchange on the stack and runs
 * the dialog's DoDataExchange, where the DDX functions prepare a control, then fill or read it,
 * and the DDV functions test the value just read. The exchange object remembers the control
 * prepared last, so a DDV call has to follow the DDX call of its own value directly, or the focus
 * lands on the wrong control. A refusal throws out of DoDataExchange, and UpdateData turns that
 * into FALSE; members stored before the refusal keep their new values.
 */
#include "platform/win/AfxDDX.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include "platform/core/Crt.h"
#include "platform/win/AfxApp.h"

namespace win {

namespace {
// Thrown by Fail and caught by UpdateData, as the class library's own
// exchange ends.
struct ExchangeFailed {};

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// The whole text has to be a number: " 12 " gives 12, while "12a" and an empty box fail and leave
// *out untouched.
bool ParseLongC(const std::string& text, long long* out) {
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno || !end || *end) return false;
    *out = v;
    return true;
}

bool ParseDoubleC(const std::string& text, double* out) {
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    std::size_t used = 0;
    double v = 0;
    // used is compared with the full length so that a number followed by other text is refused and
    // not cut short.
    if (!plat::ParseDouble(t, v, &used) || used != t.size()) return false;
    *out = v;
    return true;
}

std::string TextOf(CDataExchange* dx, int id) { return GetWindowTextString(::win::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id)); }
void SetText(CDataExchange* dx, int id, const std::string& s) {
    ::win::SetWindowText(::win::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id), s.c_str());
}

// Does not return, because Fail throws; callers rely on that and store the value on the next line
// without an else. The box comes first, so the focus is set after it has closed.
void Refuse(CDataExchange* dx, const std::string& message) {
    AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION | MB_OK);
    dx->Fail();
}

// The range test is made in long long, before the cast to T. For a BYTE, "256" is refused here,
// where a cast first would have stored 0.
template <class T>
void IntText(CDataExchange* dx, int id, T& value, long long lo, long long hi) {
    dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        SetText(dx, id, std::to_string(value));
        return;
    }
    long long v = 0;
    if (!ParseLongC(TextOf(dx, id), &v) || v < lo || v > hi) Refuse(dx, "Please enter an integer.");
    value = static_cast<T>(v);
}

// The callers pass the number of digits their type can hold faithfully. A float 0.1 widened to
// double is about 0.100000001; with FLT_DIG (6) it is written as "0.1".
std::string FormatReal(double v, int digits) { return plat::FormatC("%.*g", digits, v); }

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
    m_lastControl = ::win::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    m_editLast = false;
    return m_lastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND h = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag for controls that are not edit boxes.
    m_editLast = true;
    return h;
}

void CDataExchange::Fail() {
    // While filling, the focus stays where it is; only a refused input moves it.
    if (m_bSaveAndValidate && m_lastControl) {
        ::win::SetFocus(m_lastControl);
        // Selects the whole text, so that the user's next key replaces the refused input.
        if (m_editLast) ::win::SendMessage(m_lastControl, EM_SETSEL, 0, -1);
    }
    throw ExchangeFailed{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = CString(TextOf(dx, id));
    else
        SetText(dx, id, value.GetString());
}
void DDX_Text(CDataExchange* dx, int id, int& v) { IntText(dx, id, v, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* dx, int id, UINT& v) { IntText(dx, id, v, 0, UINT_MAX); }
void DDX_Text(CDataExchange* dx, int id, long& v) { IntText(dx, id, v, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* dx, int id, short& v) { IntText(dx, id, v, SHRT_MIN, SHRT_MAX); }
void DDX_Text(CDataExchange* dx, int id, BYTE& v) { IntText(dx, id, v, 0, 255); }

void DDX_Text(CDataExchange* dx, int id, double& value) {
    dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        SetText(dx, id, FormatReal(value, DBL_DIG));
        return;
    }
    double v = 0;
    if (!ParseDoubleC(TextOf(dx, id), &v)) Refuse(dx, "Please enter a number.");
    value = v;
}

void DDX_Text(CDataExchange* dx, int id, float& value) {
    dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        SetText(dx, id, FormatReal(value, FLT_DIG));
        return;
    }
    double v = 0;
    // The limits are tested on the double, since converting a value beyond FLT_MAX to float would
    // be undefined.
    if (!ParseDoubleC(TextOf(dx, id), &v) || v > FLT_MAX || v < -FLT_MAX) Refuse(dx, "Please enter a number.");
    value = static_cast<float>(v);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::win::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::win::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// Walks the controls that follow the first button in z-order and counts the radio buttons only.
// With radio, static, radio, the second button has index 1, not 2.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    // Stays -1 when the walk finds no checked button.
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND h = first; h; h = ::win::GetWindow(h, GW_HWNDNEXT)) {
        // WS_GROUP marks the start of the next group. The first button usually has the style
        // itself, hence the exception for it.
        if (h != first && (::win::GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        char cls[16] = {};
        ::win::GetClassName(h, cls, sizeof cls);
        // These low style bits mean something else for other classes, so the type counts only
        // together with the class name below.
        const DWORD type = static_cast<DWORD>(::win::GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK;
        if (std::string(cls) != "BUTTON" || (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (::win::SendMessage(h, BM_GETCHECK, 0, 0)) value = index;
        } else {
            ::win::SendMessage(h, BM_SETCHECK, index == value ? 1 : 0, 0);
        }
        ++index;
    }
}

namespace {
// Shared by both string exchanges; findMessage decides whether a list entry may match by its
// beginning or has to match whole.
void ComboString(CDataExchange* dx, int id, CString& value, UINT findMessage) {
    HWND h = dx->PrepareCtrl(id);
    // The low two bits hold the combo type: 1 simple, 2 drop-down, 3 drop-down list. The last has
    // no edit field, so its text is taken from the selected entry.
    const bool dropList = (::win::GetWindowLong(h, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
    if (dx->m_bSaveAndValidate) {
        if (dropList) {
            const int sel = static_cast<int>(::win::SendMessage(h, CB_GETCURSEL, 0, 0));
            std::string s;
            if (sel >= 0) {
                // One byte more than the length, for the NUL that CB_GETLBTEXT writes. An error
                // result of -1 is raised to 0, and the resize after the call cuts the string at
                // the NUL.
                s.resize(static_cast<std::size_t>(std::max<LRESULT>(0, ::win::SendMessage(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0))) + 1);
                ::win::SendMessage(h, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(s.data()));
                s.resize(std::strlen(s.c_str()));
            }
            value = CString(s);
        } else {
            value = CString(GetWindowTextString(h));
        }
        return;
    }
    // A start index of -1 searches from the first entry.
    const LRESULT i = ::win::SendMessage(h, findMessage, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    // A value that is not in the list still goes into the edit field; a drop-down list has none
    // and keeps its selection.
    if (i >= 0)
        ::win::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    else if (!dropList)
        ::win::SetWindowText(h, value.GetString());
}
}  // namespace

void DDX_CBString(CDataExchange* dx, int id, CString& value) { ComboString(dx, id, value, CB_FINDSTRING); }
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) { ComboString(dx, id, value, CB_FINDSTRINGEXACT); }

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::win::SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        ::win::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::win::SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        ::win::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // UpdateData runs the exchange many times, but a control can be tied only once. The early
    // return also leaves the previously prepared control as the last one.
    if (control.m_hWnd) return;
    HWND h = dx->PrepareCtrl(id);
    // Fails without a message box: the cause is the dialog's layout and not something the user
    // typed.
    if (!h || !control.SubclassWindow(h)) dx->Fail();
}

void DDV_MinMaxInt(CDataExchange* dx, int v, int lo, int hi) { DDV_MinMaxLong(dx, v, lo, hi); }
void DDV_MinMaxLong(CDataExchange* dx, long v, long lo, long hi) {
    // Checks pass while the controls are being filled, so a member that starts out of range does
    // not stop the dialog from opening.
    if (!dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
    Refuse(dx, plat::FormatC("Please enter an integer between %ld and %ld.", lo, hi));
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT v, UINT lo, UINT hi) {
    if (!dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
    Refuse(dx, plat::FormatC("Please enter an integer between %u and %u.", lo, hi));
}
void DDV_MinMaxDouble(CDataExchange* dx, double v, double lo, double hi) {
    // Written as "inside the range" so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
    Refuse(dx, "Please enter a number between " + FormatReal(lo, DBL_DIG) + " and " + FormatReal(hi, DBL_DIG) + ".");
}
void DDV_MinMaxFloat(CDataExchange* dx, float v, float lo, float hi) {
    if (!dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
    Refuse(dx, "Please enter a number between " + FormatReal(lo, FLT_DIG) + " and " + FormatReal(hi, FLT_DIG) + ".");
}
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
    // A length equal to count is accepted.
    if (!dx->m_bSaveAndValidate || value.GetLength() <= count) return;
    Refuse(dx, plat::FormatC("Please enter no more than %d characters.", count));
}

// ---- CWnd's side ----

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const ExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

}  // namespace win

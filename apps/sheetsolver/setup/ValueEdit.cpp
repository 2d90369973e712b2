// ValueEdit: the field's state machine, the number scan with its digit
// limits, the reformatting of SetDigitLimits and the field messages.
#include "apps/sheetsolver/setup/ValueEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/window/DialogWindow.h"
#include "lib/window/MessBox.h"
#include "lib/window/ResString.h"
#include "platform/core/Resources.h"

namespace {

const plat::StringEntry kStrings[] = {
    {6201, "Error!"},
    {6202, "Invalid Input.\nField can not be empty!"},
    {6203, "Character \" %c \" is forbidden for the edited field."},
    {6204, "This field expects a string of characters."},
    {6205, "This field expects a signed floating point number with an exponent portion. See your manual for "
           "details."},
    {6206, "This field expects a signed decimal number"},
    {6207, "This field expects a signed integer"},
    {6208, "This field expects a positive floating point number with an exponent portion. See your manual for "
           "details."},
    {6209, "This field expects a positive decimal number."},
    {6210, "This field expects a positive integer."},
    {6211, "This field expects a string of up to %d characters."},
    {6212, "This field expects a signed floating point number with an exponent in the following format: "
           "[+][-]%dd[.%dd][e[+][-]%dd]. See your manual for details."},
    {6213, "This field expects a signed decimal number with up to %d digits to the left of the decimal point and "
           "up to %d digits to the right of the decimal point."},
    {6214, "This field expects a signed integer with up to %d digits"},
    {6215, "This field expects a positive floating point number with an exponent in the following format: "
           "%dd[.%dd][e[+][-]%dd]. See your manual for details."},
    {6216, "This field expects a positive decimal number with up to %d digits to the left of the decimal point "
           "and up to %d digits to the right of the decimal point."},
    {6217, "This field expects a positive integer with up to %d digits."},
};
const plat::StringTableRegistrar kRegistrar("", kStrings);

constexpr std::uint32_t kCaption = 6201;
constexpr std::uint32_t kEmptyField = 6202;
constexpr std::uint32_t kForbiddenChar = 6203;
// By kind 0-6.
constexpr std::uint32_t kBadText[] = {6210, 6209, 6208, 6207, 6206, 6205, 6204};
// Indexed like kBadText. Entry k must hold as many %d places as ShowInputError passes for kind k:
// one for 0, 3 and 6, two for 1 and 4, three for 2 and 5.
constexpr std::uint32_t kLimitText[] = {6217, 6216, 6215, 6214, 6213, 6212, 6211};

constexpr std::uint32_t kHandIcon = 0x10;
constexpr std::int32_t kLengthCap = 32767;

bool SignAllowed(int kind) { return kind >= 3 && kind <= 5; }
bool PointAllowed(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 5; }
bool ExponentAllowed(int kind) { return kind == 2 || kind == 5; }
bool IsStringKind(int kind) { return kind == 6 || kind == 7; }

void ShowBox(const char* text) {
    const ResString caption(kCaption, 260);
    MessBox box(caption.Text(), text, nullptr);
    box.SetType(kHandIcon);
    box.Show();
}

}  // namespace

// Result of one pass over a text. length counts each character, bad ones included; point and
// exponent are set only by characters accepted in their place.
struct ValueEdit::Scan {
    bool bad = false;
    int length = 0;
    int point = -1;     // position of ".", -1 when none
    int exponent = -1;  // position of "E" or "e", -1 when none
};

// INT32_MIN is picked out before std::abs, whose result for it would not fit an int.
ValueEdit::ValueEdit(DialogWindow* dialog, std::int32_t id, std::int32_t kind, std::int32_t length)
    : SingleLineEdit(dialog, id),
      dialog_(dialog),
      kind_(kind),
      mode_(length > 0 ? 1 : 0),
      // Capped at a single-line edit's usual limit: the field keeps buffers
      // of this size.
      maxLength_(length == INT32_MIN ? kLengthCap : std::min(std::abs(length), kLengthCap)) {
    // With each limit at the full length no text can exceed one, so the limits refuse nothing
    // until SetDigitLimits lowers them.
    maxIntegerDigits_ = maxFractionDigits_ = maxExponentDigits_ = maxLength_;
    position_ = GetPos();
    size_ = Size();
    // One more for the terminator, and zeroed, so a put-back before any accepted text empties the
    // field.
    accepted_ = new char[static_cast<std::size_t>(maxLength_) + 1]();
    LimitText(maxLength_);
}

ValueEdit::~ValueEdit() {
    delete[] forbidden_;
    delete[] accepted_;
}

// ---- checks ------------------------------------------------------------------------

ValueEdit::Scan ValueEdit::ScanNumber(const char* text) const {
    // The pass goes on after a bad character, so length covers the whole text. Unfinished numbers
    // such as "1." or "1e" pass where the kind allows the character, since the check runs while
    // the user types. For kind 2, "1.5e-3" gives point 1, exponent 3 and length 6; the minus is
    // good only because it directly follows the e.
    Scan s;
    for (int i = 0; text[i]; ++i, ++s.length) {
        const char c = text[i];
        bool good = false;
        if (c == '+' || c == '-')
            good = i == 0 ? SignAllowed(kind_) : ExponentAllowed(kind_) && s.exponent >= 0 && i == s.exponent + 1;
        else if (c == '.') {
            good = PointAllowed(kind_) && s.point < 0 && s.exponent < 0;
            if (good) s.point = i;
        } else if (c >= '0' && c <= '9')
            good = true;
        else if (c == 'E' || c == 'e') {
            good = ExponentAllowed(kind_) && s.exponent < 0 && (s.point < 0 || i > s.point);
            if (good) s.exponent = i;
        }
        if (!good) s.bad = true;
    }
    return s;
}

bool ValueEdit::WithinLimits(const Scan& s) const {
    // Works on positions, not on the number's value. "12.345" under limits 3 and 2 has its point
    // at 2, which fits, but 6 - 2 - 1 = 3 fraction digits, so it fails.
    auto decimal = [&] {
        if (s.point < 0) return s.length <= maxIntegerDigits_;
        return s.point <= maxIntegerDigits_ && s.length - s.point - 1 <= maxFractionDigits_;
    };
    switch (kind_) {
    case 0:
    case 3: return s.length <= maxIntegerDigits_;
    case 1:
    case 4: return decimal();
    case 2:
    case 5:
        if (s.exponent > 0) {
            const int after = s.length - s.exponent - 1;
            if (s.point < 0) return s.exponent <= maxIntegerDigits_ && after <= maxExponentDigits_;
            return s.point <= maxIntegerDigits_ && s.exponent - s.point - 1 <= maxFractionDigits_ &&
                   after <= maxExponentDigits_;
        }
        return decimal();
    default: return true;
    }
}

void ValueEdit::PutBack() {
    // Read before SetText, which replaces the text the selection refers to. After an x typed
    // behind "12" the caret is at 3, so it goes back to 2. The caller must have set state 1, 6 or
    // 7, since SetText notifies from in here and state 0 would start a full check.
    const TextRange selection = GetSelection();
    SetText(accepted_);
    const std::int32_t caret = std::max(0, selection.End() - 1);
    SetSelection(TextRange(caret, caret));
    SetFocus();
}

// Only states 0 and 1 get past this switch to the check. A finished check or a reformatting is
// first stepped back towards 0, and while a message is up the nested call returns with the state
// untouched.
std::int32_t ValueEdit::Validate() {
    switch (state_) {
    case 2: state_ = 3; return 3;
    case 3:
    case 4:
    case 5: state_ = 0; return 0;
    case 6:
    case 7: return state_;
    default: break;
    }
    std::string text(static_cast<std::size_t>(maxLength_) + 1, '\0');
    text.resize(static_cast<std::size_t>(std::max(0, GetText(text.data(), maxLength_ + 1))));

    if (IsStringKind(kind_)) {
        // A fixed text is only ever put back.
        if (kind_ == 7 && state_ != 1) {
            if (!text.empty() && mode_ == 2) mode_ = 0;
            // Set before SetText, whose notification comes back here: state 1 skips this branch,
            // while state 0 would put the text back again without end.
            state_ = 1;
            SetText(accepted_);
            SetFocus();
            state_ = 3;
            return 3;
        }
        if (text.empty()) {
            // Mode 2 marks a tracked field as empty for CheckNotEmpty; mode 1 stays as it is.
            if (mode_ == 0) mode_ = 2;
            accepted_[0] = '\0';
            state_ = 5;
            return 5;
        }
        if (mode_ == 2) mode_ = 0;
        const std::int32_t at = FindForbidden(text.c_str());
        if (at < 0) {
            std::memcpy(accepted_, text.c_str(), text.size() + 1);
            state_ = 4;
            return 4;
        }
        const ResString format(kForbiddenChar, 260);
        char message[300];
        std::snprintf(message, sizeof message, format.Text(), text[static_cast<std::size_t>(at)]);
        ShowBox(message);
        // The put-back's own notification then runs as a check of the accepted text and ends in 4
        // or 5, so state 3 is set only after it.
        state_ = 1;
        PutBack();
        state_ = 3;
        return 3;
    }

    const Scan s = ScanNumber(text.c_str());
    if (!s.bad && s.length == 0) {
        if (mode_ == 0) mode_ = 2;
        accepted_[0] = '\0';
        state_ = 5;
        return 5;
    }
    if (mode_ == 2) mode_ = 0;
    // Limits are skipped for bad text, which is refused anyway, and in state 1, so a first or
    // restored text passes even when it is longer than a limit.
    const bool fits = s.bad || state_ == 1 || WithinLimits(s);
    if (!s.bad && fits) {
        std::memcpy(accepted_, text.c_str(), text.size() + 1);
        state_ = 4;
        return 4;
    }
    // Must precede PutBack: it leaves state 6 or 7, in which the put-back's notification returns
    // at once. Typing a second point after "1.2" shows the bad-text message, restores "1.2" and
    // ends in 3.
    ShowInputError(s.bad ? 1 : 0);
    PutBack();
    state_ = 3;
    return 3;
}

// After an accepted change the state is 4: the first pass brings it to 0, the second checks the
// new text. From 2 it takes three passes, hence the bound. A nested call in state 6 or 7 returns
// after one.
std::int32_t ValueEdit::ValidateChange() {
    // At most 2 -> 3 -> 0 before the check.
    for (int i = 0; i < 3; ++i) {
        const std::int32_t before = state_;
        const std::int32_t after = Validate();
        if (before < 2 || before > 5) return after;  // checked, or a message is up
    }
    return state_;
}

std::int32_t ValueEdit::ShowInputError(std::int32_t hasText) {
    if (kind_ < 0 || kind_ > 6) return state_;  // a fixed text has no messages
    const std::size_t k = static_cast<std::size_t>(kind_);
    char message[400];
    if (hasText) {
        state_ = 6;
        const ResString text(kBadText[k], 260);
        std::snprintf(message, sizeof message, "%s", text.Text());
    } else {
        state_ = 7;
        const ResString format(kLimitText[k], 260);
        // Each message names its own limits, in this order.
        if (kind_ == 1 || kind_ == 4)
            std::snprintf(message, sizeof message, format.Text(), maxIntegerDigits_, maxFractionDigits_);
        else if (kind_ == 2 || kind_ == 5)
            std::snprintf(message, sizeof message, format.Text(), maxIntegerDigits_, maxFractionDigits_,
                          maxExponentDigits_);
        else
            std::snprintf(message, sizeof message, format.Text(), maxIntegerDigits_);
    }
    ShowBox(message);
    return state_;
}

// ---- forbidden characters ----------------------------------------------------------

std::int32_t ValueEdit::FindForbidden(const char* text) const {
    if (!forbidden_ || !text || !*text) return -1;
    for (std::int32_t i = 0; text[i]; ++i)
        if (std::strchr(forbidden_, text[i])) return i;
    return -1;
}

void ValueEdit::SetForbidden(const char* characters) {
    delete[] forbidden_;
    forbidden_ = nullptr;
    if (!characters || !*characters) return;
    const std::size_t n = std::strlen(characters);
    forbidden_ = new char[n + 1];
    std::memcpy(forbidden_, characters, n + 1);
    // Filtered in place, as out never runs ahead of in. "a,b" with the comma forbidden becomes
    // "ab".
    char* out = accepted_;
    for (const char* in = accepted_; *in; ++in)
        if (!std::strchr(forbidden_, *in)) *out++ = *in;
    *out = '\0';
    // State 1 lets a fixed text be set without Validate putting it back, and skips the digit
    // limits for the notification.
    state_ = 1;
    SetText(accepted_);
}

// ---- digit limits --------------------------------------------------------------------

std::int32_t ValueEdit::SetDigitLimits(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (a > 0) maxIntegerDigits_ = std::min(a, maxLength_);
    if (b >= 0) maxFractionDigits_ = std::min(b, maxLength_);
    if (c >= 0) maxExponentDigits_ = std::min(c, maxLength_);
    switch (state_) {
    // A finished check is only settled here, as in Validate; the accepted text is not cut, and the
    // new limits act from the next check on.
    case 3:
    case 4:
    case 5: state_ = 0; return 0;
    case 6:
    case 7: return state_;
    default: break;
    }
    if (IsStringKind(kind_) || mode_ == 2) {
        state_ = 2;
        return 2;
    }
    const Scan s = ScanNumber(accepted_);
    if (s.bad) return ShowInputError(0);

    const std::string old = accepted_;
    const std::size_t len = old.size();
    const std::size_t intEnd = s.point >= 0 ? std::size_t(s.point) : s.exponent >= 0 ? std::size_t(s.exponent) : len;
    std::string integer = old.substr(0, intEnd);
    // Too long an integer part loses characters from its front: "12345" under a limit of 3 becomes
    // "345".
    if (integer.size() > std::size_t(maxIntegerDigits_)) integer.erase(0, integer.size() - std::size_t(maxIntegerDigits_));

    std::string result = integer;
    if (s.point >= 0) {
        const std::size_t fracEnd = s.exponent >= 0 ? std::size_t(s.exponent) : len;
        std::string fraction = old.substr(std::size_t(s.point) + 1, fracEnd - std::size_t(s.point) - 1);
        bool roundUp = false;
        if (fraction.size() > std::size_t(maxFractionDigits_)) {
            // The first dropped digit decides: "1.256" cut to two places has a 6 there and becomes
            // "1.26". With a limit of 0 the point stays, so "1.6" becomes "2.".
            roundUp = fraction[std::size_t(maxFractionDigits_)] >= '5';
            fraction.resize(std::size_t(maxFractionDigits_));
        }
        result += '.';
        result += fraction;
        if (roundUp) {
            // Carry from the last kept digit leftwards over nines, past the
            // point; a carry out of the front puts a 1 there (after a sign).
            std::size_t i = result.size();
            bool carry = true;
            // "9.96" cut to one place starts as "9.9": both nines turn to 0 and the carry is still
            // set at the end, giving "10.0". In "-9.9" the walk meets the sign, and the 1 goes
            // behind it.
            while (carry && i > 0) {
                char& ch = result[--i];
                if (ch == '.') continue;
                if (ch == '9') {
                    ch = '0';
                } else if (ch >= '0' && ch <= '8') {
                    ++ch;
                    carry = false;
                } else {
                    result.insert(i + 1, 1, '1');
                    carry = false;
                }
            }
            if (carry) result.insert(0, 1, '1');
        }
    }
    if (s.exponent >= 0) {
        std::string tail = old.substr(std::size_t(s.exponent) + 1);
        if (tail.size() > std::size_t(maxExponentDigits_)) tail.resize(std::size_t(maxExponentDigits_));
        result += old[std::size_t(s.exponent)];
        result += tail;
    }
    if (result != old) {
        // A carry can make the text one longer than the field holds.
        if (result.size() > std::size_t(maxLength_)) result.resize(std::size_t(maxLength_));
        std::memcpy(accepted_, result.c_str(), result.size() + 1);
        SetText(accepted_);
        // Set after SetText, because the check its notification starts would overwrite the state.
        state_ = 2;
    }
    return state_;
}

// ---- hit test and emptiness ------------------------------------------------------------

std::int32_t ValueEdit::HitTest(const IntPoint& point, std::int32_t activate) {
    const bool hit = point.X() >= position_.X() && point.X() <= position_.X() + size_.Width() &&
                     point.Y() >= position_.Y() && point.Y() <= position_.Y() + size_.Height();
    if (!hit) return 0;
    if (activate) {
        // Also reopens a field locked by CheckNotEmpty, and turns on the tracking of emptiness for
        // one built in mode 1.
        mode_ = 0;
        Enable();
        SetFocus();
    }
    return 1;
}

std::int32_t ValueEdit::CheckNotEmpty(std::int32_t nextId, std::int32_t lock) {
    if (mode_ == 1) return 1;
    // Mode 2 comes from the last check in Validate. Naming the field itself as nextId does not
    // count as leaving it, so it may stay empty.
    if (mode_ == 2 && nextId != ControlId()) {
        if (nextId == 0) return 0;
        const ResString text(kEmptyField, 260);
        ShowBox(text.Text());
        SetFocus();
        return 0;
    }
    if (lock) {
        mode_ = 1;
        Disable();
    }
    return ControlId();
}

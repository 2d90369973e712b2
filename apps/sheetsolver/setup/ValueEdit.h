// ValueEdit: the validated single-line edit field of SheetSolver's value
// dialogs. The owning dialog routes each changed-text notification of the
// field to Validate; the field checks the text against its kind, keeps the
// last text that passed and, when a check fails, shows the kind's message,
// puts the accepted text back and returns caret and focus to the field.
//
// Kinds: 0 positive integer, 1 positive decimal, 2 positive floating point
// with exponent, 3 signed integer, 4 signed decimal, 5 signed floating
// point with exponent, 6 string, 7 fixed text.
//
// States: 0 idle, 1 restoring (also after construction; checks without the
// digit limits), 2 reformatted by SetDigitLimits, 3 text put back, 4 text
// accepted, 5 empty text accepted, 6 bad-text message up, 7 digit-limit
// message up. A check ends in 3, 4 or 5 and the next Validate only returns
// the field to 0. The field's own text changes (a put-back) notify while
// it is in state 1, 6 or 7, from inside the call that makes them.
#pragma once

#include <cstdint>

#include "lib/window/Edit.h"
#include "lib/window/IntPair.h"

class DialogWindow;

class ValueEdit : public SingleLineEdit {
public:
    // length > 0: emptiness not tracked (mode 1); length <= 0: tracked
    // (mode 0). |length| is the text limit of the control.
    ValueEdit(DialogWindow* dialog, std::int32_t id, std::int32_t kind, std::int32_t length);
    ~ValueEdit() override;
    ValueEdit(const ValueEdit&) = delete;
    ValueEdit& operator=(const ValueEdit&) = delete;

    // The new state.
    std::int32_t Validate();
    // What a dialog calls for a change notification of the field. Each
    // change notifies once here, so the call after a check would let that
    // change pass unchecked; this settles the finished check (and a
    // reformatting) first and then checks the change. The new state.
    std::int32_t ValidateChange();
    // Shows the bad-text (hasText set, state 6) or digit-limit (state 7)
    // message of the kind in an unowned box; the new state.
    std::int32_t ShowInputError(std::int32_t hasText);
    // Position of the first forbidden character of text; -1 when there is no
    // forbidden set, no text or none is forbidden.
    std::int32_t FindForbidden(const char* text) const;
    // Null or empty clears the set; otherwise the accepted text loses the
    // forbidden characters and is put into the control.
    void SetForbidden(const char* characters);
    // a > 0, b >= 0, c >= 0 set the integer, fraction and exponent limits
    // (at most the length); the accepted text is cut (and its fraction
    // rounded) to fit. The new state.
    std::int32_t SetDigitLimits(std::int32_t a, std::int32_t b, std::int32_t c);
    // 1 when the point (library coordinates) lies in the rectangle the
    // control had when the field was built; with activate, a hit opens the
    // field (mode 0, enabled, focused).
    std::int32_t HitTest(const IntPoint& point, std::int32_t activate);
    // 1 for a field in mode 1; 0 for a tracked empty field when another
    // control is asked for (with the 6202 box unless nextId is 0); else the
    // field's id, locking the field (mode 1, disabled) when lock is set.
    std::int32_t CheckNotEmpty(std::int32_t nextId, std::int32_t lock);
    std::int32_t IsOpenWithText() const { return mode_ == 0 ? 1 : 0; }

    std::int32_t Kind() const { return kind_; }
    std::int32_t Mode() const { return mode_; }
    std::int32_t State() const { return state_; }
    const char* AcceptedText() const { return accepted_; }
    std::int32_t MaxLength() const { return maxLength_; }

private:
    struct Scan;
    Scan ScanNumber(const char* text) const;
    bool WithinLimits(const Scan& s) const;
    // Puts the accepted text back with the caret one before the end of the
    // selection the user had.
    void PutBack();

    DialogWindow* dialog_;
    std::int32_t kind_;
    std::int32_t mode_;
    std::int32_t state_ = 1;
    std::int32_t maxIntegerDigits_;
    std::int32_t maxFractionDigits_;
    std::int32_t maxExponentDigits_;
    IntPoint position_;
    Extent size_;
    char* forbidden_ = nullptr;
    char* accepted_;
    std::int32_t maxLength_;
};

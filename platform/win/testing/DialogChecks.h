// Checks of a program's dialog on the desktop beyond its four answers
// (AnswerDialog): the drop-down list beside its Cancel button opened and
// closed with Esc, and a message box the dialog raises answered with its
// button. Each leaves the dialog on the screen, then ends it with Esc; what
// went wrong is added to faults.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testing/Desktop.h"

namespace xtest {

// The dialog that `input` opens (keys, a pick in a view), once it shows its
// buttons and holds still (the name field has the focus by then); its
// place read again. The pointer is kept off it (a hovered button is drawn
// otherwise).
inline std::optional<TopWindow> OpenSettledDialog(const Desktop& desktop, Program& program,
                                                  const std::function<void()>& input) {
    desktop.MoveMouse(2, desktop.Grab().height - 2);
    const std::vector<TopWindow> before = desktop.Windows();
    input();
    desktop.MoveMouse(2, desktop.Grab().height - 2);
    std::optional<TopWindow> dlg = WaitNewWindow(desktop, program.Pid(), before, 5000);
    if (!dlg) return std::nullopt;
    WaitButtons(desktop, *dlg);
    const Rect area{dlg->x, dlg->y, dlg->x + dlg->width, dlg->y + dlg->height};
    std::vector<std::uint32_t> last;
    WaitFor(
        [&] {
            const ScreenImage shot = desktop.Grab();
            std::vector<std::uint32_t> now;
            for (int y = std::max(0, area.top); y < area.bottom && y < shot.height; ++y)
                for (int x = std::max(0, area.left); x < area.right && x < shot.width; ++x)
                    now.push_back(shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                                              static_cast<std::size_t>(x)]);
            const bool still = !now.empty() && now == last;
            last = std::move(now);
            return still;
        },
        3000);
    return dlg;
}

// The same for a dialog opened by keys (one chord a step).
inline std::optional<TopWindow> OpenSettledDialog(const Desktop& desktop, Program& program,
                                                  const std::vector<std::string>& openKeys) {
    return OpenSettledDialog(desktop, program, [&] { PressSteps(desktop, openKeys); });
}

// Esc to a dialog that must still be up; it must be gone after it.
inline void EndWithEscape(const Desktop& desktop, Program& program, const TopWindow& dlg, const std::string& what,
                          std::vector<std::string>& faults) {
    const auto shown = [&] {
        for (const TopWindow& w : desktop.Windows())
            if (w.id == dlg.id && w.mapped) return true;
        return false;
    };
    if (!shown()) return;
    desktop.Key("Escape");
    if (!WaitFor([&] { return !shown(); }, 5000)) {
        faults.push_back(what + ": Esc left the dialog open");
        desktop.Key("alt+F4");
        WaitFor([&] { return !shown(); }, 3000);
    }
    if (!program.Running()) faults.push_back(what + ": the program ended with the dialog");
}

// The drop-down list left of the dialog's Cancel button (a file dialog's
// files-of-type list, on Cancel's row) opened by a click and closed with
// Esc: the list goes and the dialog stays.
inline void DropDownClosedWithEsc(const Desktop& desktop, Program& program, const std::string& name,
                                  const std::vector<std::string>& openKeys, std::vector<std::string>& faults) {
    const std::string what = name + ", its drop-down list";
    auto dlg = OpenSettledDialog(desktop, program, openKeys);
    if (!dlg) {
        faults.push_back(what + ": no dialog opened");
        return;
    }
    const std::vector<Rect> buttons = WaitButtons(desktop, *dlg);
    if (buttons.size() < 2) {
        faults.push_back(what + ": no Cancel button found");
        EndWithEscape(desktop, program, *dlg, what, faults);
        return;
    }
    // Cancel: the lowest button of the right column.
    Rect cancel = buttons.front();
    for (const Rect& b : buttons)
        if (b.left >= cancel.left - 4 && b.top > cancel.top) cancel = b;
    const std::size_t popupsBefore = desktop.Popups().size();
    desktop.Click(cancel.left - 22, cancel.CenterY());
    if (!WaitFor([&] { return desktop.Popups().size() > popupsBefore; }, 3000)) {
        faults.push_back(what + ": a click on it opened no list");
    } else {
        desktop.Key("Escape");
        if (!WaitFor([&] { return desktop.Popups().size() <= popupsBefore; }, 3000))
            faults.push_back(what + ": Esc left the list open");
        // The dialog must outlast the key that closed its list.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!desktop.Find(dlg->title, program.Pid())) {
            faults.push_back(what + ": Esc on the open list closed the whole dialog");
            return;
        }
    }
    EndWithEscape(desktop, program, *dlg, what, faults);
}

// `typed` put into the dialog's focused name field, then Return: the
// program's message box comes up over the dialog, a click on its button
// `button` (left to right; below 0 from the end) closes the box only, and
// the dialog is still there, answering Esc.
inline void BoxFromDialogAnswered(const Desktop& desktop, Program& program, const std::string& name,
                                  const std::vector<std::string>& openKeys, const std::string& typed,
                                  std::vector<std::string>& faults, int button = 0) {
    const std::string what = name + ", the box for \"" + typed + "\"";
    auto dlg = OpenSettledDialog(desktop, program, openKeys);
    if (!dlg) {
        faults.push_back(what + ": no dialog opened");
        return;
    }
    const std::vector<TopWindow> before = desktop.Windows();
    desktop.Key("ctrl+a");
    desktop.Type(typed);
    desktop.Key("Return");
    std::optional<TopWindow> box = WaitNewWindow(desktop, program.Pid(), before, 5000);
    if (!box) {
        faults.push_back(what + ": no message box came up");
        EndWithEscape(desktop, program, *dlg, what, faults);
        return;
    }
    const auto boxShown = [&] {
        for (const TopWindow& w : desktop.Windows())
            if (w.id == box->id && w.mapped) return true;
        return false;
    };
    // The manager may still move the box when its buttons are first seen:
    // a click that missed is tried again where the box is then. A box that
    // ignores its button stays through all tries.
    bool gone = false;
    for (int tries = 0; tries < 3 && !gone; ++tries) {
        std::vector<Rect> buttons = WaitButtons(desktop, *box);
        if (buttons.empty()) {
            SavePng(desktop.Grab(), "box-from-dialog.png");
            faults.push_back(what + ": no button found in \"" + box->title + "\"");
            break;
        }
        int i = button < 0 ? button + static_cast<int>(buttons.size()) : button;
        i = std::clamp(i, 0, static_cast<int>(buttons.size()) - 1);
        desktop.Click(buttons[static_cast<std::size_t>(i)].CenterX(), buttons[static_cast<std::size_t>(i)].CenterY());
        gone = WaitFor([&] { return !boxShown(); }, 2000);
    }
    if (!gone) {
        faults.push_back(what + ": its button left \"" + box->title + "\" on the screen");
        desktop.Key("alt+F4");
        WaitFor([&] { return !boxShown(); }, 3000);
    }
    if (!program.Running()) {
        faults.push_back(what + ": the program ended");
        return;
    }
    bool dialogShown = false;
    for (const TopWindow& w : desktop.Windows()) dialogShown = dialogShown || (w.id == dlg->id && w.mapped);
    if (!dialogShown) {
        faults.push_back(what + ": answering the box closed the dialog too");
        return;
    }
    EndWithEscape(desktop, program, *dlg, what, faults);
}

// A message box of the program that is up over its owner (a dialog or a
// main window; `before`: the windows before the box came): the user clicks
// the owner beside the box, as one does who reaches for the owner's field.
// The box must stay in front of it, take the keys and be answered: with
// Return, or with a click on its button `button` (left to right; below 0
// from the end). No second box may come up. True when the box is gone.
inline bool AnswerBoxAfterClickingItsOwner(const Desktop& desktop, Program& program, const std::string& what,
                                           const TopWindow& owner, TopWindow box, const std::vector<TopWindow>& before,
                                           std::vector<std::string>& faults, std::optional<int> button = std::nullopt) {
    WaitButtons(desktop, box);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const TopWindow& w : desktop.Windows())
        if (w.id == box.id) box = w;
    const Rect boxFrame{box.x - box.frameLeft, box.y - box.frameTop, box.x + box.width + box.frameRight,
                        box.y + box.height + box.frameBottom};
    const ScreenImage withBox = desktop.Grab();
    // A point of the owner's client area the box does not cover.
    std::optional<std::pair<int, int>> beside;
    for (const auto& [x, y] : {std::pair{owner.x + 4, owner.y + 4}, std::pair{owner.x + owner.width - 5, owner.y + 4},
                               std::pair{owner.x + 4, owner.y + owner.height - 5},
                               std::pair{owner.x + owner.width - 5, owner.y + owner.height - 5}})
        if (x < boxFrame.left || x >= boxFrame.right || y < boxFrame.top || y >= boxFrame.bottom) {
            beside = std::pair{x, y};
            break;
        }
    const auto boxShown = [&] {
        for (const TopWindow& w : desktop.Windows())
            if (w.id == box.id && w.mapped) return true;
        return false;
    };
    if (!beside) {
        faults.push_back(what + ": the box covers its owner, there is nowhere to click");
    } else {
        desktop.Click(beside->first, beside->second);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // Only the box's caption may change (drawn active or not).
        const ScreenImage after = desktop.Grab();
        int changed = 0, all = 0;
        for (int y = std::max(0, boxFrame.top); y < boxFrame.bottom && y < after.height; ++y)
            for (int x = std::max(0, boxFrame.left); x < boxFrame.right && x < after.width; ++x, ++all)
                changed += withBox.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width) +
                                          static_cast<std::size_t>(x)] !=
                           after.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width) +
                                        static_cast<std::size_t>(x)];
        if (all && changed * 4 > all) {
            SavePng(after, "box-behind-owner.png");
            faults.push_back(what + ": the box went behind its owner (box-behind-owner.png)");
        }
    }
    if (!button) {
        desktop.Key("Return");
    } else {
        const std::vector<Rect> buttons = WaitButtons(desktop, box);
        if (buttons.empty()) {
            faults.push_back(what + ": no button found in \"" + box.title + "\"");
        } else {
            int i = *button < 0 ? *button + static_cast<int>(buttons.size()) : *button;
            i = std::clamp(i, 0, static_cast<int>(buttons.size()) - 1);
            desktop.Click(buttons[static_cast<std::size_t>(i)].CenterX(), buttons[static_cast<std::size_t>(i)].CenterY());
        }
    }
    bool gone = WaitFor([&] { return !boxShown(); }, 3000);
    if (!gone) {
        faults.push_back(what + ": " + (button ? "its button" : "Return") + " did not answer \"" + box.title + "\"");
        desktop.Key("alt+F4");
        gone = WaitFor([&] { return !boxShown(); }, 3000);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    int others = 0;
    for (const TopWindow& w : desktop.Windows()) {
        if (!w.mapped || w.pid != program.Pid() || !w.transient || w.id == owner.id || w.id == box.id) continue;
        bool old = false;
        for (const TopWindow& b : before) old = old || b.id == w.id;
        others += !old;
    }
    if (others > 0) {
        faults.push_back(what + ": " + std::to_string(others) + " more boxes came up");
        for (int i = 0; i < others; ++i) desktop.Key("Return");
    }
    if (!program.Running()) faults.push_back(what + ": the program ended");
    return gone;
}

// The same box, raised from a dialog by `typed` put into its focused name
// field (or the field `toField` moves to: {"alt+o"}) and Return; answered
// after a click on the dialog, the dialog stays and then answers Esc.
inline void BoxFromDialogAnsweredAfterClickingTheDialog(const Desktop& desktop, Program& program, const std::string& name,
                                                        const std::vector<std::string>& openKeys,
                                                        const std::string& typed, std::vector<std::string>& faults,
                                                        const std::vector<std::string>& toField = {}) {
    const std::string what = name + ", the box for \"" + typed + "\" after a click on the dialog";
    auto dlg = OpenSettledDialog(desktop, program, openKeys);
    if (!dlg) {
        faults.push_back(what + ": no dialog opened");
        return;
    }
    const std::vector<TopWindow> before = desktop.Windows();
    for (const std::string& k : toField) desktop.Key(k);
    desktop.Key("ctrl+a");
    desktop.Type(typed);
    desktop.Key("Return");
    std::optional<TopWindow> box = WaitNewWindow(desktop, program.Pid(), before, 5000);
    if (!box) {
        faults.push_back(what + ": no message box came up");
        EndWithEscape(desktop, program, *dlg, what, faults);
        return;
    }
    AnswerBoxAfterClickingItsOwner(desktop, program, what, *dlg, *box, before, faults);
    if (!program.Running()) return;
    bool dialogShown = false;
    for (const TopWindow& w : desktop.Windows()) dialogShown = dialogShown || (w.id == dlg->id && w.mapped);
    if (!dialogShown) {
        faults.push_back(what + ": answering the box closed the dialog too");
        return;
    }
    EndWithEscape(desktop, program, *dlg, what, faults);
}

// A box the program raises over its main window `owner` by keys (a menu's
// command: no help installed, a version box), answered after a click on
// the main window; the main window then takes keys again.
inline void BoxOfTheMainWindowAnsweredAfterClickingIt(const Desktop& desktop, Program& program, const std::string& name,
                                                      const TopWindow& owner, const std::vector<std::string>& openKeys,
                                                      std::vector<std::string>& faults,
                                                      std::optional<int> button = std::nullopt) {
    const std::string what = name + ", its box after a click on the main window";
    desktop.MoveMouse(2, desktop.Grab().height - 2);
    const std::vector<TopWindow> before = desktop.Windows();
    PressSteps(desktop, openKeys);
    std::optional<TopWindow> box = WaitNewWindow(desktop, program.Pid(), before, 5000);
    if (!box) {
        faults.push_back(what + ": no box came up");
        return;
    }
    TopWindow now = owner;
    for (const TopWindow& w : desktop.Windows())
        if (w.id == owner.id) now = w;
    AnswerBoxAfterClickingItsOwner(desktop, program, what, now, *box, before, faults, button);
}

// Print by keys (openKeys opens the print dialog; Return prints): the
// strip of the window w where its prompt line or status bar is must say
// something afterwards (where the file went), not go blank. The strip: the bottom `height` pixels of its client area,
// left half.
inline void PrintSaysWhere(const Desktop& desktop, Program& program, const TopWindow& w,
                           const std::vector<std::string>& openKeys, std::vector<std::string>& faults, int height = 20) {
    const Rect strip{w.x + 2, w.y + w.height - height, w.x + w.width / 2, w.y + w.height - 2};
    const auto pixels = [&](const ScreenImage& shot) {
        std::vector<std::uint32_t> v;
        for (int y = std::max(0, strip.top); y < strip.bottom && y < shot.height; ++y)
            for (int x = std::max(0, strip.left); x < strip.right && x < shot.width; ++x)
                v.push_back(shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                                        static_cast<std::size_t>(x)]);
        return v;
    };
    auto dlg = OpenSettledDialog(desktop, program, openKeys);
    if (!dlg) {
        faults.push_back("print: no print dialog opened");
        return;
    }
    desktop.Key("Return");
    WaitFor([&] {
        for (const TopWindow& t : desktop.Windows())
            if (t.id == dlg->id && t.mapped) return false;
        return true;
    }, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const ScreenImage after = desktop.Grab();
    const std::vector<std::uint32_t> now = pixels(after);
    const bool blank = !now.empty() && std::all_of(now.begin(), now.end(), [&](std::uint32_t p) { return p == now.front(); });
    if (now.empty() || blank) {
        SavePng(after, "print-silent.png");
        faults.push_back("print: the window says nothing of where the print went (print-silent.png)");
    }
}

// Every file under root with its size and time of change, to tell that
// nothing was written.
inline std::map<std::string, std::pair<std::uintmax_t, long long>> FilesUnder(const std::string& root) {
    std::map<std::string, std::pair<std::uintmax_t, long long>> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const auto t = std::filesystem::last_write_time(it->path(), ec).time_since_epoch().count();
        out[it->path().string()] = {it->file_size(ec), static_cast<long long>(t)};
    }
    return out;
}

// The dialog opened by keys, Tab pressed `tabs` times (round all its
// controls), then Esc: the dialog must close, nothing under root may be
// written (files named in `ignore` excepted), and opened again it must
// look as it did the first time (no field lost or changed its text).
// `open` opens the dialog and gives it once it holds still (a pick in a
// view); it is called twice.
inline void TabThroughThenEsc(const Desktop& desktop, Program& program, const std::string& name,
                              const std::function<std::optional<TopWindow>()>& open, const std::string& root,
                              std::vector<std::string>& faults, int tabs = 24) {
    const std::string what = name + ", Tab through it and Esc";
    const auto before = FilesUnder(root);
    const auto look = [&](const TopWindow& d) {
        std::vector<std::uint32_t> v;
        const ScreenImage shot = desktop.Grab();
        for (int y = std::max(0, d.y); y < d.y + d.height && y < shot.height; ++y)
            for (int x = std::max(0, d.x); x < d.x + d.width && x < shot.width; ++x)
                v.push_back(shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                                        static_cast<std::size_t>(x)]);
        return v;
    };
    const auto shown = [&](const TopWindow& d) {
        for (const TopWindow& w : desktop.Windows())
            if (w.id == d.id && w.mapped) return true;
        return false;
    };
    auto dlg = open();
    if (!dlg) {
        faults.push_back(what + ": no dialog opened");
        return;
    }
    const std::vector<std::uint32_t> first = look(*dlg);
    std::string keys;
    for (int i = 0; i < tabs; ++i) keys += i ? " Tab" : "Tab";
    desktop.Key(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    desktop.Key("Escape");
    if (!WaitFor([&] { return !shown(*dlg); }, 3000)) {
        SavePng(desktop.Grab(), "tab-trap.png");
        faults.push_back(what + ": Esc after the Tabs left the dialog open (the focus is trapped; tab-trap.png)");
        desktop.Key("alt+F4");
        WaitFor([&] { return !shown(*dlg); }, 3000);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const auto& [path, stamp] : FilesUnder(root)) {
        const auto was = before.find(path);
        if (was == before.end() || was->second != stamp) {
            if (path.find("/xdg/") != std::string::npos ||
                (path.size() >= 4 && path.compare(path.size() - 4, 4, ".log") == 0))
                continue;
            faults.push_back(what + ": " + path + " was written");
        }
    }
    auto again = open();
    if (!again) {
        faults.push_back(what + ": the dialog did not open again");
        return;
    }
    const std::vector<std::uint32_t> second = look(*again);
    if (first.size() == second.size()) {
        std::size_t differ = 0;
        for (std::size_t i = 0; i < first.size(); ++i) differ += first[i] != second[i];
        // A caret blinks; a field's text is many more pixels.
        if (differ * 100 > first.size() * 2) {
            SavePng(desktop.Grab(), "tab-changed.png");
            faults.push_back(what + ": opened again it looks otherwise (a field lost its text? tab-changed.png)");
        }
    }
    EndWithEscape(desktop, program, *again, what, faults);
}

// The same for a dialog opened by keys.
inline void TabThroughThenEsc(const Desktop& desktop, Program& program, const std::string& name,
                              const std::vector<std::string>& openKeys, const std::string& root,
                              std::vector<std::string>& faults, int tabs = 24) {
    TabThroughThenEsc(
        desktop, program, name, [&] { return OpenSettledDialog(desktop, program, openKeys); }, root, faults, tabs);
}

}  // namespace xtest

// SheetSolver on a desktop as a user has it (Xvfb with openbox), driven by
// real X input only, once the part is unfolded: the dialogs of an unfolded
// part answered each way and Tabbed round, Modify Bend on a picked bend, the
// inquire window of a picked element, Inquire By Id, and the whole road of
// unfold, restart, export and quit.
#include "apps/sheetsolver/ui/shell/tests/SheetSolverDesktop.h"

namespace {

using namespace sheetsolver_desktop_road;

// The rows of the part window where a long horizontal line of one colour
// other than the background is drawn, top to bottom, one row per line.
std::vector<std::pair<int, int>> LongLines(const xtest::ScreenImage& shot, const xtest::TopWindow& w) {
    std::vector<std::pair<int, int>> rows;  // (y, x in the middle of the run)
    const int top = w.y + 80, bottom = w.y + w.height - 60, left = w.x + 4, right = w.x + w.width - 4;
    auto px = [&](int x, int y) {
        return shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)];
    };
    const unsigned bg = px(left + 2, (top + bottom) / 2);
    for (int y = top; y < bottom; ++y) {
        int best = 0, at = 0;
        for (int x = left; x < right;) {
            const unsigned c = px(x, y);
            int e = x + 1;
            while (e < right && px(e, y) == c) ++e;
            if (c != bg && e - x > best) {
                best = e - x;
                at = x + (e - x) / 4;  // a quarter along: clear of the cut-out in the middle
            }
            x = e;
        }
        if (best >= 150 && (rows.empty() || y - rows.back().first > 2)) rows.emplace_back(y, at);
    }
    return rows;
}

// The hat unfolded as a user does it: the front view fitted, then Dudevu and
// a click on the first brim's outer base line and one on its inner one.
bool UnfoldHat(const xtest::Desktop& desktop, xtest::Program& program) {
    const pid_t pid = program.Pid();
    auto step = [&](const std::vector<std::string>& keys) {
        for (const std::string& k : keys) {
            desktop.Key(k);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    };
    // Seen from the front, the first brim's outer and inner base lines are
    // the two highest long lines; Zoom All fits the part.
    step({"alt+v", "f"});
    step({"ctrl+a"});
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto main = desktop.Find("Plianta :: hat", pid);
    if (!main) return false;
    const std::vector<std::pair<int, int>> lines = LongLines(desktop.Grab(), *main);
    if (lines.size() < 2) {
        ADD_FAILURE() << "the front view shows no base lines";
        return false;
    }
    // Dudevu, then the outer line (the lower of the two) and the inner one.
    step({"alt+d"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop.Click(lines[1].second, lines[1].first);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    desktop.Click(lines[0].second, lines[0].first);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return program.Running();
}

TEST_F(SheetSolverDesktop, TheDialogsOfAnUnfoldedPartAnswerTheirButtonsEscAndReturn) {
    std::vector<std::string> faults;
    ASSERT_TRUE(UnfoldHat(g_desktop, *program_)) << program_->Log();
    const pid_t pid = program_->Pid();
    // Export and Save Flat are for the part window: it is made active by a
    // click on its empty left part before each.
    auto toFrame = [&] {
        if (auto m = g_desktop.Find("Plianta", pid)) g_desktop.Click(m->x + 60, m->y + m->height / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    const xtest::DialogAnswers fileDialog{std::nullopt, -1, true, false}, plain{0, -1};
    const struct {
        const char* name;
        std::vector<std::string> keys;
        xtest::DialogAnswers answers;
    } dialogs[] = {
        {"File > Save Flat", {"alt+f", "f"}, fileDialog},
        {"File > Export to VORDA CAD/CAM", {"alt+f", "e"}, fileDialog},
        {"Tools > Modify Thickness", {"alt+t", "t"}, plain},
    };
    for (const auto& d : dialogs) {
        toFrame();
        xtest::AnswerDialog(g_desktop, *program_, d.name, d.keys, faults, d.answers);
    }
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

TEST_F(SheetSolverDesktop, TheDialogsOfAnUnfoldedPartTabbedRoundAndClosedWithEsc) {
    std::vector<std::string> faults;
    ASSERT_TRUE(UnfoldHat(g_desktop, *program_)) << program_->Log();
    const pid_t pid = program_->Pid();
    for (const auto& [name, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"File > Save Flat", {"alt+f", "f"}},
             {"File > Export to VORDA CAD/CAM", {"alt+f", "e"}},
             {"Tools > Modify Thickness", {"alt+t", "t"}}}) {
        // They are for the part window: made active by a click on its empty
        // left part.
        if (auto m = g_desktop.Find("Plianta", pid)) g_desktop.Click(m->x + 60, m->y + m->height / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xtest::TabThroughThenEsc(g_desktop, *program_, name, keys, root_, faults);
        if (!program_->Running()) break;
    }
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

// The screen once it has stopped changing (two grabs 150 ms apart alike),
// or after 3 s.
xtest::ScreenImage SettledShot(const xtest::Desktop& desktop) {
    xtest::ScreenImage last = desktop.Grab();
    xtest::WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            xtest::ScreenImage now = desktop.Grab();
            const bool still = now.pixels == last.pixels;
            last = std::move(now);
            return still;
        },
        3000);
    return last;
}

// A point on a drawn bend of the part window. Seen from the right the hat
// shows its profile: flanges as straight lines, bends as quarter arcs. A
// drawn pixel whose row and column neighbours are all empty but which goes
// on diagonally both ways lies where an arc turns through 45 degrees; the
// leftmost such pixel is on the first bend. The axis triad (magenta) is
// left out.
std::optional<std::pair<int, int>> BendSpot(const xtest::ScreenImage& shot, const xtest::TopWindow& w) {
    const int top = w.y + 80, bottom = w.y + w.height - 60, left = w.x + 4, right = w.x + w.width - 4;
    auto px = [&](int x, int y) {
        return shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)];
    };
    const unsigned bg = px(left + 2, (top + bottom) / 2);
    auto drawn = [&](int x, int y) {
        const unsigned c = px(x, y);
        const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return c != bg && !(r >= 0xC0 && b >= 0xC0 && g <= 0x60);
    };
    auto diagonal = [&](int x, int y) {
        return drawn(x, y) && !drawn(x - 1, y) && !drawn(x + 1, y) && !drawn(x, y - 1) && !drawn(x, y + 1) &&
               ((drawn(x + 1, y + 1) && drawn(x - 1, y - 1)) || (drawn(x + 1, y - 1) && drawn(x - 1, y + 1)));
    };
    for (int x = left + 2; x < right - 2; ++x)
        for (int y = top + 2; y < bottom - 2; ++y)
            if (diagonal(x, y)) return std::make_pair(x, y);
    return std::nullopt;
}

// The hat unfolded and turned to its profile, fitted: the spot of its first
// bend, and the share of the view that is drawn.
std::optional<std::pair<int, int>> ProfileWithBend(const xtest::Desktop& desktop, xtest::Program& program, double* drawn) {
    if (!UnfoldHat(desktop, program)) return std::nullopt;
    xtest::PressSteps(desktop, {"alt+v", "r"});
    SettledShot(desktop);
    desktop.Key("ctrl+a");
    const xtest::ScreenImage shot = SettledShot(desktop);
    const auto main = desktop.Find("Plianta :: hat", program.Pid());
    if (!main) return std::nullopt;
    if (drawn) *drawn = xtest::DrawnShare(shot, xtest::Rect{main->x + 4, main->y + 80, main->x + main->width - 4, main->y + main->height - 60});
    auto spot = BendSpot(shot, *main);
    if (!spot) xtest::SavePng(shot, "no-bend-in-profile.png");
    return spot;
}

TEST_F(SheetSolverDesktop, ModifyBendOnAPickedBendAnswersEachWayAndSaysABadFactorOnce) {
    // Modify Bend showed its empty-value message twice, the first
    // box maximised, and took a neutral-axis factor of 99999999.
    std::vector<std::string> faults;
    const pid_t pid = program_->Pid();
    double drawnBefore = 0;
    const auto spot = ProfileWithBend(g_desktop, *program_, &drawnBefore);
    ASSERT_TRUE(spot) << "no bend found in the profile (no-bend-in-profile.png); log:\n" << program_->Log();
    // Modify Bend is armed once (Ctrl+B; its prompt comes up in the status
    // line) and stays armed after its dialog, as the fold commands do: each
    // further dialog is a pick on the bend away.
    bool armed = false;
    const int screenHeight = g_desktop.Grab().height;
    auto open = [&] {
        if (!armed) {
            const xtest::ScreenImage before = g_desktop.Grab();
            g_desktop.Key("ctrl+b");
            xtest::WaitFor([&] { return g_desktop.Grab().pixels != before.pixels; }, 3000);
            armed = true;
        }
        g_desktop.Click(spot->first, spot->second);
        // The pointer off the dialog to come (a hovered button changes colour).
        g_desktop.MoveMouse(2, screenHeight - 2);
    };
    // Modify with the values it shows, Cancel, Esc and Return (Modify is the
    // default button).
    xtest::AnswerDialog(g_desktop, *program_, "Bends > Modify Bend", open, faults, xtest::DialogAnswers{0, -1});
    ASSERT_TRUE(program_->Running()) << program_->Log();

    // Once more, for its messages.
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    open();
    auto dlg = xtest::WaitNewWindow(g_desktop, pid, before, 5000);
    ASSERT_TRUE(dlg) << "a pick on the bend opened no Modify Bend dialog";
    const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *dlg);
    ASSERT_GE(buttons.size(), 2u) << "no Modify and Cancel buttons found";
    // Modify above Cancel, the last two of the right column.
    const xtest::Rect modify = buttons[buttons.size() - 2];
    const auto dialogShown = [&] {
        for (const xtest::TopWindow& w : g_desktop.Windows())
            if (w.id == dlg->id && w.mapped) return true;
        return false;
    };
    // The input, then exactly one box of the program's, not maximised,
    // answered with its button; the dialog stays. With box false: no box.
    auto says = [&](const std::string& what, const std::function<void()>& input, bool box) {
        const std::vector<xtest::TopWindow> was = g_desktop.Windows();
        input();
        std::optional<xtest::TopWindow> shown = xtest::WaitNewWindow(g_desktop, pid, was, box ? 5000 : 800);
        if (!box) {
            if (shown) {
                faults.push_back(what + ": \"" + shown->title + "\" came up");
                g_desktop.Key("Return");
                g_desktop.WaitGone(shown->title, 3000, pid);
            }
            return;
        }
        if (!shown) {
            faults.push_back(what + ": no message");
            return;
        }
        if (shown->title.find("Plianta Message") == std::string::npos)
            faults.push_back(what + ": the box is titled \"" + shown->title + "\"");
        std::vector<xtest::Rect> ok = xtest::WaitButtons(g_desktop, *shown);
        if (shown->width >= 1000 || shown->height >= 600)
            faults.push_back(what + ": the box is maximised (" + std::to_string(shown->width) + "x" +
                             std::to_string(shown->height) + ")");
        if (ok.size() != 1) faults.push_back(what + ": the box shows " + std::to_string(ok.size()) + " buttons, not one");
        if (!ok.empty()) g_desktop.Click(ok.front().CenterX(), ok.front().CenterY());
        g_desktop.MoveMouse(2, screenHeight - 2);
        if (!xtest::WaitFor([&] {
                for (const xtest::TopWindow& w : g_desktop.Windows())
                    if (w.id == shown->id && w.mapped) return false;
                return true;
            }, 5000)) {
            faults.push_back(what + ": its button left the box up");
            g_desktop.Key("alt+F4");
        }
        // Said once: no second box follows.
        std::vector<xtest::TopWindow> now = g_desktop.Windows();
        if (auto again = xtest::WaitNewWindow(g_desktop, pid, now, 800)) {
            faults.push_back(what + ": the message came twice (\"" + again->title + "\")");
            g_desktop.Key("Return");
            g_desktop.WaitGone(again->title, 3000, pid);
        }
        if (!dialogShown()) faults.push_back(what + ": answering the box closed the dialog too");
    };
    // The factor field (Alt+N, its label's key) emptied, then Modify.
    says("an empty neutral-axis factor, then Modify", [&] {
        g_desktop.Key("alt+n");
        g_desktop.Key("ctrl+a BackSpace");
        g_desktop.Click(modify.CenterX(), modify.CenterY());
    }, true);
    // 99999999 typed: said at the first figure that leaves 0..1, not at each
    // further one, and again at Modify.
    says("a neutral-axis factor of 9", [&] {
        g_desktop.Key("alt+n");
        g_desktop.Key("ctrl+a");
        g_desktop.Type("9");
    }, true);
    says("the factor grown to 99999999", [&] {
        g_desktop.Key("alt+n");
        g_desktop.Key("End");
        g_desktop.Type("9999999");
    }, false);
    says("a neutral-axis factor of 99999999, then Modify",
         [&] { g_desktop.Click(modify.CenterX(), modify.CenterY()); }, true);
    if (dialogShown()) {
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return !dialogShown(); }, 5000)) {
            faults.push_back("Esc after the messages left Modify Bend open");
            g_desktop.Key("alt+F4");
        }
    }
    EXPECT_TRUE(program_->Running());
    // The part is drawn as before: no bend value collapsed it.
    if (auto m = g_desktop.Find("Plianta :: hat", pid)) {
        const double drawn = xtest::DrawnShare(SettledShot(g_desktop), xtest::Rect{m->x + 4, m->y + 80, m->x + m->width - 4, m->y + m->height - 60});
        if (drawn < drawnBefore * 0.7 || drawn > drawnBefore * 1.5)
            faults.push_back("the part is drawn otherwise after Modify Bend: " + std::to_string(drawn) + " of the view, was " +
                             std::to_string(drawnBefore));
    } else {
        faults.push_back("the part window is gone");
    }
    Report(faults);
}

TEST_F(SheetSolverDesktop, ModifyBendOnAPickedBendTabbedRoundAndClosedWithEsc) {
    std::vector<std::string> faults;
    const auto spot = ProfileWithBend(g_desktop, *program_, nullptr);
    ASSERT_TRUE(spot) << "no bend found in the profile (no-bend-in-profile.png); log:\n" << program_->Log();
    // Armed once (Ctrl+B, its prompt shown); it stays armed after its
    // dialog, so each opening is a pick on the bend.
    bool armed = false;
    const auto open = [&] {
        return xtest::OpenSettledDialog(g_desktop, *program_, [&] {
            if (!armed) {
                const xtest::ScreenImage before = g_desktop.Grab();
                g_desktop.Key("ctrl+b");
                xtest::WaitFor([&] { return g_desktop.Grab().pixels != before.pixels; }, 3000);
                armed = true;
            }
            g_desktop.Click(spot->first, spot->second);
        });
    };
    xtest::TabThroughThenEsc(g_desktop, *program_, "Bends > Modify Bend (a pick)", open, root_, faults);
    g_desktop.Key("Escape");
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

bool MappedWindow(const xtest::Desktop& desktop, unsigned id) {
    for (const xtest::TopWindow& w : desktop.Windows())
        if (w.id == id && w.mapped) return true;
    return false;
}

// A window of the program closed as a user does: a click on its empty top
// right corner makes it the active one, then the manager's close request.
bool CloseByItsCloseBox(const xtest::Desktop& desktop, const xtest::TopWindow& w) {
    desktop.Click(w.x + w.width - 6, w.y + 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto active = desktop.Active();
    if (!active || active->id != w.id) return false;
    desktop.Key("alt+F4");
    return xtest::WaitFor([&] { return !MappedWindow(desktop, w.id); }, 5000);
}

TEST_F(SheetSolverDesktop, TheInquireWindowOfAPickedElementWalksUpShowsItsDataAndClosesByItsCloseBox) {
    std::vector<std::string> faults;
    const pid_t pid = program_->Pid();
    const auto spot = ProfileWithBend(g_desktop, *program_, nullptr);
    ASSERT_TRUE(spot) << "no bend found in the profile (no-bend-in-profile.png); log:\n" << program_->Log();
    const int screenHeight = g_desktop.Grab().height;
    // Inquire (the menu bar's own item), its prompt, then a pick on the arc.
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    const xtest::ScreenImage unarmed = g_desktop.Grab();
    g_desktop.Key("alt+i");
    xtest::WaitFor([&] { return g_desktop.Grab().pixels != unarmed.pixels; }, 3000);
    g_desktop.Click(spot->first, spot->second);
    g_desktop.MoveMouse(2, screenHeight - 2);
    auto inquire = xtest::WaitNewWindow(g_desktop, pid, before, 5000);
    ASSERT_TRUE(inquire) << "a pick with Inquire armed opened no window";
    EXPECT_NE(inquire->title.find("Inquire Window"), std::string::npos) << inquire->title;
    const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *inquire);
    ASSERT_GE(buttons.size(), 2u) << "no Contour and Flange buttons found";
    const xtest::Rect contour = buttons[0], flange = buttons[1];
    SettledShot(g_desktop);
    // What it names: the line above its buttons.
    const xtest::Rect label{inquire->x + 2, inquire->y + 2, inquire->x + inquire->width - 2, contour.top - 2};
    auto named = [&] {
        const xtest::ScreenImage shot = g_desktop.Grab();
        std::vector<std::uint32_t> px;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x)
                px.push_back(shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)]);
        return px;
    };
    // Flange names the bend the arc belongs to; Contour goes back to the arc.
    for (const auto& [name, button] : {std::pair{"Flange", flange}, std::pair{"Contour", contour}}) {
        const std::vector<std::uint32_t> was = named();
        g_desktop.Click(button.CenterX(), button.CenterY());
        g_desktop.MoveMouse(2, screenHeight - 2);
        if (!xtest::WaitFor([&] { return named() != was; }, 3000))
            faults.push_back(std::string("a click on ") + name + " changed nothing the Inquire Window names");
    }
    ASSERT_TRUE(program_->Running()) << program_->Log();
    // Show Data? (the box under Contour): the arc's data window; its close
    // box ends it and leaves the Inquire Window.
    const std::vector<xtest::TopWindow> withInquire = g_desktop.Windows();
    g_desktop.Click(contour.left + 20, contour.bottom + 22);
    g_desktop.MoveMouse(2, screenHeight - 2);
    if (auto data = xtest::WaitNewWindow(g_desktop, pid, withInquire, 5000)) {
        // Its Modify with the arc's own values changes nothing and says so in
        // a box of its own, answered with its button; the window stays for
        // the next edit.
        // Placed and drawn first (the program moves it after it is mapped);
        // Modify is its one button, at the bottom right, below the fields.
        xtest::WaitButtons(g_desktop, *data);
        SettledShot(g_desktop);
        std::vector<xtest::Rect> modify;
        xtest::WaitFor([&] {
            modify = xtest::WaitButtons(g_desktop, *data, 500);
            return !modify.empty() && modify.back().CenterY() > data->y + data->height * 2 / 3;
        }, 3000);
        if (modify.empty() || modify.back().CenterY() <= data->y + data->height * 2 / 3) {
            faults.push_back("no Modify button found in the data window");
        } else {
            const std::vector<xtest::TopWindow> withData = g_desktop.Windows();
            g_desktop.Click(modify.back().CenterX(), modify.back().CenterY());
            g_desktop.MoveMouse(2, screenHeight - 2);
            if (auto box = xtest::WaitNewWindow(g_desktop, pid, withData, 5000)) {
                std::vector<xtest::Rect> ok = xtest::WaitButtons(g_desktop, *box);
                if (ok.size() != 1) faults.push_back("the unmodified-geometry box shows " + std::to_string(ok.size()) + " buttons");
                if (!ok.empty()) g_desktop.Click(ok.front().CenterX(), ok.front().CenterY());
                g_desktop.MoveMouse(2, screenHeight - 2);
                if (!xtest::WaitFor([&] { return !MappedWindow(g_desktop, box->id); }, 5000)) {
                    faults.push_back("its button left \"" + box->title + "\" up");
                    g_desktop.Key("alt+F4");
                }
            } else {
                xtest::SavePng(g_desktop.Grab(), "data-window-modify.png");
                faults.push_back("Modify with the arc's own values said nothing (data-window-modify.png)");
            }
            if (!MappedWindow(g_desktop, data->id)) faults.push_back("Modify or its box closed the data window");
        }
        if (!CloseByItsCloseBox(g_desktop, *data)) faults.push_back("the data window did not close by its close box");
        if (!program_->Running()) faults.push_back("the program ended with the data window");
    } else {
        faults.push_back("Show Data? opened no data window");
    }
    if (!MappedWindow(g_desktop, inquire->id)) faults.push_back("closing the data window closed the Inquire Window");
    // A tool window without OK or Cancel: Esc leaves it and what it shows;
    // Return presses its focused button (Contour, as a dialog's Return
    // does) and leaves it too.
    g_desktop.Click(inquire->x + inquire->width - 6, inquire->y + 4);
    for (const char* key : {"Escape", "Return"}) {
        const std::vector<std::uint32_t> was = named();
        g_desktop.Key(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!MappedWindow(g_desktop, inquire->id))
            faults.push_back(std::string(key) + " closed the Inquire Window");
        else if (std::string(key) == "Escape" && named() != was)
            faults.push_back("Esc changed what the Inquire Window names");
    }
    ASSERT_TRUE(program_->Running()) << program_->Log();
    // The Inquire Window itself, by its close box.
    if (auto now = g_desktop.Find("Inquire Window", pid)) {
        if (!CloseByItsCloseBox(g_desktop, *now)) faults.push_back("the Inquire Window did not close by its close box");
    }
    EXPECT_TRUE(program_->Running());
    if (!g_desktop.Find("Plianta :: hat", pid)) faults.push_back("the part window is gone");
    Report(faults);
}

TEST_F(SheetSolverDesktop, InquireByIdAnswersSelectCancelEscAndReturn) {
    // Select is live once an ID is typed: element 1, for Select and Return,
    // which then show it in the Inquire Window.
    std::vector<std::string> faults;
    const pid_t pid = program_->Pid();
    const int screenHeight = g_desktop.Grab().height;
    const char* hows[] = {"a click on Select", "a click on Cancel", "Esc", "Return"};
    for (int k = 0; k < 4; ++k) {
        const std::string how = hows[k];
        g_desktop.MoveMouse(2, screenHeight - 2);
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        xtest::PressSteps(g_desktop, {"alt+t", "i"});
        auto dlg = xtest::WaitNewWindow(g_desktop, pid, before, 5000);
        if (!dlg) {
            faults.push_back("Tools > Inquire By ID opened nothing before " + how);
            g_desktop.Key("Escape");
            continue;
        }
        std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *dlg);
        const bool select = k == 0 || k == 3;
        if (select) {
            g_desktop.Type("1");
            // Select is drawn live.
            xtest::WaitFor([&] {
                buttons = xtest::FindButtons(g_desktop.Grab(), *dlg);
                return buttons.size() >= 2;
            }, 3000);
        }
        if (k < 2 && buttons.size() < 2) {
            faults.push_back("no Select and Cancel buttons found in \"" + dlg->title + "\"");
            g_desktop.Key("alt+F4");
            g_desktop.WaitGone(dlg->title, 3000, pid);
            continue;
        }
        const std::vector<xtest::TopWindow> open = g_desktop.Windows();
        if (k < 2) {
            const xtest::Rect& b = k == 0 ? buttons.front() : buttons.back();
            g_desktop.Click(b.CenterX(), b.CenterY());
            g_desktop.MoveMouse(2, screenHeight - 2);
        } else {
            g_desktop.Key(k == 2 ? "Escape" : "Return");
        }
        if (!xtest::WaitFor([&] { return !MappedWindow(g_desktop, dlg->id); }, 5000)) {
            faults.push_back("\"" + dlg->title + "\" stays after " + how);
            g_desktop.Key("alt+F4");
            g_desktop.WaitGone(dlg->title, 3000, pid);
        }
        if (!program_->Running()) {
            faults.push_back("the program ended after " + how);
            break;
        }
        auto shown = g_desktop.WaitWindow("Inquire Window", select ? 5000 : 500, pid);
        if (select && !shown) faults.push_back(how + " of element 1 showed no Inquire Window");
        if (!select && shown) faults.push_back(how + " showed the Inquire Window");
        if (shown && !CloseByItsCloseBox(g_desktop, *shown)) faults.push_back("the Inquire Window did not close after " + how);
    }
    EXPECT_TRUE(program_->Running());
    if (!g_desktop.Find("Plianta :: hat", pid)) faults.push_back("the part window is gone");
    Report(faults);
}

TEST_F(SheetSolverDesktop, TheRoadUnfoldRestartTwiceExportTwiceAndQuit) {
    // The road walked by a user; Export after a second unfold run
    // froze the program.
    std::vector<std::string> faults;
    const pid_t pid = program_->Pid();
    auto step = [&](const std::vector<std::string>& keys) {
        for (const std::string& k : keys) {
            g_desktop.Key(k);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    };
    ASSERT_TRUE(UnfoldHat(g_desktop, *program_)) << program_->Log();
    const bool shots = std::getenv("DESKTOP_SHOTS") != nullptr;
    if (shots) xtest::SavePng(g_desktop.Grab(), "road-unfolded.png");
    const std::vector<xtest::TopWindow> unfolded = g_desktop.Windows();
    // The part window is made active again as a user does: a click on its
    // empty left part (an export leaves the CAD/CAM Window active, and
    // Export is for the part window).
    auto toFrame = [&] {
        if (auto m = g_desktop.Find("Plianta", pid)) g_desktop.Click(m->x + 60, m->y + m->height / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    for (int run = 0; run < 2; ++run) {
        toFrame();
        step({"alt+e", "s"});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (!program_->Running()) {
            faults.push_back("the program ended at Restart Dudevu " + std::to_string(run + 1));
            Report(faults);
            return;
        }
        if (const auto box = xtest::WaitNewWindow(g_desktop, pid, unfolded, 300))
            faults.push_back("Restart Dudevu raised \"" + box->title + "\"");
    }
    for (int run = 0; run < 2; ++run) {
        const std::string prt = root_ + "/ROAD" + std::to_string(run) + ".prt";
        toFrame();
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        step({"alt+f", "e"});
        const auto dlg = xtest::WaitNewWindow(g_desktop, pid, before, 5000);
        if (!dlg) {
            faults.push_back("Export " + std::to_string(run + 1) + " opened no dialog" +
                             (run ? " (the program takes no input after the first export: frozen?)" : ""));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The name field holds a proposal: replaced by the path.
        g_desktop.Key("ctrl+a");
        g_desktop.Type(prt);
        if (shots) xtest::SavePng(g_desktop.Grab(), "road-export-" + std::to_string(run) + ".png");
        g_desktop.Key("Return");
        if (!g_desktop.WaitGone(dlg->title, 5000, pid)) faults.push_back("the export dialog stays");
        if (!xtest::WaitFor([&] { return std::filesystem::exists(prt); }, 10000))
            faults.push_back("Export " + std::to_string(run + 1) + " wrote no " + prt);
        // The program answers again: a redraw request is taken and the
        // screen settles (a frozen program leaves the dialog's ghost).
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (shots) xtest::SavePng(g_desktop.Grab(), "road-exported-" + std::to_string(run) + ".png");
        const auto active = g_desktop.Active();
        if (!program_->Running()) {
            faults.push_back("the program ended after Export " + std::to_string(run + 1));
            break;
        }
        if (!active || active->pid != pid) faults.push_back("no window of the program is active after Export " + std::to_string(run + 1));
    }
    // Quit: the close request, and the unsaved question answered No.
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    toFrame();
    g_desktop.Key("alt+F4");
    if (const auto question = xtest::WaitNewWindow(g_desktop, pid, before, 3000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const std::vector<xtest::Rect> buttons = xtest::FindButtons(g_desktop.Grab(), *question);
        if (buttons.size() >= 2)
            g_desktop.Click(buttons[1].CenterX(), buttons[1].CenterY());
        else
            g_desktop.Key("n");
    }
    const int rc = program_->Wait(15000);
    if (rc != 0) faults.push_back("the program did not end cleanly at Quit (" + std::to_string(rc) + ")");
    Report(faults);
}

}  // namespace

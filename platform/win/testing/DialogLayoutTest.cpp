// The layout check of one program: every dialog template its resources
// register is opened offscreen and checked (controls that cover each
// other or reach outside the dialog, labels cut short in the bundled font,
// closed combo boxes at their list's height), and a picture of each is
// written to the build folder's dialog-shots/ as <program>_<id>.png for a
// person to look at. Built once per program by suite_dialog_layout_test,
// with the program's resource libraries linked whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Module.h"
#include "platform/core/Resources.h"
#include "platform/win/Gdi.h"
#include "platform/win/LayoutCheck.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/WinResources.h"

// A program whose resources register on demand defines it.
void DialogLayoutSetup() __attribute__((weak));

namespace {

std::vector<std::string> Modules() {
    std::vector<std::string> out;
    std::stringstream in(LAYOUT_MODULES);
    std::string m;
    while (std::getline(in, m, ',')) out.push_back(m == "-" ? "" : m);
    if (out.empty()) out.push_back("");
    return out;
}

// Closed combo boxes at their list's height covered their
// neighbours, labels were cut short and templates overlapped.
TEST(DialogLayout, EveryDialogTemplateIsLaidOutAsDrawn) {
    if (DialogLayoutSetup) DialogLayoutSetup();
    const std::filesystem::path shots = LAYOUT_SHOTS;
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    int checked = 0;
    for (const std::string& module : Modules()) {
        if (!module.empty() && plat::ListResources(module, plat::ResourceKind::Dialog).empty())
            win::LoadLibrary(module.c_str());
        for (const auto& [id, data] : plat::ListResources(module, plat::ResourceKind::Dialog)) {
            const auto* t = static_cast<const win::DialogTemplate*>(data);
            win::HWND shown = nullptr;
            const std::vector<win::LayoutFault> faults = win::CheckTemplateLayout(*t, &shown);
            const std::string name = std::string(LAYOUT_PROGRAM) + (module.empty() ? "" : "_" + module) + "_" +
                                     std::to_string(id);
            if (shown) {
                std::string error;
                EXPECT_TRUE(win::SaveWindowImage(shown, (shots / (name + ".png")).string(), &error)) << error;
                win::DestroyLayoutDialog(shown);
            }
            for (const win::LayoutFault& f : faults)
                ADD_FAILURE() << LAYOUT_PROGRAM << " dialog " << id << " (\"" << t->caption
                              << "\"): " << win::DescribeLayoutFault(f);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "no dialog templates registered";
}

// The pixels of one button's cell of a tool bar strip, as text to compare.
std::string CellPixels(win::HDC dc, int x0, int w, int h) {
    std::string out;
    for (int y = 0; y < h; ++y)
        for (int x = x0; x < x0 + w; ++x) out += std::to_string(win::GetPixel(dc, x, y)) + ",";
    return out;
}

// Buttons without a picture showed a generated letter ("I", "S",
// "L R T B"), others a theme's picture scaled down pale; every button of
// every tool bar has a picture of its own in the program's strip.
TEST(ToolbarPictures, EveryButtonHasABitmapOfItsOwn) {
    if (DialogLayoutSetup) DialogLayoutSetup();
    for (const std::string& module : Modules()) {
        for (const auto& [id, data] : plat::ListResources(module, plat::ResourceKind::Toolbar)) {
            const auto* t = static_cast<const win::ToolbarTemplate*>(data);
            std::vector<unsigned> buttons;
            for (unsigned b : t->buttons)
                if (b) buttons.push_back(b);
            win::HBITMAP strip = win::LoadBitmap(nullptr, win::MAKEINTRESOURCE(id));
            ASSERT_NE(strip, nullptr) << LAYOUT_PROGRAM << " tool bar " << id << " has no bitmap strip";
            win::SIZE size{};
            win::GetBitmapSize(strip, &size);
            EXPECT_GE(size.cx, static_cast<long>(buttons.size()) * t->buttonWidth)
                << LAYOUT_PROGRAM << " tool bar " << id << ": a picture for each of its " << buttons.size()
                << " buttons";
            EXPECT_EQ(size.cy, t->buttonHeight) << LAYOUT_PROGRAM << " tool bar " << id;
            win::HDC dc = win::CreateCompatibleDC(nullptr);
            win::HGDIOBJ old = win::SelectObject(dc, strip);
            std::set<std::string> seen;
            for (std::size_t i = 0; i < buttons.size() && static_cast<long>((i + 1) * t->buttonWidth) <= size.cx; ++i) {
                const std::string cell =
                    CellPixels(dc, static_cast<int>(i) * t->buttonWidth, t->buttonWidth, t->buttonHeight);
                // Drawn: more than the background colour in it.
                std::set<std::string> colours;
                std::stringstream in(cell);
                for (std::string c; std::getline(in, c, ',');) colours.insert(c);
                EXPECT_GT(colours.size(), 1u) << LAYOUT_PROGRAM << " tool bar " << id << " button " << buttons[i]
                                              << " has an empty picture";
                EXPECT_TRUE(seen.insert(cell).second)
                    << LAYOUT_PROGRAM << " tool bar " << id << " button " << buttons[i] << " repeats a picture";
            }
            win::SelectObject(dc, old);
            win::DeleteDC(dc);
            win::DeleteObject(strip);
        }
    }
}

}  // namespace

// Stored settings: the byte layout of datai.cfg checked by a parser of the
// test's own, round trips and short files, the colour lines of colors.cfg,
// the colour table's offsets, the profile rules and the settings folder,
// and the Esc poll.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "apps/sheetsolver/setup/EscapePressed.h"
#include "apps/sheetsolver/setup/tests/SetupTestSupport.h"
#include "lib/geometry/DebugFile.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

using setup_test::RootFolder;
namespace fs = std::filesystem;

// Little-endian fields read straight from the bytes.
double F64(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint64_t bits = 0;
    // Runs from the highest byte down, so the byte at the lowest position ends up lowest whatever
    // the machine's own order; memcpy then reinterprets the bits as a double.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[at + std::size_t(i)];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
int I16(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The cast to a signed 16-bit type restores negative values: the bytes F1 FF give 0xFFF1,
    // which reads as -15.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | b[at + 1] << 8));
}
std::string Str(const std::vector<std::uint8_t>& b, std::size_t at) {
    // A text field is 255 bytes wide. The limit keeps a field without a terminator from running
    // into the next one.
    return std::string(reinterpret_cast<const char*>(b.data() + at), strnlen(reinterpret_cast<const char*>(b.data() + at), 255));
}

// Every field a value no other field has.
void FillDistinct(AppSettings& s) {
    s.SetCoordTolerance(0.0011);
    s.SetAngleTolerance(0.0022);
    s.SetBulgeFactor(0.033);
    s.SetNeutralAxisFactor(0.44);
    s.SetUnitsFactor(25.4);
    // The first argument is the index of the report setting, 0 to 2; the second is its value.
    s.SetReportErrors(0, 2);
    s.SetReportErrors(1, 3);
    s.SetReportErrors(2, 4);
    s.SetDisplayThickness(5);
    s.SetDisplayCutOuts(6);
    s.SetDisplayColors(7);
    s.SetProcessCutOuts(8);
    s.SetCutOutsIncludeThickness(9);
    s.SetAutoSave(0x1000A);  // kept as its low 16 bits
    s.SetGroupPatterns(11);
    s.SetConsiderBendTables(12);
    s.SetMaterialName("steel");
    s.SetPunchId("P-7");
    s.SetDieId("D/12");
    s.SetVOpeningWidth(0.75);
    s.SetVOpeningAngle(88.5);
    s.SetExportMoldLines(13);
    s.SetExportBendLines(14);
    s.SetExportMiddleLine(-15);
}

using DataFileTest = RootFolder;

// The fields lie without padding: five doubles at 0 to 39, eleven 16-bit numbers at 40 to 61,
// three texts of 255 bytes at 62 to 826, two doubles at 827 to 842 and three 16-bit numbers at 843
// to 848. That makes 40 + 22 + 765 + 16 + 6 = 849 bytes. Moving or widening a field breaks files
// that are already stored.
TEST_F(DataFileTest, EveryFieldSitsAtItsOffset) {
    UseConfigFolder();
    AppSettings s;
    FillDistinct(s);
    ASSERT_EQ(s.Save(), 1);
    const auto b = Bytes(ConfigFile("datai.cfg"));
    ASSERT_EQ(b.size(), 849u);
    EXPECT_EQ(F64(b, 0), 0.0011);
    EXPECT_EQ(F64(b, 8), 0.0022);
    EXPECT_EQ(F64(b, 16), 0.033);
    EXPECT_EQ(F64(b, 24), 0.44);
    EXPECT_EQ(F64(b, 32), 25.4);
    // In file order; the ninth, at 40 + 2 * 8 = 56, is autoSave, whose 0x1000A was cut to 10.
    const int flags[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 40, 42, ... 60
    for (int i = 0; i < 11; ++i) EXPECT_EQ(I16(b, 40 + 2 * std::size_t(i)), flags[i]) << "flag at " << 40 + 2 * i;
    EXPECT_EQ(Str(b, 62), "steel");
    EXPECT_EQ(Str(b, 317), "P-7");
    EXPECT_EQ(Str(b, 572), "D/12");
    // Stored as it was set, although the units factor is 25.4; the file holds the unscaled width.
    EXPECT_EQ(F64(b, 827), 0.75);
    EXPECT_EQ(F64(b, 835), 88.5);
    EXPECT_EQ(I16(b, 843), 13);
    EXPECT_EQ(I16(b, 845), 14);
    EXPECT_EQ(I16(b, 847), -15);
    // Both files are written by a save.
    EXPECT_TRUE(fs::exists(ConfigFile("colors.cfg")));
}

TEST_F(DataFileTest, RoundTripsKeepSignedCountsAndLongNames) {
    UseConfigFolder();
    // The longest name that fits: 254 characters and the terminator fill the field's 255 bytes.
    const std::string longest(254, 'm');
    // One negative and one positive value show that the 16-bit field is read back with its sign.
    for (int autoSave : {-1, 5}) {
        AppSettings out;
        FillDistinct(out);
        out.SetAutoSave(autoSave);
        out.SetMaterialName(longest.c_str());
        ASSERT_EQ(out.Save(), 1);
        AppSettings in;
        ASSERT_EQ(in.Load(), 1);
        EXPECT_EQ(in.AutoSave(), autoSave);
        EXPECT_EQ(in.MaterialName(), longest);
        EXPECT_EQ(in.PunchId(), std::string("P-7"));
        EXPECT_EQ(in.DieId(), std::string("D/12"));
        EXPECT_EQ(in.CoordTolerance(), 0.0011);
        EXPECT_EQ(in.UnitsFactor(), 25.4);
        EXPECT_EQ(in.ReportErrors(2), 4);
        EXPECT_EQ(in.ConsiderBendTables(), 12);
        EXPECT_EQ(in.VOpeningAngle(), 88.5);
        EXPECT_EQ(in.ExportMiddleLine(), -15);
    }
}

TEST_F(DataFileTest, AShortFileLoadsTheFieldsBeforeTheCut) {
    UseConfigFolder();
    AppSettings out;
    FillDistinct(out);
    ASSERT_EQ(out.Save(), 1);
    auto b = Bytes(ConfigFile("datai.cfg"));
    b.resize(300);  // inside the material name
    Write(ConfigFile("datai.cfg"), std::string(b.begin(), b.end()));
    AppSettings in;
    // The result is 0, yet the fields before the cut have already replaced the values in memory. A
    // caller cannot read 0 as "nothing changed".
    EXPECT_EQ(in.Load(), 0);
    EXPECT_EQ(in.CoordTolerance(), 0.0011);
    EXPECT_EQ(in.ConsiderBendTables(), 12);
    EXPECT_STREQ(in.MaterialName(), "") << "the cut field stays as it was";
    // This field lies behind the cut and keeps the constructor's 1; the file had 13.
    EXPECT_EQ(in.ExportMoldLines(), 1);
}

TEST_F(DataFileTest, AStringWithoutTerminatorEndsAt254) {
    UseConfigFolder();
    AppSettings out;
    ASSERT_EQ(out.Save(), 1);
    auto b = Bytes(ConfigFile("datai.cfg"));
    // Overwrites the three text fields, bytes 62 to 826, so that none of them contains a
    // terminator. The numbers around them stay valid and the length is unchanged, so the load
    // still counts as complete.
    std::memset(b.data() + 62, 'x', 255 * 3);
    Write(ConfigFile("datai.cfg"), std::string(b.begin(), b.end()));
    AppSettings in;
    ASSERT_EQ(in.Load(), 1);
    // The last of the 255 bytes gives way to the terminator.
    EXPECT_EQ(std::strlen(in.MaterialName()), 254u);
    EXPECT_EQ(std::strlen(in.DieId()), 254u);
}

TEST_F(DataFileTest, AFailedSaveKeepsThePreviousFile) {
    UseConfigFolder();
    AppSettings s;
    s.SetAutoSave(7);
    ASSERT_EQ(s.Save(), 1);
    const auto before = Bytes(ConfigFile("datai.cfg"));
    s.SetAutoSave(8);
    if (::geteuid() != 0) {  // permissions do not bind the super-user
        // ConfigFile with an empty name is the folder itself. Without write permission no file can
        // be created or replaced in it.
        fs::permissions(ConfigFile(""), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(s.Save(), 0);
        // Permissions come back before the next steps, which write in this folder again.
        fs::permissions(ConfigFile(""), fs::perms::owner_all);
        EXPECT_EQ(Bytes(ConfigFile("datai.cfg")), before);
    }
    // A folder in place of colors.cfg: the save fails although datai.cfg
    // could be written.
    fs::remove(ConfigFile("colors.cfg"));
    // The entry inside keeps the folder from being replaced by a file, since a folder that is not
    // empty cannot be renamed over or simply removed. This also works for the super-user, whom the
    // permission check above does not bind.
    fs::create_directories(ConfigFile("colors.cfg") / "x");
    EXPECT_EQ(s.Save(), 0);
    EXPECT_EQ(s.AutoSave(), 8) << "the settings keep the new value";
}

TEST_F(DataFileTest, StringSettersRefuseNullAndOverlongTexts) {
    AppSettings s;
    s.SetMaterialName("alu");
    // 255 characters are one too many. The text is refused whole, not cut to fit, and null is
    // ignored too, so "alu" remains.
    s.SetMaterialName(std::string(255, 'x').c_str());
    s.SetMaterialName(nullptr);
    EXPECT_STREQ(s.MaterialName(), "alu");
    s.SetPunchId(std::string(254, 'p').c_str());
    EXPECT_EQ(std::strlen(s.PunchId()), 254u);
    // An index outside 0 to 2 reads as 1, and a write to it is dropped without touching the
    // setting at index 0.
    EXPECT_EQ(s.ReportErrors(7), 1);
    s.SetReportErrors(7, 0);
    EXPECT_EQ(s.ReportErrors(0), 1);
}

// ---- colors ---------------------------------------------------------------------

using ColorFileTest = RootFolder;

TEST_F(ColorFileTest, DefaultsAndTheProfileBackground) {
    AppSettings plain;
    EXPECT_EQ(plain.ColorTable()->GetColor(9), Color(128, 0, 255));
    EXPECT_EQ(plain.ColorTable()->GetColor(24), Color(165, 42, 42));
    EXPECT_EQ(plain.ColorTable()->GetColor(45), Color(255, 255, 255));
    // The background keeps the low byte of each number: 300 - 256 = 44, and -2 becomes 254.
    ASSERT_TRUE(win::WriteProfileString(plat::kColorsSection, "Window", "12 300 -2"));
    // The profile is read when a table is constructed, and again by SetDefaults below, so the key
    // has to be written first.
    ColorTable t;
    EXPECT_EQ(t.GetColor(45), Color(12, 44, 254));
    ASSERT_TRUE(win::WriteProfileString(plat::kColorsSection, "Window", "12 34"));
    t.SetDefaults();
    EXPECT_EQ(t.GetColor(45), Color(255, 255, 255)) << "two numbers are not a colour";
}

TEST_F(ColorFileTest, OffsetsWrapAndClamp) {
    ColorTable t;
    t.SetColor(3, 1, 2, 3);
    t.SetColor(45, 7, 8, 9);
    // Reads reduce the offset modulo 1000 and then limit it to 45: 1003 becomes 3, 60 becomes 45,
    // and 2045 becomes 45. A negative offset reads entry 0.
    EXPECT_EQ(t.GetColor(1003), Color(1, 2, 3));
    EXPECT_EQ(t.GetColor(60), Color(7, 8, 9));
    EXPECT_EQ(t.GetColor(2045), Color(7, 8, 9));
    EXPECT_EQ(t.GetColor(-5), t.GetColor(0));
    ColorTable before = t;
    // Writes are stricter than reads: an offset outside 0 to 45 is ignored and not moved to the
    // nearest entry, so a wrong index cannot overwrite a colour.
    t.SetColor(48, 9, 9, 9);
    t.SetColor(-3, 9, 9, 9);
    for (int offset = 0; offset <= 45; offset += 3) EXPECT_EQ(t.GetColor(offset), before.GetColor(offset));
}

TEST_F(ColorFileTest, LinesKeepTheirLowBytesAndBadLinesKeepTheEntry) {
    UseConfigFolder();
    // Each number keeps its low byte: 300 gives 44 and -1 gives 255.
    std::string lines = "300 -1 128\n";
    for (int i = 1; i < 15; ++i) lines += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + "\n";
    Write(ConfigFile("colors.cfg"), lines);
    AppSettings s;
    EXPECT_EQ(s.LoadColors(), 1);
    EXPECT_EQ(s.ColorTable()->GetColor(0), Color(44, 255, 128));
    EXPECT_EQ(s.ColorTable()->GetColor(42), Color(14, 14, 14));

    // Line 3 short, the last line missing: both entries stay, the rest load.
    std::string damaged = "1 2 3\r\n4 5 6\r\n7 8\r\n";
    // Eleven more lines bring the file to fourteen, one short of the fifteen expected. The lines
    // above end in CR LF and are still read.
    for (int i = 3; i < 14; ++i) damaged += "9 9 9\n";
    Write(ConfigFile("colors.cfg"), damaged);
    AppSettings d;
    // One bad or missing line is enough for 0, though every readable line has been applied.
    EXPECT_EQ(d.LoadColors(), 0);
    EXPECT_EQ(d.ColorTable()->GetColor(3), Color(4, 5, 6));
    EXPECT_EQ(d.ColorTable()->GetColor(6), Color(0, 255, 0)) << "short line";
    EXPECT_EQ(d.ColorTable()->GetColor(39), Color(9, 9, 9));
    EXPECT_EQ(d.ColorTable()->GetColor(42), Color(0, 255, 255)) << "missing line";
    // The start-up writes the table in force.
    ASSERT_EQ(d.SaveColors(), 1);
    const std::string written = Text(ConfigFile("colors.cfg"));
    // The file is written from the table, so the short line comes out as the default green. It
    // also has plain LF ends now: 6 + 6 + 8 characters, then the five of "9 9 9".
    EXPECT_EQ(written.substr(0, 25), "1 2 3\n4 5 6\n0 255 0\n9 9 9");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 15);
    EXPECT_TRUE(written.ends_with("9 9 9\n0 255 255\n"));

    fs::remove(ConfigFile("colors.cfg"));
    EXPECT_EQ(AppSettings().LoadColors(), 0);
}

// ---- profile ------------------------------------------------------------------------

using ProfileTest = RootFolder;

// The constructor takes its start values from the profile. A tolerance or bulge factor has to be a
// positive finite number; "abc", "-1", "0", "nan" and "inf" fall back to the default. Leading
// blanks are skipped and text after the number is ignored, so "0.1x" gives 0.1. UNITS of 1 or no
// key gives factor 1, while 0, 2 and mm give 25.4. IMPDEBUG 1 and 10 switch debug output on.
TEST_F(ProfileTest, KeysGiveTheirValuesOrTheDefaults) {
    struct Case {
        const char* units;  // nullptr: no key
        const char* coord;
        const char* angle;
        const char* bulge;
        const char* debug;
        double unitsFactor, coordTolerance, angleTolerance, bulgeFactor;
        int debugOn;
    };
    const Case cases[] = {
        {"1", "0.0005", "0.002", "0.01", "1", 1.0, 0.0005, 0.002, 0.01, 1},
        {"0", nullptr, nullptr, nullptr, "0", 25.4, 0.001, 0.001047, 0.05, 0},
        {"2", "abc", "", "0", nullptr, 25.4, 0.001, 0.001047, 0.05, 0},
        {"mm", "-1", "nan", "-0.5", "10", 25.4, 0.001, 0.001047, 0.05, 1},
        {"", " 0.0002", "1e-4", "0.1x", nullptr, 1.0, 0.0002, 1e-4, 0.1, 0},
        {nullptr, "0", "inf", "0.2", nullptr, 1.0, 0.001, 0.001047, 0.2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units ? c.units : "(no UNITS)");
        Profile("UNITS", c.units);
        Profile("CoordTolerance", c.coord);
        Profile("AngleTolerance", c.angle);
        Profile("IMPBULGEFACTOR", c.bulge);
        Profile("IMPDEBUG", c.debug);
        // The debug switch belongs to the process, not to the settings object. It is cleared so
        // that the check below sees what this constructor did, not what an earlier case left.
        DisableDebugOutput();
        AppSettings s;
        EXPECT_EQ(s.UnitsFactor(), c.unitsFactor);
        EXPECT_EQ(s.CoordTolerance(), c.coordTolerance);
        EXPECT_EQ(s.AngleTolerance(), c.angleTolerance);
        EXPECT_EQ(s.BulgeFactor(), c.bulgeFactor);
        EXPECT_EQ(IsDebugOutput(), c.debugOn);
    }
    // The last case leaves the switch off; it is put on again for the tests that follow.
    EnableDebugOutput();
}

TEST_F(ProfileTest, TheSettingsFolderTakesEitherSeparatorOrNone) {
    for (const char* folder : {"C:\\cfg", "C:\\cfg\\", "c:/cfg/", "C:/cfg"}) {
        SCOPED_TRACE(folder);
        // Removes what the previous spelling wrote, so each spelling has to create its own files.
        fs::remove_all(root_ / "c");
        Profile("PCHECK_PATH", folder);
        AppSettings s;
        ASSERT_EQ(s.Save(), 1);
        EXPECT_EQ(Bytes(ConfigFile("datai.cfg")).size(), 849u);
        EXPECT_TRUE(fs::exists(ConfigFile("colors.cfg")));
    }
    // Without the key the files go to a built-in folder on drive C, which the save creates itself.
    Profile("PCHECK_PATH", nullptr);
    AppSettings s;
    ASSERT_EQ(s.Save(), 1);
    EXPECT_TRUE(fs::exists(root_ / "c" / "KORVEN3D" / "SYS" / "datai.cfg"));
}

TEST_F(ProfileTest, TheDataFileReplacesTheProfileValues) {
    UseConfigFolder();
    Profile("UNITS", "mm");
    Profile("CoordTolerance", "0.0005");
    AppSettings first;
    EXPECT_EQ(first.CoordTolerance(), 0.0005);
    // A failed load leaves the profile's values in force.
    EXPECT_EQ(first.Load(), 0) << "no file yet";
    first.SetCoordTolerance(0.002);
    first.SetUnitsFactor(1.0);
    ASSERT_EQ(first.Save(), 1);
    AppSettings next;
    // Constructing reads only the profile. The stored value appears after Load, so the order has
    // to be construct, then load.
    EXPECT_EQ(next.CoordTolerance(), 0.0005);
    ASSERT_EQ(next.Load(), 1);
    EXPECT_EQ(next.CoordTolerance(), 0.002);
    EXPECT_EQ(next.UnitsFactor(), 1.0);
}

// A stored coordinate tolerance wider than a part (99999999 merged every
// edge and the next load dropped them all) or too fine to tell stored
// coordinates apart is not taken from the profile or datai.cfg: the value
// before stays, and what was refused is said once, naming where it was.
TEST_F(ProfileTest, AStoredCoordinateToleranceOutOfRangeIsNotTakenAndSaidOnce) {
    UseConfigFolder();
    // The profile: the default stays.
    for (const char* text : {"99999999", "0.2", "0.000001"}) {
        SCOPED_TRACE(text);
        Profile("CoordTolerance", text);
        AppSettings s;
        EXPECT_EQ(s.CoordTolerance(), 0.001);
        // Refusals only shows the message. TakeRefusals returns it and empties the store, which is
        // how it gets said once.
        EXPECT_NE(s.Refusals().find("CoordTolerance"), std::string::npos) << s.Refusals();
        EXPECT_NE(s.TakeRefusals().find("0.1"), std::string::npos) << "the range is named";
        EXPECT_TRUE(s.Refusals().empty());
    }
    // Both ends of the range are accepted.
    for (const char* text : {"0.1", "0.00001", "0.0005"}) {
        SCOPED_TRACE(text);
        Profile("CoordTolerance", text);
        AppSettings s;
        EXPECT_EQ(s.CoordTolerance(), std::stod(text));
        EXPECT_TRUE(s.Refusals().empty()) << s.Refusals();
    }
    // datai.cfg: its first eight bytes, little-endian; the profile's value
    // stays and every other field is still read.
    Profile("CoordTolerance", "0.0005");
    {
        AppSettings s;
        // Distinct values let the checks below notice if a refused tolerance shifted or skipped
        // the fields after it.
        FillDistinct(s);
        ASSERT_EQ(s.Save(), 1);
    }
    const std::vector<std::uint8_t> saved = Bytes(ConfigFile("datai.cfg"));
    ASSERT_EQ(saved.size(), 849u);
    const struct {
        double stored;
        bool taken;
    } cases[] = {{99999999.0, false}, {0.2, false},  {1e-6, false}, {-0.001, false}, {0.0, false},
                 {std::nan(""), false}, {0.1, true}, {0.00001, true}, {0.004, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::vector<std::uint8_t> b = saved;
        std::uint64_t bits;
        std::memcpy(&bits, &c.stored, 8);
        // Writes the lowest byte first, the reverse of what F64 does when reading.
        for (int i = 0; i < 8; ++i) b[std::size_t(i)] = std::uint8_t(bits >> (8 * i));
        Write(ConfigFile("datai.cfg"), std::string(b.begin(), b.end()));
        AppSettings s;
        // A refused tolerance does not make the load fail; only that one field is skipped.
        ASSERT_EQ(s.Load(), 1);
        // The fallback is the profile's 0.0005, not the built-in 0.001 and not the 0.0011 saved
        // before.
        EXPECT_EQ(s.CoordTolerance(), c.taken ? c.stored : 0.0005);
        EXPECT_EQ(s.AngleTolerance(), 0.0022);
        EXPECT_EQ(s.ExportMiddleLine(), -15);
        if (c.taken) {
            EXPECT_TRUE(s.Refusals().empty()) << s.Refusals();
        } else {
            EXPECT_NE(s.Refusals().find("datai.cfg"), std::string::npos) << s.Refusals();
            // One line break means one message for one refused value.
            EXPECT_EQ(std::count(s.Refusals().begin(), s.Refusals().end(), '\n'), 1) << s.Refusals();
        }
        // The file is left as it was.
        EXPECT_EQ(Bytes(ConfigFile("datai.cfg")), b);
    }
}

// ---- Esc poll -------------------------------------------------------------------------

TEST(EscapePressedTest, TakesKeyDownsUpToEsc) {
    win::HWND w = win::CreateWindowEx(0, "STATIC", "poll", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    win::MSG m;
    // Empties the queue first; a key left by an earlier test would be counted by the polls.
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {}
    EXPECT_EQ(EscapePressed(), 0);
    win::PostMessage(w, win::WM_KEYDOWN, 'A', 0);
    win::PostMessage(w, win::WM_CHAR, 'a', 0);
    win::PostMessage(w, win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    win::PostMessage(w, win::WM_KEYDOWN, 'B', 0);
    // The poll removes key-down messages in order and stops at Esc. It takes A, passes over the
    // WM_CHAR, takes Esc and returns 1, with B still waiting.
    EXPECT_EQ(EscapePressed(), 1);
    EXPECT_EQ(EscapePressed(), 0) << "B was taken by the second poll";
    ASSERT_TRUE(win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE));
    EXPECT_EQ(m.message, win::WM_CHAR) << "other messages stay queued";
    // Nothing follows the WM_CHAR, so both polls together removed all three key-downs.
    EXPECT_FALSE(win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE));
    win::DestroyWindow(w);
}

}  // namespace

// GradeLookup loaded from a folder of the test's own, with a material tree
// laid out beside it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using LookupFn = int (*)(const char*, const char*, double, int, double, double*);

// Runs the built library from a temporary folder, because it looks for its Material tree beside
// its own file. The suite setup copies the library there, writes one Crs-1 table for both bend
// kinds and loads the copy with dlopen. The tests then call it through the shared lookup_ pointer,
// and the teardown unloads it and removes the folder. This list heads the table's columns, so it
// has to match the V-widths the library serves, in the same order.
const char* const kVWidths[] = {"4", "6", "7", "8", "10", "12", "14", "16", "18",
                                "20", "25", "32", "40", "50", "63", "80", "100", "125"};

// A row: angle, thickness, then value base + column for the eighteen columns,
// "" where `missing` names the column.
std::string Row(const std::string& angle, const std::string& t, int base, int missing = -1) {
    // The value tells its row and column: base 300 with missing 3 gives 300, 301, 302, an empty
    // cell, then 304 up to 317.
    std::string s = "\t\t(" + angle + " " + t;
    for (int c = 0; c < 18; ++c) s += c == missing ? " \"\"" : " " + std::to_string(base + c);
    return s + ")\r\n";
}

class GradeLookupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string t = (fs::temp_directory_path() / "gradelookup-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside t itself, so dir_ can only be set afterwards.
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        dir_ = t;
        // The variable must be set to the library's path, with libplatform_state.so in the same
        // folder.
        const fs::path lib = std::getenv("GRADELOOKUP_LIB");
        fs::copy_file(lib, dir_ / lib.filename());
        fs::copy_file(lib.parent_path() / "libplatform_state.so", dir_ / "libplatform_state.so");
        // The 90 after TENSILE_STRENGTH looks like an angle to the scan. For angle 90 the next
        // word, (COLUMNS, reads as 0 and not as a thickness, so the search starts over before the
        // real rows.
        std::string fel = "(DEFINE ((TYPE MATERIAL_V1.0 )\r\n\t(MATERIAL_TYPE \"Crs-1\")\r\n"
                          "\t(TENSILE_STRENGTH 90)\r\n\t(COLUMNS ( \"ANGLE\" \"THICKNESS\"";
        for (const char* v : kVWidths) fel += std::string(" \"") + v + "\"";
        fel += " ))\r\n\t(ENTRIES (\r\n";
        // There is no 1.50 row, and the 2.00 row lacks column 3 (V-width 8): two different ways to
        // reach -7.
        fel += Row("90", "1.00", 100) + Row("90", "1.20", 200) + Row("90", "2.00", 300, 3) + "\r\n";
        fel += Row("45", "0.50", 400) + Row("45", "30.00", 500) + "\r\n))))";
        for (const char* kind : {"Air", "Coining"}) {
            const fs::path p = dir_ / "Material" / "Crs-1" / kind / "Crs-1.FEL";
            fs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << fel;
        }
        ::chmod((dir_ / "Material" / "Crs-1" / "Coining" / "Crs-1.FEL").c_str(), 0444);
        handle_ = ::dlopen((dir_ / lib.filename()).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
        lookup_ = reinterpret_cast<LookupFn>(::dlsym(handle_, "GradeLookup"));
        ASSERT_NE(lookup_, nullptr);
    }
    static void TearDownTestSuite() {
        // handle_ is still null when the setup stopped at an earlier assertion.
        if (handle_) ::dlclose(handle_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static fs::path dir_;
    static void* handle_;
    static LookupFn lookup_;
};
fs::path GradeLookupTest::dir_;
void* GradeLookupTest::handle_ = nullptr;
LookupFn GradeLookupTest::lookup_ = nullptr;

TEST_F(GradeLookupTest, CodeTable) {
    struct Case {
        const char* what;
        const char* type;
        const char* kind;
        double t;
        int v;
        double angle;
        int code;
        double value;
    };
    // A found value is the row's base plus the V-width's column: 2.25 snaps to the 2.00 row with
    // base 300, V-width 10 is column 4, hence 304. In the order cases the later arguments are bad
    // too (9 and 91 are not served), so the code shows which check came first. Angle 60 is served
    // but has no row, which gives -7 and not -4.
    const Case cases[] = {
        {"found", "Crs-1", "Air", 1.0, 4, 90, 0, 100},
        {"type case ignored", "crs-1", "Air", 1.0, 6, 90, 0, 101},
        {"kind case kept", "Crs-1", "air", 1.0, 4, 90, -5, 0},
        {"unknown type", "CRS-9", "Air", 1.0, 4, 90, -2, 0},
        {"type checked before kind", "CRS-9", "air", 1.0, 9, 91, -2, 0},
        {"kind checked before V-width", "Crs-1", "FR", 1.0, 9, 91, -5, 0},
        {"V-width checked before angle", "Crs-1", "Air", 1.0, 9, 91, -6, 0},
        {"angle within 0.1", "Crs-1", "Air", 1.0, 125, 90.05, 0, 117},
        {"angle 0.1 off", "Crs-1", "Air", 1.0, 4, 90.1, -4, 0},
        {"1.11 snaps to 1.2", "Crs-1", "Air", 1.11, 8, 90, 0, 203},
        {"2.25 snaps to 2.0", "Crs-1", "Air", 2.25, 10, 90, 0, 304},
        {"0.3 snaps to 0.5", "Crs-1", "Air", 0.3, 4, 45, 0, 400},
        {"35 snaps to 30", "Crs-1", "Air", 35, 125, 45, 0, 517},
        {"snapped thickness without a row", "Crs-1", "Air", 1.5, 4, 90, -7, 0},
        {"missing cell", "Crs-1", "Air", 2.0, 8, 90, -7, 0},
        {"angle without a block", "Crs-1", "Air", 1.0, 4, 60, -7, 0},
        {"no such file", "AL-1", "Air", 1.0, 4, 90, -1, 0},
        {"write-protected file", "Crs-1", "Coining", 1.0, 7, 90, 0, 102},
    };
    for (const Case& c : cases) {
        // A value the table does not contain, so any write on a failed lookup shows up.
        double r = -123;
        EXPECT_EQ(lookup_(c.type, c.kind, c.t, c.v, c.angle, &r), c.code) << c.what;
        EXPECT_EQ(r, c.code == 0 ? c.value : -123) << c.what;  // only a found value is written
    }
}

TEST_F(GradeLookupTest, PathTooLongAnswersMinusOne) {
    // The two names add up to 260 characters, past the limit of 259 before the rest of the path is
    // counted. They are split because common Linux file systems allow at most 255 bytes in one
    // name.
    const fs::path deep = dir_ / std::string(200, 'd') / std::string(60, 'e');
    fs::create_directories(deep);
    const fs::path lib = std::getenv("GRADELOOKUP_LIB");
    fs::copy_file(lib, deep / "libGradeLookupDeep.so");
    fs::copy_file(lib.parent_path() / "libplatform_state.so", deep / "libplatform_state.so");
    // Loading the copy in the deep folder is what makes that folder the start of the path being
    // measured.
    void* h = ::dlopen((deep / "libGradeLookupDeep.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << ::dlerror();
    auto f = reinterpret_cast<LookupFn>(::dlsym(h, "GradeLookup"));
    double r = -123;
    // These arguments find 100 in the suite's own folder; here the length check answers before a
    // file is looked for.
    EXPECT_EQ(f("Crs-1", "Air", 1.0, 4, 90, &r), -1);
    EXPECT_EQ(r, -123);
    ::dlclose(h);
}

}  // namespace

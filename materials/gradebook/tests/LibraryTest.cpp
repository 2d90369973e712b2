// libGradeBook.so as a host loads it: from a folder of its own, with and
// without its resource module beside it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "materials/gradebook/Material.h"

namespace {

namespace fs = std::filesystem;

// Loads a private copy of the built library with dlopen and calls Material through its exported
// symbols, as a host program would, not through the linked class. SetUp builds a temporary root
// with one material file and a lib folder without the resource module; the second test adds that
// module. Lookup does the loading and calling with stderr sent to a file, since the messages to be
// checked appear there.
const std::string kBin = GRADEBOOK_BIN_DIR;

// The exported members of Material by their names in the library.
struct Exports {
    // Each pointer takes the object as an explicit first argument, which is how a member function
    // receives this in the ABI that these symbol names follow.
    void (*construct)(void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    double (*bend)(void*, char*, double, double, double, double, int) = nullptr;
    int (*check)(void*, char*, char*, double*, double*, int) = nullptr;
};

class Library : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "gradebook-lib-XXXXXX").string();
        // mkdtemp replaces the X's in place, so t holds the real path from here on.
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        dir_ = t;
        ::setenv("KORVEN_ROOT", t.c_str(), 1);
        ::setenv("KORVEN_UNATTENDED", "1", 1);
        std::ofstream(dir_ / "win.ini") << "[Morvalen]\nQXZ_DEFAULT_APP_PATH=c:\\App\\\n";
        const fs::path fel = dir_ / "c" / "App" / "MaterialType" / "CRS-1" / "Air" / "CRS-1.FEL";
        fs::create_directories(fel.parent_path());
        // One cell: angle 90, thickness 1.0, V 10, deduction 1.7.
        std::ofstream(fel, std::ios::binary)
            << "(DEFINE ((TYPE MATERIAL_V1.0 )\r\n\t(MATERIAL_TYPE \"CRS-1\")\r\n\t(TENSILE_STRENGTH 32)\r\n"
               "\t(COLUMNS ( \"ANGLE\" \"THICKNESS\" \"10\" ))\r\n\t(ENTRIES (\r\n\t\t(90 1.0 1.7)\r\n\r\n))))";
        fs::create_directories(dir_ / "lib");
        // The resource module is left out on purpose, so that a test can decide whether it lies
        // beside the library.
        for (const char* lib : {"libGradeBook.so", "libplatform_state.so", "libplatform_com.so"})
            fs::copy_file(fs::path(kBin) / lib, dir_ / "lib" / lib);
    }
    void TearDown() override {
        ::unsetenv("KORVEN_UNATTENDED");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Loads the copy and answers one bend deduction; stderr goes to `err`.
    double Lookup(std::string* err, int* checked) {
        const fs::path log = dir_ / "stderr.txt";
        // Text still buffered belongs to the old stderr and must leave before descriptor 2 is
        // redirected.
        std::fflush(stderr);
        // Kept so that the real stderr can be put back after the calls.
        const int saved = ::dup(2);
        std::FILE* f = std::fopen(log.c_str(), "w");
        ::dup2(::fileno(f), 2);
        void* h = ::dlopen((dir_ / "lib" / "libGradeBook.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        double d = -1;
        if (h) {
            Exports e;
            // Mangled names spell out the parameter types: "EPcddddi" is char*, four doubles, int.
            // If a signature changes, dlsym finds nothing, the calls are skipped and -1 is
            // returned.
            e.construct = reinterpret_cast<void (*)(void*)>(::dlsym(h, "_ZN8MaterialC1Ev"));
            e.destroy = reinterpret_cast<void (*)(void*)>(::dlsym(h, "_ZN8MaterialD1Ev"));
            e.bend = reinterpret_cast<double (*)(void*, char*, double, double, double, double, int)>(
                ::dlsym(h, "_ZN8Material16GetBendDeductionEPcddddi"));
            e.check = reinterpret_cast<int (*)(void*, char*, char*, double*, double*, int)>(
                ::dlsym(h, "_ZN8Material17CheckMaterialDataEPcS0_PdS1_i"));
            if (e.construct && e.destroy && e.bend && e.check) {
                // Raw memory of the right size and alignment, in which the library's own
                // constructor builds the object. The size comes from the header this test was
                // compiled with, so header and library must match.
                alignas(Material) unsigned char storage[sizeof(Material)];
                e.construct(storage);
                char type[] = "CRS-1";
                // Radius equals thickness, so the table value 1.7 comes back unchanged.
                d = e.bend(storage, type, 90, 1, 10, 1, 2);
                char name[31] = "", t2[11] = "";
                double th = 1, s = 0;
                *checked = e.check(storage, name, t2, &th, &s, 1);
                e.destroy(storage);
            }
            // Left loaded, as a host leaves it: its handle stays known by name.
        }
        // Flushed while descriptor 2 still points to the log, or late messages would miss it.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        std::fclose(f);
        std::ifstream in(log);
        *err = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return d;
    }
    fs::path dir_;
};

// First: a library loaded once stays known to the process by its name.
TEST_F(Library, RefusesWithoutItsResourceModule) {
    std::string err;
    int checked = -1;
    // 0 and not the initial -1: the library loaded and its functions ran, but they declined to
    // answer.
    EXPECT_EQ(Lookup(&err, &checked), 0.0);
    EXPECT_EQ(checked, 0);
    EXPECT_NE(err.find("The resource dll GradeBook_RC.dll is not found"), std::string::npos) << err;
}

TEST_F(Library, WorksWithItsResourceModule) {
    // The file on disk is libGradeBook_RC.so, while the messages speak of GradeBook_RC.dll.
    fs::copy_file(fs::path(kBin) / "libGradeBook_RC.so", dir_ / "lib" / "libGradeBook_RC.so");
    std::string err;
    int checked = -1;
    EXPECT_NEAR(Lookup(&err, &checked), 1.7, 1e-12);
    EXPECT_EQ(checked, 1);  // the defaults, with message 249 on stderr
    EXPECT_NE(err.find("Assigned default material is:CRS-1."), std::string::npos) << err;
    EXPECT_EQ(err.find("GradeBook_RC.dll is not found"), std::string::npos) << err;
}

}  // namespace

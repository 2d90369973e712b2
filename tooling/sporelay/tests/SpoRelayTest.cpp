// SpoRelay over our PunchGen: each function reaches its generator with its
// arguments as given (PunchGen logs every call), the unit routing, the files
// written, and a SpoRelay whose folder holds no PunchGen.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Module.h"
#include "platform/core/Paths.h"
#include "tooling/punchgen/PunchGen.h"
#include "tooling/sporelay/SpoRelay.h"

namespace {
namespace fs = std::filesystem;

// The log of the PunchGen SpoRelay loaded (the same module: one copy per
// process).
struct PunchGenLog {
    PunchGenLog() {
        punchGenCount();  // SpoRelay loads PunchGen at its first call
        // RTLD_NOLOAD gives a handle only for a module already in the process, so a null handle
        // means SpoRelay did not load PunchGen; the pointers then stay null and the tests stop at
        // their ASSERT. The handle is left open, which keeps both pointers valid.
        void* h = ::dlopen((plat::ExecutableFolder() / "libPunchGen.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!h) return;
        log = reinterpret_cast<PunchGenCallLogFn>(::dlsym(h, "PunchGenCallLog"));
        clear = reinterpret_cast<PunchGenClearLogFn>(::dlsym(h, "PunchGenClearLog"));
    }
    // Returns the calls logged since the previous Take and empties the log, so a comparison sees
    // just the calls made in between.
    std::string Take() {
        std::string s = log ? log() : "";
        if (clear) clear();
        return s;
    }
    PunchGenCallLogFn log = nullptr;
    PunchGenClearLogFn clear = nullptr;
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SpoRelay, UnitTextsGoToTheSpoOrTheGmtGenerator) {
    PunchGenLog log;
    ASSERT_TRUE(log.log) << "PunchGen was not loaded beside SpoRelay";
    // Drops the Spo.Count entry left by the constructor's own punchGenCount call, so that the
    // first case starts from an empty log.
    log.Take();
    // The fourth text holds both words and shows that SENGL wins even when SMETR stands before it.
    // METR lacks the leading S and sengl is in lower case, so both go to the GMT generator
    // unchanged.
    struct Case {
        const char* unit;
        const char* call;
    } cases[] = {{"SENGL", "Spo.SetUnitText \"ENGL\"\n"},
                 {"SMETR", "Spo.SetUnitText \"METR\"\n"},
                 {"METR", "Gmt.SetUnit \"METR\"\n"},
                 {"xSMETRxSENGL", "Spo.SetUnitText \"ENGL\"\n"},
                 {"sengl", "Gmt.SetUnit \"sengl\"\n"}};
    for (const Case& c : cases) {
        punchGenSetUnit(c.unit);
        EXPECT_EQ(log.Take(), c.call) << c.unit;
    }
}

// Makes the calls in a fixed order and compares the whole log once at the end. A call added or
// moved here, getters and error texts included, needs the same change in the expected text.
TEST(SpoRelay, EveryFunctionForwardsItsArguments) {
    PunchGenLog log;
    ASSERT_TRUE(log.log);
    const fs::path dir = fs::temp_directory_path() / ("sporelay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    log.Take();
    EXPECT_EQ(punchGenInit(2), 1);
    punchGenSetSheetSize(2500, 1250.5);
    punchGenSetThickness(1.5);
    double clamps[3] = {300, 900, 1500};
    punchGenSetClamps(clamps);
    punchGenSetDate("2026-12-15");
    punchGenSetComment("first run");
    punchGenSetProgrammer("ab");
    punchGenSetPartNumber("P-7");
    punchGenSetMaterial("DC01");
    // The kind is logged and written as its character code, so 'P' shows up as 80 in the log and
    // in the TOOL line.
    EXPECT_EQ(punchGenAddUsedTool("RND10", 4, 10, 0, 0, 0.2, 0, "Round", "D10.2", 'P'), 1);
    EXPECT_EQ(punchGenSetLaserParDir("/l"), 1);
    EXPECT_EQ(punchGenSetPunchParDir("/p"), 1);
    EXPECT_EQ(punchGenSetSptDir("/s"), 1);
    EXPECT_EQ(punchGenSetGmtDir("/g"), 1);
    EXPECT_EQ(punchGenSetLmtDir("/m"), 1);
    char out[punchgen::kPathChars];
    EXPECT_EQ(punchGenGetLaserParDir(out), 1);
    EXPECT_STREQ(out, "/l");
    EXPECT_EQ(punchGenGetPunchParDir(out), 1);
    EXPECT_EQ(punchGenGetSptDir(out), 1);
    EXPECT_EQ(punchGenGetGmtDir(out), 1);
    EXPECT_EQ(punchGenGetLmtDir(out), 1);
    EXPECT_STREQ(out, "/m");
    EXPECT_EQ(punchGenPutWorkDirsIntoRegistry(), 1);
    // The name is built from the directory set above: /s, a backslash, the part P-7 and .spt.
    EXPECT_EQ(punchGenGetSptFileName("P-7", out), 1);
    EXPECT_STREQ(out, "/s\\P-7.spt");
    const std::string gmt = (dir / "p7.gmt").string();
    EXPECT_EQ(punchGenCreateGmt(gmt.c_str(), "P7"), 1);
    EXPECT_EQ(std::string(punchGenGetLastErrorMsg().GetString()), "");

    // The SPO generator is shared by the whole process and may hold shapes from earlier calls,
    // which would upset the count of 3 below.
    punchGenDeleteContents();
    punchGenSetUnit("SENGL");
    EXPECT_EQ(punchGenAddLine(0, 0, 10, 0), 1);
    EXPECT_EQ(punchGenAddArc(10, 0, 10, 10, 10, 5, 1), 1);
    EXPECT_EQ(punchGenAddCircle(5, 5, 1.25), 1);
    EXPECT_EQ(punchGenCount(), 3);
    const std::string spo = (dir / "p7.spo").string();
    EXPECT_EQ(punchGenCreateSpo(spo.c_str(), "P7"), 1);
    // Fails on purpose, after the SPO file is written: radius 0 is refused and sets the text read
    // next. The refused call is logged all the same, hence the last Spo.AddCircle in the expected
    // text.
    EXPECT_EQ(punchGenAddCircle(0, 0, 0), 0);
    EXPECT_EQ(std::string(punchGenSptGetLastErrorMsg().GetString()), "a circle needs a positive radius");

    const std::string expected =
        "Gmt.Init 2\nGmt.SetSheetSize 2500 1250.5\nGmt.SetThickness 1.5\nGmt.SetClamps 300 900 1500\n"
        "Gmt.SetDate \"2026-12-15\"\nGmt.SetComment \"first run\"\nGmt.SetProgrammer \"ab\"\n"
        "Gmt.SetPartNumber \"P-7\"\nGmt.SetMaterial \"DC01\"\n"
        "Gmt.AddUsedTool \"RND10\" 4 10 0 0 0.2 0 \"Round\" \"D10.2\" 80\n"
        "Gmt.SetLaserParDir \"/l\"\nGmt.SetPunchParDir \"/p\"\nGmt.SetSptDir \"/s\"\nGmt.SetGmtDir \"/g\"\n"
        "Gmt.SetLmtDir \"/m\"\nGmt.GetLaserParDir\nGmt.GetPunchParDir\nGmt.GetSptDir\nGmt.GetGmtDir\n"
        "Gmt.GetLmtDir\nGmt.PutWorkDirsIntoRegistry\nGmt.GetSptFileName \"P-7\"\n"
        "Gmt.CreateGmt \"" + gmt + "\" \"P7\"\nGmt.GetLastErrorMsg\n"
        "Spo.DeleteContents\nSpo.SetUnitText \"ENGL\"\nSpo.AddLine 0 0 10 0\nSpo.AddArc 10 0 10 10 10 5 1\n"
        "Spo.AddCircle 5 5 1.25\nSpo.Count\nSpo.CreateSpo \"" + spo + "\" \"P7\"\nSpo.AddCircle 0 0 0\n"
        "Spo.GetLastErrorMsg\n";
    EXPECT_EQ(log.Take(), expected);

    EXPECT_EQ(ReadText(spo), "SPO 1\nPART P7\nUNIT ENGL\nCOUNT 3\nLINE 0 0 10 0\nARC 10 0 10 10 10 5 CCW\n"
                             "CIRCLE 5 5 1.25\nEND\n");
    EXPECT_EQ(ReadText(gmt), "GMT 1\nPROGRAM P7\nUNIT METR\nSHEET 2500 1250.5\nTHICKNESS 1.5\nCLAMPS 300 900 1500\n"
                             "DATE 2026-12-15\nCOMMENT first run\nPROGRAMMER ab\nPART P-7\nMATERIAL DC01\n"
                             "TOOL 4 10 0 0 0.2 0 80 RND10|Round|D10.2\nEND\n");
    fs::remove_all(dir);
}

TEST(SpoRelay, WithoutPunchGenEveryFunctionAnswersNothing) {
    // A copy of SpoRelay in a folder of its own, without PunchGen beside it.
    const fs::path dir = fs::temp_directory_path() / ("sporelay-alone-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path copy = dir / "libSpoRelayAlone.so";
    // A copy is a different file to dlopen, so it is loaded as a separate instance beside the
    // linked library. It looks for PunchGen in its own folder, where there is none.
    fs::copy_file(plat::ExecutableFolder() / "libSpoRelay.so", copy, fs::copy_options::overwrite_existing);
    void* h = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << ::dlerror();
    // The functions have C++ linkage, so dlsym needs their mangled names, whose tail encodes the
    // parameters: i for int, dddd for four doubles, Pc for char*. A changed parameter list makes
    // the lookup fail at the ASSERT below. The return type is not encoded, so the casts must match
    // it by hand.
    auto init = reinterpret_cast<int (*)(int)>(::dlsym(h, "_Z12punchGenIniti"));
    auto line = reinterpret_cast<int (*)(double, double, double, double)>(::dlsym(h, "_Z15punchGenAddLinedddd"));
    auto dirOf = reinterpret_cast<int (*)(char*)>(::dlsym(h, "_Z17punchGenGetSptDirPc"));
    auto error = reinterpret_cast<CString (*)()>(::dlsym(h, "_Z23punchGenGetLastErrorMsgv"));
    auto unit = reinterpret_cast<void (*)(const char*)>(::dlsym(h, "_Z15punchGenSetUnitPKc"));
    ASSERT_TRUE(init && line && dirOf && error && unit);
    EXPECT_EQ(init(1), 0);
    EXPECT_EQ(line(0, 0, 1, 1), 0);
    // Starts non-empty, so the empty text below proves that the function wrote to the buffer.
    char out[8] = "x";
    EXPECT_EQ(dirOf(out), 0);
    EXPECT_STREQ(out, "");
    unit("SENGL");
    EXPECT_NE(std::string(error().GetString()).find("PunchGen is not installed"), std::string::npos);
    ::dlclose(h);
    fs::remove_all(dir);
}

}  // namespace

// The parser as CycleTimer drives it: reading, the program end, the code
// records of a CRLF file, errors the caller sees, and generic G-code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include <filesystem>
#include <fstream>

#include "platform/core/Module.h"
#include "runtime/gcodelexer/GcodeLexer.h"
#include "runtime/gcodelexer/NCCodes.h"
#include "runtime/gcodelexer/tests/TestSupport.h"

namespace {

using gltest::Parse;
using gltest::ParseFile;
using gltest::WriteProgram;

struct Record {
    int type;
    std::string name;
};

std::vector<Record> Records(const CGcodeLexerImpl& parser) {
    std::vector<Record> out;
    for (INCCode* c : parser.Codes()) out.push_back({c->GetCodeType(), c->GetName()});
    return out;
}

TEST(Parser, CrlfProgramGivesExactRecordsInBothUnits) {
    const std::vector<std::string> program = {
        "%",
        "(PART 12 - PUNCH)",
        "G92 X1000 Y500",
        "/X100 Y100",
        "G00 X2000 Y1000",
        "X3000",
        "G01 X40. Y20.",
        "X50.",
        "(LOOP)",
        "X60. Y25. T3",
        "M30",
        "X70 Y70",
    };
    const std::vector<int> types = {92, 0, 0, 1, 1, 3000, 1000};
    for (int mode : {1, 0}) {
        auto p = Parse(program, mode);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.parser->Lines().size(), 11u);  // cut after M30
        const auto recs = Records(*p.parser);
        ASSERT_EQ(recs.size(), types.size());
        for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(recs[i].type, types[i]) << i;
        EXPECT_EQ(recs.back().name, "M30");
        std::vector<INCCode*> codes(p.parser->Codes().begin(), p.parser->Codes().end());
        const double unit = mode == 1 ? 1.0 : 25.4;
        const double divisor = mode == 1 ? 100.0 : 1000.0;
        EXPECT_DOUBLE_EQ(CodeDouble(codes[0], "X"), 1000 / divisor * unit);
        EXPECT_DOUBLE_EQ(CodeDouble(codes[2], "X"), 3000 / divisor * unit);
        EXPECT_FALSE(codes[2]->HasValue("Y"));
        EXPECT_DOUBLE_EQ(CodeDouble(codes[4], "X"), 50 * unit);
        EXPECT_EQ(CodeLong(codes[5], "T"), 3);
        // Records know their line, for messages.
        EXPECT_EQ(static_cast<INCCodeImpl*>(codes[5])->SourceLine(), 10);
        // Machine states of the hits and moves.
        EXPECT_EQ(p.Codes(), (std::vector<std::string>{"G92", "G00", "G00", "G01", "G01", "XY", "M30"}));
        EXPECT_DOUBLE_EQ(p.Num(1, "Cur_Mac_Coor_X"), (2000 - 1000) / divisor * unit);
        EXPECT_DOUBLE_EQ(p.Num(5, "Cur_NC_TNo"), 3);
        EXPECT_TRUE(p.Flag(5, "Punch_On"));
    }
}

TEST(Parser, HostLoadsTheLibraryByName) {
    win::HMODULE lib = win::LoadLibrary("GcodeLexer.dll");
    ASSERT_NE(lib, nullptr) << plat::LastModuleError();
    auto create = plat::GetProc<long (*)(IGcodeLexer**)>(lib, "CreateParser");
    auto destroy = plat::GetProc<long (*)(IGcodeLexer*)>(lib, "DeleteParser");
    ASSERT_TRUE(create && destroy);
    IGcodeLexer* parser = nullptr;
    EXPECT_EQ(create(&parser), 0);
    ASSERT_NE(parser, nullptr);
    parser->SetFile(WriteProgram("host.nc", {"G92 X0 Y0", "X1. Y1.", "M30"}).c_str());
    parser->SetMode(1);
    std::vector<IMachineAction*>* actions = nullptr;
    EXPECT_EQ(parser->GetActions(&actions), 0);
    EXPECT_EQ(actions->size(), 3u);
    EXPECT_EQ(destroy(parser), 0);
    win::FreeLibrary(lib);
}

TEST(Parser, LinesAndProgramEnd) {
    auto empty = ParseFile(WriteProgram("empty.nc", {}).replace_extension(".none"));
    EXPECT_EQ(empty.result, 1);  // not written: the file does not exist

    const auto emptyFile = gltest::ScratchFolder() / "really-empty.nc";
    std::ofstream(emptyFile).close();
    auto e = ParseFile(emptyFile);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.parser->Lines().size(), 1u);
    EXPECT_EQ(e.size(), 0u);

    auto cut = Parse({"X1. Y1.", "M30", "X2. Y2."});
    EXPECT_EQ(cut.parser->Lines().size(), 2u);
    EXPECT_EQ(cut.size(), 2u);
    auto first = Parse({"M02", "X2. Y2."});
    EXPECT_EQ(first.parser->Lines().size(), 1u);
    auto none = Parse({"X1. Y1.", "X2. Y2."});
    EXPECT_EQ(none.parser->Lines().size(), 3u);  // the final line end gives an empty line
}

TEST(Parser, OverlongLineIsAnErrorForThatLineOnly) {
    // 1 MB on one line (once a word list of 35 bytes per character); the
    // limit itself, with its CR, still reads.
    const std::string limit(CGcodeLexerImpl::kMaxLineLength - 8, ' ');
    auto p = Parse({"X1. Y1.", "X2. Y2. " + std::string(1 << 20, '1'), "X3. Y3." + limit, "X4. Y4."});
    EXPECT_EQ(p.Codes(), (std::vector<std::string>{"XY", "XY", "XY"}));
    EXPECT_EQ(p.parser->Lines().size(), 5u) << "the line keeps its place, empty";
    EXPECT_EQ(p.parser->Lines()[1], "");
    ASSERT_EQ(p.parser->GetErrors().size(), 1u);
    EXPECT_NE(p.parser->GetErrors()[0].find("line 2: longer than 65536 characters"), std::string::npos)
        << p.parser->GetErrors()[0];
}

TEST(Parser, DwellThatIsNoTimeIsAnErrorForItsBlock) {
    auto p = Parse({"G92 X0 Y0", "G04 X123456789012345678901234567890", "G04 X-1.", "G04 X2.5", "X1. Y1."});
    EXPECT_EQ(p.Codes(), (std::vector<std::string>{"G92", "G04", "XY"}));
    EXPECT_DOUBLE_EQ(p.Num(1, "G04_Time"), 2.5);
    ASSERT_EQ(p.parser->GetErrors().size(), 2u);
    EXPECT_NE(p.parser->GetErrors()[0].find("line 2"), std::string::npos);
    EXPECT_NE(p.parser->GetErrors()[0].find("is not a time"), std::string::npos);
}

TEST(Parser, UnreadableProgramIsAnErrorTheCallerSees) {
    // Regression: a missing file gave an empty action list and no
    // sign of failure.
    IGcodeLexer* parser = nullptr;
    CreateParser(&parser);
    ASSERT_NE(parser, nullptr);
    parser->SetFile("/no/such/folder/program.nc");
    parser->SetMode(1);
    std::vector<IMachineAction*>* actions = nullptr;
    EXPECT_EQ(parser->GetActions(&actions), 1);
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->empty());
    ASSERT_EQ(parser->GetErrors().size(), 1u);
    EXPECT_NE(parser->GetErrors()[0].find("/no/such/folder/program.nc"), std::string::npos);
    EXPECT_EQ(DeleteParser(parser), 0);
    EXPECT_EQ(DeleteParser(nullptr), 0);

    auto folder = ParseFile(gltest::ScratchFolder());
    EXPECT_EQ(folder.result, 1);
}

TEST(Parser, ReadOnlyProgramIsRead) {
    // Regression: the file was opened for writing too, so a
    // read-only program gave nothing.
    const auto file = WriteProgram("readonly.nc", {"G92 X0 Y0", "X1. Y1."});
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    auto p = ParseFile(file);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.size(), 2u);
}

// A program cut off inside a word (no line end after it, no end code before
// it) is said to be cut short and its cut block left out, and one that gives
// nothing before the cut is a failure (2); programs that end without a line
// end but on a whole word, or after their end code, are read as they are.
TEST(Parser, ProgramCutInsideAWordIsSaidAndItsBlockLeftOut) {
    const struct {
        const char* text;
        long result;
        bool cut;
        std::vector<std::string> codes;
    } cases[] = {
        {"G92 X0 Y0\r\nX1. Y1.\r\nX2. Y", 0, true, {"G92", "XY"}},
        {"G92 X0 Y0\nX1. Y1.\nG04 X", 0, true, {"G92", "XY"}},
        {"G92 X0 Y0\nX1. Y-", 0, true, {"G92"}},
        {"G92 X0 Y0\n(SECOND HOLE", 0, true, {"G92"}},
        {"%\r\nG", 2, true, {}},
        {"%\r\n(BRACKET 120 X 80 - PU", 2, true, {}},
        {"%\r\n", 2, true, {}},
        {"(ONLY A COMMENT)\n\n", 2, true, {}},
        // Whole programs, with or without a last line end.
        {"G92 X0 Y0\nX1. Y1.", 0, false, {"G92", "XY"}},
        {"G92 X0 Y0\nX1 Y1", 0, false, {"G92", "XY"}},
        {"G92 X0 Y0\nX1. Y1. (LAST HOLE)", 0, false, {"G92", "XY"}},
        {"g90\ng00 x0. y0. ; rapid to the start", 0, false, {"G00"}},
        {"G92 X0 Y0\nM30\nX", 0, false, {"G92", "M30"}},
        {"G92 X0 Y0\nX1. Y1.\n", 0, false, {"G92", "XY"}},
        {"M30", 0, false, {"M30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = gltest::ScratchFolder() / "cut.nc";
        std::ofstream(file, std::ios::binary) << c.text;
        auto p = ParseFile(file);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.parser->CutShort(), c.cut);
        bool said = false;
        for (const std::string& e : p.parser->GetErrors()) said = said || e.find("cut short") != std::string::npos;
        EXPECT_EQ(said, c.cut);
        std::vector<std::string> codes;
        for (INCCode* code : p.parser->Codes()) codes.push_back(code->GetName());
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(Parser, ResetThenParseAgainGivesTheSameActions) {
    auto p = Parse({"G92 X0 Y0", "T1", "X1. Y1.", "G26 I5. J0 K3", "M30"});
    const auto before = p.Codes();
    std::vector<IMachineAction*>* actions = nullptr;
    p.parser->GetActions(&actions);  // without Reset the program is read on top
    EXPECT_GT(actions->size(), before.size());
    p.parser->Reset();
    EXPECT_TRUE(actions->empty());
    p.parser->GetActions(&actions);
    EXPECT_EQ(p.Codes(), before);
}

TEST(Parser, MissingHelperModuleGivesNoActions) {
    CGcodeLexerImpl parser;
    parser.SetHelperModule("NoSuchGcodeLexerHelper");
    parser.SetFile(WriteProgram("plain.nc", {"G92 X0 Y0", "X1. Y1."}).c_str());
    parser.SetMode(1);
    std::vector<IMachineAction*>* actions = nullptr;
    EXPECT_EQ(parser.GetActions(&actions), 0);
    EXPECT_EQ(parser.Lines().size(), 3u);
    EXPECT_TRUE(parser.Codes().empty());
    EXPECT_TRUE(actions->empty());
}

TEST(Parser, GenericGcodeParses) {
    // Programs written for ordinary mills and routers: no punch words, lower
    // case, comments after ';', spindle and feed words, incremental blocks.
    const std::vector<std::vector<std::string>> programs = {
        {"%", "O1000", "G21 G90 G17", "G0 X0 Y0", "G1 X10 Y0 F300", "G1 Y10", "G2 X0 Y10 I-5 J0", "G3 X0 Y0 R5",
         "G4 P500", "M30", "%"},
        {"; square", "g90", "g00 x0. y0.", "g01 x50.0 y0.0 f1200.", "y50.", "x0.", "y0.", "g91", "g01 x10. y10.",
         "g02 x10. y-10. i10. j0.", "g03 x-10. y-10. r10.", "g90", "m05", "m02"},
        {"N10 G90 G00 X0 Y0 S1200 M03", "N20 G01 X100. Y100. F500", "N30 G04 X1.5", "N40 G02 X200. Y0. R-100.",
         "N50 G03 X100. Y-100. I-100. J0.", "N60 G00 X0 Y0", "N70 M30"},
    };
    for (const auto& program : programs) {
        auto p = Parse(program);
        EXPECT_EQ(p.result, 0);
        EXPECT_GT(p.size(), 3u);
        EXPECT_TRUE(p.parser->GetErrors().empty());
        for (std::size_t i = 0; i < p.size(); ++i) {
            for (const char* name : {"Cutting_Move_Distance", "Cur_Action_Angle", "Cur_X_Start_Coordinate"}) {
                EXPECT_TRUE(std::isfinite(p.Num(i, name))) << program[0] << " action " << i << " " << name;
            }
        }
    }
}

}  // namespace

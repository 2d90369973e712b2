// Recognition of NC lines into code records: row order, values and units,
// modal continuation, skipped lines, and a missing or partial helper module.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/gcodelexer/NCCodeBuilder.h"
#include "runtime/gcodelexer/NCCodes.h"

namespace {

struct Built {
    std::unique_ptr<INCCode> code;
    int result = 1;
};

Built Build(CNCCodeBuilder& b, const char* line) {
    INCCode* c = nullptr;
    Built out;
    out.result = b.BuildCode(line, &c);
    out.code.reset(c);
    return out;
}

TEST(CodeBuilder, HelperModuleIsFoundByName) {
    CNCCodeBuilder b;
    EXPECT_TRUE(b.HelperLoaded());
}

TEST(CodeBuilder, FirstAcceptingRowDecidesTypeAndName) {
    struct Case {
        const char* line;
        int type;
        const char* name;
    };
    const Case cases[] = {
        {"G92 G01 X10. Y10.", 92, "G92"},  // G92 comes before the motion rows
        {"G10", 7, "G10"},
        {"G00 X1 Y1", 0, "G00"},
        {"G1 X1.", 1, "G01"},
        {"G98 X0 Y0 I10. J10. P2 K2", 98, "G98"},
        {"M12", 1012, "M12"},
        {"M13", 1013, "M13"},
        {"M02", 1000, "M2"},
        {"M30", 1000, "M30"},
        {"M119", 1000, "M119"},
        {"M111 MT/6.0", 1111, "MultiTap"},
        {"M503", 1502, "KnockOut"},
        {"M572", 1502, "KnockOut"},
        {"M507", 1506, "Slotting"},
        {"M850", 1510, "Forming"},
        {"M561", 1560, "Marking"},
        {"E5", 4000, "ECODE"},
        {"U1", 2001, "U1"},
        {"V1", 2002, "V1"},
        {"W3", 6000, "W3"},
        {"X10 Y20 T5", 3000, "XY"},
        {"T205", 5000, "TCODE"},
        {"F2", 7000, "FCODE"},
        {"G113 X1. Y1. I10.", 113, "G113"},
    };
    for (const Case& c : cases) {
        CNCCodeBuilder b;
        b.UnitMode() = 1;
        Built r = Build(b, c.line);
        ASSERT_EQ(r.result, 0) << c.line;
        EXPECT_EQ(r.code->GetCodeType(), c.type) << c.line;
        EXPECT_EQ(r.code->GetName(), c.name) << c.line;
    }
}

TEST(CodeBuilder, UnitsAndDivisors) {
    struct Case {
        int mode;
        const char* line;
        const char* address;
        double expected;
    };
    const Case cases[] = {
        {1, "X12345", "X", 123.45},  // hundredths of a millimetre
        {0, "X12345", "X", 12.345 * 25.4},  // thousandths of an inch
        {1, "X12.5", "X", 12.5},
        {0, "X12.5", "X", 317.5},
        {1, "G01 X500", "X", 500},  // G01 reads whole units
        {1, "G00 X500", "X", 5},    // G00 reads with the unit divisor
        {1, "G04 X150", "X", 150},  // a dwell is a plain number
        {0, "G04 X1.5", "X", 1.5},  // and not a length
        {0, "G26 I1000 J4500 K4", "J", 45},  // angles in hundredths, no inch factor
        {0, "G98 X1000 I500", "I", 12.7},
        {2, "X1.", "X", 25.4},  // any mode but 1 is inches
    };
    for (const Case& c : cases) {
        CNCCodeBuilder b;
        b.UnitMode() = c.mode;
        Built r = Build(b, c.line);
        ASSERT_EQ(r.result, 0) << c.line;
        EXPECT_NEAR(CodeDouble(r.code.get(), c.address, -999), c.expected, 1e-9) << c.line;
    }
}

TEST(CodeBuilder, DefaultsAndSpecialReaders) {
    CNCCodeBuilder b;
    b.UnitMode() = 0;
    Built g06 = Build(b, "G06");
    EXPECT_DOUBLE_EQ(CodeDouble(g06.code.get(), "A"), 6.4);  // the default is not converted
    EXPECT_EQ(CodeLong(g06.code.get(), "B", -1), 0);
    Built g06b = Build(b, "G06 A.0625 B2");
    EXPECT_DOUBLE_EQ(CodeDouble(g06b.code.get(), "A"), 0.0625 * 25.4);
    EXPECT_EQ(CodeLong(g06b.code.get(), "B"), 2);

    Built m103 = Build(b, "M103 A3");
    EXPECT_EQ(CodeLong(m103.code.get(), "E"), 101);
    EXPECT_EQ(CodeLong(m103.code.get(), "A"), 3);

    Built m104 = Build(b, "M104 M00");
    EXPECT_TRUE(m104.code->HasValue("M00"));
    EXPECT_EQ(CodeLong(m104.code.get(), "M00", -1), 0);
    EXPECT_FALSE(m104.code->HasValue("Z"));
    Built m104z = Build(b, "M104 Z25.");
    EXPECT_DOUBLE_EQ(CodeDouble(m104z.code.get(), "Z"), 25 * 25.4);

    Built tap = Build(b, "M111 MT/6.0");
    EXPECT_EQ(CodeLong(tap.code.get(), "M"), 111);
    EXPECT_DOUBLE_EQ(CodeDouble(tap.code.get(), "MT/"), 6.0);

    Built g04 = Build(b, "G04");
    EXPECT_TRUE(g04.code->HasValue("X"));
    EXPECT_DOUBLE_EQ(CodeDouble(g04.code.get(), "X", -1), 0.0);
}

TEST(CodeBuilder, DistanceModeFlags) {
    CNCCodeBuilder b;
    b.UnitMode() = 1;
    Built none = Build(b, "G01 X1.");
    EXPECT_FALSE(none.code->DistanceModeGiven());
    EXPECT_TRUE(none.code->Absolute());
    Built inc = Build(b, "G91 G01 X1.");
    EXPECT_TRUE(inc.code->DistanceModeGiven());
    EXPECT_FALSE(inc.code->Absolute());
    Built both = Build(b, "G90 G91 G01 X1.");
    EXPECT_FALSE(both.code->Absolute());  // a line carrying both ends incremental
}

// Types of the records a run of lines gives, with -1 for a line giving none.
std::vector<int> Sequence(const std::vector<const char*>& lines) {
    CNCCodeBuilder b;
    b.UnitMode() = 1;
    std::vector<int> types;
    for (const char* l : lines) {
        Built r = Build(b, l);
        types.push_back(r.result == 0 ? r.code->GetCodeType() : -1);
    }
    return types;
}

TEST(CodeBuilder, ModalContinuation) {
    EXPECT_EQ(Sequence({"G01 X1. Y1.", "X2."}), (std::vector<int>{1, 1}));
    // A comment line in between ends the continuation: the bare X is a hit.
    EXPECT_EQ(Sequence({"G01 X1. Y1.", "(NEXT)", "X2."}), (std::vector<int>{1, -1, 3000}));
    EXPECT_EQ(Sequence({"G02 X1. Y1. I1. J0.", "X2. Y2. I1. J0."}), (std::vector<int>{2, 2}));
    EXPECT_EQ(Sequence({"G00 X1 Y1", "X200"}), (std::vector<int>{0, 0}));
    // Regression: G90/G91 on a motion line used to end the
    // motion code's continuation, turning the next coordinate line into a hit.
    EXPECT_EQ(Sequence({"G90 G01 X1. Y1.", "X2."}), (std::vector<int>{1, 1}));
    EXPECT_EQ(Sequence({"G91 G03 X1. Y1. R5.", "X2. R5."}), (std::vector<int>{3, 3}));
    // Lines without the motion's words are no zero-length moves, and the
    // motion code stays in force across them.
    EXPECT_EQ(Sequence({"G01 X1. Y1.", "", "F2", "T3", "G90", "X2."}), (std::vector<int>{1, -1, 7000, 5000, -1, 1}));
}

// The builder skips the questions about codes and addresses whose letter is
// not on the line: a letter counts in either case, and one that stands only
// in a comment still leaves the answer to the helper.
TEST(CodeBuilder, LettersOfEitherCaseAndInCommentsReadAsBefore) {
    struct Case {
        const char* line;
        int type;
        const char* name;
        const char* address;  // a value the record holds, or ""
        double value;
    };
    const Case cases[] = {
        {"g70 x10. y5.", 70, "G70", "X", 10},
        {"G70 X10. Y5.", 70, "G70", "Y", 5},
        {"x10. y5. (G70 M30)", 3000, "XY", "X", 10},
        {"T2 (X1. Y1.)", 5000, "TCODE", "", 0},
        {"m12", 1012, "M12", "", 0},
        {"m503", 1502, "KnockOut", "", 0},
        {"g26 i10. j0 k10", 26, "G26", "I", 10},
        {"e5", 4000, "ECODE", "", 0},
        {"mt/6.0 m111", 1111, "MultiTap", "", 0},
    };
    for (const Case& c : cases) {
        CNCCodeBuilder b;
        b.UnitMode() = 1;
        Built r = Build(b, c.line);
        ASSERT_EQ(r.result, 0) << c.line;
        EXPECT_EQ(r.code->GetCodeType(), c.type) << c.line;
        EXPECT_EQ(r.code->GetName(), c.name) << c.line;
        if (*c.address != '\0') {
            EXPECT_DOUBLE_EQ(CodeDouble(r.code.get(), c.address), c.value) << c.line;
        }
    }
    // The motion code continues across a lower-case line, and a line that
    // carries none of its words (its letters only in a comment) keeps it.
    EXPECT_EQ(Sequence({"G01 X1. Y1.", "f2", "T3 (X1. Y1.)", "x2."}), (std::vector<int>{1, 7000, 5000, 1}));
    EXPECT_EQ(Sequence({"g01 x1. y1.", "x2. (G70)"}), (std::vector<int>{1, 1}));
    // Questions asked from outside a line's recognition go to the helper.
    CNCCodeBuilder b;
    b.UnitMode() = 1;
    INCCodeImpl code;
    EXPECT_EQ(b.ReadValue("x5.", "X", &code, 1.0), 1);
    EXPECT_EQ(b.MatchCode("g70", "G70"), 1);
}

TEST(CodeBuilder, ContinuedG00ReadsAsG00) {
    // Regression: a continued G00 read its coordinates in whole
    // units while the G00 line itself used the unit divisor.
    CNCCodeBuilder b;
    b.UnitMode() = 1;
    Built first = Build(b, "G00 X500 Y500");
    Built next = Build(b, "X700");
    ASSERT_EQ(next.code->GetCodeType(), 0);
    EXPECT_DOUBLE_EQ(CodeDouble(first.code.get(), "X"), 5);
    EXPECT_DOUBLE_EQ(CodeDouble(next.code.get(), "X"), 7);
}

TEST(CodeBuilder, SkippedLinesAndProgramEnd) {
    CNCCodeBuilder b;
    b.UnitMode() = 1;
    EXPECT_EQ(Build(b, "/G01 X1. Y1.").result, 1);
    EXPECT_STREQ(b.LastMatchedCode(), "GCODE");
    EXPECT_EQ(Build(b, "(G01 X1.)").result, 1);
    EXPECT_EQ(Build(b, "").result, 1);
    EXPECT_EQ(Build(b, "%").result, 1);
    EXPECT_EQ(b.IsProgramEnd("M30"), 1);
    EXPECT_EQ(b.IsProgramEnd("N90 M02"), 1);
    EXPECT_EQ(b.IsProgramEnd("G50"), 1);
    EXPECT_EQ(b.IsProgramEnd("G10"), 1);
    EXPECT_EQ(b.IsProgramEnd("/M30"), 0);
    EXPECT_EQ(b.IsProgramEnd("(M30)"), 0);
    EXPECT_EQ(b.IsProgramEnd("M300"), 0);
}

TEST(CodeBuilder, MissingHelperModuleRecognisesNothing) {
    CNCCodeBuilder b("NoSuchGcodeLexerHelper");
    b.UnitMode() = 1;
    EXPECT_FALSE(b.HelperLoaded());
    for (const char* line : {"G01 X1. Y1.", "M30", "X10 Y10", ""}) {
        EXPECT_EQ(Build(b, line).result, 1) << line;
    }
    EXPECT_EQ(b.IsProgramEnd("M30"), 0);
    EXPECT_STREQ(b.LastMatchedCode(), "GCODE");
}

TEST(CodeBuilder, HelperWithoutNumberReadersGivesRecordsWithoutValues) {
    CNCCodeBuilder b("GcodeLexerHelperPartial");
    b.UnitMode() = 1;
    ASSERT_TRUE(b.HelperLoaded());
    Built g01 = Build(b, "G01 X1. Y1.");
    ASSERT_EQ(g01.result, 0);
    EXPECT_EQ(g01.code->GetCodeType(), 1);
    EXPECT_FALSE(g01.code->HasValue("X"));
    // Nothing can be read, so neither value rows nor continued motion lines
    // build a record.
    EXPECT_EQ(Build(b, "X5.").result, 1);
    EXPECT_EQ(Build(b, "T5").result, 1);
}

}  // namespace

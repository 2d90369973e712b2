// The stroke font without the model: what its sink is told of a text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/strokefont/StrokeFont.h"
#include "lib/strokefont/StrokeSink.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// Every call in order: "begin P", "seg P x1 y1 x2 y2", "end".
class CallLog : public strokefont::StrokeSink {
public:
    explicit CallLog(std::int32_t answer) : answer_(answer) {}
    std::int32_t BeginText(std::int32_t parameter) override {
        calls.push_back("begin " + std::to_string(parameter));
        return answer_;
    }
    void Segment(const Entity2d& line, std::int32_t parameter) override {
        char buf[96];
        std::snprintf(buf, sizeof buf, "seg %d %g %g %g %g", parameter, line.StartPoint()->x(),
                      line.StartPoint()->y(), line.EndPoint()->x(), line.EndPoint()->y());
        calls.emplace_back(buf);
    }
    void EndText() override { calls.push_back("end"); }
    std::vector<std::string> calls;

private:
    std::int32_t answer_;
};

// 'A': one base-line stroke; 'B': a stroke one cell-half up that lifts the pen.
StrokeFont TwoGlyphs() {
    static const std::string text =
        "title\n"
        "L 65;T 1;N 1;W 60;X 10;Y -50;X 50;Y -50;\n"
        "L 66;T 0;N 0;W 40;T 2;N 1;W 0;X 0;Y 0;X 20;Y 0;\n";
    std::FILE* f = fmemopen(nullptr, text.size() + 1, "w+");
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return StrokeFont(f, 0, 0, 0, 0, 25, 50, 0, 0, "two.txt");
}

class StrokeSinkTest : public ::testing::Test {
protected:
    void SetUp() override { SetToleranceSet(&tolerances_); }
    void TearDown() override { SetToleranceSet(nullptr); }
    ToleranceSet tolerances_{1e-9, 1e-9, 1e-9, 1e-9, 1e-9};
};

TEST_F(StrokeSinkTest, ATextIsOneBeginItsSegmentsAndOneEnd) {
    StrokeFont font = TwoGlyphs();
    ASSERT_TRUE(font.Loaded()) << font.LoadError();
    CallLog log(42);
    font.SetTarget(&log);
    font.SetText(Point2d(0, 0), "AB", 2, 0, 100, 0, 0);
    EXPECT_EQ(font.Draw(7), 42);  // what the sink answered
    // A ends with the pen down at (50, 0); B's first point joins it.
    const std::vector<std::string> expected = {"begin 7", "seg 7 10 0 50 0", "seg 7 50 0 85 50",
                                               "seg 7 85 50 105 50", "end"};
    EXPECT_EQ(log.calls, expected);
}

TEST_F(StrokeSinkTest, NoTextOrNoSinkTellsTheSinkNothing) {
    StrokeFont font = TwoGlyphs();
    ASSERT_TRUE(font.Loaded()) << font.LoadError();
    CallLog log(42);
    font.SetTarget(&log);
    EXPECT_EQ(font.Draw(0), 0);  // no text: no empty text begun
    font.SetText(Point2d(0, 0), "A", 1, 0, 100, 0, 0);
    EXPECT_EQ(font.Draw(0), 42);
    EXPECT_EQ(font.Draw(0), 0);  // the text was consumed
    EXPECT_EQ(log.calls.size(), 3u);
    font.SetTarget(nullptr);
    font.SetText(Point2d(0, 0), "A", 1, 0, 100, 0, 0);
    EXPECT_EQ(font.Draw(0), 0);
    EXPECT_EQ(log.calls.size(), 3u);
}

}  // namespace

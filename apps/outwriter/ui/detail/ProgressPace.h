// The pace of a progress line: drawing its text costs more than reading or
// writing one record, so a count is shown at most every 40 ms (the first at
// once). The clock can be given, for tests.
#pragma once

#include <chrono>
#include <functional>

namespace outwriter_ui::detail {

class ProgressPace {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ProgressPace(Clock clock = [] { return std::chrono::steady_clock::now(); })
        : clock_(std::move(clock)) {}

    // Whether the line is to be drawn now.
    bool Due() {
        const auto now = clock_();
        if (shown_ && now - last_ < kInterval) return false;
        shown_ = true;
        last_ = now;
        return true;
    }

    static constexpr std::chrono::milliseconds kInterval{40};

private:
    Clock clock_;
    std::chrono::steady_clock::time_point last_{};
    bool shown_ = false;
};

}  // namespace outwriter_ui::detail

// The error texts that evaluations collect instead of stopping.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class ErrorMsg {
public:
    // Only the latest texts are kept: a host that runs millions of
    // evaluations and never reads the list must not grow without end.
    static constexpr std::size_t kMaxTexts = 256;

    ErrorMsg() = default;
    ErrorMsg(const ErrorMsg&) = default;
    ErrorMsg& operator=(const ErrorMsg&) = default;
    virtual ~ErrorMsg();

    void Add(const std::string& text);
    std::vector<std::string> GetTexts() const;
    void Clear();

private:
    std::deque<std::string> m_texts;
};

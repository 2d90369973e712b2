// Bounded list of error texts in order of arrival.
#include "runtime/formulaeval/ErrorMsg.h"

ErrorMsg::~ErrorMsg() = default;

void ErrorMsg::Add(const std::string& text) {
    if (m_texts.size() >= kMaxTexts) m_texts.pop_front();
    m_texts.push_back(text);
}

std::vector<std::string> ErrorMsg::GetTexts() const { return {m_texts.begin(), m_texts.end()}; }

void ErrorMsg::Clear() { m_texts.clear(); }

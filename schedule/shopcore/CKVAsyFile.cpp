// Assembly files and their queue.
#include "schedule/shopcore/CKVAsyFile.h"

#include <algorithm>
#include <vector>

// Builds assemblies, sums up their parts and keeps the shared queue. The totals are worked out
// anew on each call by walking the part cursor, so they disturb a walk already under way. The
// queue is created on first use, and popping an assembly deletes it.
CKVAsyFile::CKVAsyFile() = default;
CKVAsyFile::~CKVAsyFile() = default;

CKVAsyFile* CKVAsyFile::CreateNewAsy(const std::string& path) {
    auto* asy = new CKVAsyFile();
    if (path.empty()) return asy;
    const std::size_t cut = path.find_last_of('\\');
    asy->m_AsyName = cut == std::string::npos ? path : path.substr(cut + 1);
    asy->m_FullPathName = path + ".asy";
    return asy;
}

int CKVAsyFile::GetTotalQty() {
    int total = 0;
    for (MoveToFirstPart(); CKVPart* p = GetCurrentPart(); MoveToNextPart()) total += p->GetQuantity();
    return total;
}

// Returns the largest quantity of a single part, not a part number or a count; an empty assembly
// gives 0.
int CKVAsyFile::GetMaxPartNumber() {
    int most = 0;
    for (MoveToFirstPart(); CKVPart* p = GetCurrentPart(); MoveToNextPart()) most = std::max(most, p->GetQuantity());
    return most;
}

// Preferred centres 5, 0, 5, 7 give 2: zero is skipped and repeats count once.
int CKVAsyFile::GetWCType() {
    std::vector<int> ids;
    for (MoveToFirstPart(); CKVPart* p = GetCurrentPart(); MoveToNextPart()) {
        const int wc = p->GetPreferWCID();
        if (wc != 0 && std::find(ids.begin(), ids.end(), wc) == ids.end()) ids.push_back(wc);
    }
    return static_cast<int>(ids.size());
}

namespace {
CKVAsyFileList* g_AsyFiles = nullptr;
}

CKVAsyFileList* CKVAsyFileList::Instance() {
    if (g_AsyFiles == nullptr) g_AsyFiles = new CKVAsyFileList();
    return g_AsyFiles;
}

void CKVAsyFileList::Release() {
    delete g_AsyFiles;
    g_AsyFiles = nullptr;
}

// Only the shared instance clears the pointer; destroying a copy leaves it alone.
CKVAsyFileList::~CKVAsyFileList() {
    if (g_AsyFiles == this) g_AsyFiles = nullptr;
}

void CKVAsyFileList::PushAsyFile(CKVAsyFile* file) { m_Files.push_back(file); }

void CKVAsyFileList::PopAsyFile(CKVAsyFile* file) {
    auto it = std::find(m_Files.begin(), m_Files.end(), file);
    if (it == m_Files.end()) return;
    m_Files.erase(it);
    delete file;
}

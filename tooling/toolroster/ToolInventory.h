// Tool inventories: the tools in inventory order with their extra records
// and names, and the .inv file they are saved as.
#pragma once

#include <cstdio>
#include <string>

#include "tooling/toolroster/RandomList.h"
#include "tooling/toolroster/Tool.h"

namespace toolroster {

#define TOOLROSTER_API __attribute__((visibility("default")))

class TOOLROSTER_API StringsList : public RandomList<std::string> {
public:
    using RandomList<std::string>::ReadNext;
    using RandomList<std::string>::ReadAt;
    // Into a buffer of `size` bytes, cut to fit and always terminated.
    bool ReadNext(char* buffer, int size);
    bool ReadAt(int n, char* buffer, int size);
    // The count, then each name as a 512-byte field (at most 511 bytes of
    // text, then zeros). Appends to out.
    void Encode(std::string& out);
    bool Write(std::FILE* file);
};

class TOOLROSTER_API ToolNameList : public StringsList {};

class TOOLROSTER_API ToolInfoList : public RandomList<ToolInfo> {
public:
    // The count, then each record (803 + 7 x slotCount bytes).
    void Encode(std::string& out);
    bool Write(std::FILE* file);
};

// Result codes of Save.
enum SaveResult : int { kSaved = 0, kCannotCreate = 764, kWriteFailed = 767 };

class TOOLROSTER_API ToolInventory : public OrderedList<Tool> {
public:
    static constexpr short kVersion = 130;

    ToolInventory();
    ~ToolInventory() override;

    // Appends the tool; with info, a copy of info goes to the info list and
    // the tool's infoIndex names it (else infoIndex is 0).
    void AddTool(Tool tool, const ToolInfo* info);
    // The same, the tool becoming the one at 1-based position.
    void InsertTool(Tool tool, int position, const ToolInfo* info);
    void GetToolName(int n, std::string& out);
    void Clear();

    // Writes the .inv file: 0, 764 when the file cannot be created (an
    // existing file without write permission counts as read-only and keeps
    // its content), 767 when a write fails.
    int Save(const std::string& path);
    // The bytes Save writes; fills the group index.
    std::string Encode();

    ToolInfoList* GetInfoList() { return infoList; }
    ToolNameList* GetNameList() { return nameList; }

    int groupIndex[20][2] = {};
    char text1[256] = {};
    char text2[256] = {};
    ToolInfoList* infoList = nullptr;
    ToolNameList* nameList = nullptr;
};

}  // namespace toolroster

// What the three stand-in product modules share (each links its own copy):
// the call log every function writes, the per-user store under the data
// root and the text form of the records (README.md).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tooling/vexalink/VexaRecords.h"

#define VEXA_PRODUCT_API extern "C" __attribute__((visibility("default")))

namespace vexa::product {

// The module's log of calls, one line each: the function's name and its
// arguments in order (texts quoted, records summarised).
void Log(const std::string& line);
const std::string& LogText();
void ClearLog();

// The bytes of the records the last call received, by kind ("MacInfo",
// "VexaToolInfo", "SPmPncInfo5", ...), for checking what the bridge sends.
void ForgetRecords();
void Keep(const std::string& kind, const unsigned char* bytes, std::size_t size);
template <class R>
void Keep(const char* kind, const R* record) {
    if (record) Keep(kind, record->bytes.data(), R::kSize);
}
template <class R>
void KeepAll(const char* kind, const VexaList<R*>* list) {
    if (list) list->ForEach([&](const R* r) { Keep(kind, r); });
}
// The index-th record of the kind copied into out; its size, or -1.
int SeenRecord(const char* kind, int index, unsigned char* out, int size);

std::string Arg(const char* text);
std::string Arg(const MacInfo* m);
std::string Arg(const VexaToolList* list);
std::string Arg(const VexaTurret* t);
std::string Arg(const SettingPlanData* p);
std::string Arg(const SheetInfo* s);
std::string ArgNumber(const double* d);
template <class R>
std::string ArgAddress(R* const* field) {
    return field ? "&" + Arg(*field) : "null";
}

// <data root>/vexa, and a file of one of its folders named after a record
// (empty when the name is not a plain file name).
std::filesystem::path StoreFolder();
std::filesystem::path StoreFile(const char* folder, const char* name, const char* extension);

std::optional<std::string> ReadFile(const std::filesystem::path& file);
// Whole-file replace (a failed write leaves the old file).
bool WriteFile(const std::filesystem::path& file, const std::string& text);

// The text form of records: "field value..." lines.
std::string MachineText(const MacInfo& m);
bool ParseMachine(const std::string& text, MacInfo& m);
std::string ToolText(const VexaToolInfo& t, const char* prefix);
// One field line of a tool ("toolID 3"); false when the key is not a tool field.
bool ParseToolLine(const std::string& key, const std::string& rest, VexaToolInfo& t);

// The product's inventory (tools.txt): every tool, in the stored order.
std::vector<VexaToolInfo> LoadInventory();
std::vector<VexaToolInfo> ParseInventory(const std::string& text);
bool SaveInventory(const std::vector<VexaToolInfo>& tools);

std::string TurretText(const VexaTurret& t);
// A stored layout as new stations appended to `turret` (name and count set).
bool ParseTurret(const std::string& text, VexaTurret& turret);

// Appends copies of the records to a list the bridge owns, creating the
// list when the field is null.
void AppendTools(const std::vector<VexaToolInfo>& tools, VexaToolList** list);

std::string SheetText(const SheetInfo& s);

}  // namespace vexa::product

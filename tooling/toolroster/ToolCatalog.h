// The catalogue of frequently used punch tools (ToolData.xml): per machine
// maker its keywords, standard die clearances, station sizes and the tools
// of each tool maker. One catalogue per process; the dialogs change it in
// memory only, nothing writes the file back.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace toolroster {

struct CatalogTool {
    std::string shape;
    float size = 0;
    float dimX = 0, dimY = 0, dimZ = 0;
    int quantity = 1;  // 1 to 32000
    std::set<float> angles;         // degrees
    std::set<float> dieClearances;  // chosen for this tool
    bool checked = false;
};

struct MacMfrData {
    std::vector<std::string> keywords;
    std::vector<float> dieClearances;  // the maker's standard list, duplicates kept
    std::map<float, std::string> stationSizes;
    std::map<std::string, std::vector<CatalogTool>> toolMfrs;
    std::string invPath;
    std::string invFileName;
    bool selected = false;
};

class ToolCatalog {
public:
    using Makers = std::map<std::string, MacMfrData>;

    // The catalogue, made empty on first use.
    static ToolCatalog& Instance();
    // Drops the catalogue with all its data and selections.
    static void Release();

    // Drops all makers and selections, then reads the file: true when it
    // was read (an empty catalogue when not).
    bool Load(const std::string& path);
    // ToolData.xml in the folder of WIN.INI's [Morvalen] QXZ_DEFAULT_APP_PATH.
    bool LoadDefaultToolData();
    static std::string DefaultToolDataPath();

    // Selects every maker one of whose keywords occurs in a machine name
    // (both upper-cased); true when a maker is selected, by this call or
    // an earlier one.
    bool FilterMachines(const std::vector<std::string>& machineNames);
    // Selects the makers of exactly these names; true when one was found.
    bool FilterMacMfrs(const std::vector<std::string>& makerNames);
    // With a maker selected, drops every maker that is not.
    void ApplySelection();

    Makers& GetMakers() { return m_makers; }
    const Makers& GetMakers() const { return m_makers; }
    bool Empty() const { return m_makers.empty(); }
    const std::string& GetError() const { return m_error; }

private:
    Makers m_makers;
    std::string m_error;
};

}  // namespace toolroster

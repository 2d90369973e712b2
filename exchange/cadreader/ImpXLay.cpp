/*
 * Keeps a drawing's layers and the line-type marks stored in the settings file. ReadLayers
 * rebuilds the layer list through DrawPort, gathers line types new to the file in newSettings_ and
 * has WriteLineTypeToIniFile append them. SetLTDescOfList works the other way and carries the
 * file's marks onto the layers, where the conversion reads them. current_ is a working record
 * shared by ReadLayers and HasExist. Entries in the file are numbered from 0, and the writer puts
 * "Other..." last.
 */
#include "exchange/cadreader/ImpXLay.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "exchange/cadreader/DrawPortLink.h"
#include "platform/core/Profile.h"

// Built empty when the library loads; its settings file is looked up on
// first use, so loading the library reads nothing.
ImpXLayList g_layList;

namespace {

std::string Cut(const char* s, size_t n) {
    std::string r = s ? s : "";
    if (r.size() > n) r.resize(n);
    return r;
}

std::string Profile(const std::string& file, const char* section, const std::string& key, const char* def) {
    return win::GetPrivateProfileString(section, key, def, file);
}

}  // namespace

// A negative bitmap makes the layer start hidden; 0 and above start visible.
ImpXLay::ImpXLay(const char* name, const char* lineType, int32_t bitmap)
    : name_(name ? name : ""), lineType_(lineType ? lineType : ""), bitmap_(bitmap), visible_(bitmap >= 0) {}

ImpXLayList::~ImpXLayList() {
    Clear();
    newSettings_.clear();
    allSettings_.clear();
}

void ImpXLayList::Clear() {
    // The list owns its layers, so they are deleted before the pointers are dropped. A pointer got
    // earlier from GetLayByName is invalid after this.
    for (ImpXLay* l : layers_) delete l;
    layers_.clear();
}

ImpXLay* ImpXLayList::GetLayByName(const char* name) const {
    if (!name) return nullptr;
    for (ImpXLay* l : layers_)
        if (std::string_view(l->GetLayName()) == name) return l;
    return nullptr;
}

bool ImpXLayList::IsLayerVisible(const char* name) const {
    ImpXLay* l = GetLayByName(name);
    return l ? l->GetVisible() : true;
}

void ImpXLayList::AppendLay(ImpXLay* layer) {
    if (layer) layers_.push_back(layer);
}

const std::string& ImpXLayList::SettingsFile() const {
    // Empty means not looked up yet. Both branches below leave a path that is not empty, so the
    // lookup happens once per list.
    if (path_.empty()) {
        std::string folder = win::GetProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_SETUP_PATH", "");
        if (folder.size() > 259) folder.resize(259);
        if (folder.empty()) {
            path_ = "c:\\ZENTROVA\\PARM\\LTypeCfg.INI";
        } else {
            if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
            path_ = folder + "LTypeCfg.INI";
        }
    }
    return path_;
}

bool ImpXLayList::ReadAllLineType() {
    const std::string& file = SettingsFile();
    allSettings_.clear();
    int count = win::GetPrivateProfileInt("Config", "LTCount", 0, file.c_str());
    for (int i = 0; i < count; ++i) {
        std::string key = std::to_string(i);
        LinetypeSetting s;
        s.name = Cut(Profile(file, "Name", key, "").c_str(), 255);
        // A stored ";Dash dot;" has 10 characters and gives the 8 between the first and the last.
        // A text shorter than 2 gives an empty description.
        std::string d = Profile(file, "Description", key, "");
        // The description stands between two semicolons.
        s.description = Cut(d.size() >= 2 ? d.substr(1, d.size() - 2).c_str() : "", 255);
        s.setting = Profile(file, "Setting", key, "") == "Y" ? 1 : 0;
        allSettings_.push_back(std::move(s));
    }
    return true;
}

// Turns current_.name into upper case as a side effect that ReadLayers builds on: new names are
// compared and stored that way, so "Dashed" and "DASHED" make one entry. The three built-in names
// count as existing, which keeps them from being added to the file.
bool ImpXLayList::HasExist() {
    for (char& c : current_.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string& n = current_.name;
    if (n == "BYBLOCK" || n == "BYLAYER" || n == "CONTINUOUS") return true;
    for (const LinetypeSetting& s : allSettings_)
        if (s.name == n) return true;
    return false;
}

// Reads the file again first, so marks changed since ReadLayers are taken in.
void ImpXLayList::SetLTDescOfList() {
    ReadAllLineType();
    for (ImpXLay* l : layers_) {
        int32_t desc = 1;
        for (const LinetypeSetting& s : allSettings_) {
            if (strcasecmp(s.name.c_str(), l->GetLType()) == 0) {
                desc = s.setting ? 2 : 1;
                break;
            }
        }
        l->SetTypeDesc(desc);
    }
}

// New entries start in the slot of the old "Other...", which moves to the end. With LTCount 4,
// "Other..." stands at 3; two new types give b = 3 and n = 2, so they take 3 and 4, "Other..."
// goes to 5 and LTCount becomes 6. With LTCount 0 the new types start at 0.
bool ImpXLayList::WriteLineTypeToIniFile() {
    // Points into path_, which does not change once it is set, so it stays valid through the
    // writes below.
    const char* file = SettingsFile().c_str();
    int c = win::GetPrivateProfileInt("Config", "LTCount", 0, file);
    if (c < 0) c = 0;
    // Must be read before the loop overwrites that slot. The last entry is taken to be "Other..."
    // without a look at its name, so nothing may be stored after it.
    bool other = c > 0 && win::GetPrivateProfileString("Setting", std::to_string(c - 1), "N", file) == "Y";
    int b = c > 0 ? c - 1 : 0;
    int n = static_cast<int>(newSettings_.size());
    win::WritePrivateProfileString("Config", "LTCount", std::to_string(b + n + 1).c_str(), file);
    for (int k = 0; k < n; ++k) {
        const LinetypeSetting& s = newSettings_[static_cast<size_t>(k)];
        std::string key = std::to_string(b + k);
        win::WritePrivateProfileString("Name", key.c_str(), s.name.c_str(), file);
        win::WritePrivateProfileString("Description", key.c_str(), (";" + s.description + ";").c_str(), file);
        win::WritePrivateProfileString("Setting", key.c_str(), s.setting ? "Y" : "N", file);
    }
    std::string key = std::to_string(b + n);
    win::WritePrivateProfileString("Name", key.c_str(), "Other...", file);
    win::WritePrivateProfileString("Description", key.c_str(), ";;", file);
    win::WritePrivateProfileString("Setting", key.c_str(), other ? "Y" : "N", file);
    // allSettings_ no longer matches the file, so it is emptied too; ReadAllLineType has to run
    // before HasExist is asked again.
    newSettings_.clear();
    allSettings_.clear();
    current_ = LinetypeSetting{};
    return true;
}

// The settings are loaded before the line types are gone through, because HasExist compares
// against them.
bool ImpXLayList::ReadLayers(const char* path) {
    Clear();
    ReadAllLineType();
    cadreader::DrawPortLink& dp = cadreader::DrawPort();
    if (!dp.Loaded()) return false;
    LayerList layers;
    LineTypeList types;
    if (!dp.getLayerLineType(&layers, &types, path)) return false;
    for (const Layer& l : layers.GetList()) {
        // The type description stays 0 until SetLTDescOfList is called.
        ImpXLay* x = new ImpXLay(l.name.c_str(), l.lineType.c_str(), 0);
        x->SetVisible(l.visible);
        AppendLay(x);
    }
    const std::string& file = SettingsFile();
    int count = win::GetPrivateProfileInt("Config", "LTCount", 0, file.c_str());
    current_ = LinetypeSetting{};
    for (int i = 0; i < count; ++i) {
        std::string key = std::to_string(i);
        if (Profile(file, "Name", key, "") == "Other...") {
            if (Profile(file, "Setting", key, "") == "Y") current_.setting = 1;
            break;
        }
    }
    // Line types met for the first time take over the mark of "Other...": if the user marked it,
    // they start selected. The mark is kept apart because current_ is reused for each type.
    int32_t selected = current_.setting;
    for (const LineType& t : types.GetList()) {
        current_.name = Cut(t.name.c_str(), 255);
        current_.description = Cut(t.description.c_str(), 255);
        if (HasExist()) continue;
        // A name with a line break, '=' or '[' could never be selected and
        // would break the file's lines: such a line type is not listed.
        if (current_.name.empty() || current_.name.find_first_of("\r\n=[") != std::string::npos) continue;
        std::string& d = current_.description;
        std::replace(d.begin(), d.end(), '\n', ' ');
        std::replace(d.begin(), d.end(), '\r', ' ');
        bool listed = std::any_of(newSettings_.begin(), newSettings_.end(),
                                  [&](const LinetypeSetting& s) { return s.name == current_.name; });
        // Names differing only in case are equal by now, so the second one is dropped here.
        if (listed) continue;
        current_.setting = selected;
        newSettings_.push_back(current_);
    }
    // Runs without new types as well, and so creates the "Other..." entry in a file that has none.
    WriteLineTypeToIniFile();
    return true;
}

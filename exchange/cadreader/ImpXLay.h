// The layers of a drawing (name, line type, visibility) and the user's
// line-type selection kept in LTypeCfg.INI. The host fills the exported
// `g_layList` for its layer dialog, hides layers and marks line types; the
// conversion then drops hidden layers and makes lines of marked line types
// bend lines. Line types met for the first time are added to the file so
// that the user can mark them later.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "exchange/cadreader/Export.h"

class CADREADER_API ImpXLay {
public:
    ImpXLay() = default;
    ImpXLay(const char* name, const char* lineType, int32_t bitmap);
    ImpXLay(const ImpXLay& o) = default;
    ImpXLay& operator=(const ImpXLay& o) = default;
    virtual ~ImpXLay() = default;

    const char* GetLayName() const { return name_.c_str(); }
    const char* GetLType() const { return lineType_.c_str(); }
    int32_t GetBitmap() const { return bitmap_; }
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    // 0 not yet set, 1 line type not selected, 2 selected.
    int32_t GetTypeDesc() const { return typeDesc_; }
    void SetTypeDesc(int32_t d) { typeDesc_ = d; }

private:
    std::string name_, lineType_;
    int32_t bitmap_ = 0;
    bool visible_ = true;
    int32_t typeDesc_ = 0;
};

struct LinetypeSetting {
    std::string name;         // at most 255 characters
    std::string description;  // at most 255 characters
    int32_t setting = 0;      // 1 selected
};

class CADREADER_API ImpXLayList {
public:
    ImpXLayList() = default;
    ImpXLayList(const ImpXLayList&) = delete;
    ImpXLayList& operator=(const ImpXLayList&) = delete;
    virtual ~ImpXLayList();

    void Clear();
    std::list<ImpXLay*>& GetLayList() { return layers_; }
    // The first layer of exactly this name (case counts); null when none.
    ImpXLay* GetLayByName(const char* name) const;
    // True for a name the list does not hold.
    bool IsLayerVisible(const char* name) const;
    // Every layer's type description from the settings file: 2 when the
    // first setting of its line type's name (any case) is selected, else 1.
    void SetLTDescOfList();
    // The list owns the layer from then on; null is ignored.
    void AppendLay(ImpXLay* layer);
    // Rebuilds the list from the drawing's layer table and appends the
    // drawing's new line types to the settings file. False when the
    // drawing's layers cannot be read (the list is then empty).
    bool ReadLayers(const char* path);

    // The settings file: QXZ_DEFAULT_SETUP_PATH of WIN.INI with
    // "LTypeCfg.INI" (a separator added when the folder lacks one), or
    // "c:\ZENTROVA\PARM\LTypeCfg.INI". Looked up on first use.
    const std::string& SettingsFile() const;

private:
    bool ReadAllLineType();
    bool HasExist();
    bool WriteLineTypeToIniFile();

    std::list<ImpXLay*> layers_;
    LinetypeSetting current_;
    std::vector<LinetypeSetting> newSettings_;
    std::vector<LinetypeSetting> allSettings_;
    mutable std::string path_;
};

extern "C" CADREADER_API ImpXLayList g_layList;

/*
 * Loads machine makers and their tools from an XML file and narrows them to a selection. Load
 * walks the elements through the nested Read functions into a map keyed by maker name. The two
 * Filter methods only mark makers, and ApplySelection then erases the unmarked ones, so it belongs
 * after them; another Load drops the marks with the makers. Instance creates one shared catalog on
 * demand, and Release destroys it, which ends the life of references handed out earlier.
 */
#include "tooling/toolroster/ToolCatalog.h"

#include <charconv>
#include <filesystem>
#include <memory>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/xml/XmlDom.h"

namespace toolroster {
namespace {

// The slot outlives the catalog in it, so Instance can build a new, empty one after Release.
std::unique_ptr<ToolCatalog>& Slot() {
    static std::unique_ptr<ToolCatalog> catalog;
    return catalog;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The leading decimal number of a text, 0 when there is none.
float Number(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    // It ignores the locale and stops at the first character that does not fit: " +0.25in" gives
    // 0.25.
    if (p < end && *p == '+') ++p;
    float v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    return r.ec == std::errc() ? v : 0.0f;
}

using plat::xml::Node;

// Passes f each child element with its name and skips other nodes, such as the blank text between
// tags.
template <class F>
void ForEachElement(const Node& parent, F&& f) {
    const plat::xml::NodeList list = parent.GetChildNodes();
    for (long i = 0; i < list.GetLength(); ++i) {
        const Node n = list.GetItem(i);
        if (n.IsElement()) f(n, n.GetNodeName());
    }
}

CatalogTool ReadTool(const Node& e) {
    CatalogTool t;
    ForEachElement(e, [&](const Node& c, const std::string& name) {
        if (name == "Shape") t.shape = c.GetNodeTypedValue();
        else if (name == "Size") t.size = Number(c.GetNodeTypedValue());
        else if (name == "DimX") t.dimX = Number(c.GetNodeTypedValue());
        else if (name == "DimY") t.dimY = Number(c.GetNodeTypedValue());
        else if (name == "DimZ") t.dimZ = Number(c.GetNodeTypedValue());
        else if (name == "Angle") t.angles.insert(Number(c.GetNodeTypedValue()));
    });
    return t;
}

// Name and tools are collected first and stored at the end, so their order in the file does not
// matter. Each element under Tools is read as a tool, whatever its tag.
void ReadToolMaker(const Node& e, MacMfrData& maker) {
    std::string name;
    std::vector<CatalogTool> tools;
    ForEachElement(e, [&](const Node& c, const std::string& tag) {
        if (tag == "Name") name = c.GetNodeTypedValue();
        else if (tag == "Tools") ForEachElement(c, [&](const Node& t, const std::string&) { tools.push_back(ReadTool(t)); });
    });
    maker.toolMfrs.emplace(name, std::move(tools));  // a name seen before keeps its first tools
}

void ReadMaker(const Node& e, ToolCatalog::Makers& makers) {
    std::string name;
    MacMfrData data;
    ForEachElement(e, [&](const Node& c, const std::string& tag) {
        if (tag == "Name") {
            name = c.GetNodeTypedValue();
        } else if (tag == "Keywords") {
            ForEachElement(c, [&](const Node& k, const std::string& t) {
                if (t == "Keyword") data.keywords.push_back(k.GetNodeTypedValue());
            });
        } else if (tag == "DieClearances") {
            // A later DieClearances element replaces the values read so far, and an empty one
            // leaves none; keywords from repeated elements add up instead.
            data.dieClearances.clear();
            ForEachElement(c, [&](const Node& d, const std::string& t) {
                if (t == "Die") data.dieClearances.push_back(Number(d.GetNodeTypedValue()));
            });
        } else if (tag == "StationSizes") {
            ForEachElement(c, [&](const Node& s, const std::string&) {
                float value = 0;
                std::string letter;
                ForEachElement(s, [&](const Node& v, const std::string& t) {
                    if (t == "Value") value = Number(v.GetNodeTypedValue());
                    else if (t == "Letter") letter = v.GetNodeTypedValue();
                });
                data.stationSizes.emplace(value, letter);
            });
        } else if (tag == "ToolMfrs") {
            ForEachElement(c, [&](const Node& m, const std::string&) { ReadToolMaker(m, data); });
        }
    });
    makers.emplace(name, std::move(data));  // the first maker of a name wins
}

}  // namespace

ToolCatalog& ToolCatalog::Instance() {
    auto& c = Slot();
    if (!c) c = std::make_unique<ToolCatalog>();
    return *c;
}

void ToolCatalog::Release() { Slot().reset(); }

bool ToolCatalog::Load(const std::string& path) {
    // Everything read or selected before goes, as after Release; the object
    // itself stays, since the caller holds it.
    ToolCatalog& self = *this;
    // Cleared before the first check, so a failed load leaves no makers, only the error text.
    self.m_makers.clear();
    self.m_error.clear();
    std::error_code ec;
    // The error_code overload reports trouble by returning false instead of throwing, so a path
    // that cannot be examined counts as missing.
    if (!std::filesystem::exists(plat::MapPath(path), ec)) {
        self.m_error = "no such file: " + path;
        return false;
    }
    plat::xml::Document doc;
    if (!doc.Load(path)) {
        self.m_error = doc.GetError();
        return false;
    }
    const Node root = doc.GetDocumentElement();
    if (!root) {
        self.m_error = path + ": no document element";
        return false;
    }
    Makers makers;
    ForEachElement(root, [&](const Node& m, const std::string&) { ReadMaker(m, makers); });
    self.m_makers = std::move(makers);
    return true;
}

std::string ToolCatalog::DefaultToolDataPath() {
    std::string folder = win::GetProfileString("Morvalen", "QXZ_DEFAULT_APP_PATH", "C:\\Zentrova\\");
    // The cut applies to the folder alone; the file name adds 12 more characters. No separator is
    // inserted, so the configured folder has to end with one.
    if (folder.size() > 260) folder.resize(260);
    return folder + "ToolData.xml";
}

bool ToolCatalog::LoadDefaultToolData() { return Load(DefaultToolDataPath()); }

// Marks a maker when one of its keywords occurs anywhere in a machine name, ignoring ASCII case:
// keyword "abc" matches "XABC-30". Makers marked by an earlier call also make the result true.
bool ToolCatalog::FilterMachines(const std::vector<std::string>& machineNames) {
    bool found = false;
    for (const std::string& machine : machineNames) {
        const std::string upper = Upper(machine);
        for (auto& [name, maker] : m_makers) {
            if (maker.selected) {
                found = true;
                continue;
            }
            for (const std::string& k : maker.keywords) {
                if (upper.find(Upper(k)) != std::string::npos) {
                    maker.selected = true;
                    found = true;
                    break;
                }
            }
        }
    }
    return found;
}

// Names must match the map key exactly, case included; unknown ones are skipped. Marks add to
// those already set.
bool ToolCatalog::FilterMacMfrs(const std::vector<std::string>& makerNames) {
    bool found = false;
    for (const std::string& n : makerNames) {
        auto it = m_makers.find(n);
        if (it == m_makers.end()) continue;
        it->second.selected = true;
        found = true;
    }
    return found;
}

void ToolCatalog::ApplySelection() {
    bool any = false;
    for (const auto& m : m_makers) any = any || m.second.selected;
    // With nothing selected the whole catalog stays, rather than becoming empty.
    if (!any) return;
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    for (auto it = m_makers.begin(); it != m_makers.end();) it = it->second.selected ? std::next(it) : m_makers.erase(it);
}

}  // namespace toolroster

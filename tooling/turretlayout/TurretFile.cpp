/*
 * Saves a turret as an XML document wrapped in a pack file, and loads it back. Export and Import
 * run the dialogs, ExportTrt and ImportTrt move the document between the pack and a private work
 * folder, and WriteTurretXml and ReadTurretXml translate between XML and the static state of
 * CTurretLayout. Main stations and sub-stations share one element list in the file and are
 * separated by their flag on reading. Reading gathers its data first and replaces the turret at
 * the end, so a document that fails to load leaves the turret untouched.
 */
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/AfxDialog.h"
#include "platform/xml/XmlDom.h"
#include "lib/xmlhelper/XmlHelper.h"
#include "tooling/foldpack/FoldPackClient.h"
#include "tooling/turretlayout/TurretLayout.h"
#include "tooling/turretlayout/detail/TrtFile.h"

namespace turret {

using win::POSITION;
using namespace xmlhelper;
using plat::xml::Node;

namespace detail {
namespace {

// A date set here through SetFileDate replaces the clock's and is written as given, with no check
// of its format.
std::string g_fileDate;

std::string Today() {
    if (!g_fileDate.empty()) return g_fileDate;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%m/%d/%y", &tm);
    return buf;
}

// Appends an element with its text; an empty text leaves it empty.
bool Put(XmlDocument& doc, XmlNode parent, const char* name, const std::string& text, XmlNode* out = nullptr) {
    XmlNode e;
    if (XmlAppendElement(doc, parent, name, e) != 0) return false;
    if (!text.empty() && XmlSetText(doc, e, text) != 0) return false;
    // Set once both steps have worked, so a failed call leaves the caller's node as it was.
    if (out) *out = e;
    return true;
}

bool PutStation(XmlDocument& doc, XmlNode stations, const CTurretLayout& s) {
    XmlNode st;
    if (XmlAppendElement(doc, stations, "Station", st) != 0) return false;
    if (XmlSetAttribute(doc, st, "ID", XmlIntToText(s.m_ID)) != 0) return false;
    const float numPos[2] = {s.m_stnNumPosX, s.m_stnNumPosY};
    // The chain stops at the first element that cannot be added, and WriteTurretXml then returns
    // without saving. AngleList is held to the six angles that ReadStation accepts. A zero flag is
    // written as an empty element because XML text cannot contain a NUL character.
    return Put(doc, st, "Type", XmlIntToText(s.m_type)) && Put(doc, st, "Size", XmlFloatToText(s.m_size)) &&
           Put(doc, st, "SubTrtSize", XmlFloatToText(s.m_subTrtSize)) &&
           Put(doc, st, "Radius", XmlFloatToText(s.m_radius)) && Put(doc, st, "Angle", XmlFloatToText(s.m_angle)) &&
           Put(doc, st, "StnNumPosition", XmlFloatListToText(numPos, 2)) &&
           Put(doc, st, "AngleList", XmlFloatListToText(s.m_keyAngles, std::clamp(s.m_keyAngleCount, 0, 6))) &&
           Put(doc, st, "HvRect", XmlFloatListToText(s.m_hvRect, 4)) &&
           Put(doc, st, "ClampPoint", XmlFloatListToText(s.m_clampPoint, 3)) &&
           Put(doc, st, "Flag", s.m_flag ? XmlCharToText(static_cast<char>(s.m_flag)) : std::string()) &&
           Put(doc, st, "MTInfo", XmlIntToText(s.m_MTInfo));
}

using T = CTurretLayout;

// n goes in as the room in out and comes back as the number of values, which is how
// m_keyAngleCount is set.
void ReadList(const std::string& text, float* out, int max, int* count = nullptr) {
    int n = max;
    XmlTextToFloatList(text, &n, out);
    if (count) *count = n;
}

// Elements may come in any order and unknown names are skipped. A field with no element keeps the
// value the record already had, and if a name is repeated the last one counts.
void ReadStation(Node el, CTurretLayout& s) {
    int id = 0;
    if (XmlGetIntAttribute(el, "ID", &id)) s.m_ID = id;
    const plat::xml::NodeList kids = el.GetChildNodes();
    for (long i = 0; i < kids.GetLength(); ++i) {
        const Node c = kids.GetItem(i);
        if (!c.IsElement()) continue;
        const std::string name = c.GetNodeName();
        const std::string text = c.GetNodeTypedValue();
        if (name == "Type") s.m_type = XmlTextToInt(text);
        else if (name == "Size") s.m_size = XmlTextToFloat(text);
        else if (name == "SubTrtSize") s.m_subTrtSize = XmlTextToFloat(text);
        else if (name == "Radius") s.m_radius = XmlTextToFloat(text);
        else if (name == "Angle") s.m_angle = XmlTextToFloat(text);
        else if (name == "StnNumPosition") {
            // A missing coordinate reads as 0.
            float v[2] = {0, 0};
            ReadList(text, v, 2);
            s.m_stnNumPosX = v[0];
            s.m_stnNumPosY = v[1];
        } else if (name == "AngleList") ReadList(text, s.m_keyAngles, 6, &s.m_keyAngleCount);
        else if (name == "HvRect") ReadList(text, s.m_hvRect, 4);
        else if (name == "ClampPoint") ReadList(text, s.m_clampPoint, 3);
        else if (name == "Flag") s.m_flag = static_cast<unsigned char>(XmlTextToChar(text));
        else if (name == "MTInfo") s.m_MTInfo = XmlTextToInt(text);
    }
}

// For lists that own their stations: deletes the objects, then drops the entries so that no
// dangling pointer stays behind.
void DeleteAll(win::CObList& l) {
    for (POSITION p = l.GetHeadPosition(); p;) delete static_cast<CTurretLayout*>(l.GetNext(p));
    l.RemoveAll();
}

}  // namespace

void SetFileDate(const std::string& mmddyy) { g_fileDate = mmddyy; }

bool WriteTurretXml(const std::string& path) {
    XmlDocument doc;
    XmlAddDeclaration(doc);
    doc.AppendProcessingInstruction("file", "version=\"Zentrova 10\" date=\"" + Today() + "\"");
    XmlNode root, stations;
    if (XmlCreateRoot(doc, "Turret", root) != 0) return false;
    // Stations is added last and its node kept, because the loops below append to it.
    if (!Put(doc, root, "TrtType", XmlIntToText(T::trtType)) || !Put(doc, root, "StnNum", XmlIntToText(T::stnNum)) ||
        !Put(doc, root, "TrtSize", XmlFloatListToText(T::trtSize, 3)) ||
        !Put(doc, root, "ActualKeyed", XmlIntToText(T::actualKeyed)) ||
        !Put(doc, root, "ViewStationNumbers", XmlIntToText(T::IsviewStationNumbers)) ||
        !Put(doc, root, "Stations", "", &stations))
        return false;
    // Main stations go first, leaving out deleted ones, and sub-stations follow under the same
    // element. The Flag value must survive the trip, since ReadTurretXml sorts them by its
    // kSubStation bit.
    for (POSITION p = T::stnList.GetHeadPosition(); p;) {
        auto* s = static_cast<CTurretLayout*>(T::stnList.GetNext(p));
        if (s && !s->m_deleted && !PutStation(doc, stations, *s)) return false;
    }
    for (POSITION p = T::mainSubList.GetHeadPosition(); p;) {
        auto* s = static_cast<CTurretLayout*>(T::mainSubList.GetNext(p));
        if (s && !PutStation(doc, stations, *s)) return false;
    }
    return doc.Save(path);
}

bool ReadTurretXml(const std::string& path) {
    plat::xml::Document doc;
    if (!doc.Load(path)) return false;
    const Node root = doc.GetDocumentElement();
    if (root.IsNull()) return false;
    // Read into lists of our own: the turret changes only when all is read.
    std::vector<std::unique_ptr<CTurretLayout>> mains, subs;
    // Starting from the current values means that a setting missing from the file stays as it is.
    // StnNum is taken as written and is not compared with the number of stations read.
    int type = T::trtType, num = T::stnNum, keyed = T::actualKeyed, view = T::IsviewStationNumbers;
    float size[3] = {T::trtSize[0], T::trtSize[1], T::trtSize[2]};
    const plat::xml::NodeList kids = root.GetChildNodes();
    for (long i = 0; i < kids.GetLength(); ++i) {
        const Node c = kids.GetItem(i);
        if (!c.IsElement()) continue;
        const std::string name = c.GetNodeName();
        if (name == "TrtType") type = XmlTextToInt(c.GetNodeTypedValue());
        else if (name == "StnNum") num = XmlTextToInt(c.GetNodeTypedValue());
        else if (name == "TrtSize") ReadList(c.GetNodeTypedValue(), size, 3);
        else if (name == "ActualKeyed") keyed = XmlTextToInt(c.GetNodeTypedValue());
        else if (name == "ViewStationNumbers") view = XmlTextToInt(c.GetNodeTypedValue());
        else if (name == "Stations") {
            const plat::xml::NodeList st = c.GetChildNodes();
            for (long j = 0; j < st.GetLength(); ++j) {
                const Node e = st.GetItem(j);
                if (!e.IsElement() || e.GetNodeName() != "Station") continue;
                // Every station starts from a fresh record: one left from the
                // station before would hand a field the file leaves out the
                // previous station's value.
                auto s = std::make_unique<CTurretLayout>(0);
                ReadStation(e, *s);
                (s->m_flag & kSubStation ? subs : mains).push_back(std::move(s));
            }
        }
    }
    // There is no early return from here on, so the lists and the settings change together.
    DeleteAll(T::stnList);
    DeleteAll(T::mainSubList);
    // Emptied without deleting, so it cannot keep a pointer to a station just freed; pList returns
    // to stnList in case it still pointed at the working list.
    T::workSubList.RemoveAll();
    T::pList = &T::stnList;
    // release passes ownership to the list, whose stations are freed by DeleteAll on the next
    // load.
    for (auto& s : mains) T::stnList.AddTail(s.release());
    for (auto& s : subs) T::mainSubList.AddTail(s.release());
    T::trtType = type;
    T::stnNum = num;
    std::copy(size, size + 3, T::trtSize);
    T::actualKeyed = keyed;
    T::IsviewStationNumbers = view;
    return true;
}

// If the first two stations have the same number position, for instance 0, 0 in both, the stored
// positions are taken as unset and the whole list gets new ones, with indexes starting at 1. The
// other stations are not compared.
void RenumberIfShared() {
    if (T::stnList.GetCount() < 2) return;
    POSITION p = T::stnList.GetHeadPosition();
    auto* a = static_cast<CTurretLayout*>(T::stnList.GetNext(p));
    auto* b = static_cast<CTurretLayout*>(T::stnList.GetNext(p));
    if (!a || !b || a->m_stnNumPosX != b->m_stnNumPosX || a->m_stnNumPosY != b->m_stnNumPosY) return;
    int i = 0;
    for (POSITION q = T::stnList.GetHeadPosition(); q;)
        T::InitStaNumPostion(static_cast<CTurretLayout*>(T::stnList.GetNext(q)), ++i);
}

// The document is named after its pack, so press.trt holds press.xml. The name must be a plain
// file name because it is joined to the work folder's path.
bool ExportTrt(const std::string& pack) {
    const std::string title = plat::SplitPath(pack).fname;
    if (!plat::IsPlainFileName(title + ".xml")) return false;
    foldpack::PrivateFolder work;
    if (!work.Ok()) return false;
    const std::filesystem::path xml = work.Path() / (title + ".xml");
    if (!WriteTurretXml(xml.string())) return false;
    return foldpack::PackFile(pack, xml) == foldpack::PackResult::Done;
}

// Looks for the document under the pack's present name: a press.trt renamed to old.trt is searched
// for old.xml, and the import returns false.
bool ImportTrt(const std::string& pack) {
    const std::string title = plat::SplitPath(pack).fname;
    if (!plat::IsPlainFileName(title + ".xml")) return false;
    foldpack::PrivateFolder work;
    if (!work.Ok()) return false;
    if (foldpack::Unpack(pack, work.Path()) != foldpack::PackResult::Done) return false;
    return ReadTurretXml((work.Path() / (title + ".xml")).string());
}

}  // namespace detail

namespace {

const char* const kFilter = "Turret Station Info(*.trt)|*.trt||";

std::string Profile(const char* key) { return win::GetProfileString("Morvalen", key, "").substr(0, 255); }

}  // namespace

bool CTurretLayout::Export() {
    // Must outlive DoModal, as the dialog structure holds just the pointer from c_str().
    const std::string folder = Profile("QXZ_DEFAULT_TURRETILLUSTRATION_PATH");
    win::CFileDialog dlg(FALSE, "trt", nullptr, win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT, kFilter);
    dlg.m_ofn.lpstrTitle = "Export Turret Stations Information";
    if (!folder.empty()) dlg.m_ofn.lpstrInitialDir = folder.c_str();
    bool result = false;
    if (dlg.DoModal() == win::IDOK) result = detail::ExportTrt(dlg.GetPathName().GetString());
    // Runs after the pack is written, and after a cancel too, so new number positions reach the
    // turret in memory but not the file just saved.
    detail::RenumberIfShared();
    return result;
}

// chosenPath may be null; otherwise it needs room for 260 characters. It is filled as soon as a
// file is chosen, so it is set even when the import then fails, and a cancel leaves it alone.
// Cancel and failure both return false.
bool CTurretLayout::Import(char* chosenPath) {
    const std::string folder = Profile("QXZ_DEFAULT_TURRETILLUSTRATION_PATH");
    win::CFileDialog dlg(TRUE, "trt", nullptr, win::OFN_HIDEREADONLY | win::OFN_PATHMUSTEXIST | win::OFN_FILEMUSTEXIST,
                         kFilter);
    dlg.m_ofn.lpstrTitle = "Import Turret Stations Information";
    if (!folder.empty()) dlg.m_ofn.lpstrInitialDir = folder.c_str();
    bool result = false;
    if (dlg.DoModal() == win::IDOK) {
        const std::string path = dlg.GetPathName().GetString();
        if (chosenPath) {
            // A path of 300 characters is cut to 259 plus the terminator in the buffer, while the
            // import itself uses the full path.
            const std::size_t n = std::min<std::size_t>(path.size(), 259);
            path.copy(chosenPath, n);
            chosenPath[n] = '\0';
        }
        result = detail::ImportTrt(path);
    }
    detail::RenumberIfShared();
    return result;
}

}  // namespace turret

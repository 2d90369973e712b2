/*
 * Turns an unloader with its arms and cups into an XML tree and saves it, or loads such a file and
 * builds a new unloader from it. Writing runs from WriteXml through BuildDocument, which nests Cup
 * elements in Arm elements under one root. Reading runs from ReadXml to ReadLoaded, which hands
 * the child elements of the root to ReadArm or ReadSetting. The helpers signal failure by throwing
 * std::runtime_error; the two public calls turn that into false or null, so the message texts go
 * no further.
 */
#include "tooling/pickarm/TkSerializer.h"

#include <stdexcept>
#include <string>

#include "platform/xml/XmlDom.h"
#include "lib/xmlhelper/XmlHelper.h"
#include "tooling/pickarm/TkUnloader.h"

namespace pickarm {
namespace {

using namespace xmlhelper;
using plat::xml::Node;

std::string F(float v) { return XmlFloatToText(v); }
std::string I(int v) { return XmlIntToText(v); }

void AppendSetting(XmlDocument& doc, XmlNode root, const char* name, const std::string& text) {
    XmlNode e;
    // The append and set calls report success as 0, while the XmlGet...Attribute calls used for
    // reading report it as true, so the tests here and in ReadCup run in opposite senses.
    if (XmlAppendElement(doc, root, name, e) != 0 || XmlSetText(doc, e, text) != 0)
        throw std::runtime_error(std::string(name) + " node error");
}

void SetAttr(XmlDocument& doc, XmlNode e, const char* name, const std::string& v, const char* error) {
    if (XmlSetAttribute(doc, e, name, v) != 0) throw std::runtime_error(error);
}

// The element names must match those in kFloats and ReadSetting letter for letter. The reader
// passes over a name it does not know without an error, and the setting then keeps its constructor
// value.
void BuildDocument(XmlDocument& doc, const TkUnloader& u) {
    XmlNode root;
    if (XmlCreateRoot(doc, "Unloader", root) != 0) throw std::runtime_error("can not create root node");
    AppendSetting(doc, root, "TableLength", F(u.GetTableLength()));
    AppendSetting(doc, root, "TableHeight", F(u.GetTableHeight()));
    AppendSetting(doc, root, "MaxStorageHeight", F(u.GetMaxStroageHeight()));
    // Flags go out as 1 or 0 because ReadSetting takes only 1 as true.
    AppendSetting(doc, root, "CuttingDivided", I(u.IsCutDiv() ? 1 : 0));
    AppendSetting(doc, root, "AutoDetect", I(u.IsAutoDetect() ? 1 : 0));
    AppendSetting(doc, root, "Speed", I(u.GetSpeed()));
    AppendSetting(doc, root, "MovedSpeed", I(u.GetMovedSpeed()));
    AppendSetting(doc, root, "ArmDistance", F(u.GetDist()));
    AppendSetting(doc, root, "MinArmDistance", F(u.GetMinDist()));
    AppendSetting(doc, root, "MaxArmDistance", F(u.GetMaxDist()));
    AppendSetting(doc, root, "X-Direction", F(u.GetXDirection()));
    AppendSetting(doc, root, "Y-DirectionOuterTrack", F(u.GetYDirectionOuter()));
    AppendSetting(doc, root, "Y-DirectionCenterTrack", F(u.GetYDirectionCenter()));
    AppendSetting(doc, root, "Y-DirectionInnerTrack", F(u.GetYDirectionInner()));
    AppendSetting(doc, root, "X-DirectionM383", F(u.GetXDirectionM383()));
    AppendSetting(doc, root, "Y-DirectionM383", F(u.GetYDirectionM383()));
    AppendSetting(doc, root, "X-DirectionM384", F(u.GetXDirectionM384()));
    AppendSetting(doc, root, "Y-DirectionM384", F(u.GetYDirectionM384()));
    for (auto a = u.GetArmsBegin(); a != u.GetArmsEnd(); ++a) {
        const TkArm& arm = **a;
        XmlNode ae;
        if (XmlAppendElement(doc, root, "Arm", ae) != 0) throw std::runtime_error("can not create arm node");
        const char* armError = "can not create arm node";
        SetAttr(doc, ae, "ArmID", I(arm.GetId()), armError);
        SetAttr(doc, ae, "ArmLength", F(arm.GetLength()), armError);
        SetAttr(doc, ae, "ArmWidth", F(arm.GetWidth()), armError);
        // For information only: ReadArm does not look at CupsCount but attaches one cup for each
        // Cup element it finds.
        SetAttr(doc, ae, "CupsCount", F(static_cast<float>(arm.GetNumberOfCups())), armError);
        for (auto c = arm.GetCupsBegin(); c != arm.GetCupsEnd(); ++c) {
            const TkCup& cup = **c;
            const char* cupError = "can not create cup node";
            XmlNode ce;
            if (XmlAppendElement(doc, ae, "Cup", ce) != 0) throw std::runtime_error(cupError);
            // A cup with no arm set falls back to the id of the arm that lists it. ReadCup ignores
            // this attribute, since the nesting decides which arm owns the cup.
            SetAttr(doc, ce, "ArmID", I(cup.GetArm() ? cup.GetArm()->GetId() : arm.GetId()), cupError);
            SetAttr(doc, ce, "CupID", I(cup.GetId()), cupError);
            SetAttr(doc, ce, "LocationX", F(cup.GetShape().GetCenter().x), cupError);
            SetAttr(doc, ce, "LocationY", F(cup.GetShape().GetCenter().y), cupError);
            SetAttr(doc, ce, "Radius", F(cup.GetShape().GetRadius()), cupError);
            SetAttr(doc, ce, "Link", I(cup.GetLinkId()), cupError);
            SetAttr(doc, ce, "PlcCode", I(cup.GetPlcCode()), cupError);
            SetAttr(doc, ce, "Model", I(static_cast<int>(cup.GetModelType())), cupError);
            SetAttr(doc, ce, "Group", I(cup.GetGroupId()), cupError);
        }
    }
}

// All eight attributes are read before the cup is allocated, so a missing one throws with nothing
// to free. The caller owns the result, which belongs to no arm until it is attached.
TkCup* ReadCup(Node n) {
    int id = 0, link = 0, plc = 0, model = 0, group = 0;
    float x = 0, y = 0, r = 0;
    if (!XmlGetIntAttribute(n, "CupID", &id) || !XmlGetIntAttribute(n, "Link", &link) ||
        !XmlGetIntAttribute(n, "PlcCode", &plc) || !XmlGetIntAttribute(n, "Model", &model) ||
        !XmlGetIntAttribute(n, "Group", &group) || !XmlGetFloatAttribute(n, "LocationX", &x) ||
        !XmlGetFloatAttribute(n, "LocationY", &y) || !XmlGetFloatAttribute(n, "Radius", &r))
        throw std::runtime_error("parse cup error");
    auto* cup = new TkCup(id);
    cup->SetCenter(TkPoint(x, y));
    cup->SetRadius(r);
    cup->SetLinkId(link);
    cup->SetPlcCode(plc);
    cup->SetGroupId(group);
    // Only 0 gives TkCupModel0; a Model of 1, 2 or -1 gives TkCupModel1, so the enum holds one of
    // its two named values.
    cup->SetModelType(model == 0 ? TkCupModel0 : TkCupModel1);
    return cup;
}

// The id is taken from ArmID, so ids with gaps survive an XML round trip; the binary record
// numbers arms by position instead.
TkArm* ReadArm(Node n) {
    int id = 0;
    float length = 0, width = 0;
    if (!XmlGetIntAttribute(n, "ArmID", &id) || !XmlGetFloatAttribute(n, "ArmLength", &length) ||
        !XmlGetFloatAttribute(n, "ArmWidth", &width))
        throw std::runtime_error("parse arm error");
    auto* arm = new TkArm(id);
    arm->SetLength(length);
    arm->SetWidth(width);
    const plat::xml::NodeList kids = n.GetChildNodes();
    for (long i = 0; i < kids.GetLength(); ++i) {
        const Node c = kids.GetItem(i);
        if (!c.IsElement() || c.GetNodeName() != "Cup") continue;
        try {
            // ReadCup throws before anything is attached, so at that point the arm holds just the
            // cups read earlier. Deleting it frees those too, and the new exception makes
            // ReadLoaded give up the whole file.
            arm->AddAndAttachCup(ReadCup(c));
        } catch (const std::runtime_error&) {
            delete arm;
            throw std::runtime_error("parse arm error");
        }
    }
    return arm;
}

// The float settings by element name.
struct FloatSetting {
    const char* name;
    void (TkUnloader::*set)(float);
};
// Each row ties an element name to the setter that takes its value. A new float setting needs a
// row here and a matching line in BuildDocument.
constexpr FloatSetting kFloats[] = {
    {"TableLength", &TkUnloader::SetTableLength},
    {"TableHeight", &TkUnloader::SetTableHeight},
    {"MaxStorageHeight", &TkUnloader::SetMaxStroageHeight},
    {"ArmDistance", &TkUnloader::SetDist},
    {"MinArmDistance", &TkUnloader::SetMinDist},
    {"MaxArmDistance", &TkUnloader::SetMaxDist},
    {"X-Direction", &TkUnloader::SetXDirection},
    {"Y-DirectionOuterTrack", &TkUnloader::SetYDirectionOuter},
    {"Y-DirectionCenterTrack", &TkUnloader::SetYDirectionCenter},
    {"Y-DirectionInnerTrack", &TkUnloader::SetYDirectionInner},
    {"X-DirectionM383", &TkUnloader::SetXDirectionM383},
    {"Y-DirectionM383", &TkUnloader::SetYDirectionM383},
    {"X-DirectionM384", &TkUnloader::SetXDirectionM384},
    {"Y-DirectionM384", &TkUnloader::SetYDirectionM384},
};

// Settings are found by name, so their order in the file does not matter. A name that matches
// nothing falls through unchanged.
void ReadSetting(TkUnloader& u, const std::string& name, Node n) {
    const std::string text = n.GetNodeTypedValue();
    for (const FloatSetting& s : kFloats)
        if (name == s.name) {
            (u.*s.set)(XmlTextToFloat(text));
            return;
        }
    if (name == "CuttingDivided") u.SetCutDiv(XmlTextToInt(text) == 1);
    else if (name == "AutoDetect") u.SetAutoDetect(XmlTextToInt(text) == 1);
    else if (name == "Speed") u.SetSpeed(XmlTextToInt(text));
    else if (name == "MovedSpeed") u.SetMovedSpeed(XmlTextToInt(text));
}

}  // namespace

TkSerializer::TkSerializer() = default;
TkSerializer::~TkSerializer() = default;

bool TkSerializer::WriteXml(const char* path, const TkUnloader& unloader) {
    if (path == nullptr) return false;
    m_doc = std::make_unique<plat::xml::Document>();
    XmlAddDeclaration(*m_doc);
    try {
        // The whole tree is built before Save is called, so a failed build leaves a file already
        // at that path as it was.
        BuildDocument(*m_doc, unloader);
    } catch (const std::runtime_error&) {
        return false;
    }
    return m_doc->Save(path);
}

TkUnloader* TkSerializer::ReadXml(const char* path) {
    if (path == nullptr) return nullptr;
    m_doc = std::make_unique<plat::xml::Document>();
    if (!m_doc->Load(path)) return nullptr;
    return ReadLoaded();
}

TkUnloader* TkSerializer::ReadLoaded() {
    const Node root = m_doc->GetDocumentElement();
    if (root.IsNull()) return nullptr;
    // Settings absent from the file keep what the constructor gave them, for example a speed of 1
    // and cut division switched on.
    auto* u = new TkUnloader(0);
    try {
        const plat::xml::NodeList kids = root.GetChildNodes();
        for (long i = 0; i < kids.GetLength(); ++i) {
            const Node n = kids.GetItem(i);
            if (!n.IsElement()) continue;
            const std::string name = n.GetNodeName();
            if (name == "Arm") u->AddAndAttachArm(ReadArm(n));
            else ReadSetting(*u, name, n);
        }
    } catch (const std::runtime_error&) {
        // This also frees the arms attached so far and their cups, so the caller gets a completely
        // read unloader or null, not a partial one.
        delete u;
        return nullptr;
    }
    return u;
}

}  // namespace pickarm

// The material database: TB_MATRL (material types) and TB_RAWMA (material
// names), reached only through the job database server.
#include "materials/gradebook/detail/MaterialDb.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "materials/gradebook/Material.h"
#include "platform/core/Crt.h"

namespace gradebook {

using namespace win;

namespace {

// Both identifiers are kept as text and converted by each DbQuery before it creates either server
// object.
const char16_t kDataSourceClsid[] = u"{1DCDEE12-1666-4A9E-AC00-D8EE681CEE72}";
const char16_t kMaterialRsClsid[] = u"{BBCA3CA8-E5D4-49BD-9A03-F6D7F37E8EDC}";

// The returned VARIANT owns its BSTR, so whoever calls this must pass it to VariantClear once the
// server call is done, as Get, Set and SetText do.
VARIANT Bstr(const std::string& s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = plat::com::AllocBstr(std::string_view(s));
    return v;
}

// Holds the latest failure text of this thread. A later success does not empty it, so a caller
// that wants to show the reason for one edit calls ForgetDbFailure before that edit.
thread_local std::string gFailure;

}  // namespace

const std::string& LastDbFailure() { return gFailure; }
void ForgetDbFailure() { gFailure.clear(); }

// Returns false in every case, so a step can end in "SUCCEEDED(hr) || Failed(...)". GetErrorInfo
// hands over the thread's pending error object and clears it, so this must run straight after the
// failing call. Without a description the code itself is shown, for example "error 0x80004005".
bool DbQuery::Failed(const char* step, HRESULT hr) {
    std::string text;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR d = nullptr;
        if (SUCCEEDED(info->GetDescription(&d)) && d) text = plat::com::Utf8(d);
        SysFreeString(d);
        info->Release();
    }
    if (text.empty()) text = plat::FormatC("error 0x%08X", unsigned(hr));
    gFailure = std::string(step) + ": " + text;
    return false;
}

// The steps build on each other: data source, connection, record set, link between the two, and
// last the statement. Reopen sets ok_ at the end, and the methods that touch rows test ok_ before
// they use records_.
DbQuery::DbQuery(const CString& databasePath, const char* sql) {
    CLSID ds{}, rs{};
    if (CLSIDFromString(kDataSourceClsid, &ds) != S_OK || CLSIDFromString(kMaterialRsClsid, &rs) != S_OK) return;
    HRESULT hr = CoCreateInstance(ds, nullptr, CLSCTX_LOCAL_SERVER, jobstore::IID_IDBDataSource, source_.PutVoid());
    if (hr != S_OK) {
        Failed("reaching the job database server", hr);
        return;
    }
    BSTR path = plat::com::AllocBstr(std::string_view(databasePath.str()));
    source_->ConfigureConnectString(path, 0, 1);
    SysFreeString(path);
    // A failure shows as a query without rows; its text is kept.
    if (FAILED(hr = source_->Open())) Failed(("opening the material database " + databasePath.str()).c_str(), hr);
    hr = CoCreateInstance(rs, nullptr, CLSCTX_LOCAL_SERVER, jobstore::IID_IGradeBookMatRS, records_.PutVoid());
    if (hr != S_OK) {
        Failed("reaching the job database server", hr);
        return;
    }
    if (FAILED(hr = records_->AssociateWithDB(source_.Get()))) {
        Failed("opening the material database", hr);
        return;
    }
    ok_ = Reopen(sql);
}

// The record set is closed here, before the members' own destructors let go of the interfaces.
DbQuery::~DbQuery() {
    if (records_) records_->Close();
}

// Runs another statement over the connection already made, so one DbQuery can go from the types to
// the names, as DeleteMaterialType does. When it fails ok_ turns false, after which AtRow reports
// no row and the edits refuse.
bool DbQuery::Reopen(const char* sql) {
    if (!records_) return false;
    BSTR text = plat::com::AllocBstr(std::string_view(sql));
    const HRESULT hr = records_->Open(text);
    SysFreeString(text);
    ok_ = SUCCEEDED(hr) || Failed("reading the material database", hr);
    return ok_;
}

// Only S_FALSE counts as standing on a row. An error code from IsEOF therefore ends a loop just as
// the last row does, instead of letting it run on.
bool DbQuery::AtRow() { return ok_ && records_->IsEOF() == S_FALSE; }
void DbQuery::MoveFirst() {
    if (ok_) records_->MoveFirst();
}
void DbQuery::MoveNext() {
    if (ok_) records_->MoveNext();
}
long DbQuery::RecordCount() {
    LONG n = 0;
    if (!ok_ || records_->GetRecordCount(&n) != S_OK) return 0;
    return n;
}

// The output is initialised before anything can fail. On success the caller owns what it holds,
// and must clear it when a BSTR was asked for. A missing field and a value that will not convert
// look alike: Text turns both into an empty string, Single and Long into 0.
bool DbQuery::Get(const char* field, VARIANT& out, VARTYPE vt) {
    VariantInit(&out);
    if (!ok_) return false;
    VARIANT key = Bstr(field), raw;
    VariantInit(&raw);
    const HRESULT hr = records_->GetFieldValue(key, &raw);
    VariantClear(&key);
    if (FAILED(hr)) {
        VariantClear(&raw);
        return false;
    }
    // The server gives the column's own type; take the one asked for.
    const HRESULT cv = VariantChangeType(&out, &raw, 0, vt);
    VariantClear(&raw);
    return SUCCEEDED(cv);
}

std::string DbQuery::Text(const char* field) {
    VARIANT v;
    if (!Get(field, v, VT_BSTR)) return {};
    std::string s = plat::com::Utf8(v.bstrVal);
    VariantClear(&v);
    return s;
}

float DbQuery::Single(const char* field) {
    VARIANT v;
    if (!Get(field, v, VT_R4)) return 0.0f;
    // A VT_R4 value owns no memory, so unlike in Text there is nothing to clear.
    return v.fltVal;
}

long DbQuery::Long(const char* field) {
    VARIANT v;
    if (!Get(field, v, VT_I4)) return 0;
    return v.lVal;
}

// The value stays the caller's to clear; only the key made here is freed here.
bool DbQuery::Set(const char* field, const VARIANT& value) {
    if (!ok_) return false;
    VARIANT key = Bstr(field);
    const HRESULT hr = records_->SetFieldValue(key, value);
    VariantClear(&key);
    return SUCCEEDED(hr) || Failed((std::string("setting the field ") + field).c_str(), hr);
}

bool DbQuery::SetText(const char* field, const std::string& value) {
    VARIANT v = Bstr(value);
    const bool ok = Set(field, v);
    VariantClear(&v);
    return ok;
}

bool DbQuery::SetSingle(const char* field, float value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    v.fltVal = value;
    return Set(field, v);
}

// An edit runs in a fixed order: AddNew or Edit, then the Set calls, then Update. The functions
// below hold back Update when a Set call failed.
bool DbQuery::AddNew() {
    if (!ok_) return false;
    const HRESULT hr = records_->AddNew();
    return SUCCEEDED(hr) || Failed("adding a row", hr);
}
bool DbQuery::Edit() {
    if (!ok_) return false;
    const HRESULT hr = records_->Edit();
    return SUCCEEDED(hr) || Failed("editing a row", hr);
}
bool DbQuery::Update() {
    if (!ok_) return false;
    const HRESULT hr = records_->Update();
    return SUCCEEDED(hr) || Failed("writing the row", hr);
}
bool DbQuery::Delete() {
    if (!ok_) return false;
    const HRESULT hr = records_->Delete();
    return SUCCEEDED(hr) || Failed("deleting a row", hr);
}

}  // namespace gradebook

// ---- the queries of Material -------------------------------------------------------

using gradebook::DbQuery;

namespace {

constexpr const char* kTypes = "select * from [TB_MATRL]";
constexpr const char* kNames = "select * from [TB_RAWMA]";

bool SameNoCase(const std::string& a, const char* b) { return CString(a).CompareNoCase(b) == 0; }

// The database keeps strengths in pounds per square inch. Unit 0 passes them through, any other
// unit divides by 1422.3, so 45514 comes out as about 32.0.
double InUnit(float psi, int unit) { return unit != 0 ? psi / Material::kStrengthUnit : psi; }

// The type code of a basic type: "ss" 1, "al" 2, anything else 0.
int TypeCode(const CString& basicType) {
    // Only the first two letters count, in either case: "SS400" gives 1 and "AL5052" gives 2, but
    // "A5052" gives 0 because its head is "a5".
    CString head = basicType.Left(2);
    head.MakeLower();
    if (head == "ss") return 1;
    if (head == "al") return 2;
    return 0;
}

// Texts from the database fit the callers' buffers of 30 and 10 characters.
std::string Cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

}  // namespace

// Takes the first word rather than only trimming: after leading blanks and tabs it stops at the
// next one, so "  SUS 304" gives "SUS". The result has at most 31 characters, and null gives an
// empty text.
CString Material::TrimString(const char* text) {
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t') ++p;
    std::size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '\t' && n < 31) ++n;
    return CString(p, static_cast<int>(n));
}

// Pass both containers empty: names are appended to the list while strengths are inserted from
// index 0, so earlier contents would put the two out of step. The result is 1 even when the
// database could not be read; count is then 0.
int Material::GetAllMaterial(CStringList& names, CArray<double, double>& strengths, int& count, int unit) {
    DbQuery q(m_dbPath, kTypes);
    const long n = q.RecordCount();
    q.MoveFirst();
    int taken = 0;
    // Two limits hold the loop: the count taken at the start and the end of the rows, whichever
    // comes first.
    for (long i = 0; i < n && q.AtRow(); ++i) {
        names.AddTail(CString(q.Text("MTLmtlk")));
        strengths.InsertAt(taken, InUnit(q.Single("MTLtnsx"), unit));
        ++taken;
        q.MoveNext();
    }
    count = taken;
    return 1;
}

int Material::GetAllMaterial(CStringList* names) {
    if (!names) return 0;
    DbQuery q(m_dbPath, kTypes);
    for (; q.AtRow(); q.MoveNext()) names->AddTail(CString(q.Text("MTLmtlk")));
    // This is the length of the whole list, so names it held before the call are counted too.
    return names->GetCount();
}

namespace {
// The material types into the caller's arrays (the built-in ones only, on
// request): 0 when more rows are there than the capacity (the arrays then
// hold the first capacity of them), else 1.
int FillTypes(Material& m, CString* names, double* strengths, int& count, int unit, int capacity,
              bool builtInOnly) {
    count = 0;
    DbQuery q(m.DatabasePath(), kTypes);
    for (; q.AtRow(); q.MoveNext()) {
        // A built-in type is one whose MTLjismtlx reads "NONE". The filter stands before the
        // capacity test, so rows it skips cannot make a full array look too small.
        if (builtInOnly && !SameNoCase(q.Text("MTLjismtlx"), "NONE")) continue;
        // With capacity 2 and three types the third row ends the loop with 0 and count 2; with
        // exactly two types the result is 1.
        if (count >= capacity) return 0;
        names[count] = m.TrimString(q.Text("MTLmtlk").c_str());
        strengths[count] = InUnit(q.Single("MTLtnsx"), unit);
        ++count;
    }
    return 1;
}
}  // namespace

// The caller's arrays hold a row for every material type: each row is taken.
int Material::GetAllMaterial(CString* names, double* strengths, int& count, int unit) {
    return FillTypes(*this, names, strengths, count, unit, INT_MAX, false);
}
int Material::GetAllMaterial(CString* names, double* strengths, int& count, int unit, int capacity) {
    return FillTypes(*this, names, strengths, count, unit, capacity, false);
}
int Material::GetDefaultMaterial(CString* names, double* strengths, int& count, int unit) {
    return FillTypes(*this, names, strengths, count, unit, INT_MAX, true);
}
int Material::GetDefaultMaterial(CString* names, double* strengths, int& count, int unit, int capacity) {
    return FillTypes(*this, names, strengths, count, unit, capacity, true);
}

double Material::GetTensileStrength(char* materialType, int unit) {
    // Upper case and the removal of ".FEL" let a file name serve as the type: "spcc.fel" looks up
    // "SPCC".
    CString key(materialType ? materialType : "");
    key.MakeUpper();
    key.Replace(".FEL", "");
    DbQuery q(m_dbPath, kTypes);
    for (; q.AtRow(); q.MoveNext())
        if (SameNoCase(q.Text("MTLmtlk"), key)) return InUnit(q.Single("MTLtnsx"), unit);
    // -1.0 means no such type, and CheckMaterialData compares with exactly this value to decide on
    // creating one. An unreadable database ends here too.
    return -1.0;
}

double Material::GetTensileStrength(CString materialType, int unit) {
    DbQuery q(m_dbPath, "select * from TB_MATRL");
    for (; q.AtRow(); q.MoveNext())
        if (SameNoCase(q.Text("MTLmtlk"), materialType)) return InUnit(q.Single("MTLtnsx"), unit);
    return -1.0;
}

// A database that cannot be read also gives 0. A caller about to create files on that answer has
// to test the query itself, as the AddMaterialType with the dialog does.
int Material::IsMaterialIn(const char* materialType) {
    DbQuery q(m_dbPath, kTypes);
    for (; q.AtRow(); q.MoveNext())
        if (SameNoCase(q.Text("MTLmtlk"), materialType ? materialType : "")) return 1;
    return 0;
}

CString Material::GetBasicType(CString materialType) {
    if (!IsMaterialIn(materialType)) return CString();
    DbQuery q(m_dbPath, kTypes);
    for (; q.AtRow(); q.MoveNext())
        if (SameNoCase(q.Text("MTLmtlk"), materialType)) return CString(Cut(q.Text("MTLjismtlx"), 10));
    return CString();
}

// -1 means an unknown type, while a known type whose number cannot be read gives 0.
int Material::GetKestroMatTypeNo(const char* materialType) {
    DbQuery q(m_dbPath, kTypes);
    for (; q.AtRow(); q.MoveNext())
        if (SameNoCase(q.Text("MTLmtlk"), materialType ? materialType : ""))
            return static_cast<int>(q.Long("MTLkestrox"));
    return -1;
}

// The thickness is written only when the name is found, so a caller can preset a value and see
// that it was left alone; CheckMaterialData presets -1.
CString Material::Material_GetTypeThickness_from_Name(CString materialName, double& thickness, int) {
    DbQuery q(m_dbPath, kNames);
    const long n = q.RecordCount();
    q.MoveFirst();
    for (long i = 0; i < n && q.AtRow(); ++i, q.MoveNext())
        if (SameNoCase(q.Text("RAWcrmk"), materialName)) {
            thickness = q.Single("RAWthnx");
            return CString(Cut(q.Text("RAWmtlx"), 10));
        }
    return CString();
}

CString Material::Material_GetName_from_TypeThickness(char* materialType, double* thickness, int) {
    // Thickness is stored in single precision, so 1.6 reads back as about 1.60000002. The
    // tolerance of 0.00001 absorbs that, where an exact comparison would miss the row. The first
    // row that fits wins.
    DbQuery q(m_dbPath, kNames);
    for (; q.AtRow(); q.MoveNext())
        if (SameNoCase(q.Text("RAWmtlx"), materialType ? materialType : "") && thickness &&
            std::fabs(static_cast<double>(q.Single("RAWthnx")) - *thickness) <= 0.00001)
            return CString(Cut(q.Text("RAWcrmk"), 30));
    return CString();
}

CString Material::MakeName(const char* materialType, double thickness) {
    CString type(materialType ? materialType : "");
    CString base;
    base.Format("%s-%s", type.GetString(), FormatThickness(thickness).GetString());
    // A name may have 30 characters, the size callers copy into their buffers. The type gives way,
    // not the thickness: 30 characters of type plus "-1.0" make 34, so the type loses its last
    // four. The test for an empty type ends the loop if the thickness alone is too long.
    while (base.GetLength() > 30 && !type.IsEmpty()) {
        type = type.Left(type.GetLength() - 1);
        base.Format("%s-%s", type.GetString(), FormatThickness(thickness).GetString());
    }
    CString candidate = base;
    int counter = 0;
    DbQuery q(m_dbPath, kNames);
    for (; q.AtRow(); q.MoveNext()) {
        if (SameNoCase(q.Text("RAWcrmk"), base)) {
            // A row that already bears the base name adds a numbered ending, so "SPCC-1.0" met
            // once becomes "SPCC-1.0A1".
            ++counter;
            candidate.Format("%sA%d", base.GetString(), counter);
        }
        // The ending has to fit in the 30 characters as well: a base of 30 with "A1" makes 32, so
        // the base is cut to 28.
        while (candidate.GetLength() > 30 && !base.IsEmpty()) {
            base = base.Left(base.GetLength() - 1);
            candidate.Format("%sA%d", base.GetString(), counter);
        }
    }
    return candidate;
}

// ---- the edits ---------------------------------------------------------------------

namespace {

bool AddTypeRow(const CString& dbPath, const CString& name, double psi, const CString& basicType) {
    DbQuery q(dbPath, kTypes);
    if (!q.Ok() || !q.AddNew()) return false;
    bool ok = q.SetText("MTLmtlk", name.str());
    // The call stands before "&& ok" so that each field is still attempted after an earlier one
    // failed; the failure text kept is then that of the last refused field.
    ok = q.SetSingle("MTLtnsx", static_cast<float>(psi)) && ok;
    ok = q.SetText("MTLgrvx", "0") && ok;
    // The code is written as text, and GetKestroMatTypeNo reads it back as a number through the
    // conversion in Get.
    ok = q.SetText("MTLkestrox", std::to_string(TypeCode(basicType))) && ok;
    ok = q.SetText("MTLnfrx", "0") && ok;
    ok = q.SetText("MTLjismtlx", basicType.str()) && ok;
    return ok && q.Update();  // a row missing a field is not written
}

}  // namespace

// The strength text is in pounds per square inch, the unit of the column. A type already listed
// counts as success and keeps its row unchanged.
int Material::AddMaterialType(CString name, CString tensile, CString basicType) {
    if (IsMaterialIn(name)) return 1;
    double psi = 0.0;
    plat::ParseDouble(tensile.str(), psi);
    return AddTypeRow(m_dbPath, name, psi, basicType) ? 1 : 0;
}

int Material::EditMaterialType(CString oldName, CString newName, CString tensile, CString basicType) {
    if (!IsMaterialIn(oldName)) return 0;
    double psi = 0.0;
    plat::ParseDouble(tensile.str(), psi);
    DbQuery q(m_dbPath, kTypes);
    for (; q.AtRow(); q.MoveNext()) {
        // Only the first row with the old name is rewritten; the function returns from inside the
        // loop, so the cursor does not move on after the edit.
        if (!SameNoCase(q.Text("MTLmtlk"), oldName)) continue;
        if (!q.Edit()) return 0;
        bool ok = q.SetText("MTLmtlk", newName.str());
        ok = q.SetSingle("MTLtnsx", static_cast<float>(psi)) && ok;
        ok = q.SetText("MTLjismtlx", basicType.str()) && ok;
        return ok && q.Update() ? 1 : 0;
    }
    return 0;
}

// The type row goes first and the names follow. If no type row is found the names are still
// removed, which lets CreateNewFelFile use this to undo a half-made type.
void Material::DeleteMaterialType(CString name) {
    DbQuery q(m_dbPath, kTypes);
    for (; q.AtRow(); q.MoveNext())
        if (SameNoCase(q.Text("MTLmtlk"), name)) {
            if (!q.Delete()) return;  // refused: the type stays whole, its names with it
            break;
        }
    // Every material name of the type goes with it: a name left behind
    // would point at a type that no longer exists.
    if (!q.Reopen(kNames)) return;
    while (q.AtRow()) {
        if (SameNoCase(q.Text("RAWmtlx"), name)) {
            // A refused delete ends the loop, leaving the remaining names in place.
            if (!q.Delete()) break;
        }
        q.MoveNext();
    }
}

// A name already present gives 1 whatever type and thickness its row holds, and the row is not
// changed. The caller cannot tell this from a new row by the result.
int Material::AddMaterialName(char* materialName, char* typeName, double* thickness) {
    if (!materialName || !typeName || !thickness) return 0;
    DbQuery q(m_dbPath, kNames);
    if (!q.Ok()) return 0;
    for (; q.AtRow(); q.MoveNext())
        if (SameNoCase(q.Text("RAWcrmk"), materialName)) return 1;  // one row per name
    if (!q.AddNew()) return 0;
    bool ok = q.SetText("RAWmtlx", typeName);
    ok = q.SetSingle("RAWthnx", static_cast<float>(*thickness)) && ok;
    ok = q.SetText("RAWcrmk", materialName) && ok;
    ok = q.SetText("RAWappx", "0") && ok;
    ok = q.SetText("RAWclax", "0") && ok;
    ok = q.SetText("RAWbrmx", "NONE") && ok;
    return ok && q.Update() ? 1 : 0;
}

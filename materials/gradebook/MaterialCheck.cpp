// The check of a material named by a part, and the interactive creation of
// a material type the database lacks.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "materials/gradebook/DlgCreateMaterial.h"
#include "materials/gradebook/Material.h"
#include "materials/gradebook/detail/MaterialDb.h"
#include "materials/gradebook/detail/ResourceScope.h"
#include "platform/core/Crt.h"
#include "platform/win/Dialog.h"
#include "platform/win/Message.h"

namespace {

constexpr double kDefaultPsi = 45514.0;

// Trim at the left, keep the first n characters, trim at the right, upper case.
std::string Normalise(const char* text, std::size_t n) {
    std::string s(text ? text : "");
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    std::size_t first = 0;
    while (first < s.size() && blank(static_cast<unsigned char>(s[first]))) ++first;
    s.erase(0, first);
    if (s.size() > n) s.resize(n);
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void Put(char* buffer, const std::string& text, std::size_t n) {
    const std::size_t k = std::min(text.size(), n);
    std::memcpy(buffer, text.data(), k);
    buffer[k] = '\0';
}

std::string Trimmed(const CString& s) {
    CString t(s);
    t.Trim();
    return t.str();
}

// Tells the user what the material database refused, with its text.
void RefusedByDatabase(const CString& what) {
    const std::string& why = gradebook::LastDbFailure();
    gradebook::ShowText(what + ": the material database refused it (" +
                        CString(why.empty() ? "no reason given" : why.c_str()) + ").");
}

}  // namespace

int Material::GetDefault(char* first, char* second, double* thickness, double* strength, int unit) {
    if (first) Put(first, "CRS-1", 30);
    if (second) Put(second, "CRS-1", 10);
    if (thickness && (*thickness < 0 || std::fabs(*thickness) < 0.00001)) *thickness = 1.0;
    if (strength) *strength = unit == 0 ? kDefaultPsi : kDefaultPsi / kStrengthUnit;
    return 1;
}

int Material::AddMaterialType(char* name, double* tensile, int) {
    if (!name || !tensile) return 0;
    if (IsMaterialIn(name)) return 1;
    if (!IsPathSafeName(name)) return 0;
    // A database that cannot be read lists no type at all: creating the
    // type's files then would overwrite those of a type that exists.
    if (!gradebook::DbQuery(m_dbPath, "select * from [TB_MATRL]").Ok()) return 0;
    CString typeName(name);
    DlgCreateMaterial dialog(typeName, *tensile, nullptr);
    // Nobody can choose in an unattended run: the dialog takes its first
    // basic type, as OK pressed at once would.
    if (win::IsUnattended())
        win::SetModalHook([](win::HWND h) {
            win::SetModalHook(nullptr);
            win::PostMessage(h, win::WM_COMMAND, win::IDOK, 0);
        });
    if (dialog.DoModal() != win::IDOK) return 0;
    CString basic = dialog.get_type();
    if (basic.IsEmpty()) basic = typeName;
    double kg = dialog.get_tensile();
    const double psi = kg * kStrengthUnit;
    // The row first, then the files: a type the database refused gets no
    // files, and the user is told why.
    gradebook::ForgetDbFailure();
    if (!AddMaterialType(typeName, CString(plat::FormatC("%.17g", psi)), basic)) {
        RefusedByDatabase("The material type " + typeName + " was not created");
        return 0;
    }
    if (!CreateNewFile(basic, name, kg)) {
        DeleteMaterialType(typeName);
        return 0;
    }
    return 1;
}

int Material::CheckMaterialData(char* materialName, char* materialType, double* thickness, double* strength,
                                int unit) {
    if (!gradebook::ResourcesLoaded() || !materialName || !materialType || !thickness || !strength) return 0;
    gradebook::ResourceScope scope;
    std::string name = Normalise(materialName, 30);
    std::string type = Normalise(materialType, 10);
    Put(materialName, name, 30);
    Put(materialType, type, 10);
    *thickness = RoundThickness(*thickness);
    // A name that would become a path is refused before anything is made.
    if ((!type.empty() && !IsPathSafeName(type.c_str())) || (!name.empty() && !IsPathSafeName(name.c_str())))
        return 0;

    const auto defaults = [&] {
        GetDefault(materialName, materialType, thickness, strength, unit);
        CString text;
        text.Format(gradebook::LoadText(249), materialType, FormatThickness(*thickness).GetString());
        gradebook::ShowText(text, win::MB_OK);
        return 1;
    };

    if (type.empty()) {
        if (name.empty()) return defaults();
        double t = *thickness;
        const std::string found = Trimmed(Material_GetTypeThickness_from_Name(CString(name), t, 0));
        if (found.empty()) return defaults();
        if (!IsPathSafeName(found.c_str())) return 0;
        Put(materialType, found, 10);
        *thickness = t;
        *strength = GetTensileStrength(materialType, unit);
        return 1;
    }

    const double s = GetTensileStrength(materialType, unit);
    if (s == -1.0) {
        if (!(*strength > 0)) *strength = unit == 0 ? 32 * kStrengthUnit : 32.0;
        double kg = unit == 0 ? *strength / kStrengthUnit : *strength;
        if (!AddMaterialType(materialType, &kg, 0)) return 0;
    } else {
        *strength = s;
    }
    if (!(*thickness > 0)) *thickness = unit == 0 ? 1.0 : 0.125;

    const auto byTypeThickness = [&]() -> bool {
        const std::string found = Trimmed(Material_GetName_from_TypeThickness(materialType, thickness, 0));
        if (found.empty()) return false;
        Put(materialName, found, 30);
        return true;
    };
    if (name.empty()) {
        if (byTypeThickness()) return 1;
    } else {
        double t = -1.0;
        const std::string found = Trimmed(Material_GetTypeThickness_from_Name(CString(name), t, 0));
        if (!found.empty() && CString(found).CompareNoCase(materialType) == 0 && t == *thickness) return 1;
        if (byTypeThickness()) return 1;
    }
    const std::string made = Trimmed(MakeName(materialType, *thickness));
    Put(materialName, made, 30);
    gradebook::ForgetDbFailure();
    if (!AddMaterialName(materialName, materialType, thickness)) {
        RefusedByDatabase("The material name " + CString(made.c_str()) + " was not stored");
        return 0;
    }
    return 1;
}

/*
 * Entry points for the host, which pass its requests to the converter, the DrawPort link or the
 * library's own readers. Order matters for dimensions: a conversion fills one shared list, and
 * GetDimFromList then drains it from the front until the next conversion clears what is left.
 */
#include <cstring>

#include "exchange/cadreader/CadReader.h"
#include "exchange/cadreader/Converter.h"
#include "exchange/cadreader/DrawPortLink.h"
#include "exchange/cadreader/ImportDriver.h"
#include "exchange/floatgeom/GeomList.h"
#include "exchange/floatgeom/Tolerances.h"

namespace {
// Why the last call failed, for a debugger; the host asks the drawing
// library itself (DrawPortLastError).
std::string g_lastError;
}  // namespace

int ConvertDXFToPart(const char* path, const char* destination, int preview) {
    cadreader::Converter& c = cadreader::TheConverter();
    int r = c.ConvertDXFToPart(path, destination, preview != 0);
    g_lastError = r ? "" : c.LastError();
    return r;
}

// Gives true in every case; a write that failed or could not be tried shows only in g_lastError,
// which a success leaves as it was. Null dimensions are written as an empty list.
bool ConvertAndExport(CPatternCollection* collection, CDimList* dimensions, char* text1, char* text2, char* text3) {
    CDimCollection dims;
    if (dimensions) {
        for (const CDim* c : dimensions->GetDimList()) {
            Dim d;
            d.type = c->getType();
            d.x1 = c->getPt1().x, d.y1 = c->getPt1().y;
            d.x2 = c->getPt2().x, d.y2 = c->getPt2().y;
            d.x3 = c->getPt3().x, d.y3 = c->getPt3().y;
            d.textX = c->getTextPt().x, d.textY = c->getTextPt().y;
            d.textHeight = c->getTextHeight();
            d.colour = c->GetDimColor();
            d.textAspect = c->getTextAspect();
            d.toleranceMinus = c->getTolMinus();
            d.tolerancePlus = c->getTolPlus();
            // The cast keeps the flag byte in 0 to 255: a char of -1 is passed on as 255.
            d.flags = static_cast<uint8_t>(c->getDimFlags());
            dims.GetList().push_back(d);
        }
    }
    cadreader::DrawPortLink& dp = cadreader::DrawPort();
    if (dp.Loaded() && collection) {
        if (dp.cadWriterA(collection, &dims, text1, text2, text3) != 1) g_lastError = dp.Reason();
    } else {
        g_lastError = dp.Reason();
    }
    return true;
}

// Fills the caller's collection with the plain import: no layer is filtered, no origin shifted,
// and the dimensions are dropped on return. The library's own result is passed back, 1 meaning
// success.
int ImportPatCol(CPatternCollection* collection, const char* path) {
    if (!collection || !path) return 0;
    cadreader::DrawPortLink& dp = cadreader::DrawPort();
    if (!dp.Loaded()) {
        g_lastError = dp.Reason();
        return 0;
    }
    CDimCollection dims;
    int r = dp.importDxfDwg(collection, &dims, path);
    g_lastError = r == 1 ? "" : dp.Reason();
    return r;
}

// The pointer leaves the list without being deleted, so the caller owns the dimension from then
// on. False means that the list is empty or out is null, and nothing is taken.
bool GetDimFromList(CDim** out) {
    std::list<CDim*>& list = cadreader::DimensionList().GetDimList();
    if (list.empty() || !out) return false;
    *out = list.front();
    list.pop_front();
    return true;
}

// Frees source, which must therefore come from new[] and must not be used afterwards. With a null
// destination the text is only freed.
void GetTextString(char* source, char* destination) {
    if (!source) return;
    if (destination) std::strcpy(destination, source);
    delete[] source;
}

// These values are shared by the whole process. RunImportDriver picks up the coordinate and angle
// tolerances when it starts, so they must be set before the import.
void SetDxfImportTol(float coordinate, float angle, float curve) {
    floatgeom::ImportCoordTolerance = coordinate;
    floatgeom::ImportAngleTolerance = angle;
    floatgeom::ImportCurveTolerance = curve;
}

int TestFunc() {
    floatgeom::GeomList list;
    list.SelfTest();
    return 1;
}

int ConvertIGSDXFToPart(int type, const char* path, const char* destination) {
    return cadreader::ConvertWithOwnReaders(type, path, destination);
}

int PreviewCADREADER(int type, const char* path, const char* destination) {
    return cadreader::PreviewWithOwnReaders(type, path, destination);
}

int Load3DToZentrova(int type, const char* path) { return cadreader::LoadWithOwnReaders(type, path); }

// A picture stretched into its rectangle. The picture is kept as the packed
// device-independent bitmap it was read as, so a file saves back with its
// own bit depth and palette; the device bitmap is made from it when drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/formdesignerbase/RectShape.h"

namespace fdb {

class FDB_API CBmpControl : public CRectShape {
public:
    CBmpControl() : CRectShape(kShapeBitmap) {}
    CBmpControl(const CBmpControl& other);
    CBmpControl& operator=(const CBmpControl& other);
    ~CBmpControl() override;
    int InqCommand_Create() override { return 10; }
    int InqCommand_Edit() override { return 11; }
    int InqCommand_Move() override { return 12; }
    ShapeCallback InqCallBackFunc_Edit() override { return &EditBmpControl; }
    ShapeCallback InqCallBackFunc_Create() override { return &CreateBmpControl; }
    ShapeCallback InqCallBackFunc_Move() override { return &MoveBmpControl; }
    void Draw(win::CDC* dc, int mode) override;
    void EraseCtrl(win::CDC* dc, COLORREF colour) override;
    static int CreateBmpControl(int message, void* data, int extra);
    static int EditBmpControl(int message, void* data, int extra);
    static int MoveBmpControl(int message, void* data, int extra);

    // Takes ownership of the bitmap (the one held before is deleted); its
    // pixels are kept as a 24-bit packed DIB.
    void SetBitmap(win::HBITMAP bitmap);
    // The device bitmap (made on first use; ownership stays).
    win::HBITMAP GetBitmap();
    void RotateBmp() {}

    // A packed DIB (info header, colour table, pixel rows); false and
    // nothing changed when it is not a well-formed one.
    bool SetPackedDib(std::vector<std::uint8_t> dib);
    const std::vector<std::uint8_t>& InqPackedDib() const { return m_dib; }
    bool HasBitmap() const { return !m_dib.empty(); }

    // Checks a packed DIB: a 40-byte (or larger) info header, 1/4/8/24/32 bits
    // uncompressed, and the colour table and rows inside the bytes.
    // Sets the offset of the pixel bits.
    static bool CheckPackedDib(const std::vector<std::uint8_t>& dib, std::size_t* bitsOffset = nullptr);

    // The picture a new bitmap control shows: a path containing ".bmp" is
    // read as a BMP file, any other through the picture loader module's
    // LoadPicFile. False, with the message "Fail to load picture file", when
    // it cannot be read (or the module is missing).
    static bool LoadPictureFile(const std::string& path, std::vector<std::uint8_t>& dib);
    // The module asked for pictures that are not BMP files ("QXFDGdiHelp").
    static void SetPictureLoaderModule(const std::string& name);
    // A device bitmap of a whole .bmp file, or null when the file is short,
    // lacks "BM", states another size or is 4 GiB or more.
    static win::HBITMAP CreateBitmapObjectFromDibFile(win::HDC dc, const char* path);
    // The 24-bit packed DIB of a bitmap; empty when it has no pixels.
    static std::vector<std::uint8_t> DibOfBitmap(win::HBITMAP bitmap);

private:
    void DropDevice();
    std::vector<std::uint8_t> m_dib;
    win::HBITMAP m_device = nullptr;
};

}  // namespace fdb

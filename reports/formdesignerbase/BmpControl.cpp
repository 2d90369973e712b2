/*
 * Keeps a picture as packed DIB bytes and accepts only bytes whose header, colour table and rows
 * agree in size. SetPackedDib runs CheckPackedDib before it touches the control, so a refused
 * picture leaves the old one in place. Copying and assigning carry over the bytes but not the
 * device bitmap, and DropDevice runs whenever m_dib is replaced.
 */
#include "reports/formdesignerbase/BmpControl.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Module.h"
#include "platform/core/Paths.h"

#include "platform/core/BinaryIO.h"
#include "platform/win/Gdi.h"

namespace fdb {

CBmpControl::CBmpControl(const CBmpControl& other) : CRectShape(other), m_dib(other.m_dib) {
    m_ctrlId = -1;
    m_groupId = -1;
}

CBmpControl& CBmpControl::operator=(const CBmpControl& other) {
    if (this == &other) return *this;
    // The target's ids are put back after the base assignment, so it takes the other control's
    // content but stays itself.
    const int id = m_ctrlId, group = m_groupId;
    CShape::operator=(other);
    m_ctrlId = id;
    m_groupId = group;
    DropDevice();
    m_dib = other.m_dib;
    return *this;
}

CBmpControl::~CBmpControl() { DropDevice(); }

bool CBmpControl::CheckPackedDib(const std::vector<std::uint8_t>& dib, std::size_t* bitsOffset) {
    plat::ByteReader r(dib);
    const std::uint32_t size = r.ReadU32();
    const std::int32_t width = r.ReadI32();
    const std::int32_t height = r.ReadI32();
    const std::uint16_t planes = r.ReadU16();
    const std::uint16_t bits = r.ReadU16();
    const std::uint32_t compression = r.ReadU32();
    r.ReadU32();
    r.ReadI32();
    r.ReadI32();
    const std::uint32_t used = r.ReadU32();
    if (!r.Ok() || size < 40 || size > dib.size() || planes != 1 || compression != win::BI_RGB) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (static_cast<std::uint64_t>(width) * rows > (1ull << 26)) return false;
    // A count of 0 stands for the full table, so 8 bits give 256 colours.
    std::uint64_t colours = bits <= 8 ? (used ? used : (1u << bits)) : used;
    if (bits <= 8 && colours > (1u << bits)) return false;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, and (240 + 31) / 32 * 4 gives
    // 32 bytes.
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    const std::uint64_t offset = size + colours * 4;
    if (offset + rowBytes * rows > dib.size()) return false;
    if (bitsOffset) *bitsOffset = static_cast<std::size_t>(offset);
    return true;
}

bool CBmpControl::SetPackedDib(std::vector<std::uint8_t> dib) {
    if (!CheckPackedDib(dib)) return false;
    DropDevice();
    m_dib = std::move(dib);
    return true;
}

}  // namespace fdb

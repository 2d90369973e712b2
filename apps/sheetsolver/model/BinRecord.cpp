// BinRecord: the packed bin record.
#include "apps/sheetsolver/model/BinRecord.h"

#include <cstring>

#include "apps/sheetsolver/model/detail/Bytes.h"

using namespace model_detail;

BinRecord::BinRecord() { Clear(); }

void BinRecord::Clear() {
    std::memset(b_, 0, kSize);
    SetE(1);
}

void BinRecord::SetAll(int s, int l, int e, std::uint16_t step, std::int32_t start, std::int32_t work,
                       std::int32_t pbin) {
    std::memset(b_, 0, kSize);
    SetS(s);
    SetL(l);
    SetE(e);
    SetStep(step);
    SetStart(start);
    SetWork(work);
    SetPBin(pbin);
}

std::uint16_t BinRecord::Step() const { return Get16(b_ + 1); }
std::int32_t BinRecord::Start() const { return GetI32(b_ + 3); }
std::int32_t BinRecord::Work() const { return GetI32(b_ + 7); }
std::int32_t BinRecord::PBin() const { return GetI32(b_ + 11); }
std::int32_t BinRecord::Son(int k) const { return (k >= 1 && k <= 8) ? GetI32(b_ + 15 + 4 * (k - 1)) : 0; }

void BinRecord::SetS(int s) { b_[0] = static_cast<std::uint8_t>((b_[0] & ~7u) | (s & 7)); }
void BinRecord::SetL(int l) { b_[0] = static_cast<std::uint8_t>((b_[0] & ~0x78u) | ((l & 15) << 3)); }
void BinRecord::SetE(int e) { b_[0] = static_cast<std::uint8_t>((b_[0] & 0x7Fu) | ((e & 1) << 7)); }
void BinRecord::SetStep(std::uint16_t step) { Put16(b_ + 1, step); }
void BinRecord::SetStart(std::int32_t v) { PutI32(b_ + 3, v); }
void BinRecord::SetWork(std::int32_t v) { PutI32(b_ + 7, v); }
void BinRecord::SetPBin(std::int32_t v) { PutI32(b_ + 11, v); }
void BinRecord::SetSon(int k, std::int32_t id) {
    if (k >= 1 && k <= 8) PutI32(b_ + 15 + 4 * (k - 1), id);
}

void BinRecord::Dump(std::FILE* f, long number, int mode) const {
    if (!f) return;
    if (number <= 1)
        std::fprintf(f, "%s%s%s", "   #  S  L E  PBin Start  Work  Step  ", " son1 son2 son3 son4",
                     mode == 8 ? " son5 son6 son7 son8\n" : "\n");
    if (number != 0)
        std::fprintf(f, "%4ld) ", number);
    else
        std::fputs("      ", f);
    std::fprintf(f, "%1d %2d %1d  %4ld %5ld %5ld %5d", S() + 1, L(), E(), static_cast<long>(PBin()),
                 static_cast<long>(Start()), static_cast<long>(Work()), static_cast<int>(Step()));
    std::fprintf(f, "   %4ld %4ld %4ld %4ld", static_cast<long>(Son(1)), static_cast<long>(Son(2)),
                 static_cast<long>(Son(3)), static_cast<long>(Son(4)));
    if (mode == 8)
        std::fprintf(f, " %4ld %4ld %4ld %4ld\n", static_cast<long>(Son(5)), static_cast<long>(Son(6)),
                     static_cast<long>(Son(7)), static_cast<long>(Son(8)));
    else
        std::fputs("\n", f);
}

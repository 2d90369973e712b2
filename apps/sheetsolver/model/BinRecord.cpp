// BinRecord: the packed bin record.
#include "apps/sheetsolver/model/BinRecord.h"

#include <cstring>

// Fills and prints the packed bin record. Both ways of filling zero the whole buffer before using
// the setters, so nothing from an earlier use survives, sons included.
BinRecord::BinRecord() { Clear(); }

void BinRecord::Clear() {
    std::memset(b_, 0, kSize);
    SetE(1);
}

// The setters mask their input: s keeps its low 3 bits and l its low 4, so a level of 16 would be
// stored as 0.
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

void BinRecord::Dump(std::FILE* f, long number, int mode) const {
    if (!f) return;
    if (number <= 1)
        std::fprintf(f, "%s%s%s", "   #  S  L E  PBin Start  Work  Step  ", " son1 son2 son3 son4",
                     mode == 8 ? " son5 son6 son7 son8\n" : "\n");
    if (number != 0)
        std::fprintf(f, "%4ld) ", number);
    else
        std::fputs("      ", f);
    // S counts from 0 but is printed from 1, to match the son1 to son8 column titles.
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

// Bend tables: text files in the bending folder that give, for one
// material, punch, die, V opening, thickness and outside radius, the bend
// allowance of each bend angle.
//
// File layout: "@" and the title on line 1, then punch ID, outside radius,
// die ID, V-opening width, V-opening angle, material name and thickness on
// lines 2-8, then one row per line: seven columns separated by six "@"
// (column 1 the angle in degrees, column 4 the allowance), in ascending
// order of angle. Lines end at LF or CR LF; only the line end is removed.
// A line or column too long for its field, or a row without its six "@",
// makes the whole table unusable (it then matches nothing) rather than
// being read with shifted fields.
#pragma once

#include <string>

#include "lib/geometry/ImpGlist.h"

struct BendTableHeader {
    BendTableHeader();
    char Title[21];
    char PunchId[30];
    char OutsideRadius[12];
    char DieId[30];
    char VOpeningWidth[12];
    char VOpeningAngle[12];
    char MaterialName[30];
    char Thickness[12];
};

struct BendTableRow {
    static constexpr int kColumns = 7;
    static constexpr int kColumnSize = 13;  // 12 characters and the NUL
    BendTableRow() { Clear(); }
    void Clear();
    // The seven columns joined by "@", in a new 104-character buffer the
    // caller owns (delete[]).
    char* ToText() const;
    char Column[kColumns][kColumnSize];
};

class BendRowList : public ImpGlist {
public:
    BendRowList() : ImpGlist(sizeof(BendTableRow)) {}
    // Puts the row at 1-based position n (1 to Count() + 1); 1 on success.
    int InsertAt(const BendTableRow& row, int n);
    // Removes the current row; 1 on success.
    int RemoveCurrent();
};

// Decimal number at the start of a text: leading blanks skipped, the longest
// prefix of the form [sign] digits [. digits] [exponent]; 0 when none.
double BendTableNumber(const char* text);

class BendTable {
public:
    BendTable(const char* path, double tolerance);
    ~BendTable();
    BendTable(const BendTable&) = delete;
    BendTable& operator=(const BendTable&) = delete;

    // 1 when the table was read whole; an unusable table matches nothing.
    int Usable() const { return usable_; }

    int Match(double thickness, double outsideRadius, double angleDegrees, double vOpeningWidth,
              double vOpeningAngle, double unitFactor, const char* material, const char* punch,
              const char* die);
    int Seek(double angleDegrees);

    const char* Title() const { return Header.Title; }
    const char* PunchId() const { return Header.PunchId; }
    const char* DieId() const { return Header.DieId; }
    const char* MaterialName() const { return Header.MaterialName; }
    double OutsideRadius() const { return BendTableNumber(Header.OutsideRadius); }
    double VOpeningWidth() const { return BendTableNumber(Header.VOpeningWidth); }
    double VOpeningAngle() const { return BendTableNumber(Header.VOpeningAngle); }
    double Thickness() const { return BendTableNumber(Header.Thickness); }

    int RowCount() const { return Rows.Count(); }
    int RowPosition() const { return Rows.Position(); }
    void RewindRows() { Rows.Rewind(); }
    int NextRow() { return Rows.ReadNext(&Current); }
    int PreviousRow() { return Rows.ReadPrevious(&Current); }
    int ReadRow(int n);
    // Numbers of the columns of Current (1-based column).
    double ColumnValue(int column) const;
    double Angle() const { return ColumnValue(1); }
    double Column2() const { return ColumnValue(2); }
    double Column3() const { return ColumnValue(3); }
    double BendAllowance() const { return ColumnValue(4); }
    double Column5() const { return ColumnValue(5); }
    double Column6() const { return ColumnValue(6); }
    double Column7() const { return ColumnValue(7); }

    BendTableHeader Header;
    BendRowList Rows;
    BendTableRow Current;
    double Tolerance;

private:
    void Read(const char* path);
    int usable_ = 0;
};

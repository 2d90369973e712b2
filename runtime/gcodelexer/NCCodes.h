// The NC code classes: one per code the builder recognises. Each differs
// from the base record only in its type number and name; the action builder
// dispatches on the type number and formulas see the name. M_Code, U_Code,
// V_Code and W_Code take their names from the value read from the line.
#pragma once

#include <string>

#include "runtime/gcodelexer/NCCode.h"

#define GCODELEXER_NC_CODE(ClassName, TypeNumber, Name)       \
    class ClassName : public INCCodeImpl {                    \
    public:                                                   \
        static constexpr int kType = TypeNumber;              \
        int GetCodeType() override { return TypeNumber; }     \
        std::string GetName() override { return Name; }       \
    };

GCODELEXER_NC_CODE(G92_Code, 92, "G92")
GCODELEXER_NC_CODE(G93_Code, 93, "G93")
GCODELEXER_NC_CODE(G94_Code, 94, "G94")
GCODELEXER_NC_CODE(G04_Code, 4, "G04")
GCODELEXER_NC_CODE(G05_Code, 5, "G05")
GCODELEXER_NC_CODE(G06_Code, 6, "G06")
GCODELEXER_NC_CODE(G70_Code, 70, "G70")
GCODELEXER_NC_CODE(G72_Code, 72, "G72")
GCODELEXER_NC_CODE(G50_Code, 50, "G50")
GCODELEXER_NC_CODE(G10_Code, 7, "G10")
GCODELEXER_NC_CODE(M13_Code, 1013, "M13")
GCODELEXER_NC_CODE(M692_Code, 1692, "M692")
GCODELEXER_NC_CODE(G98_Code, 98, "G98")
GCODELEXER_NC_CODE(G75_Code, 75, "G75")
GCODELEXER_NC_CODE(G76_Code, 76, "G76")
GCODELEXER_NC_CODE(G78_Code, 78, "G78")
GCODELEXER_NC_CODE(G79_Code, 79, "G79")
GCODELEXER_NC_CODE(G25_Code, 25, "G25")
GCODELEXER_NC_CODE(G26_Code, 26, "G26")
GCODELEXER_NC_CODE(G27_Code, 27, "G27")
GCODELEXER_NC_CODE(G28_Code, 28, "G28")
GCODELEXER_NC_CODE(G29_Code, 29, "G29")
GCODELEXER_NC_CODE(G36_Code, 36, "G36")
GCODELEXER_NC_CODE(G37_Code, 37, "G37")
GCODELEXER_NC_CODE(G66_Code, 66, "G66")
GCODELEXER_NC_CODE(G67_Code, 67, "G67")
GCODELEXER_NC_CODE(G68_Code, 68, "G68")
GCODELEXER_NC_CODE(G69_Code, 69, "G69")
GCODELEXER_NC_CODE(G00_Code, 0, "G00")
GCODELEXER_NC_CODE(G01_Code, 1, "G01")
GCODELEXER_NC_CODE(G02_Code, 2, "G02")
GCODELEXER_NC_CODE(G03_Code, 3, "G03")
GCODELEXER_NC_CODE(G111_Code, 111, "G111")
GCODELEXER_NC_CODE(G112_Code, 112, "G112")
GCODELEXER_NC_CODE(G113_Code, 113, "G113")
GCODELEXER_NC_CODE(G114_Code, 114, "G114")
GCODELEXER_NC_CODE(G115_Code, 115, "G115")
GCODELEXER_NC_CODE(G116_Code, 116, "G116")
GCODELEXER_NC_CODE(G126_Code, 126, "G126")
GCODELEXER_NC_CODE(G128_Code, 128, "G128")
GCODELEXER_NC_CODE(G129_Code, 129, "G129")
GCODELEXER_NC_CODE(G136_Code, 136, "G136")
GCODELEXER_NC_CODE(G137_Code, 137, "G137")
GCODELEXER_NC_CODE(G150_Code, 150, "G150")
GCODELEXER_NC_CODE(M08_Code, 1008, "M08")
GCODELEXER_NC_CODE(Nibbling_Code, 1012, "M12")
GCODELEXER_NC_CODE(M100_Code, 1100, "M100")
GCODELEXER_NC_CODE(M101_Code, 1101, "M101")
GCODELEXER_NC_CODE(M103_Code, 1103, "M103")
GCODELEXER_NC_CODE(M104_Code, 1104, "M104")
GCODELEXER_NC_CODE(M110_Code, 1110, "M110")
GCODELEXER_NC_CODE(MultiTap_Code, 1111, "MultiTap")
GCODELEXER_NC_CODE(M120_Code, 1120, "M120")
GCODELEXER_NC_CODE(M121_Code, 1121, "M121")
GCODELEXER_NC_CODE(M180_Code, 1180, "M180")
GCODELEXER_NC_CODE(M288_Code, 1288, "M288")
GCODELEXER_NC_CODE(M289_Code, 1289, "M289")
GCODELEXER_NC_CODE(M500_Code, 1500, "M500")
GCODELEXER_NC_CODE(M501_Code, 1501, "M501")
GCODELEXER_NC_CODE(KnockOut_Code, 1502, "KnockOut")
GCODELEXER_NC_CODE(Slotting_Code, 1506, "Slotting")
GCODELEXER_NC_CODE(Forming_Code, 1510, "Forming")
GCODELEXER_NC_CODE(Marking_Code, 1560, "Marking")
GCODELEXER_NC_CODE(M592_Code, 1592, "M592")
GCODELEXER_NC_CODE(M693_Code, 1693, "M693")
GCODELEXER_NC_CODE(M696_Code, 1696, "M696")
GCODELEXER_NC_CODE(M697_Code, 1697, "M697")
GCODELEXER_NC_CODE(E_Code, 4000, "ECODE")
GCODELEXER_NC_CODE(XY_Code, 3000, "XY")
GCODELEXER_NC_CODE(T_Code, 5000, "TCODE")
GCODELEXER_NC_CODE(F_Code, 7000, "FCODE")

#undef GCODELEXER_NC_CODE

// An M code without a class of its own: named "M" and its number ("M2" for
// M02), "MCODE" until the recogniser names it.
class M_Code : public INCCodeImpl {
public:
    static constexpr int kType = 1000;
    int GetCodeType() override { return kType; }
    std::string GetName() override { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

private:
    std::string m_name = "MCODE";
};

// Macro codes: the letter and the character '0' + the stored number, which
// is the digit itself for 0 to 9.
class U_Code : public INCCodeImpl {
public:
    static constexpr int kType = 2001;
    int GetCodeType() override { return kType; }
    std::string GetName() override;
};

class V_Code : public INCCodeImpl {
public:
    static constexpr int kType = 2002;
    int GetCodeType() override { return kType; }
    std::string GetName() override;
};

class W_Code : public INCCodeImpl {
public:
    static constexpr int kType = 6000;
    int GetCodeType() override { return kType; }
    std::string GetName() override;
};

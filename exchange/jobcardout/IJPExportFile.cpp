/*
 * Formats job data as text lines, mostly "KEY = value", and passes them in UTF-16 to a COM writer.
 * The Add methods all end in AddStringToSY2, which does nothing without a connection, so callers
 * may keep adding after a failed start. Copies of an object share one hand-counted Connection, and
 * the holder that brings the count to zero closes and releases the writer. COM initialisation is
 * not shared: each object initialises once and uninitialises once, after giving up its connection.
 * The ConvertHelper functions make the number text and can be used on their own.
 */
#include "exchange/jobcardout/IJPExportFile.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "exchange/sy2server/Sy2Writer.h"
#include "platform/com/Com.h"

namespace jobcardout::detail {

// One open server file shared by the copies of an IJPExportFile.
struct Connection {
    sy2server::ISy2Writer* writer;
    // Equals the number of IJPExportFile objects pointing here. It is a plain int, so copies must
    // not be made, assigned or destroyed on several threads at once.
    int holders;
};

}  // namespace jobcardout::detail

namespace {

using jobcardout::detail::Connection;

// Counts the bytes of the given path without its terminator: 255 pass, 256 do not.
constexpr std::size_t kMostPath = 255;

// Gives up one holder's share and nulls the holder's pointer. Close comes before Release, since
// the writer may not exist after it.
void Drop(Connection*& c) {
    if (!c) return;
    if (--c->holders == 0) {
        c->writer->Close();
        c->writer->Release();
        delete c;
    }
    c = nullptr;
}

std::string Real(float x, int digits) {
    std::string s;
    ConvertHelper::_ConvertRealToString(x, s, digits);
    return s;
}

std::string Int(int n) { return std::to_string(n); }
// Any non-zero value counts as set, so 5 and -1 both give "1".
std::string Flag(int f) { return f != 0 ? "1" : "0"; }

}  // namespace

IJPExportFile::IJPExportFile(const char* path) : server_(nullptr) {
    // Runs before any check, because the destructor uninitialises even when the connection failed.
    win::CoInitialize(nullptr);
    if (!path || std::strlen(path) > kMostPath) return;
    const std::u16string wide = plat::com::Utf16(path);
    sy2server::ISy2Writer* w = nullptr;
    if (FAILED(win::CoCreateInstance(sy2server::CLSID_Sy2Writer, nullptr, win::CLSCTX_INPROC_SERVER,
                                     sy2server::IID_ISy2Writer, reinterpret_cast<void**>(&w))) ||
        !w)
        return;
    // A writer that refused the file is released without a Close.
    if (FAILED(w->Open(wide.c_str(), 1))) {
        w->Release();
        return;
    }
    // If the allocation yields null, the opened writer is closed and released here, as no
    // Connection exists to do it later.
    server_ = new (std::nothrow) Connection{w, 1};
    if (!server_) {
        w->Close();
        w->Release();
    }
}

IJPExportFile::IJPExportFile(const IJPExportFile& other) : server_(other.server_) {
    win::CoInitialize(nullptr);  // every object uninitialises once
    if (server_) ++server_->holders;
}

IJPExportFile& IJPExportFile::operator=(const IJPExportFile& other) {
    // Covers self-assignment, two copies of one connection and two failed objects. Past this line
    // the connections differ, so dropping the old one cannot free the new one. COM is not
    // initialised again, as this object has already done so.
    if (this == &other || server_ == other.server_) return *this;
    Connection* keep = other.server_;
    if (keep) ++keep->holders;
    Drop(server_);
    server_ = keep;
    return *this;
}

IJPExportFile::~IJPExportFile() {
    // The writer has to be released while COM is still initialised on this thread.
    Drop(server_);
    win::CoUninitialize();
}

bool IJPExportFile::IsServerFailed() const { return server_ == nullptr; }

void IJPExportFile::AddStringToSY2(const char* text) {
    if (!server_) return;
    try {
        // A null text is sent as an empty line.
        const std::u16string wide = plat::com::Utf16(text ? text : "");
        server_->writer->AddLine(wide.c_str());
    } catch (const std::bad_alloc&) {
        // A line that cannot be converted is skipped.
    }
}

void IJPExportFile::AddHeaderToSY2(const char* text) { AddStringToSY2(text); }
void IJPExportFile::AddMJCToSY2(int flag) { AddStringToSY2(("MJC = " + Flag(flag)).c_str()); }
void IJPExportFile::AddIJPToSY2(int flag) { AddStringToSY2(("IJP = " + Flag(flag)).c_str()); }
void IJPExportFile::AddTKToSY2(int flag) { AddStringToSY2(("TK = " + Flag(flag)).c_str()); }
void IJPExportFile::AddJOINTToSY2(int flag) { AddStringToSY2(("JOINT = " + Flag(flag)).c_str()); }

void IJPExportFile::AddSTYPEToSY2(int type) {
    // Everything other than 0 and 1 is written as 2, so 5 gives "STYPE = 2".
    AddStringToSY2(("STYPE = " + std::string(type == 0 ? "0" : type == 1 ? "1" : "2")).c_str());
}

void IJPExportFile::AddVERToSY2(const char* version) {
    AddStringToSY2(("VER = " + std::string(version ? version : "")).c_str());
}

void IJPExportFile::AddTkInfoToSY2(const char* key, const char* value) {
    AddStringToSY2((std::string(key ? key : "") + " = " + (value ? value : "")).c_str());
}

void IJPExportFile::AddPDNUMToSY2(int number) { AddStringToSY2(("PDNUM = " + Int(number)).c_str()); }
void IJPExportFile::AddHSZXToSY2(float size) { AddStringToSY2(("HSZX = " + Real(size, 3)).c_str()); }
void IJPExportFile::AddHSZYToSY2(float size) { AddStringToSY2(("HSZY = " + Real(size, 3)).c_str()); }
void IJPExportFile::AddNHOToSY2(int number) { AddStringToSY2(("HNO = " + Int(number)).c_str()); }

void IJPExportFile::AddP98DTToSY2file(int flag, int a, int c, float x, float y) {
    AddStringToSY2(("P98DT = " + Flag(flag) + "," + Int(a) + "," + Int(c) + "," + Real(x, 3) + "," + Real(y, 3)).c_str());
}

void IJPExportFile::AddBMPTInfoTOSY2File(int k, float x, float y, int flag, int m) {
    // The flag is written as 1 or 2 here, not as 1 or 0 like the others: k 2, x 10, y 20.25, flag
    // 0 and m 7 give "CP2 = 10.0000,20.2500,2,7".
    AddStringToSY2(("CP" + Int(k) + " = " + Real(x, 4) + "," + Real(y, 4) + "," + (flag != 0 ? "1," : "2,") + Int(m))
                       .c_str());
}

void IJPExportFile::AddPBXToSY2(float value) { AddStringToSY2(("PBX = " + Real(value, 3)).c_str()); }
void IJPExportFile::AddPBYToSY2(float value) { AddStringToSY2(("PBY = " + Real(value, 3)).c_str()); }

void IJPExportFile::AddISTRToSY2File(int k, const char* text) {
    AddStringToSY2(("ISTR" + Int(k) + " = " + (text ? text : "")).c_str());
}

void IJPExportFile::AddCNUMToSY2File(int number) { AddStringToSY2(("CNUM = " + Int(number)).c_str()); }

void IJPExportFile::AddIDTNToSY2File(int k, char ch, float a, float b, int c, int d, float e, float f, float g,
                                     float h) {
    AddStringToSY2(("IDT1 = " + Int(k) + "," + std::string(1, ch) + "," + Real(a, 4) + "," + Real(b, 4) + "," +
                    Int(c) + "," + Int(d) + "," + Real(e, 4) + "," + Real(f, 4) + "," + Real(g, 4) + "," + Real(h, 4))
                       .c_str());
}

int IJPExportFile::CutString(char* text, char separator, char** parts) {
    if (!text || !parts) return 0;
    int n = 0;
    parts[n++] = text;
    // The loop steps past each zero it writes and stops only at the original end. "a,b,,c" gives
    // four parts, the third empty; an empty text gives one empty part.
    for (char* p = text; *p; ++p)
        if (*p == separator) {
            *p = '\0';
            parts[n++] = p + 1;
        }
    return n;
}

namespace ConvertHelper {

void _ConvertRealToString(float x, char* buffer, int digits) {
    if (!buffer) return;
    digits = digits < 0 ? 0 : digits > 9 ? 9 : digits;
    // The longest finite float needs 39 digits, a sign, a point and 9 decimals, 50 characters in
    // all, so 64 is enough. The last digit is rounded, not cut: 12.3456 with 3 decimals gives
    // "12.346".
    std::snprintf(buffer, 64, "%.*f", digits, static_cast<double>(x));
}

void _ConvertRealToString(float x, std::string& out, int digits) {
    char buffer[256];
    _ConvertRealToString(x, buffer, digits);
    out = buffer;
}

void _DealWithInt(int n, char*& p) {
    // Widened before the sign change, because the negative of the smallest int does not fit an
    // int.
    long long v = n;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    char digits[24];
    int k = 0;
    // Runs at least once, so that 0 gives "0". Digits come out lowest first, 2041 as 1, 4, 0, 2,
    // and are then copied backwards.
    do {
        digits[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (k > 0) *p++ = digits[--k];
}

void _DealWithPureFloat(float x, char*& p, int count) {
    for (int i = 0; i < count; ++i) {
        x *= 10;
        // The range is tested before the cast, since converting a float too large for an int is
        // undefined. 0.625 gives 6, 2, 5, 0; 5.5 becomes 55, is held at 9 and leaves 46, which
        // gives 9 again.
        int d = static_cast<int>(x >= 0 && x < 10 ? x : x < 0 ? 0 : 9);
        d = d < 0 ? 0 : d > 9 ? 9 : d;
        *p++ = static_cast<char>('0' + d);
        x -= static_cast<float>(d);
    }
}

}  // namespace ConvertHelper

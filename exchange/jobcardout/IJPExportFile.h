// JobCardOut (libJobCardOut.so): the lines of an SY2 job file, formatted
// here and handed to the SY2 server (a COM-lite class), which owns the file.
// The host builds one IJPExportFile per job file, calls the Add methods in
// the order of the lines and destroys the object to finish the file. The
// class and the ConvertHelper functions are C++ exports: the host is built
// with the same compiler and standard library.
#pragma once

#include <string>

#define JOBCARDOUT_API __attribute__((visibility("default")))

namespace jobcardout::detail {
struct Connection;
}

class JOBCARDOUT_API IJPExportFile {
public:
    // Initialises COM on this thread and opens `path` (at most 255
    // characters; a longer path fails the connection) on the server.
    explicit IJPExportFile(const char* path);
    // Copies share the connection: the server is closed once, when the last
    // of them is destroyed, and sees no line after that.
    IJPExportFile(const IJPExportFile& other);
    IJPExportFile& operator=(const IJPExportFile& other);
    ~IJPExportFile();

    // True when the server could not be created or refused the file; the Add
    // methods then write nothing.
    bool IsServerFailed() const;

    void AddHeaderToSY2(const char* text);
    void AddStringToSY2(const char* text);
    void AddMJCToSY2(int flag);
    void AddIJPToSY2(int flag);
    void AddTKToSY2(int flag);
    void AddJOINTToSY2(int flag);
    void AddSTYPEToSY2(int type);
    void AddVERToSY2(const char* version);
    void AddTkInfoToSY2(const char* key, const char* value);
    void AddPDNUMToSY2(int number);
    void AddHSZXToSY2(float size);
    void AddHSZYToSY2(float size);
    void AddNHOToSY2(int number);  // the line's key is "HNO"
    void AddP98DTToSY2file(int flag, int a, int c, float x, float y);
    void AddBMPTInfoTOSY2File(int k, float x, float y, int flag, int m);
    void AddPBXToSY2(float value);
    void AddPBYToSY2(float value);
    void AddISTRToSY2File(int k, const char* text);
    void AddCNUMToSY2File(int number);
    void AddIDTNToSY2File(int k, char ch, float a, float b, int c, int d, float e, float f, float g, float h);

    // Splits `text` in place at each `separator` (replaced by a zero) and
    // stores the start of every part in `parts`, which must hold one pointer
    // per separator plus one. Returns the number of parts.
    int CutString(char* text, char separator, char** parts);

private:
    jobcardout::detail::Connection* server_;  // null when failed
};

namespace ConvertHelper {

// x with `digits` decimals (0 to 9; others are clamped) into `buffer`,
// which holds 64 characters, zero-terminated.
JOBCARDOUT_API void _ConvertRealToString(float x, char* buffer, int digits);
JOBCARDOUT_API void _ConvertRealToString(float x, std::string& out, int digits);
// The decimal digits of n at p (a '-' first for a negative n); p is
// advanced past them. No terminator.
JOBCARDOUT_API void _DealWithInt(int n, char*& p);
// The first `count` decimals of x (0 <= x < 1) at p, each step's digit
// truncated and kept within 0 to 9; p is advanced. No terminator.
JOBCARDOUT_API void _DealWithPureFloat(float x, char*& p, int count);

}  // namespace ConvertHelper

// The IGES writer: a geometry list as a fixed-format ASCII IGES file of
// lines (110), points (116) and arcs (100) placed by transformation
// matrices (124), one matrix shared by all arcs of one normal. Directory
// entries go straight to the output while the parameter data collect in a
// temporary file that Close appends, so the file is written in one pass.
// Every record is 80 columns and a CR LF.
#pragma once

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/outwriter/ExportContext.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/GeomList.h"

namespace imp {
class Space;
}

namespace outwriter {

// The matrices already written: an arc's unit normal and the directory
// sequence number of its entity 124.
class ExpIgesMatrList {
public:
    void Add(const Vector3d& normal, int sequence) { items_.emplace_back(normal, sequence); }
    // The sequence number for an equal normal (tolerant), 0 when none.
    int Find(const Vector3d& normal) const;
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<std::pair<Vector3d, int>> items_;
};

class IgesWriter;

// One directory entry (two lines).
struct IgesDirEntry {
    int type = 0;
    int parameter = 0;  // first parameter line
    int lineFont = 1;
    int matrix = 0;
    int parameterLines = 0;
    const char* label = "        ";
    int subscript = 0;

    bool WriteLine1(IgesWriter& w) const;
    bool WriteLine2(IgesWriter& w) const;
};

class IgesWriter {
public:
    IgesWriter() = default;
    ~IgesWriter();
    IgesWriter(const IgesWriter&) = delete;
    IgesWriter& operator=(const IgesWriter&) = delete;

    // Creates the parameter file (exclusively, in the temporary folder),
    // writes the start and global sections. False with error() when the
    // parameter file cannot be made or a write fails.
    bool Open(std::FILE* out, double scale, double coordTolerance, double angleTolerance, const std::string& startText,
              const std::string& baseName, std::time_t when);
    bool WriteLine(const Point3d& start, const Point3d& end, bool solid);
    bool WritePoint(const Point3d& p);
    // A full circle (`full`) is written with its end on its start: an arc
    // of IGES runs from start to end, so an end computed a rounding off the
    // start would make other readers see an arc of next to no sweep.
    bool WriteArc(const Point3d& start, const Point3d& centre, const Point3d& end, const Vector3d& normal,
                  bool full = false);
    // An arc whose plane the caller has worked out: the unit `normal` finds
    // or records its entity 124, whose parameters are `matrix` (R11 R12 R13
    // T1, R21 R22 R23 T2, R31 R32 R33 T3); `local` holds the centre's height,
    // then the centre, start and end x and y in the plane, written as given
    // (for a full circle the end is the start's).
    bool WriteArcInPlane(const Vector3d& normal, const double matrix[12], const double local[7], bool full = false);
    // Whether an arc of this sweep (radians, either sense) is a full circle
    // within the angle tolerance given to Open.
    bool IsFullTurn(double sweep) const;
    // The caller hands every coordinate already in the file's units (a
    // writer of another precision scales in its own); the scale given to
    // Open then only names the units.
    void SetValuesScaled(bool scaled) { valuesScaled_ = scaled; }
    // Appends the parameter section and the terminate line and removes the
    // parameter file; false when a write fails. Safe to call twice.
    bool Close();

    const std::string& Error() const { return error_; }
    int DirectoryCount() const { return dirCount_; }
    int ParameterCount() const { return paramCount_; }

private:
    friend struct IgesDirEntry;
    bool Put(std::string_view s);
    // The parameter lines of one entity: its type and values, each value
    // followed by the parameter delimiter, the last by `tail` (when given)
    // and the record delimiter; the count of lines in *lines.
    // A rotation's values keep every digit they need (TextOut::RotationPrecision).
    bool WriteParameters(int type, const double* values, int count, const char* tail, int directory, int* lines,
                         bool rotation = false);
    bool Fail(const std::string& why);

    std::FILE* out_ = nullptr;
    std::FILE* params_ = nullptr;
    std::string paramPath_;
    ExpIgesMatrList matrices_;
    // The space of the last arc's normal, reused while arcs keep it.
    std::unique_ptr<imp::Space> space_;
    Vector3d spaceNormal_;
    double scale_ = 1.0;
    bool valuesScaled_ = false;
    int precision_ = 1;
    char paramDelim_ = ',';
    char recordDelim_ = ';';
    int startCount_ = 0, globalCount_ = 0, dirCount_ = 0, paramCount_ = 0;
    int lineCount_ = 0, arcCount_ = 0;
    double coordTolerance_ = 1e-5;
    double angleTolerance_ = 1e-5;
    bool ok_ = true;
    std::string error_;
};

// Writes the geometry list; baseName is the output's name without folder
// and extension. 1 on success, also after a stop (the file is completed
// after the last entity); 0 with ctx.error when a write fails or the
// parameter file cannot be made.
int WriteIges(imp::GeomList& list, std::FILE* out, const std::string& baseName, int start, int count,
              ExportContext& ctx);

}  // namespace outwriter

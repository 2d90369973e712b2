// GeomList: the importer's in-memory drawing. A stream of point (P) and arc
// axis (V) records in which chains of connected segments and arcs share
// their vertices, an attribute table the P records refer to by number, and
// the list's own placement (Gbase) applied when points are read out.
//
// Encoding, in store order:
//   isolated point            P(p, S 3, T 1)
//   segment chain p1..pn      P(p1, S 0, T 1) P(p2, S 1, T 1) ... P(pn, S 2, T 1)
//   arc from a inside a chain P(a, S 0|1, T 0) V(axis * sweep) P(centre, ...)
// The centre record carries S, T and attribute of whatever follows the arc;
// the arc's end is not stored but computed (ArcAxis) by turning a about the
// centre. Writes go after the cursor (overwrite the next record, or append).
#pragma once

#include <cstdint>

#include "lib/geometry/Arc3d.h"
#include "lib/geometry/Line3d.h"
#include "lib/importgeom/GeomRecord.h"
#include "lib/importgeom/Gbase.h"
#include "lib/importgeom/detail/RecordStore.h"

namespace imp {

class ImpIntersect;

class GeomList : public GeomBase {
public:
    GeomList();
    ~GeomList();
    GeomList(const GeomList&) = delete;
    GeomList& operator=(const GeomList&) = delete;

    int GetCount() const { return records_.Count(); }
    int AttributeCount() const { return attributes_.Count(); }
    int Is3D() const { return is3d_; }
    void Set3D(int flag) { is3d_ = flag ? 1 : 0; }

    // Writing at the cursor.
    int AddRecord(const GeomRecord& record);
    int AddPoint(const Point3d& p, int s, int t, std::uint32_t attribute);
    int AddVRecord(const GeomRecord& record);
    int AddVector(const Vector3d& v, int code);
    int AddCurrent() { return AddRecord(cur_); }
    int AddSecond() { return AddRecord(sec_); }
    int AddCurrentV() { return AddVRecord(vrec_); }

    // Attributes.
    std::uint32_t SetAttributeRecord(const GeomAttributes& a);
    std::uint32_t SetAttributes(double width, int s, int l);
    int SetAttributeIndex(std::uint32_t n);
    int GetS() const { return currentAttr_.S; }
    int GetL() const { return currentAttr_.L; }
    double ScaledCurrentWidth() const { return currentAttr_.width * ScaleX(); }
    std::uint32_t CurrentAttributeNumber() const { return currentNumber_; }
    // Attribute record n (1-based; 0 the list's own).
    GeomAttributes Attribute(std::uint32_t n) const;

    // Elements in chain modes 0 first, 1 interior, 2 last, 3 single.
    int AddLine(const GeomElem& e, int mode);
    int AddArc(const GeomArc& a, int mode);
    // A segment between two points given in the list's coordinates.
    int AddLinePoints(const Point3d& start, const Point3d& end, int mode, std::uint32_t attribute);
    // An arc given in the list's coordinates by its start, its axis (length
    // = swept angle, sense = direction of travel) and its centre.
    int AddArcAxis(const Point3d& start, const Vector3d& axis, const Point3d& centre, int mode,
                   std::uint32_t attribute);
    // Writes a pending chain end (a segment's end or an arc's centre) as the
    // chain's last point; readers call it when a drawing ends.
    int EndChain();
    // A polyline joining the chain as AddLine would: its first point (or the
    // pending vertex in modes 1 and 2), interior points, and its end (written
    // as the chain's last point in modes 2 and 3, else left pending).
    int StartPolyline(const Point3d& start, int mode, std::uint32_t attribute);
    int PolylinePoint(const Point3d& p) { return AddPoint(p, 1, 1, 0); }
    int EndPolyline(const Point3d& end, int mode);

    // Reading.
    int Rewind();
    int Seek(int n);
    int ReadP();
    int ReadV();
    int ReadSecond();
    int NextElement(int n = 0);
    int ChainPosition() const;
    Point3d GetPoint() const { return PointToWorld(cur_.Point()); }
    Point3d GetSecondPoint() const { return PointToWorld(sec_.Point()); }
    Point3d GetSecondPointLocal() const { return sec_.Point(); }
    int GetSecondS() const { return sec_.S(); }
    int SetSecondPoint(const Point3d& p, int s, int t, std::uint32_t attribute);
    GeomRecord& CurrentRecord() { return cur_; }
    GeomRecord& VRecord() { return vrec_; }
    GeomRecord& SecondRecord() { return sec_; }
    GeomAttributes& AttributeRecord() { return currentAttr_; }
    Vector3d ArcAxis();
    Line3d* MakeLine3d() const;
    Arc3d* MakeArc3d();
    // Record numbers of the element last yielded by NextElement: its first
    // record, and the first record of its chain.
    int CurrentRecordNumber() const { return currentRecord_; }
    int ChainStartNumber() const { return chainStart_; }
    int SecondRecordNumber() const { return secondNumber_; }

    int DeleteChain(int n);
    int ComputeExtents(int n = 0);
    int Intersects(ImpIntersect& x, int n = 0);
    int Dump(int limit = 0);

    // Sign of the arc sense through this list's placement.
    int OrientationSign() const;

    // Copies (block inserts, chain output).
    int CopyInto(GeomList& dest, int n, const Transform3d* chain, double scale);
    int CopyIntoScaled(GeomList& dest, int n, double chordDeviation, double sx, double sy, double sz,
                       const Transform3d* chain);
    double ArcScaleFactor(double value, const Vector3d* scale) const;
    int AppendChain(GeomList& dest, int n, int mode, int reverse);

    // Raw record access for editing in place (picker, deletion, undo).
    const GeomRecord* RecordAt(int n) const { return records_.At(n); }
    int RewriteRecord(int n, const GeomRecord& r);
    // Writes a record after the cursor exactly as given (undo, chain copies).
    int StoreRaw(const GeomRecord& r);
    int Position() const { return records_.Position(); }
    void Reserve(std::size_t n) { records_.Reserve(n); }

private:
    bool Store(const GeomRecord& r) { return records_.WriteAfter(r); }
    void Note3dPoint(const GeomRecord& r);
    void Note3dVector(const GeomRecord& r);
    void TakeSecondAsCurrent();
    int ClosePending();
    int EffectiveMode(int mode) const;
    int CopyOut(GeomList& dest, int n, const Transform3d* chain, double k, const Vector3d* sv, double deviation,
                int sign);

    detail::RecordStore<GeomRecord> records_;
    detail::RecordStore<GeomAttributes> attributes_;
    int is3d_ = 0;
    GeomRecord cur_;
    GeomRecord vrec_;
    GeomRecord sec_;
    GeomAttributes currentAttr_;
    std::uint32_t currentNumber_ = 0;
    int secondNumber_ = 0;
    int currentRecord_ = 0;
    int chainStart_ = 0;
    // A chain end (segment end or arc centre) waits in the second slot.
    bool pendingWrite_ = false;
};

}  // namespace imp

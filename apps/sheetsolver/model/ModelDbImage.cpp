// ModelDb model image (.mdl): the whole model in one little-endian file,
// removed records squeezed out and every reference renumbered. The reader
// treats the file as outside input: it decodes and checks the whole image
// first and only then fills the (empty) database, so a damaged file loads
// nothing and leaves the tolerances as they were.
#include <cmath>
#include <cstring>
#include <vector>

#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/detail/Bytes.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

using namespace model_detail;

namespace {

// Wraps the output file with a failure flag that latches: once a write comes up short, ok stays
// false and later calls write nothing. WriteImage can therefore chain many calls and test ok at a
// few points. The file is borrowed, not closed here.
class Out {
public:
    explicit Out(std::FILE* f) : f_(f) {}
    void Bytes(const void* p, std::size_t n) {
        if (ok && std::fwrite(p, 1, n, f_) != n) ok = false;
    }
    void I16(std::int32_t v) {
        std::uint8_t b[2];
        // Keeps the low 16 bits, so -1 goes out as 0xFFFF; In::I16 casts through int16_t and gets
        // -1 back. lastWidth_ needs this, as -1 there means no widths.
        Put16(b, static_cast<std::uint16_t>(v & 0xFFFF));
        Bytes(b, 2);
    }
    void I32(std::int32_t v) {
        std::uint8_t b[4];
        PutI32(b, v);
        Bytes(b, 4);
    }
    void F32(float v) {
        std::uint8_t b[4];
        PutF32(b, v);
        Bytes(b, 4);
    }
    void F64(double v) {
        std::uint8_t b[8];
        PutF64(b, v);
        Bytes(b, 8);
    }
    // The order of the six values is part of the format and must match In::Box.
    void Box(const Box3d& b) {
        for (double v : {b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ}) F64(v);
    }
    bool ok = true;

private:
    std::FILE* f_;
};

// Cursor over a buffer that the caller owns and must keep alive. The first read that does not fit
// clears ok, and from then on each numeric read gives 0 without moving on. Callers may thus decode
// several fields and check ok once, but must do so before relying on the values.
class In {
public:
    In(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    std::size_t Left() const { return n_ - at_; }
    std::size_t At() const { return at_; }
    const std::uint8_t* Take(std::size_t n) {
        // Comparing with what is left, rather than adding n to the position, cannot overflow for a
        // huge n.
        if (!ok || Left() < n) {
            ok = false;
            return nullptr;
        }
        const std::uint8_t* r = p_ + at_;
        at_ += n;
        return r;
    }
    std::int32_t I16() {
        const std::uint8_t* b = Take(2);
        // The cast to int16_t restores the sign: 0xFFFF becomes -1, not 65535.
        return b ? static_cast<std::int16_t>(Get16(b)) : 0;
    }
    std::int32_t I32() {
        const std::uint8_t* b = Take(4);
        return b ? GetI32(b) : 0;
    }
    float F32() {
        const std::uint8_t* b = Take(4);
        return b ? GetF32(b) : 0.0f;
    }
    double F64() {
        const std::uint8_t* b = Take(8);
        return b ? GetF64(b) : 0.0;
    }
    Box3d Box() {
        Box3d b;
        b.minX = F64();
        b.minY = F64();
        b.minZ = F64();
        b.maxX = F64();
        b.maxY = F64();
        b.maxZ = F64();
        return b;
    }
    bool ok = true;

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

// A record counts as live when its first trailer word is zero or negative; a positive word marks
// it removed. A trailer that cannot be read also counts as not live.
bool Live(JournalledStore* s, std::int32_t id) {
    std::int32_t state = 1;
    return s->TrailerWords(id, &state, nullptr) && state <= 0;
}

bool FiniteBox(const Box3d& b) {
    for (double v : {b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ})
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// Drops a map left from an earlier run and makes a fresh one. The database keeps ownership, so the
// returned pointer is good until EndIdMap or the next BeginIdMap.
ImageIdMap* ModelDb::BeginIdMap() {
    EndIdMap();
    idMap_ = std::make_unique<ImageIdMap>();
    return idMap_.get();
}

void ModelDb::EndIdMap() {
    if (idMap_) idMap_->Unlock();
    idMap_.reset();
}

// Works in two stages: the id maps are built first, then each record is read, its references are
// translated and its image is written. Returns 1 on success and 0 on failure. Success leaves the
// id map in place until EndIdMap or the next BeginIdMap, while failure after the map is made
// releases it. The file position ends just behind the counts, at byte 22, not at the end of the
// image.
int ModelDb::WriteImage(std::FILE* file, int version, int withBins) {
    if (!element_ || !file) return 0;
    ImageIdMap* map = BeginIdMap();
    ClearCurrent(1);
    auto fail = [&] {
        EndIdMap();
        return 0;
    };
    // Live records keep their order and are numbered 1..n.
    auto buildMap = [&](int kind, JournalledStore* s) -> std::int32_t {
        if (!s) return 0;
        std::int32_t live = 0;
        const auto n = static_cast<std::int32_t>(s->Count());
        for (std::int32_t i = 1; i <= n; ++i) {
            const bool keep = Live(s, i);
            if (keep) ++live;
            if (!keep && map->Threshold(kind) == 0) map->SetThreshold(kind, i);
            if (!map->Table(kind)->Set(i, keep ? live : 0)) return -1;
        }
        return live;
    };
    const std::int32_t elements = buildMap(1, element_.get());
    // Covers both a failed map (-1) and a model without live elements (0), so an empty model is
    // not written.
    if (elements <= 0) return fail();
    Out out(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return fail();
    out.I16(version);
    // Order: geometry, elements, figures, flanges, bins. Just the element count is known now; the
    // zeros hold the place of the others until the real numbers are written over them at the end.
    std::int32_t counts[5] = {0, elements, 0, 0, 0};
    for (std::int32_t c : counts) out.I32(c);
    out.I16(Mode());
    out.I16(lastWidth_);
    // The bound is inclusive: -1 writes no widths, 1 writes two.
    for (int i = 0; i <= lastWidth_; ++i) out.F32(widths_[static_cast<std::size_t>(i)]);
    out.F64(BinTree::Step());
    out.I16(MaxLevels());
    out.Box(RootBox() ? *RootBox() : Box3d());
    out.Box(Extent());
    // Versions below 2 have one more double ahead of the tolerances, and ReadImage expects it
    // under the same condition. Leaving it out would shift every later field by eight bytes.
    if (version < 2) out.F64(1.0);
    const ToleranceSet& tol = CurrentToleranceSet();
    // ReadImage picks these out by position, tol[0] to tol[4], so the order is fixed.
    for (double v : {tol.Coord(), tol.Angle(), tol.Scale(), tol.Space(), tol.Bulge()}) out.F64(v);
    if (!out.ok) return fail();

    const int mode = Mode();
    const std::uint32_t gsize = GeometryRecord::SizeFor(mode);
    // Geometry is mapped and written in a single pass, because ReadAt already brings in the
    // payload together with its trailer. Unlike the other tables, each geometry record also takes
    // its state word along, so a record fills gsize + 4 bytes. This pass must come before the
    // elements, figures and flanges, whose geometry ids are translated through table 0.
    if (geometry_) {
        std::int32_t live = 0;
        std::vector<std::uint8_t> rec(geometry_->RecordSize());
        const auto n = static_cast<std::int32_t>(geometry_->Count());
        for (std::int32_t i = 1; i <= n; ++i) {
            if (geometry_->ReadAt(static_cast<std::uint32_t>(i), rec.data()) != BaseStor::Ok) return fail();
            const std::int32_t state = GetI32(rec.data() + gsize);
            const bool keep = state <= 0;
            if (keep) {
                ++live;
                out.Bytes(rec.data(), gsize);
                out.I32(state);
            } else if (map->Threshold(0) == 0) {
                map->SetThreshold(0, i);
            }
            if (!map->Table(0)->Set(i, keep ? live : 0)) return fail();
        }
        counts[0] = live;
    }
    // Both maps have to be complete before the first element goes out, since the links of an
    // element are references that can name a record in another table.
    counts[2] = buildMap(2, figure_.get());
    counts[3] = buildMap(4, flange_.get());
    if (counts[2] < 0 || counts[3] < 0 || !out.ok) return fail();

    auto byElements = [&](std::int32_t v) { return map->Translate(1, v); };
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(element_->Count()); ++i) {
        if (map->Table(1)->Get(i) == 0) continue;
        ElementRecord r;
        if (element_->Read(r.Data(), i) <= 0) return fail();
        // In point modes 2 and 3 a negative centre is a negated element number, otherwise it is a
        // geometry id. If element 7 is renumbered to 5, a centre of -7 becomes -5.
        std::int32_t centre = r.Centre();
        if ((r.PointMode() == 2 || r.PointMode() == 3) && centre < 0)
            centre = -byElements(-centre);
        else
            centre = map->Translate(0, centre);
        // A positive bin link names an element and is renumbered. Zero and negative values stay as
        // they are: a negative one is a negated bin number, and bins are written without
        // renumbering.
        const std::int32_t bp = r.BinPrev() > 0 ? byElements(r.BinPrev()) : r.BinPrev();
        const std::int32_t bn = r.BinNext() > 0 ? byElements(r.BinNext()) : r.BinNext();
        r.SetAll(r.Id(), r.Type(), r.LineStyle(), r.Layer(), r.WidthIndex(), r.Reversed(), r.PointMode(),
                 map->TranslateRef(r.Prev()), map->TranslateRef(r.Next()), map->TranslateRef(r.Parent()), bp, bn,
                 static_cast<std::uint32_t>(map->Translate(0, static_cast<std::int32_t>(r.Start()))),
                 static_cast<std::uint32_t>(map->Translate(0, static_cast<std::int32_t>(r.End()))), centre);
        out.Bytes(ElementImage::FromRecord(r).Data(), ElementImage::kSize);
    }
    if (figure_) {
        for (std::int32_t i = 1; i <= static_cast<std::int32_t>(figure_->Count()); ++i) {
            if (map->Table(2)->Get(i) == 0) continue;
            FigureRecord r;
            if (figure_->Read(r.Data(), i) <= 0) return fail();
            // The frame id names the first of a run of consecutive geometry records. Just that id
            // is translated; the four part counts go out unchanged.
            r.SetFrame(static_cast<std::uint32_t>(map->Translate(0, static_cast<std::int32_t>(r.FrameId()))),
                       r.FrameC(), r.FrameZ(), r.FrameX(), r.FrameS());
            r.SetLinks(map->TranslateRef(r.Prev()), map->TranslateRef(r.Next()), map->TranslateRef(r.Parent()));
            r.SetElements(map->TranslateRef(r.FirstItem()), map->TranslateRef(r.LastItem()));
            r.SetRef(0);
            out.Bytes(FigureImage::FromRecord(r).Data(), FigureImage::kSize);
        }
    }
    if (flange_) {
        for (std::int32_t i = 1; i <= static_cast<std::int32_t>(flange_->Count()); ++i) {
            if (map->Table(4)->Get(i) == 0) continue;
            FlangeRecord r;
            if (flange_->Read(r.Data(), i) <= 0) return fail();
            // Parent, brother and child are plain flange numbers rather than table references, so
            // they go through table 4 directly.
            auto fl = [&](std::uint32_t v) {
                return static_cast<std::uint32_t>(map->Translate(4, static_cast<std::int32_t>(v)));
            };
            r.SetFrame(static_cast<std::uint32_t>(map->Translate(0, static_cast<std::int32_t>(r.FrameId()))),
                       r.FrameC(), r.FrameZ(), r.FrameX(), r.FrameS());
            r.SetLinks(fl(r.Parent()), fl(r.Brother()), fl(r.Child()));
            r.SetFigures(map->TranslateRef(r.FirstFigure()), map->TranslateRef(r.LastFigure()));
            r.SetRef(0);
            out.Bytes(FlangeImage::FromRecord(r).Data(), FlangeImage::kSize);
        }
    }
    if (withBins && TreeList()) {
        // The current bin is held in a cache, so it is stored before the table is read.
        StoreBin(0);
        const std::uint32_t size = BinRecord::SizeFor(mode);
        const auto n = static_cast<std::int32_t>(TreeList()->Count());
        // Every bin is written, with none squeezed out, so bin numbers inside the bins and in the
        // element links remain valid. Just the start of each bin's element list needs translating.
        for (std::int32_t i = 1; i <= n; ++i) {
            BinRecord b;
            if (TreeList()->Read(b.Data(), i) == 0) return fail();
            b.SetStart(b.Start() > 0 ? byElements(b.Start()) : b.Start());
            b.SetWork(0);
            b.SetStep(0);
            out.Bytes(b.Data(), size);
        }
        counts[4] = n;
    }
    // Offset 2 is right behind the 16-bit version; the five counts overwrite bytes 2 to 21.
    if (!out.ok || std::fseek(file, 2, SEEK_SET) != 0) return fail();
    for (std::int32_t c : counts) out.I32(c);
    if (!out.ok || std::fflush(file) != 0) return fail();
    return 1;
}

// Returns the image's version on success, -3 for a version below 1, -2 when the user stops the
// load, and -1 for other failures, including a model that is not empty. Reading begins at the
// current file position and takes in the rest of the file.
int ModelDb::ReadImage(std::FILE* file) {
    if (!file) return -1;
    // The model must be empty: the image's ids are its ids.
    if (Count(0) || Count(1) || Count(2) || Count(4)) return -1;
    const long start = std::ftell(file);
    std::vector<std::uint8_t> bytes;
    {
        std::uint8_t buf[65536];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, file)) > 0) bytes.insert(bytes.end(), buf, buf + got);
    }
    In in(bytes.data(), bytes.size());
    const std::int32_t version = in.I16();
    if (!in.ok) return -1;
    if (version < 1) return -3;
    std::int32_t counts[5];
    for (std::int32_t& c : counts) c = in.I32();
    const std::int32_t mode = in.I16();
    const std::int32_t lastWidth = in.I16();
    // The image must have the same mode as this model, because the mode sets the sizes of geometry
    // and bin records. The limit of 63 matches the array of 64 widths allocated further down.
    if (!in.ok || (mode != 4 && mode != 8) || mode != Mode() || lastWidth < -1 || lastWidth > 63) return -1;
    for (std::int32_t c : counts)
        if (c < 0) return -1;
    const std::int32_t G = counts[0], E = counts[1], F = counts[2], L = counts[3], B = counts[4];
    // Records past 65535 could not be named by a reference.
    if (E > 65535 || F > 65535 || L > 65535) return -1;
    std::vector<float> widths;
    for (int i = 0; i <= lastWidth; ++i) {
        // A file that ends here yields zeros, which pass the finite test; the test of in.ok after
        // the header catches it.
        widths.push_back(in.F32());
        if (!std::isfinite(widths.back())) return -1;
    }
    const double step = in.F64();
    const std::int32_t levels = in.I16();
    const Box3d root = in.Box();
    const Box3d extent = in.Box();
    const double oldScale = version < 2 ? in.F64() : 0.0;
    double tol[5];
    for (double& t : tol) t = in.F64();
    if (!in.ok || !std::isfinite(step) || step < 0 || levels < 0 || levels > 15 || !FiniteBox(root) ||
        !FiniteBox(extent))
        return -1;
    // Written as !(t > 0), so zero and negative tolerances are both refused.
    for (double t : tol)
        if (!std::isfinite(t) || !(t > 0)) return -1;
    if (version < 2 && !(std::isfinite(oldScale) && oldScale > 0)) return -1;

    const std::uint32_t gsize = GeometryRecord::SizeFor(mode);
    const std::uint32_t bsize = BinRecord::SizeFor(mode);
    // The sum is made in 64 bits because a count near 2,000,000,000 times a record size would wrap
    // in 32. The check stands before the tables are allocated, so a false count cannot ask for
    // more memory than the file's size justifies. It also guarantees that the Take calls below
    // succeed, and their results are used without a null test.
    const unsigned long long need = static_cast<unsigned long long>(G) * (gsize + 4) +
                                    static_cast<unsigned long long>(E) * ElementImage::kSize +
                                    static_cast<unsigned long long>(F) * FigureImage::kSize +
                                    static_cast<unsigned long long>(L) * FlangeImage::kSize +
                                    static_cast<unsigned long long>(B) * bsize;
    if (need > in.Left()) return -1;

    EscapeChecker* abort = GlobalToleranceSet ? GlobalToleranceSet->AbortCheck() : nullptr;
    // Polled only while decoding. Nothing has been stored by then, so a confirmed abort leaves the
    // database empty.
    auto stopped = [&](int period) { return abort && abort->Check(period, 27) && abort->ConfirmAbort(3, 1); };

    // Decode and check everything before anything is stored.
    std::vector<std::uint8_t> geometry(static_cast<std::size_t>(G) * (gsize + 8));
    for (std::int32_t i = 0; i < G; ++i) {
        if (stopped(100)) return -2;
        const std::uint8_t* p = in.Take(gsize + 4);
        const std::int32_t share = GetI32(p + gsize);
        // WriteImage skips records with a positive state, so one found here means a damaged image.
        if (share > 0) return -1;
        std::uint8_t* r = geometry.data() + static_cast<std::size_t>(i) * (gsize + 8);
        std::memcpy(r, p, gsize);
        PutI32(r + gsize, share);
        PutI32(r + gsize + 4, 0);
    }
    // A reference passes if its offset is 0 and its index lies within the count for its table.
    // Index 0 passes everywhere, and tables 2 and 3 are both measured against the figures. For an
    // unknown table, 0 is the one index allowed.
    auto refOk = [&](EntityRef r) {
        const std::uint32_t i = r.Index();
        if (r.Offset() != 0) return false;
        switch (r.Table()) {
        case 0: return i <= static_cast<std::uint32_t>(G);
        case 1: return i <= static_cast<std::uint32_t>(E);
        case 2:
        case 3: return i <= static_cast<std::uint32_t>(F);
        case 4: return i <= static_cast<std::uint32_t>(L);
        default: return i == 0;
        }
    };
    // Taking 64 bits keeps signed and unsigned ids from changing value in the call. Zero passes as
    // no geometry.
    auto geoOk = [&](std::int64_t id) { return id >= 0 && id <= G; };
    std::vector<ElementRecord> elements(static_cast<std::size_t>(E));
    for (std::int32_t i = 0; i < E; ++i) {
        if (stopped(10)) return -2;
        ElementImage image;
        std::memcpy(image.Data(), in.Take(ElementImage::kSize), ElementImage::kSize);
        ElementRecord& r = elements[static_cast<std::size_t>(i)];
        r = ElementRecord::FromImage(image);
        const bool paired = (r.PointMode() == 2 || r.PointMode() == 3) && r.Centre() < 0;
        // Negating in 64 bits matters: the lowest 32-bit value has no positive counterpart in 32
        // bits. A paired centre of -5 needs at least five elements.
        const bool centreOk = paired ? -static_cast<std::int64_t>(r.Centre()) <= E : geoOk(r.Centre());
        auto binOk = [&](std::int32_t v) { return v > 0 ? v <= E : -static_cast<std::int64_t>(v) <= B; };
        if (!geoOk(r.Start()) || !geoOk(r.End()) || !centreOk || !refOk(r.Prev()) || !refOk(r.Next()) ||
            !refOk(r.Parent()) || !binOk(r.BinPrev()) || !binOk(r.BinNext()))
            return -1;
        if (B == 0) r.PutBinLinks(0, 0);  // the tree is built from the elements' boxes
        r.SetModified(0);
    }
    // The last record of the run must exist too: frame 10 with four parts uses 10 to 13 and needs
    // G of at least 13. A frame id of 0 means no frame.
    auto frameOk = [&](std::uint32_t frameId, int parts) {
        return frameId == 0 ? true : static_cast<std::int64_t>(frameId) + parts - 1 <= G;
    };
    std::vector<FigureRecord> figures(static_cast<std::size_t>(F));
    for (std::int32_t i = 0; i < F; ++i) {
        if (stopped(5)) return -2;
        FigureRecord& r = figures[static_cast<std::size_t>(i)];
        r.Load(in.Take(FigureImage::kSize));
        if (!frameOk(r.FrameId(), r.FrameC() + r.FrameZ() + r.FrameX() + r.FrameS()) || !refOk(r.Prev()) ||
            !refOk(r.Next()) || !refOk(r.Parent()) || !refOk(r.FirstItem()) || !refOk(r.LastItem()))
            return -1;
    }
    std::vector<FlangeRecord> flanges(static_cast<std::size_t>(L));
    for (std::int32_t i = 0; i < L; ++i) {
        if (stopped(5)) return -2;
        FlangeRecord& r = flanges[static_cast<std::size_t>(i)];
        r.Load(in.Take(FlangeImage::kSize));
        auto fl = [&](std::uint32_t v) { return v <= static_cast<std::uint32_t>(L); };
        if (!frameOk(r.FrameId(), r.FrameC() + r.FrameZ() + r.FrameX() + r.FrameS()) || !fl(r.Parent()) ||
            !fl(r.Brother()) || !fl(r.Child()) || !refOk(r.FirstFigure()) || !refOk(r.LastFigure()))
            return -1;
    }
    std::vector<BinRecord> bins(static_cast<std::size_t>(B));
    for (std::int32_t i = 0; i < B; ++i) {
        if (stopped(5)) return -2;
        std::memcpy(bins[static_cast<std::size_t>(i)].Data(), in.Take(bsize), bsize);
        // With four sons per bin, sons 5 to 8 have no meaning and are cleared.
        if (mode == 4)
            for (int k = 5; k <= 8; ++k) bins[static_cast<std::size_t>(i)].SetSon(k, 0);
    }
    if (!in.ok) return -1;
    if (B > 0) {
        // The bins must form a tree (each son made after its parent and
        // pointing back at it) and every bin list must run once from its
        // Start to the bin's terminator: searches walk both.
        if (B < 2) return -1;
        // The mode doubles as the number of sons per bin, 4 or 8.
        const int sons = mode;
        for (std::int32_t i = 1; i <= B; ++i) {
            const BinRecord& b = bins[static_cast<std::size_t>(i) - 1];
            if (b.Start() < 0 || b.Start() > E || b.PBin() < 0 || b.PBin() > B) return -1;
            for (int k = 1; k <= sons; ++k) {
                const std::int32_t s = b.Son(k);
                if (s == 0) continue;
                // Bin 1 may have no sons, and a son's number must be higher than its parent's.
                // Numbers thus rise on every step down, which rules out a cycle.
                if (i == 1 || s <= i || s > B) return -1;
                const BinRecord& c = bins[static_cast<std::size_t>(s) - 1];
                // If Son(3) of bin 2 is 7, bin 7 must have PBin 2, S 2 and an L one higher than
                // that of bin 2. Since the son names one parent and one place, no two bins can
                // claim it.
                if (c.PBin() != i || c.S() != k - 1 || c.L() != b.L() + 1) return -1;
            }
        }
        // Marks the elements reached from some bin, indexed by element number; entry 0 is unused.
        std::vector<std::uint8_t> seen(static_cast<std::size_t>(E) + 1, 0);
        for (std::int32_t i = 1; i <= B; ++i) {
            std::int32_t e = bins[static_cast<std::size_t>(i) - 1].Start();
            // The list is closed by the negated bin number at both ends. For bin 3 holding
            // elements 4 and 9, element 4 has links -3 and 9, and element 9 has links 4 and -3.
            std::int32_t prev = -i;
            for (std::int32_t n = 0; e > 0; ++n) {
                // An element met twice means a loop or two bins sharing it; either would break the
                // walk.
                if (n >= E || seen[static_cast<std::size_t>(e)]) return -1;
                const ElementRecord& r = elements[static_cast<std::size_t>(e) - 1];
                if (r.BinPrev() != prev) return -1;
                seen[static_cast<std::size_t>(e)] = 1;
                prev = e;
                e = r.BinNext();
                if (e <= 0 && e != -i) return -1;
            }
        }
        for (std::int32_t e = 1; e <= E; ++e) {
            const ElementRecord& r = elements[static_cast<std::size_t>(e) - 1];
            // An element with bin links that no list reached would point into a list that does not
            // contain it. Elements with both links 0 are in no bin and pass.
            if ((r.BinPrev() != 0 || r.BinNext() != 0) && !seen[static_cast<std::size_t>(e)]) return -1;
        }
    }

    // The image is good: fill the tables.
    std::fseek(file, start + static_cast<long>(in.At()), SEEK_SET);
    // Adds one record: payload, state word, then a zero second trailer word. Records must be
    // appended in image order, because the tables start empty and the checked references rely on
    // record i getting id i.
    auto append = [](JournalledStore* s, const std::uint8_t* payload, std::int32_t state) {
        const std::uint32_t id = s->AddRecord();
        std::uint8_t* r = s->Lock(id);
        if (!r) return false;
        std::memcpy(r, payload, s->PayloadSize());
        PutI32(r + s->PayloadSize(), state);
        PutI32(r + s->PayloadSize() + 4, 0);
        s->Unlock();
        return true;
    };
    lastWidth_ = lastWidth;
    widths_.reset();
    if (lastWidth >= 0) {
        // Allocates all 64 entries whatever the count; those past lastWidth are zero.
        widths_ = std::make_unique<float[]>(64);
        for (int i = 0; i <= lastWidth; ++i) widths_[static_cast<std::size_t>(i)] = widths[static_cast<std::size_t>(i)];
    }
    JournalledStore* g = GetTable(0, 1);
    for (std::int32_t i = 0; i < G; ++i) {
        const std::uint8_t* r = geometry.data() + static_cast<std::size_t>(i) * (gsize + 8);
        // Geometry keeps its saved state word, while the other tables start their records with 0,
        // which is live.
        if (!append(g, r, GetI32(r + gsize))) return -1;
    }
    JournalledStore* el = GetTable(1, 1);
    for (const ElementRecord& r : elements)
        if (!append(el, r.Data(), 0)) return -1;
    if (F > 0) {
        JournalledStore* fs = GetTable(2, 1);
        for (const FigureRecord& r : figures)
            if (!append(fs, r.Data(), 0)) return -1;
    }
    if (L > 0) {
        JournalledStore* ls = GetTable(4, 1);
        for (const FlangeRecord& r : flanges)
            if (!append(ls, r.Data(), 0)) return -1;
    }
    GetTable(5, 1);
    LoadTreeState(levels, step, root, extent);
    if (B > 0) {
        JournalledStore* tree = TreeList();
        for (std::int32_t i = 1; i <= B; ++i) {
            const BinRecord& b = bins[static_cast<std::size_t>(i) - 1];
            // The table may already hold bins once the tree state is loaded. Those are overwritten
            // in place and the rest appended, so bin i ends up with id i either way.
            if (static_cast<std::uint32_t>(i) <= tree->Count()) {
                std::uint8_t* r = tree->Lock(static_cast<std::uint32_t>(i));
                if (!r) return -1;
                std::memcpy(r, b.Data(), bsize);
                PutI32(r + bsize, 0);
                tree->Unlock();
            } else if (!append(tree, b.Data(), 0)) {
                return -1;
            }
        }
        // The cached bin is one of those just overwritten: read it again.
        *CurrentBinId() = 0;
        LoadBin(2);
    } else {
        // Without bins in the image, the tree is built by entering each element with its box, in
        // two or three dimensions by mode. This comes after the elements are stored. Elements of
        // type DONE, and those from which no entity can be built, are left out of the tree.
        BinWorkArray work;
        for (std::int32_t i = 1; i <= E; ++i) {
            const std::uint8_t* rec = elements[static_cast<std::size_t>(i) - 1].Data();
            if (elements[static_cast<std::size_t>(i) - 1].Type() == ElementType::DONE) continue;
            if (mode == 4) {
                Entity2d e;
                if (!BuildEntity2d(rec, i, &e)) continue;
                Box2d box;
                ExtendBox2d(box, e);
                EnterElement(-i, box, &work);
            } else {
                Entity3d e;
                if (!BuildEntity3d(rec, i, &e)) continue;
                Box3d box;
                ExtendBox3d(box, e);
                EnterElement(-i, box, &work);
            }
        }
    }
    // Tolerances are set last, after the final point where the load can fail, so a failed load
    // does not change them.
    if (GlobalToleranceSet) {
        GlobalToleranceSet->SetCoord(tol[0]);
        GlobalToleranceSet->SetAngle(tol[1]);
        // For versions below 2 the scale comes from the separate field, and tol[2] is checked but
        // not used.
        GlobalToleranceSet->SetScale(version < 2 ? oldScale : tol[2]);
        GlobalToleranceSet->SetSpace(tol[3]);
        GlobalToleranceSet->SetBulge(tol[4]);
    }
    SetGlobalTolerance(tol[0], tol[1]);
    return version;
}

// The model image: write, read and write again byte for byte; removed
// records squeezed out with every reference renumbered (checked by a decoder
// of the test's own); the bytes of a tiny model; version 1; refused images;
// and a seeded mutation run of the fuzz entry point.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/model/detail/Bytes.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

// Checks the model image as bytes, not just as a loaded model. BuildModel fills a model, Write
// turns it into a byte vector and Read loads such a vector into an empty model. The tests then
// compare whole images, decode one against the source model, or patch bytes and expect a refusal.
// Offsets are worked out by hand from the record sizes: 28 bytes for geometry, 43 for an element,
// 34 for a figure, 58 for a flange and 47 for a bin. The last test feeds altered images to the
// fuzz entry point declared here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace model_detail;
using Bytes = std::vector<std::uint8_t>;
using modeltest::ModelTest;

// Writes the model to a temporary file and returns all its bytes. A bins argument of 0 leaves the
// bin tree out of the image.
Bytes Write(ModelDb& db, int version = 2, int bins = 1) {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(db.WriteImage(f, version, bins), 1);
    // The version takes 2 bytes and the five counts 4 each, which makes 22.
    EXPECT_EQ(std::ftell(f), 22L) << "just behind the count block";
    db.EndIdMap();
    // WriteImage does not leave the position at the end, so the size is found by seeking there.
    std::fseek(f, 0, SEEK_END);
    Bytes b(static_cast<std::size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
    std::fclose(f);
    return b;
}

// Returns what ReadImage returns: the image's version, 1 or 2, when it loads, or a negative code
// when it is refused. The file is opened for reading only, so the const bytes are not written to.
int Read(ModelDb& db, const Bytes& b) {
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(b.data()), b.size(), "rb");
    const int r = db.ReadImage(f);
    std::fclose(f);
    return r;
}

Entity3d Line(Point3d a, Point3d b) {
    Entity3d e;
    e.SetLine(a, b);
    return e;
}

// Two flanges (a root and its child), figures with a frame, lines, an arc
// and a pair of partner lines, two widths, the bin tree up; then one record
// removed from every table.
void BuildModel(ModelDb& db, bool removeSome) {
    // The last two lines of this function set both codes the other way round, in reverse order, so
    // the model is filled with 6 on and 5 off.
    db.GetTable(6, 1);
    db.GetTable(5, 0);
    db.Append(4);
    db.Append(2);
    const Point3d origin(1, 2, 3);
    db.SetFrame(&origin, nullptr, nullptr, nullptr);
    Entity3d wide = Line({0, 0, 0}, {10, 0, 0});
    // This line comes first, so 0.5 takes width index 0. The next line has no width set and adds a
    // second entry, which makes the last index 1.
    wide.SetWidth(0.5);
    db.AddElement3d(wide, 0, 1);
    db.AddElement3d(Line({10, 0, 0}, {10, 5, 0}), 0, 1);
    Entity3d arc;
    arc.SetArcByAxis(Point3d(10, 5, 0), Point3d(5, 5, 0), Vector3d(0, 0, 1.0));
    db.AddElement3d(arc, 0, 1);
    db.Flush(2);
    db.Append(2);
    // The partner lines use point modes 2 and 3. For these the centre field holds the other line's
    // id, negated, instead of a geometry id, so the image writer must renumber it by the element
    // table.
    const std::int32_t p = db.AddElement3d(Line({0, 20, 0}, {1, 20, 0}), 2, 1);
    const std::int32_t q = db.AddElement3d(Line({0, 21, 0}, {1, 21, 0}), 3, 1);
    {
        // The handles live in a block of their own, so both are gone before the figure is flushed.
        ElementHandle hp(&db, p), hq(&db, q);
        hp.Buffer().SetPartner(2, q);
        hq.Buffer().SetPartner(3, p);
    }
    db.Flush(2);
    db.Flush(4);
    db.Append(4);  // brother of the first flange? no: it is closed, so its brother
    db.Append(2);
    db.AddElement3d(Line({30, 30, 30}, {31, 31, 31}), 0, 1);
    db.Flush(2);
    // Flushed twice so that no flange is current any more and what follows does not hang on this
    // one.
    db.Flush(4);
    db.Flush(4);
    if (removeSome) {
        db.Append(4);
        db.Append(2);
        const std::int32_t e = db.AddElement3d(Line({50, 0, 0}, {51, 0, 0}), 0, 1);
        db.Flush(2);
        db.Flush(4);
        db.DeleteEntity(e, 1);
        // Deletes the newest figure and, below, the newest flange. Count still includes removed
        // records, which is how the tests can tell that something has to be squeezed out.
        db.Table(2)->Delete(static_cast<std::int32_t>(db.Count(2)));
        db.Table(4)->Delete(static_cast<std::int32_t>(db.Count(4)));
        // An early point too: a free element's, so ids after it move down.
        const std::int32_t f = db.AddElement3d(Line({60, 0, 0}, {61, 0, 0}), 0, 0);
        ElementRecord r;
        db.Table(1)->Read(r.Data(), f);
        db.DeleteEntity(f, 1);
    }
    db.GetTable(5, 1);
    db.GetTable(6, 0);
}

class ImageTest : public ModelTest {};

TEST_F(ImageTest, WriteReadWriteIsByteIdentical) {
    ModelDb a(8, 5, 0.02);
    BuildModel(a, true);
    const Bytes first = Write(a);
    ModelDb b(8, 5, 0.02);
    ASSERT_EQ(Read(b, first), 2);
    // The first image is already squeezed and numbered without gaps, so loading it and writing
    // again must not change a byte.
    EXPECT_EQ(Write(b), first);
    EXPECT_EQ(b.LastWidthIndex(), 1) << "two widths back";
    EXPECT_FLOAT_EQ(static_cast<float>(b.Width(0)), 0.5f);
    // The loaded tree is the stored one: every element is where it was.
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(b.Count(1)); ++id) EXPECT_GT(b.FindBin(id), 0) << id;
}

TEST_F(ImageTest, RemovedRecordsAreSqueezedAndReferencesRenumbered) {
    ModelDb db(8, 5, 0.02);
    BuildModel(db, true);
    // Old ids of the live records, in order, per table: the k-th becomes k.
    auto liveIds = [&](int table) {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 1; i <= static_cast<std::int32_t>(db.Count(table)); ++i) {
            // Starts on the removed side, so a record whose state is not filled in does not count
            // as live.
            std::int32_t state = 1;
            db.Table(table)->TrailerWords(i, &state, nullptr);
            if (state <= 0) ids.push_back(i);
        }
        return ids;
    };
    // Taken from the model, which keeps its old ids after the write. The loops below read the old
    // records through these lists and compare them with the renumbered ones in the image.
    const auto geo = liveIds(0), els = liveIds(1), figs = liveIds(2), fls = liveIds(4);
    // Each table must have lost a record, or the test would prove nothing about squeezing.
    ASSERT_LT(geo.size(), db.Count(0));
    ASSERT_LT(els.size(), db.Count(1));
    ASSERT_LT(figs.size(), db.Count(2));
    ASSERT_LT(fls.size(), db.Count(4));
    auto newId = [](const std::vector<std::int32_t>& live, std::uint32_t old) -> std::int32_t {
        // Zero means no reference and stays zero. With live ids {1, 2, 4}, old id 4 becomes 3 and
        // old id 3 gives -999, which cannot match a valid id in the image.
        if (old == 0) return 0;
        for (std::size_t k = 0; k < live.size(); ++k)
            if (live[k] == static_cast<std::int32_t>(old)) return static_cast<std::int32_t>(k + 1);
        return -999;  // a reference to a removed record
    };
    auto newRef = [&](EntityRef r) {
        // A reference is renumbered by the live list of the table it names; its table number does
        // not change.
        const int t = r.Table();
        const auto& live = t == 0 ? geo : t == 1 ? els : t == 4 ? fls : figs;
        return EntityRef(t, newId(live, r.Index()), 0);
    };
    const Bytes image = Write(db);

    // Decode the file here, field by field.
    std::size_t at = 0;
    // Both readers move the shared offset on, so the order of the calls is the order of the
    // fields.
    auto i16 = [&] { const int v = static_cast<std::int16_t>(Get16(&image[at])); at += 2; return v; };
    auto i32 = [&] { const std::int32_t v = GetI32(&image[at]); at += 4; return v; };
    ASSERT_EQ(i16(), 2);
    // The initialisers run from left to right, so the counts are read in file order: geometry,
    // elements, figures, flanges, bins.
    const std::int32_t G = i32(), E = i32(), F = i32(), L = i32(), B = i32();
    EXPECT_EQ(G, static_cast<std::int32_t>(geo.size()));
    EXPECT_EQ(E, static_cast<std::int32_t>(els.size()));
    EXPECT_EQ(F, static_cast<std::int32_t>(figs.size()));
    EXPECT_EQ(L, static_cast<std::int32_t>(fls.size()));
    EXPECT_EQ(B, static_cast<std::int32_t>(db.TreeList()->Count()));
    EXPECT_EQ(i16(), 8);
    const int lastWidth = i16();
    // Steps over the widths (the stored number is the last index, hence + 1), one double, the
    // level count, two boxes of six doubles and five tolerances. With two widths that is 8 + 8 + 2
    // + 48 + 48 + 40 = 154 bytes.
    at += 4 * static_cast<std::size_t>(lastWidth + 1) + 8 + 2 + 48 + 48 + 40;
    for (std::int32_t k = 0; k < G; ++k) {
        GeometryRecord old;
        db.ReadGeometry(&old, geo[static_cast<std::size_t>(k)]);
        EXPECT_EQ(GetF64(&image[at]), old.x);
        EXPECT_EQ(GetF64(&image[at + 16]), old.z);
        // Three doubles make 24 bytes; the share word fills the other 4.
        at += 28;
    }
    for (std::int32_t k = 0; k < E; ++k) {
        ElementImage im;
        // An element is stored in a packed form of 43 bytes and has to be unpacked before it can
        // be compared with a table record.
        std::memcpy(im.Data(), &image[at], 43);
        at += 43;
        const ElementRecord got = ElementRecord::FromImage(im);
        ElementRecord old;
        db.Table(1)->Read(old.Data(), els[static_cast<std::size_t>(k)]);
        EXPECT_EQ(got.Type(), old.Type());
        EXPECT_EQ(static_cast<std::int32_t>(got.Start()), newId(geo, old.Start()));
        EXPECT_EQ(static_cast<std::int32_t>(got.End()), newId(geo, old.End()));
        // A negative centre in point mode 2 or above is a negated partner element, so it is
        // checked against the element list. Any other centre is a geometry id.
        if (old.PointMode() >= 2 && old.Centre() < 0)
            EXPECT_EQ(-got.Centre(), newId(els, static_cast<std::uint32_t>(-old.Centre())));
        else
            EXPECT_EQ(got.Centre(), newId(geo, static_cast<std::uint32_t>(old.Centre())));
        EXPECT_EQ(got.Prev(), newRef(old.Prev()));
        EXPECT_EQ(got.Next(), newRef(old.Next()));
        EXPECT_EQ(got.Parent(), newRef(old.Parent()));
        // Positive bin links are element ids and get renumbered. Zero and negative values are not
        // and must come through unchanged.
        EXPECT_EQ(got.BinPrev(), old.BinPrev() > 0 ? newId(els, old.BinPrev()) : old.BinPrev());
        EXPECT_EQ(got.BinNext(), old.BinNext() > 0 ? newId(els, old.BinNext()) : old.BinNext());
    }
    for (std::int32_t k = 0; k < F; ++k) {
        FigureRecord got, old;
        got.Load(&image[at]);
        at += 34;
        db.Table(2)->Read(old.Data(), figs[static_cast<std::size_t>(k)]);
        EXPECT_EQ(static_cast<std::int32_t>(got.FrameId()), newId(geo, old.FrameId()));
        EXPECT_EQ(got.FirstItem(), newRef(old.FirstItem()));
        EXPECT_EQ(got.Next(), newRef(old.Next()));
        EXPECT_EQ(got.Parent(), newRef(old.Parent()));
    }
    for (std::int32_t k = 0; k < L; ++k) {
        FlangeRecord got, old;
        got.Load(&image[at]);
        at += 58;
        db.Table(4)->Read(old.Data(), fls[static_cast<std::size_t>(k)]);
        EXPECT_EQ(static_cast<std::int32_t>(got.Brother()), newId(fls, old.Brother()));
        EXPECT_EQ(static_cast<std::int32_t>(got.Child()), newId(fls, old.Child()));
        EXPECT_EQ(got.LastFigure(), newRef(old.LastFigure()));
    }
    for (std::int32_t k = 1; k <= B; ++k) {
        BinRecord got, old;
        std::memcpy(got.Data(), &image[at], 47);
        at += 47;
        db.TreeList()->Read(old.Data(), k);
        // A bin's Start is an element id and is renumbered. Its Son names another bin, and bins
        // are not squeezed, so that stays as it was. Work is written as 0 whatever the model
        // holds.
        EXPECT_EQ(got.Start(), old.Start() > 0 ? newId(els, static_cast<std::uint32_t>(old.Start())) : 0);
        EXPECT_EQ(got.Work(), 0);
        EXPECT_EQ(got.Son(1), old.Son(1));
    }
    // The decoder has used up the image exactly, so no field was missed and nothing trails the
    // bins.
    EXPECT_EQ(at, image.size());
    // Nothing removed: every id stays.
    ModelDb clean(8, 5, 0.02);
    BuildModel(clean, false);
    ModelDb back(8, 5, 0.02);
    ASSERT_EQ(Read(back, Write(clean)), 2);
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(clean.Count(1)); ++id) {
        ElementRecord x, y;
        clean.Table(1)->Read(x.Data(), id);
        back.Table(1)->Read(y.Data(), id);
        EXPECT_EQ(x.Next(), y.Next());
        EXPECT_EQ(x.Start(), y.Start());
    }
}

// A field-by-field writer of the test's own for the expected bytes.
struct Expect {
    Bytes b;
    // Puts the low byte first by shifting, so the expected bytes do not depend on the byte order
    // of the machine.
    void I16(int v) { b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8)); }
    void I32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void F64(double d) {
        // Copies the bit pattern into an integer, which can then be shifted out byte by byte like
        // the other fields.
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // Appends one byte for each pair of hex digits. Spaces may stand between pairs but not inside
    // one.
    void Hex(const char* s) {
        while (*s) {
            if (*s == ' ') {
                ++s;
                continue;
            }
            b.push_back(static_cast<std::uint8_t>(std::strtoul(std::string(s, 2).c_str(), nullptr, 16)));
            s += 2;
        }
    }
};

TEST_F(ImageTest, BytesOfATinyModel) {
    ModelDb db(8, 5, 0.02);
    Entity3d p;
    p.SetPoint(Point3d(1, 2, 3));
    p.SetLayer(7);
    db.AddElement3d(p, 0, 0);
    Expect e;
    e.I16(2);
    // One geometry record and one element; no figures, flanges or bins.
    for (std::uint32_t c : {1u, 1u, 0u, 0u, 0u}) e.I32(c);
    e.I16(8);
    // The index of the last width, so 0 means that one width follows.
    e.I16(0);
    e.I32(0);  // width 0.0f
    e.F64(0.02);
    e.I16(5);
    // The lower corner lies above the upper one, which makes the box empty: the image is written
    // without bins.
    for (double v : {1e308, 1e308, 1e308, -1e308, -1e308, -1e308}) e.F64(v);  // no root box
    for (double v : {1.0, 2.0, 3.0, 1.0, 2.0, 3.0}) e.F64(v);               // the extent
    for (double v : {0.001, 1e-6, 1e-6, 1e-6, 1e-6}) e.F64(v);
    // The point's coordinates, followed by a share word of 0 for a single holder.
    for (double v : {1.0, 2.0, 3.0}) e.F64(v);
    e.I32(0);
    // The element: id 1, PNT, SOLID, layer 7; no links; start 1.
    e.Hex("01 00 00 00 C9 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 "
          "00 00 00 00 00 00 00 00 00 00 00 00");
    const Bytes got = Write(db, 2, 0);
    EXPECT_EQ(got, e.b);
}

TEST_F(ImageTest, VersionOneCarriesTheScaleTolerance) {
    ModelDb db(8, 5, 0.02);
    db.AddElement3d(Line({0, 0, 0}, {1, 1, 1}), 0, 0);
    const Bytes v1 = Write(db, 1, 0);
    const Bytes v2 = Write(db, 2, 0);
    // Both images hold the same model without bins, so the one extra double of version 1 is the
    // whole difference.
    EXPECT_EQ(v1.size(), v2.size() + 8);
    ModelDb back(8, 5, 0.02);
    ASSERT_EQ(Read(back, v1), 1);
    // Loading an image sets the current tolerances, so the value can be read there.
    EXPECT_EQ(CurrentToleranceSet().Scale(), 1.0) << "the extra double";
    EXPECT_EQ(CurrentToleranceSet().Coord(), 0.001);
    EXPECT_GT(back.FindBin(1), 0) << "no bins stored: the tree is built from the elements";
}

TEST_F(ImageTest, FlatModelWithoutBinsLoadsIntoANewTree) {
    ModelDb flat(4, 5, 0.02);
    Entity2d c;
    // A full circle drawn clockwise, the shape that is stored with its reversed flag set.
    c.SetArcByAngle(Point2d(3, 0), Point2d(0, 0), -6.283185307179586);
    flat.AddElement2d(c, 0, 0);
    ModelDb back(4, 5, 0.02);
    ASSERT_EQ(Read(back, Write(flat, 2, 0)), 2);
    EXPECT_GT(back.FindBin(1), 0);
    ModelDb wrongMode(8, 5, 0.02);
    // The image carries mode 4, and a model of mode 8 refuses it instead of converting it.
    EXPECT_EQ(Read(wrongMode, Write(flat, 2, 0)), -1);
}

TEST_F(ImageTest, DamagedImagesAreRefusedAndLoadNothing) {
    // Nothing is removed from this model, so its counts equal those in the image and can be used
    // to work out offsets.
    ModelDb db(8, 5, 0.02);
    BuildModel(db, false);
    const Bytes good = Write(db);
    // The offset just behind the widths. Version, counts, mode and last width index take 2 + 20 +
    // 2 + 2 = 26 bytes, so two widths end at 34.
    const std::size_t widths = 26 + 4 * static_cast<std::size_t>(db.LastWidthIndex() + 1);
    // Behind the widths come one double, the level count and two boxes, 106 bytes in all: 34 + 106
    // = 140 with two widths.
    const std::size_t tolerances = widths + 8 + 2 + 96;
    const std::size_t records = tolerances + 40;
    const std::size_t elements = records + 28 * db.Count(0);
    const std::size_t bins = elements + 43 * db.Count(1) + 34 * db.Count(2) + 58 * db.Count(4);
    // A patch laid over an intact image at one offset, with the result the reader must give.
    struct Case {
        const char* what;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
        int want;
    };
    // Numbers are low byte first, so {0, 0, 1, 0} is 65536. The bad version alone gives -3, the
    // others -1. The last two cases skip the first 47-byte bin and patch the second, where a son
    // of 2 points back at the bin itself.
    const std::vector<Case> cases = {
        {"version 0", 0, {0, 0}, -3},
        {"negative geometry count", 2, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {"more elements than the file holds", 6, {0, 0, 1, 0}, -1},
        {"unknown mode", 22, {5, 0}, -1},
        {"65 widths", 24, {64, 0}, -1},
        {"a level count past the bin's field", widths + 8, {16, 0}, -1},
        {"zero coordinate tolerance", tolerances, {0, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"a NaN tolerance", tolerances + 8, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}, -1},
        {"a shared point with a positive share word", records + 24, {1, 0, 0, 0}, -1},
        {"an element start beyond the points", elements + 27, {0xFF, 0xFF, 0, 0}, -1},
        {"a link beyond the figures", elements + 15, {2, 0, 0x40, 0}, -1},
        {"a link of no table", elements + 7, {5, 0, 1, 0}, -1},
        {"a bin list that loops", elements + 23, {1, 0, 0, 0}, -1},
        {"a bin Start beyond the elements", bins + 47 + 3, {0xFF, 0xFF, 0, 0}, -1},
        {"a son that is its own parent", bins + 47 + 15, {2, 0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        // A wrong offset must stop the test here, before the copy writes past the buffer.
        ASSERT_LE(c.at + c.bytes.size(), bad.size()) << c.what;
        std::memcpy(&bad[c.at], c.bytes.data(), c.bytes.size());
        ModelDb target(8, 5, 0.02);
        EXPECT_EQ(Read(target, bad), c.want) << c.what;
        EXPECT_EQ(target.Count(0) + target.Count(1) + target.Count(2) + target.Count(4), 0u) << c.what;
        // The tolerances stand ahead of the records in the image, so they must not have taken
        // effect when a later field causes the refusal.
        EXPECT_EQ(CurrentToleranceSet().Coord(), 0.001) << c.what;
    }
    // One byte ends inside the version, 30 bytes inside the widths, half the size further in, and
    // the last cut lacks a single byte.
    for (std::size_t cut : {std::size_t{1}, std::size_t{30}, good.size() / 2, good.size() - 1}) {
        ModelDb target(8, 5, 0.02);
        EXPECT_EQ(Read(target, Bytes(good.begin(), good.begin() + static_cast<long>(cut))), -1) << cut;
        EXPECT_EQ(target.Count(1), 0u);
    }
    ModelDb full(8, 5, 0.02);
    full.AddElement3d(Line({0, 0, 0}, {1, 0, 0}), 0, 0);
    // The image itself is intact; it is the element added above that causes the refusal.
    EXPECT_EQ(Read(full, good), -1) << "the model must be empty";
}

TEST_F(ImageTest, SeededMutationsOfTheReader) {
    std::mt19937 rng(modeltest::Seed("image mutations"));
    std::vector<Bytes> seeds;
    {
        ModelDb db(8, 5, 0.02);
        BuildModel(db, true);
        // The three starting images cover version 2 with bins, version 1 without bins, and a flat
        // model.
        seeds.push_back(Write(db));
        seeds.push_back(Write(db, 1, 0));
        ModelDb flat(4, 5, 0.02);
        Entity2d l;
        l.SetLine(Point2d(0, 0), Point2d(4, 1));
        flat.Append(4);
        flat.Append(2);
        flat.AddElement2d(l, 0, 1);
        flat.GetTable(5, 1);
        seeds.push_back(Write(flat));
    }
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (int run = 0; run < 1500; ++run) {
        Bytes b = seeds[static_cast<std::size_t>(run) % seeds.size()];
        // One to four edits. With three seeds in turn, any twelve runs in a row pair each seed
        // with each number of edits.
        const int edits = 1 + run % 4;
        // A cut can leave no bytes at all, and size() - 1 below would then wrap round to a huge
        // bound.
        for (int k = 0; k < edits && !b.empty(); ++k) {
            // Built again for each edit, because a cut changes the range of valid positions.
            std::uniform_int_distribution<std::size_t> pos(0, b.size() - 1);
            switch (kind(rng)) {
            case 0: b[pos(rng)] = static_cast<std::uint8_t>(byte(rng)); break;
            case 1: b[pos(rng)] ^= static_cast<std::uint8_t>(1u << (byte(rng) & 7)); break;
            case 2: b.resize(pos(rng)); break;
            default: {
                // A small count-like number over a 32-bit field.
                const std::size_t at = pos(rng);
                // Values from 0 to 39 are close to real counts and ids, so they can get past range
                // checks that a random 32-bit number would fail. The loop stops at the end of the
                // buffer.
                const std::uint32_t v = static_cast<std::uint32_t>(byte(rng) % 40);
                for (int i = 0; i < 4 && at + static_cast<std::size_t>(i) < b.size(); ++i)
                    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
            }
            }
        }
        // No result is checked here: the entry point itself aborts the process when a refused
        // image leaves records or a changed tolerance behind.
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    // The entry point works with a tolerance set of its own and must have put the test's set back
    // after each run.
    EXPECT_EQ(CurrentToleranceSet().Coord(), 0.001);
}

}  // namespace

// model: the model console. Runs a script of commands on one part model
// database, so that a user can build, inspect and dump a model; each line
// prints one answer "= RESULTS" (listener notices and dump text come before
// it). A line the console cannot read ends the run with status 2.
#ifdef HOST_HAS_MODEL

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Space2d.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/win/front/KeyPollFront.h"
#include "tools/host/Command.h"

namespace {

// Reads a script line by line, splits each line into words and hands them to one Console, which
// turns them into calls on a ModelDb it owns and prints the outcome as an "= " line. Small visitor
// classes print or collect what the database reports during walks, searches and changes, so their
// lines come out before the answer. A database in mode 4 takes 2-D points and entities, any other
// mode 3-D ones. The console puts its own tolerance set into global state before it builds a
// database and restores the earlier one after the last database is gone.
constexpr double kFullTurn = 6.283185307179586;

// Ten significant digits without trailing zeros, so 0.1 + 0.2 prints as 0.3. Differences beyond
// the tenth digit do not show in the answers.
std::string Num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// Prints table, colon, id and a star for a set flag: table 1, id 5, flagged, gives "1:5*".
// ParseRef does not read this form; it wants "E5*".
std::string Ref(EntityRef r) {
    std::string s = std::to_string(r.Table()) + ":" + std::to_string(r.Id());
    if (r.Flag()) s += "*";
    return s;
}

// Prints every crossing a line walk reports.
class CrossingPrinter : public ModelVisitor {
public:
    // Keeps a reference to the stream, which must outlive the printer.
    explicit CrossingPrinter(std::ostream& out) : out_(out) {}
    int VisitIntersection(ModelDb*, std::int32_t id, const Point3d* p, int side) override {
        out_ << "cross " << id << " " << Num(p->x()) << " " << Num(p->y()) << " " << side << "\n";
        return 1;
    }

private:
    std::ostream& out_;
};

// Prints every change notice as a line of its own.
class PrintingListener : public ModelVisitor {
public:
    // The code goes to the base visitor through Reset. This class filters nothing itself: a notice
    // that reaches it is printed.
    PrintingListener(std::ostream& out, std::int32_t code) : out_(out) { Reset(code); }
    int VisitEntity2d(ModelDb*, std::int32_t id, const Entity2d* e, int code) override {
        // A notice may come without an entity; its type is then printed as -1.
        out_ << "notice entity2d " << id << " " << code << " " << (e ? e->Type() : -1) << "\n";
        return 1;
    }
    int VisitEntity3d(ModelDb*, std::int32_t id, const Entity3d* e, int code) override {
        out_ << "notice entity3d " << id << " " << code << " " << (e ? e->Type() : -1) << "\n";
        return 1;
    }
    int RecordChanged(ModelDb*, int kind, int table, std::int32_t id, int detail) override {
        out_ << "notice record " << kind << " " << table << " " << id << " " << detail << "\n";
        return 1;
    }

private:
    std::ostream& out_;
};

// Prints the steps a walk hands it.
class PrintingWalker : public ModelVisitor {
public:
    // The mode must be that of the database being walked, because VisitElement picks the type of
    // its untyped entity pointer from it.
    PrintingWalker(std::ostream& out, std::int32_t code, int mode) : out_(out), mode_(mode) { Reset(code); }
    int VisitElement(ModelDb*, std::int32_t id, ElementRecord*, void* entity, int role) override {
        out_ << "element " << id << " " << role;
        // The entity arrives as void*. Mode 4 means it is an Entity2d, otherwise an Entity3d; a
        // wrong mode here would read one class as the other.
        if (entity && mode_ == 4) {
            const auto* e = static_cast<const Entity2d*>(entity);
            // An end the entity does not have is skipped, so the line then holds fewer numbers
            // rather than zeros.
            for (const Point2d* p : {e->StartPoint(), e->EndPoint()})
                if (p) out_ << " " << Num(p->x()) << " " << Num(p->y());
        } else if (entity) {
            const auto* e = static_cast<const Entity3d*>(entity);
            for (const Point3d* p : {e->StartPoint(), e->EndPoint()})
                if (p) out_ << " " << Num(p->x()) << " " << Num(p->y()) << " " << Num(p->z());
        }
        out_ << "\n";
        return 2;
    }
    int BeginFigure(ModelDb*, std::int32_t id, FigureRecord*, int role) override {
        out_ << "begin figure " << id << " " << role << "\n";
        return 2;
    }
    int EndFigure(ModelDb*, std::int32_t id, FigureRecord*, int role) override {
        out_ << "end figure " << id << " " << role << "\n";
        return 2;
    }
    int BeginFlange(ModelDb*, std::int32_t id, FlangeRecord*) override {
        out_ << "begin flange " << id << "\n";
        return 2;
    }
    int EndFlange(ModelDb*, std::int32_t id, FlangeRecord*) override {
        out_ << "end flange " << id << "\n";
        return 2;
    }

private:
    std::ostream& out_;
    int mode_;
};

// A reference written E5, F3, S3 (a figure as the end of its chain), G2,
// with a trailing * for the flag bit.
bool ParseRef(std::string s, EntityRef& out) {
    // The star is cut off first, so the rest is one letter and a number: "E5*" becomes kind 1, id
    // 5, flag 1. The string is taken by value for this reason.
    int flag = 0;
    if (!s.empty() && s.back() == '*') {
        flag = 1;
        s.pop_back();
    }
    // At least one character must follow the letter, so "E" and "E*" are both refused.
    if (s.size() < 2) return false;
    const char k = s[0];
    const int kind = k == 'E' ? 1 : k == 'F' ? 2 : k == 'S' ? 3 : k == 'G' ? 4 : -1;
    int id = 0;
    // Ids are limited to 0 to 65535. On a refusal the caller's reference is left as it was.
    if (kind < 0 || !host::ParseIntArg(s.substr(1), id) || id < 0 || id > 65535) return false;
    out = EntityRef(kind, id, flag);
    return true;
}

// Collects the elements of every bin a search or walk offers.
class CollectingQuery : public BinQuery {
public:
    // A null box means no limit, so each bin offered is accepted. The box is borrowed and must
    // live as long as the query.
    explicit CollectingQuery(const Box3d* box) : box_(box) { SetMode(1); }
    int TestBox(const Box3d* r, std::uint16_t) override {
        // Gives 1 unless the bin's box lies outside the search box by the current coordinate
        // tolerance, so the result depends on the tolerance set installed at the time.
        return !box_ || !r->IsOutsideBox(box_, CurrentToleranceSet().Coord());
    }
    int TestBox2d(const Box2d* r, std::uint16_t) override {
        if (!box_) return 1;
        // The search box is held in 3-D for both kinds of model and flattened here for a 2-D bin.
        const Box2d b = box_->ToBox2d();
        return !r->IsOutsideBox(&b, CurrentToleranceSet().Coord());
    }
    int VisitBinElement(std::int32_t id) override {
        // The element's own geometry is not tested here; the id is taken as offered. Order and
        // repeats are kept, and Search sorts the list afterwards.
        ids.push_back(id);
        return 1;
    }
    std::vector<std::int32_t> ids;

private:
    const Box3d* box_;
};

// Holds the state that lasts from one script line to the next: the database, its listener, the
// tolerances and the key checker. The global tolerance pointer refers to a member of this object,
// so the object must stay in place while it lives. If several consoles exist, they must end in
// reverse order of creation, since each puts back the globals it found.
class Console {
public:
    explicit Console(std::ostream& out) : out_(out), tolerances_(0.001, 1e-6, 1e-6, 1e-6, 1e-6) {
        // The earlier globals have to be read before Install overwrites them; the destructor needs
        // them.
        previousSet_ = GlobalToleranceSet;
        previousCoord_ = GlobalCoordTolerance;
        previousAngle_ = GlobalAngleTolerance;
        Install();
        // The third argument follows the coordinate tolerance: 20 * 0.001 = 0.02 at the start.
        // Install comes first so that the database is built under the console's tolerances.
        db_ = std::make_unique<ModelDb>(8, 5, 20 * tolerances_.Coord());
    }
    ~Console() {
        // The order matters. The listener is detached so that no notices are printed during the
        // teardown, the database goes while its tolerances are still installed, and the globals
        // are restored before tolerances_ itself dies, or the global pointer would dangle.
        if (db_) db_->SetListener(nullptr);
        db_.reset();
        SetToleranceSet(previousSet_);
        SetGlobalTolerance(previousCoord_, previousAngle_);
    }

    // False when the line cannot be read.
    bool Run(const std::vector<std::string>& w);

private:
    using Words = std::vector<std::string>;

    // The set is installed by address, but the coordinate and angle tolerances are also handed
    // over as separate numbers. Run this again after each change to tolerances_, or the two would
    // disagree.
    void Install() {
        SetToleranceSet(&tolerances_);
        SetGlobalTolerance(tolerances_.Coord(), tolerances_.Angle());
    }
    void Answer(const std::string& s) { out_ << "= " << s << "\n"; }
    // Leaves v alone when the word is not an integer, so a default set by the caller survives a
    // failed read.
    bool Int(const std::string& s, std::int32_t& v) const {
        int x = 0;
        if (!host::ParseIntArg(s, x)) return false;
        v = x;
        return true;
    }
    // Base 0 lets a script write bit codes in hexadecimal or octal: "0x1F" is 31, "017" is 15 and
    // "15" is 15. The whole word must be used up, and v is set only on success.
    bool Code(const std::string& s, std::int32_t& v) const {
        char* end = nullptr;
        const long x = std::strtol(s.c_str(), &end, 0);
        if (s.empty() || *end) return false;
        v = static_cast<std::int32_t>(x);
        return true;
    }
    // The whole word must be a number, so "1.5mm" is refused. Unlike Int and Code, this writes v
    // even when it returns false.
    bool Real(const std::string& s, double& v) const {
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        return !s.empty() && !*end;
    }
    int Dim() const { return db_->Mode() == 4 ? 2 : 3; }
    // A point of Dim() numbers from words[at...]; at advances.
    bool Point(const Words& w, std::size_t& at, double* p) const {
        // The array must have room for three numbers even in a flat model. The third is zeroed
        // here because the loop then fills only two, and callers such as Search use all three.
        p[2] = 0;
        for (int i = 0; i < Dim(); ++i)
            if (at >= w.size() || !Real(w[at++], p[i])) return false;
        return true;
    }
    // Trailing element options: layer L, pm N, free.
    bool Options(const Words& w, std::size_t at, int& layer, int& pm, bool& free) const {
        // The defaults are set before the first word is looked at, so a line without options gets
        // layer 0, pm 0 and not free. When an option is repeated, the last one counts.
        layer = 0;
        pm = 0;
        free = false;
        while (at < w.size()) {
            std::int32_t v = 0;
            if (w[at] == "free") {
                free = true;
                ++at;
            } else if ((w[at] == "layer" || w[at] == "pm") && at + 1 < w.size() && Int(w[at + 1], v)) {
                (w[at] == "layer" ? layer : pm) = v;
                at += 2;
            } else {
                // An unknown word, or "layer" or "pm" without an integer after it, makes the whole
                // line unreadable.
                return false;
            }
        }
        return true;
    }
    // An entity of the model's kind from "line P Q", "arc S C E short|long",
    // "point P", "circle S C" starting at words[at].
    bool Shape(const Words& w, std::size_t& at, Entity3d& e3, Entity2d& e2) const;
    bool Element(const Words& w);
    bool Record(const Words& w);
    bool Search(const Words& w, bool walk);
    bool Walk(const Words& w);

    std::ostream& out_;
    ToleranceSet tolerances_;
    ToleranceSet* previousSet_;
    double previousCoord_;
    double previousAngle_;
    std::unique_ptr<ModelDb> db_;
    // The database is given a plain pointer to this object, so it must be detached before the
    // listener is destroyed.
    std::unique_ptr<PrintingListener> listener_;
    EscapeChecker checker_;
};

// Fills e2 in mode 4 and e3 otherwise; the other entity stays as the caller made it. On success
// the index stands just past the shape, which lets Element go on to the options and lets "update"
// check that nothing follows.
bool Console::Shape(const Words& w, std::size_t& at, Entity3d& e3, Entity2d& e2) const {
    if (at >= w.size()) return false;
    const std::string kind = w[at++];
    double a[3], b[3], c[3];
    const bool flat = db_->Mode() == 4;
    if (kind == "point") {
        if (!Point(w, at, a)) return false;
        flat ? e2.SetPoint(Point2d(a[0], a[1])) : e3.SetPoint(Point3d(a[0], a[1], a[2]));
    } else if (kind == "line") {
        if (!Point(w, at, a) || !Point(w, at, b)) return false;
        flat ? e2.SetLine(Point2d(a[0], a[1]), Point2d(b[0], b[1]))
             : e3.SetLine(Point3d(a[0], a[1], a[2]), Point3d(b[0], b[1], b[2]));
    } else if (kind == "arc") {
        // The words are start, centre, end and then the choice. Start, end and centre alone still
        // allow two arcs, so a missing or different last word is an error and not a default.
        if (!Point(w, at, a) || !Point(w, at, b) || !Point(w, at, c) || at >= w.size()) return false;
        const std::string which = w[at++];
        if (which != "short" && which != "long") return false;
        // The word becomes the type passed to SetArcByEnds: 3 for "short", 4 for "long".
        const int type = which == "short" ? 3 : 4;
        flat ? e2.SetArcByEnds(Point2d(a[0], a[1]), Point2d(b[0], b[1]), Point2d(c[0], c[1]), type)
             : e3.SetArcByEnds(Point3d(a[0], a[1], a[2]), Point3d(b[0], b[1], b[2]), Point3d(c[0], c[1], c[2]), type);
    } else if (kind == "circle") {
        // Start point, then centre. The circle is an arc of a full turn from that start; in 3-D
        // the axis vector is (0, 0, 2 pi), so it turns about the z direction and cannot be tilted.
        if (!Point(w, at, a) || !Point(w, at, b)) return false;
        flat ? e2.SetArcByAngle(Point2d(a[0], a[1]), Point2d(b[0], b[1]), kFullTurn)
             : e3.SetArcByAxis(Point3d(a[0], a[1], a[2]), Point3d(b[0], b[1], b[2]), Vector3d(0, 0, kFullTurn));
    } else {
        return false;
    }
    return true;
}

bool Console::Element(const Words& w) {
    // Index 0, because the command word is itself the name of the shape.
    std::size_t at = 0;
    Entity3d e3;
    Entity2d e2;
    if (!Shape(w, at, e3, e2)) return false;
    int layer = 0, pm = 0;
    bool free = false;
    // The options are read before the database is touched, so a line with a bad option adds
    // nothing.
    if (!Options(w, at, layer, pm, free)) return false;
    // Both entities get the layer, though only the one for the model's mode is added.
    e3.SetLayer(layer);
    e2.SetLayer(layer);
    const std::int32_t id = db_->Mode() == 4 ? db_->AddElement2d(e2, pm, free ? 0 : 1)
                                             : db_->AddElement3d(e3, pm, free ? 0 : 1);
    Answer(std::to_string(id));
    return true;
}

// Reads the raw payload of one record and prints it field by field as name=value. The tables are 0
// geometry, 1 element, 2 figure and 4 flange, and each has its own decoder below.
bool Console::Record(const Words& w) {
    std::int32_t t = 0, id = 0;
    if (w.size() != 3 || !Int(w[1], t) || !Int(w[2], id)) return false;
    // A table number outside these four is answered "0" and the script goes on, while a word that
    // is no number ends the run.
    JournalledStore* s = (t >= 0 && t <= 4 && t != 3) ? db_->Table(t) : nullptr;
    if (!s) {
        Answer("0");
        return true;
    }
    // The size comes from the store because it differs between tables. The bytes start as zero,
    // and the fields are printed whatever Read returns, so look at the first number of the answer
    // before using the rest.
    std::vector<std::uint8_t> buf(s->PayloadSize());
    const std::int32_t got = s->Read(buf.data(), id);
    std::ostringstream o;
    o << got;
    auto f = [&](const char* name, const std::string& v) { o << " " << name << "=" << v; };
    auto n = [&](const char* name, long long v) { f(name, std::to_string(v)); };
    if (t == 0) {
        // The layout of a geometry record depends on the mode, so Decode needs it; z is printed
        // only for a 3-D model.
        const GeometryRecord g = GeometryRecord::Decode(buf.data(), db_->Mode());
        f("x", Num(g.x));
        f("y", Num(g.y));
        if (db_->Mode() != 4) f("z", Num(g.z));
    } else if (t == 1) {
        ElementRecord r;
        r.Load(buf.data());
        n("id", r.Id());
        n("type", r.Type());
        n("style", r.LineStyle());
        n("layer", r.Layer());
        n("widthIndex", r.WidthIndex());
        n("reversed", r.Reversed());
        n("pointMode", r.PointMode());
        f("prev", Ref(r.Prev()));
        f("next", Ref(r.Next()));
        f("parent", Ref(r.Parent()));
        n("binPrev", r.BinPrev());
        n("binNext", r.BinNext());
        n("start", r.Start());
        n("end", r.End());
        n("centre", r.Centre());
        n("ref", r.Ref());
    } else if (t == 2) {
        FigureRecord r;
        r.Load(buf.data());
        n("id", r.Id());
        n("type", r.Type());
        n("flagC", r.FlagC());
        n("frameC", r.FrameC());
        n("frameZ", r.FrameZ());
        n("frameX", r.FrameX());
        n("frameS", r.FrameS());
        n("reversed", r.Reversed());
        n("mark", r.Mark());
        n("frameId", r.FrameId());
        f("prev", Ref(r.Prev()));
        f("next", Ref(r.Next()));
        f("parent", Ref(r.Parent()));
        f("firstItem", Ref(r.FirstItem()));
        f("lastItem", Ref(r.LastItem()));
        n("ref", r.Ref());
    } else {
        // Only table 4 can get here, as the check above let through 0, 1, 2 and 4.
        FlangeRecord r;
        r.Load(buf.data());
        n("id", r.Id());
        n("type", r.Type());
        n("frameC", r.FrameC());
        n("frameZ", r.FrameZ());
        n("frameX", r.FrameX());
        n("frameS", r.FrameS());
        n("flagF", r.FlagF());
        n("foldState", r.FoldState());
        n("frameId", r.FrameId());
        f("angle", Num(r.Angle()));
        f("radius", Num(r.Radius()));
        f("neutralAxis", Num(r.NeutralAxis()));
        n("parent", r.Parent());
        n("brother", r.Brother());
        n("child", r.Child());
        f("firstFigure", Ref(r.FirstFigure()));
        f("lastFigure", Ref(r.LastFigure()));
        n("ref", r.Ref());
    }
    Answer(o.str());
    return true;
}

// Serves both "search P Q [stamp N]" and "walkall [stamp N]". The two differ in whether a box is
// read and which database call is made; collecting and printing are shared.
bool Console::Search(const Words& w, bool walk) {
    std::size_t at = 1;
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    if (!walk && (!Point(w, at, a) || !Point(w, at, b))) return false;
    std::int32_t stamp = 0;
    if (at < w.size()) {
        // The stamp must be the last pair on the line; anything after it makes the line
        // unreadable. Without it the stamp is 0.
        if (w[at] != "stamp" || at + 2 != w.size() || !Int(w[at + 1], stamp)) return false;
    }
    Box3d box;
    // The corners may be given in any order: (3, 1) and (1, 2) become the box from (1, 1) to (3,
    // 2).
    box.Set(Point3d(std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])),
            Point3d(std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2])));
    // A null box makes the query accept every bin, which is what "walkall" needs.
    CollectingQuery q(walk ? nullptr : &box);
    int result;
    if (walk)
        result = db_->WalkAll(stamp, &q);
    else if (db_->Mode() == 4)
        result = db_->SearchBox(box.ToBox2d(), stamp, &q);
    else
        result = db_->SearchBox(box, stamp, &q);
    // Sorting makes the answer independent of the order in which bins are visited. Repeats are not
    // removed, so an id reported twice is printed and counted twice.
    std::sort(q.ids.begin(), q.ids.end());
    std::ostringstream o;
    o << result << " " << q.ids.size();
    for (std::int32_t id : q.ids) o << " " << id;
    Answer(o.str());
    return true;
}

// Form: walk figure|range|flange FROM TO MODE [code C] [stop N]. The steps are printed by the
// walker as they happen, then comes the answer with the result of the call and the walker's final
// state.
bool Console::Walk(const Words& w) {
    const std::size_t n = w.size();
    if (n < 5) return false;
    // Without "code" a flange walk uses -1, which has all bits set, and the others 15, the lowest
    // four bits.
    std::int32_t mode = 0, code = w[1] == "flange" ? -1 : 15, stop = 0;
    std::size_t at = 5;
    while (at < n) {
        if (w[at] == "code" && at + 1 < n && Code(w[at + 1], code))
            at += 2;
        else if (w[at] == "stop" && at + 1 < n && w[1] != "flange" && Int(w[at + 1], stop))
            at += 2;
        else
            return false;
    }
    // This is the walk's own mode word, not the model's mode; the walker is given the latter so
    // that it can tell 2-D from 3-D entities.
    if (!Int(w[4], mode)) return false;
    PrintingWalker walker(out_, code, db_->Mode());
    int result;
    if (w[1] == "flange") {
        // The ends of a flange walk are plain ids, while the other walks take references such as
        // E5 or F3*.
        std::int32_t first = 0, last = 0;
        if (!Int(w[2], first) || !Int(w[3], last)) return false;
        result = db_->WalkFlange(&walker, first, last, mode);
    } else {
        EntityRef from, to;
        if (!ParseRef(w[2], from) || !ParseRef(w[3], to)) return false;
        if (w[1] == "figure")
            result = db_->WalkFigure(&walker, from, to, mode, stop);
        else if (w[1] == "range")
            result = db_->WalkRange(&walker, from, to, mode);
        else
            return false;
    }
    Answer(std::to_string(result) + " " + std::to_string(walker.GetState()));
    return true;
}

bool Console::Run(const Words& w) {
    // The caller must not pass an empty list. A branch is chosen by the command word together with
    // the word count, and often by reading its numbers into k and id as part of the condition, so
    // a known command with a bad argument usually drops through to the final else.
    const std::string& c = w[0];
    const std::size_t n = w.size();
    std::int32_t k = 0, id = 0;
    if (c == "tolerance") {
        double v[5];
        if (n != 6) return false;
        // All five values are read before the set is replaced, so a bad one changes nothing.
        // Writing the test as !(v > 0) also refuses a NaN, which v <= 0 would let through.
        for (int i = 0; i < 5; ++i)
            if (!Real(w[static_cast<std::size_t>(i) + 1], v[i]) || !(v[i] > 0)) return false;
        // The database in use keeps the third argument it was built with. After a coordinate
        // tolerance of 0.01 only the next "new" uses 20 * 0.01 = 0.2.
        tolerances_ = ToleranceSet(v[0], v[1], v[2], v[3], v[4]);
        Install();
        Answer("1");
    } else if (c == "new" && n == 2) {
        // "3d" and "aux" both build a mode 8 database; "aux" takes a fixed 1.0 where the others
        // scale with the tolerance. An unknown word returns before the old database is dropped.
        const double coord = tolerances_.Coord();
        if (w[1] == "3d")
            db_ = std::make_unique<ModelDb>(8, 5, 20 * coord);
        else if (w[1] == "flat")
            db_ = std::make_unique<ModelDb>(4, 5, 20 * coord);
        else if (w[1] == "aux")
            db_ = std::make_unique<ModelDb>(8, 5, 1.0);
        else
            return false;
        // Done after the old database has been destroyed, because that one may still point at the
        // listener. The new database has none until the next "listen".
        listener_.reset();
        Answer("1");
    } else if (c == "journal" && n == 2 && Int(w[1], k)) {
        Answer(std::to_string(db_->EnableJournal(k)));
    } else if (c == "step" && n == 2 && Int(w[1], k)) {
        Answer(std::to_string(db_->NewStep(k)));
    } else if ((c == "append" || c == "flush") && n == 2 && Int(w[1], k)) {
        Answer(std::to_string(c == "append" ? db_->Append(k) : db_->Flush(k)));
    } else if ((c == "store" || c == "read" || c == "readlast") && n == 3 && Int(w[1], k) && Int(w[2], id)) {
        const std::int32_t r = c == "store" ? db_->Store(k, id) : c == "read" ? db_->Read(k, id) : db_->ReadLast(k, id);
        Answer(std::to_string(r));
    } else if (c == "current" && n == 1) {
        std::int32_t e = 0, f = 0, g = 0;
        db_->GetCurrent(&e, &f, &g, 0);
        Answer(std::to_string(e) + " " + std::to_string(f) + " " + std::to_string(g));
    } else if (c == "setcurrent" && n == 4) {
        std::int32_t e = 0, f = 0, g = 0;
        if (!Int(w[1], e) || !Int(w[2], f) || !Int(w[3], g)) return false;
        // The ids go in by pointer, so the answer shows them as the call left them, which need not
        // be what the script gave.
        db_->SetCurrent(&e, &f, &g);
        Answer(std::to_string(e) + " " + std::to_string(f) + " " + std::to_string(g));
    } else if (c == "type" && n == 2 && Int(w[1], k)) {
        // The type of the current figure, else of the current flange.
        ModelCursor* cur = db_->Cursor();
        // A current figure wins over a current flange. With neither there is nothing to set, and
        // the answer is 0.
        if (cur->FigureId() != 0) {
            const std::uint32_t* none = nullptr;
            cur->GetFigureBuffer()->SetFields(none, &k, nullptr, nullptr);
        } else if (cur->FlangeId() != 0) {
            cur->GetFlangeBuffer()->SetFields(nullptr, &k);
        } else {
            k = 0;
        }
        Answer(std::to_string(k));
    } else if (c == "frame" && n == 10) {
        double v[9];
        for (int i = 0; i < 9; ++i)
            if (!Real(w[static_cast<std::size_t>(i) + 1], v[i])) return false;
        // The nine numbers are origin, z axis and x axis, in that order; z comes before x.
        const Point3d o(v[0], v[1], v[2]);
        const Vector3d z(v[3], v[4], v[5]), x(v[6], v[7], v[8]);
        Answer(std::to_string(db_->SetFrame(&o, &z, &x, nullptr)));
    } else if (c == "frame2d" && n == 7) {
        double v[6];
        for (int i = 0; i < 6; ++i)
            if (!Real(w[static_cast<std::size_t>(i) + 1], v[i])) return false;
        const Point2d o(v[0], v[1]);
        const Vector2d x(v[2], v[3]), s(v[4], v[5]);
        Answer(std::to_string(db_->SetFrame2d(&o, &x, &s)));
    } else if (c == "getframe" && n == 1) {
        if (db_->Mode() == 4) {
            // The flat answer is result, origin, x and s. The 3-D one gives origin, z and x, and
            // leaves s out although it is fetched.
            Point2d o;
            Vector2d x, s;
            const int r = db_->GetFrame2d(nullptr, &s, &o, &x);
            Answer(std::to_string(r) + " " + Num(o.x()) + " " + Num(o.y()) + " " + Num(x.x()) + " " + Num(x.y()) +
                   " " + Num(s.x()) + " " + Num(s.y()));
        } else {
            Point3d o;
            Vector3d z, x, s;
            const int r = db_->GetFrame(nullptr, &s, &o, &z, &x);
            Answer(std::to_string(r) + " " + Num(o.x()) + " " + Num(o.y()) + " " + Num(o.z()) + " " + Num(z.x()) +
                   " " + Num(z.y()) + " " + Num(z.z()) + " " + Num(x.x()) + " " + Num(x.y()) + " " + Num(x.z()));
        }
    } else if (c == "line" || c == "arc" || c == "point" || c == "circle") {
        return Element(w);
    } else if (c == "update" && n >= 3 && Int(w[1], id)) {
        std::size_t at = 2;
        Entity3d e3;
        Entity2d e2;
        // Nothing may follow the shape: unlike the commands that add an element, an update takes
        // no layer, pm or free.
        if (!Shape(w, at, e3, e2) || at != n) return false;
        Answer(std::to_string(db_->Mode() == 4 ? db_->UpdateElement2d(id, e2) : db_->UpdateElement3d(id, e3)));
    } else if (c == "record") {
        return Record(w);
    } else if (c == "entity" && n == 2 && Int(w[1], id)) {
        std::ostringstream o;
        if (db_->Mode() == 4) {
            Entity2d e;
            if (!db_->ReadElementEntity2d(&e, id, 0, nullptr)) {
                Answer("0");
                return true;
            }
            o << "1 " << e.Type();
            // The end point is asked for only from type 2 up, and the centre is printed only where
            // there is one. The number of values therefore varies with the type, which is printed
            // in front of them.
            for (const Point2d* p : {e.StartPoint(), e.Type() >= 2 ? e.EndPoint() : nullptr, e.Center()})
                if (p) o << " " << Num(p->x()) << " " << Num(p->y());
        } else {
            Entity3d e;
            if (!db_->ReadElementEntity3d(&e, id, 0, nullptr)) {
                Answer("0");
                return true;
            }
            o << "1 " << e.Type();
            for (const Point3d* p : {e.StartPoint(), e.Type() >= 2 ? e.EndPoint() : nullptr, e.Center()})
                if (p) o << " " << Num(p->x()) << " " << Num(p->y()) << " " << Num(p->z());
        }
        Answer(o.str());
    } else if (c == "geometry" && n == 2 && Int(w[1], id)) {
        GeometryRecord g;
        const std::int32_t r = db_->ReadGeometry(&g, id);
        Answer(std::to_string(r) + " " + Num(g.x) + " " + Num(g.y) + (db_->Mode() == 4 ? "" : " " + Num(g.z)));
    } else if (c == "trailer" && n == 3 && Int(w[1], k) && Int(w[2], id)) {
        JournalledStore* s = (k >= 0 && k <= 4 && k != 3) ? db_->Table(k) : nullptr;
        std::int32_t state = 0, link = 0;
        // A failure is the single word "0", a success two numbers, so a state of 0 can still be
        // told from a failure.
        if (!s || !s->TrailerWords(id, &state, &link))
            Answer("0");
        else
            Answer(std::to_string(state) + " " + std::to_string(link));
    } else if (c == "storedelete" && n == 3 && Int(w[1], k) && Int(w[2], id)) {
        JournalledStore* s = (k >= 0 && k <= 4 && k != 3) ? db_->Table(k) : nullptr;
        Answer(std::to_string(s ? s->Delete(id) : 0));
    } else if ((c == "count" || c == "has") && n == 2 && Int(w[1], k)) {
        Answer(std::to_string(c == "count" ? static_cast<long long>(db_->Count(k)) : db_->HasRecords(k)));
    } else if (c == "width" && n == 2) {
        double v = 0;
        if (!Real(w[1], v)) return false;
        Answer(std::to_string(db_->WidthIndex(static_cast<float>(v))));
    } else if (c == "listen" && n == 2) {
        std::int32_t code = 0;
        if (w[1] == "off") {
            // Detach first, then destroy; the other way round the database would hold a dangling
            // pointer.
            db_->SetListener(nullptr);
            listener_.reset();
        } else if (Code(w[1], code)) {
            listener_ = std::make_unique<PrintingListener>(out_, code);
            db_->SetListener(listener_.get());
        } else {
            return false;
        }
        Answer("1");
    } else if ((c == "bins" || c == "maxmin") && n == 2 && (w[1] == "on" || w[1] == "off")) {
        // "bins" is table 5 and "maxmin" table 6. The answer only says whether GetTable returned a
        // table.
        const JournalledStore* s = db_->GetTable(c == "bins" ? 5 : 6, w[1] == "on" ? 1 : 0);
        Answer(s ? "1" : "0");
    } else if (c == "search" || c == "walkall") {
        return Search(w, c == "walkall");
    } else if (c == "stamp" && n == 1) {
        Answer(std::to_string(db_->NextSearchStamp()));
    } else if (c == "binof" && n == 2 && Int(w[1], id)) {
        Answer(std::to_string(db_->FindBin(id)));
    } else if (c == "bin" && n == 2 && Int(w[1], id)) {
        JournalledStore* tree = db_->TreeList();
        BinRecord r;
        db_->StoreBin(0);
        if (!tree || tree->Read(r.Data(), id) == 0) {
            Answer("0");
            return true;
        }
        std::ostringstream o;
        o << "S=" << r.S() << " L=" << r.L() << " E=" << r.E() << " parent=" << r.PBin() << " start=" << r.Start()
          << " work=" << r.Work() << " step=" << r.Step() << " sons=";
        // Sons are numbered from 1 and there are as many as the mode says: four in a flat model,
        // eight in a 3-D one.
        for (int s = 1; s <= db_->Mode(); ++s) o << (s > 1 ? "," : "") << r.Son(s);
        Answer(o.str());
    } else if (c == "dump" && n == 2 && Int(w[1], k)) {
        std::string text;
        int r = 0;
        // Dump writes to a C stream, so its text goes through a temporary file to reach the
        // console's stream. If that file cannot be made, nothing is printed and the answer is 0.
        if (std::FILE* f = std::tmpfile()) {
            r = db_->Dump(k, f);
            // The C library requires a repositioning call between writing to a stream and reading
            // from it; this also goes back to the start of the text.
            std::rewind(f);
            char buf[4096];
            std::size_t got;
            while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
            std::fclose(f);
        }
        out_ << text;
        // Ends an unfinished last line, so that the answer begins on a line of its own.
        if (!text.empty() && text.back() != '\n') out_ << "\n";
        Answer(std::to_string(r));
    } else if (c == "reset" && n == 2 && Int(w[1], k)) {
        db_->Reset(k);
        Answer("1");
    } else if ((c == "delete" || c == "detach") && n == 3 && Int(w[1], k) && Int(w[2], id)) {
        // The script gives the kind first and the calls take the id first: "delete 2 7" becomes
        // DeleteEntity(7, 2).
        Answer(std::to_string(c == "delete" ? db_->DeleteEntity(id, k) : db_->Detach(id, k)));
    } else if ((c == "undo" || c == "redo") && n == 1) {
        Answer(std::to_string(c == "undo" ? db_->Undo() : db_->Redo()));
    } else if (c == "walk") {
        return Walk(w);
    } else if (c == "contour" && n >= 3) {
        // contour first|last FIG [dir D]; contour next|prev FIG EL dir D
        std::int32_t fig = 0, el = 0, dir = 0;
        // "next" and "prev" start from an element, so EL and "dir D" are required. For "first" and
        // "last" the direction may be left out and is then 0.
        const bool step = w[1] == "next" || w[1] == "prev";
        if ((!step && w[1] != "first" && w[1] != "last") || !Int(w[2], fig)) return false;
        std::size_t at = 3;
        if (step && (at >= n || !Int(w[at++], el))) return false;
        if (at < n) {
            if (w[at] != "dir" || at + 2 != n || !Int(w[at + 1], dir)) return false;
        } else if (step) {
            return false;
        }
        // The call gets a pointer to this copy and may change it; the answer prints the direction
        // it ends with.
        int d = dir;
        const std::int32_t r = w[1] == "first"  ? db_->ContourFirst(fig, &d)
                               : w[1] == "last" ? db_->ContourLast(fig, &d)
                               : w[1] == "next" ? db_->ContourNext(fig, el, &d)
                                                : db_->ContourPrevious(fig, el, &d);
        Answer(std::to_string(r) + " " + std::to_string(d));
    } else if (c == "inside" && n == 4 && db_->Mode() == 4) {
        // inside X Y FIG: 1 inside, 0 outside, "0 on" on the contour
        double x = 0, y = 0;
        if (!Real(w[1], x) || !Real(w[2], y) || !Int(w[3], id)) return false;
        // The walker is made for this one question and has no visitor. Its state is read after the
        // call, where 0 adds " on" to the answer.
        ModelWalker walker(db_.get(), nullptr);
        const int r = walker.PointInContour2d(Point2d(x, y), EntityRef(2, id, 0));
        Answer(std::to_string(r) + (walker.GetState() == 0 ? " on" : ""));
    } else if (c == "crossings" && (n == 7 || (n == 8 && w[7] == "ray")) && db_->Mode() == 4) {
        // crossings FROM TO X1 Y1 X2 Y2 [ray]
        EntityRef from, to;
        double a[4];
        if (!ParseRef(w[1], from) || !ParseRef(w[2], to)) return false;
        for (int i = 0; i < 4; ++i)
            if (!Real(w[3 + i], a[i])) return false;
        Entity2d line;
        line.SetLine(Point2d(a[0], a[1]), Point2d(a[2], a[3]));
        CrossingPrinter printer(out_);
        ModelWalker walker(db_.get(), nullptr);
        // The walk runs before Answer is entered, so the "cross" lines come ahead of the "=" line
        // that holds the result. An eighth word "ray" passes 1 as the last argument, otherwise it
        // is 0.
        Answer(std::to_string(walker.IntersectLine2d(&printer, &from, &to, &line, n == 8 ? 1 : 0)));
    } else if (c == "fit" && n == 2 && Int(w[1], id)) {
        // fit FIG: the one line or arc a polyline figure comes to, or 0
        ModelWalker walker(db_.get(), nullptr);
        // Six places: a fitted arc's centre is a mean of centres.
        auto Num = [](double v) {
            // Hides the file's own Num within this branch. Zeros are cut from the end up to the
            // point, then the point itself: 2.500000 gives 2.5, and 100.000000 gives 100, since
            // the point stops the cutting. A tiny negative such as -0.0000001 would end as "-0"
            // and is turned into 0.
            char b[40];
            std::snprintf(b, sizeof b, "%.6f", v);
            std::string t = b;
            while (t.back() == '0') t.pop_back();
            if (t.back() == '.') t.pop_back();
            return t == "-0" ? std::string("0") : t;
        };
        Entity2d e;
        const EntityRef fig(2, id, 0);
        // A fit without both end points counts as no fit, which also protects the uses of those
        // pointers below.
        if (!walker.FitEntity(&fig, &e) || !e.StartPoint() || !e.EndPoint()) {
            Answer("0");
        } else if (e.Type() == Entity2d::LINE) {
            Answer("1 LINE " + Num(e.StartPoint()->x()) + " " + Num(e.StartPoint()->y()) + " " +
                   Num(e.EndPoint()->x()) + " " + Num(e.EndPoint()->y()));
        } else {
            // An arc is answered as centre, length, start and end. Without a centre a default
            // point is printed in its place, so the number of values stays the same.
            const Point2d cp = e.Center() ? *e.Center() : Point2d();
            Answer("1 ARC " + Num(cp.x()) + " " + Num(cp.y()) + " " + Num(e.Length()) + " " +
                   Num(e.StartPoint()->x()) + " " + Num(e.StartPoint()->y()) + " " + Num(e.EndPoint()->x()) + " " +
                   Num(e.EndPoint()->y()));
        }
    } else if (c == "tolerances" && n == 1) {
        // Reads the set that is installed globally, not the member, so it shows what the geometry
        // code works with.
        const ToleranceSet& t = CurrentToleranceSet();
        Answer(Num(t.Coord()) + " " + Num(t.Angle()) + " " + Num(t.Scale()) + " " + Num(t.Space()) + " " +
               Num(t.Bulge()));
    } else if (c == "save" && (n == 2 || (n == 3 && w[2] == "nobins"))) {
        // Through a temporary and a rename: a failed save leaves the old file.
        plat::AtomicFile file(plat::MapPath(w[1]));
        std::string error;
        int r = 0;
        if (file.Open(&error)) {
            // "nobins" passes 0 as the last argument instead of 1.
            r = db_->WriteImage(file.Stream(), 2, n == 2 ? 1 : 0);
            // Called whether or not the image was written, so the id map is ended on both paths.
            db_->EndIdMap();
            // Only a complete image is committed, and a commit that fails turns the answer into 0.
            if (r && !file.Commit(&error)) r = 0;
        }
        if (!error.empty()) out_ << "error: " << error << "\n";
        Answer(std::to_string(r));
    } else if (c == "load" && n == 2) {
        std::FILE* f = std::fopen(plat::MapPath(w[1]).c_str(), "rb");
        // -1 tells a file that could not be opened from whatever ReadImage itself returns.
        const int r = f ? db_->ReadImage(f) : -1;
        if (f) std::fclose(f);
        tolerances_ = CurrentToleranceSet();  // the image's tolerances are the current ones now
        // Makes the global pointer refer to the console's own set again, now with the copied
        // values. If the file did not open, the set is copied onto itself and nothing changes.
        Install();
        Answer(std::to_string(r));
    } else if (c == "key" && n == 2 && Int(w[1], k)) {
        Answer(plat::PostKeyDown(k) ? "1" : "0");
    } else if (c == "check" && n == 2 && Int(w[1], k)) {
        // The checker is a member of the console, so what it remembers carries over from one
        // "check" line to the next.
        Answer(std::to_string(checker_.Check(k, 27)));
    } else {
        // Unknown commands end here, as do known ones with a wrong word count or an unreadable
        // number.
        return false;
    }
    return true;
}

int Run(host::Context& ctx, const host::Args& args) {
    plat::LineReader reader;
    std::string error;
    if (!reader.Open(plat::MapPath(args[0]), &error)) {
        ctx.err << "error: " << error << "\n";
        return host::kFailed;
    }
    // One console serves the whole script, so a model built by early lines is there for later
    // ones. Each return below destroys it, which restores the global tolerances.
    Console console(ctx.out);
    std::string line;
    while (reader.Next(line)) {
        std::vector<std::string> words;
        if (!host::SplitWords(line, words, &error)) {
            ctx.err << args[0] << ":" << reader.LineNumber() << ": error: " << error << "\n";
            return host::kUsage;
        }
        // Blank lines must be skipped here, because Console::Run looks at the first word without
        // checking.
        if (words.empty()) continue;
        if (!console.Run(words)) {
            ctx.err << args[0] << ":" << reader.LineNumber() << ": error: cannot read \"" << line << "\"\n";
            // The run stops at the first unreadable line; the output of the lines before it has
            // already been written. An answer of 0 is not an error and does not stop the script.
            return host::kUsage;
        }
    }
    return host::kOk;
}

const host::CommandRegistrar reg({"model", "SCRIPT",
                                  "run a model console script: build, inspect and dump a part model "
                                  "(one command per line, each answered '= RESULTS')",
                                  1, 1, Run});

}  // namespace

#endif  // HOST_HAS_MODEL

// HiddenLineModel: the model's lifecycle, the face data read from the part
// and the tree of face planes with its walk.
#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"

#include "apps/sheetsolver/display/hidden/detail/FaceData.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"

namespace sheetdisplay {

namespace {

// Record types of table 4 that Build turns into faces; records of other types are passed over.
constexpr int kFlange = 9;
constexpr int kBend = 11;

// Lets the collector deliver its figures into a list instead of onto the screen. The frame passed
// with a figure is dropped, since the caller already holds it in the face data.
class FigureCopies : public FigureSink {
public:
    explicit FigureCopies(std::vector<EdgeSet>* out) : out_(out) {}
    void AddFigureRegion(const EdgeSet& figure, const FacePlane&) override { out_->push_back(figure); }

private:
    std::vector<EdgeSet>* out_;
};

}  // namespace

HiddenLineModel::HiddenLineModel() = default;
HiddenLineModel::~HiddenLineModel() = default;

// The cached face data is keyed by record ids of the old part, so it must go together with the
// nodes. The id lists and the loose geometry are renewed by Build.
void HiddenLineModel::SetPartModel(::PartModel* part) {
    part_ = part;
    Clear();
    nodes_.clear();
    faces_.clear();
}

void HiddenLineModel::SetSettings(const AppSettings* settings) {
    settings_ = settings;
    // With null settings the three display flags keep their last values.
    if (settings) {
        showThickness_ = settings->DisplayThickness() != 0;
        showCutOuts_ = settings->DisplayCutOuts() != 0;
        monochrome_ = settings->DisplayColors() == 0;
    }
    includeBends_ = true;
    drawLooseFirst_ = false;
}

// Dropping order_ alone marks the model as not built; nodes and face data stay until Build clears
// them.
void HiddenLineModel::Clear() { order_.reset(); }

ModelDb* HiddenLineModel::Db() const { return part_ ? part_->ModelDb() : nullptr; }

double HiddenLineModel::Thickness() const { return part_ ? part_->Thickness() : 0.0; }

// The confirmation is asked for only after the check has reported a request, and without a checker
// nothing is ever stopped.
bool HiddenLineModel::EscapeConfirmed(int kind) const {
    EscapeChecker* checker = CurrentToleranceSet().AbortCheck();
    return checker && checker->Check(0, 27) && checker->ConfirmAbort(kind, 1);
}

std::int32_t HiddenLineModel::FaceId(Face f) const {
    const std::vector<std::int32_t>& ids = f.kind == 0 ? flangeIds_ : bendIds_;
    // Index 0 and indexes past the end give 0. With flangeIds_ {12, 15}, face (0, 2) gives 15 and
    // face (0, 3) gives 0.
    if (f.index < 1 || static_cast<std::size_t>(f.index) > ids.size()) return 0;
    return ids[static_cast<std::size_t>(f.index) - 1];
}

// Reads a face on first use and then answers from the cache. The entry is marked as read before
// the reading starts, so an id that cannot be read is tried once and keeps its defaults until
// faces_ is cleared. Entries are held by pointer, so a returned reference stays good while other
// faces are added.
HiddenLineModel::FaceData& HiddenLineModel::Data(std::int32_t id) {
    std::unique_ptr<FaceData>& slot = faces_[id];
    if (!slot) slot = std::make_unique<FaceData>();
    FaceData& d = *slot;
    if (d.read) return d;
    d.read = true;
    ModelDb* db = Db();
    if (!db) return d;
    auto frameOf = [db](std::int32_t record, FacePlane* out) {
        FlangeHandle h(db, record);
        if (h.Id() <= 0) return false;
        Space s;
        Point3d o;
        Vector3d z(0, 0, 1), x(1, 0, 0);
        h.GetFrame(&s, nullptr, &o, &z, &x);
        out->origin = o;
        out->normal = Unit3d(z);
        out->x = x;
        return true;
    };
    {
        FlangeHandle h(db, id);
        if (h.Id() <= 0) return d;
        d.type = h.Buffer().Type();
        d.side = h.Buffer().FoldState();
        d.parent = h.Buffer().Parent();
    }
    frameOf(id, &d.frame);
    // The face's own frame stands in first, because frameOf leaves its output untouched when the
    // parent's record cannot be opened.
    d.plane = d.frame;
    // A folded bend is a cylinder: it is sorted by its parent flange's plane.
    if (d.type == kBend && d.side == 0 && d.parent != 0) frameOf(static_cast<std::int32_t>(d.parent), &d.plane);
    return d;
}

const FacePlane& HiddenLineModel::PlaneOf(Face f) { return Data(FaceId(f)).plane; }

// Walks the face once per code and keeps the result, an empty one too. PaintBend holds the set of
// one code while asking for another, so the container must not move its elements when it grows.
const EdgeSet& HiddenLineModel::Collected(std::int32_t id, int code) {
    FaceData& d = Data(id);
    auto it = d.collected.find(code);
    if (it != d.collected.end()) return it->second;
    EdgeSet& set = d.collected[code];
    if (ModelDb* db = Db()) {
        HlrCollector c(&set, nullptr, code, &d.frame);
        c.Walk(db, id);
    }
    return set;
}

// Cached like Collected, but the collector reports to a sink, so the separate loops stay apart
// instead of running together in one set.
const std::vector<EdgeSet>& HiddenLineModel::Figures(std::int32_t id, int code) {
    FaceData& d = Data(id);
    auto it = d.figures.find(code);
    if (it != d.figures.end()) return it->second;
    std::vector<EdgeSet>& list = d.figures[code];
    if (ModelDb* db = Db()) {
        FigureCopies sink(&list);
        HlrCollector c(nullptr, &sink, code, &d.frame);
        c.Walk(db, id);
    }
    return list;
}

const EdgeSet& HiddenLineModel::LooseGeometry() {
    if (haveLoose_) return loose_;
    // Set before reading, so that a missing database is not tried again until the next Build.
    haveLoose_ = true;
    loose_.Clear();
    ModelDb* db = Db();
    if (!db) return loose_;
    const std::uint32_t n = db->Count(1);
    for (std::uint32_t i = 1; i <= n; ++i) {
        ElementHandle h(db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0) continue;
        const int layer = h.Buffer().Layer();
        // Elements on layers 1 to 10 are not loose geometry; those that remain are moved to layer
        // 0 before they are stored.
        if (layer >= 1 && layer <= 10) continue;
        Entity3d e;
        if (!h.GetEntity(&e, 0)) continue;
        if (e.Type() < 2 || e.Type() > 6) continue;
        e.SetLayer(0);
        loose_.Add(e, h.Buffer().PointMode());
    }
    return loose_;
}

int HiddenLineModel::PointSide(const FacePlane& plane, const Point3d& p) {
    const ToleranceSet& tol = CurrentToleranceSet();
    if (tol.EqualPoints3d(&p, &plane.origin)) return 0;
    const Point3d d = p - plane.origin;
    // The normal has unit length, so s is a signed distance. With a tolerance of 0.01, a distance
    // of 0.005 counts as on the plane and -0.02 as behind it.
    const double s = Dot3d(plane.normal, d);
    if (s > tol.Coord()) return 1;
    if (s < -tol.Coord()) return -1;
    return 0;
}

// Tests the end points of b's edges against a's plane. Points on the plane have no say, and the
// first two points on opposite sides settle the answer as 0. Sides 0, 1, 1 give 1; sides 1, -1
// give 0; all zeros give 2.
int HiddenLineModel::Classify(Face a, Face b) {
    const EdgeSet& edges = Collected(FaceId(b), 8);
    if (edges.Empty()) return -2;
    const FacePlane& plane = PlaneOf(a);
    int running = 0;
    for (const Edge& e : edges.Edges()) {
        const Point3d* ends[2] = {e.entity.StartPoint(), e.entity.EndPoint()};
        for (const Point3d* p : ends) {
            if (!p) continue;
            const int side = PointSide(plane, *p);
            if (side == 0) continue;
            if (running == 0)
                running = side;
            else if (side != running)
                return 0;
        }
    }
    return running == 0 ? 2 : running;
}

void HiddenLineModel::Build() {
    nodes_.clear();
    spanning_.Clear();
    flangeIds_.clear();
    bendIds_.clear();
    faces_.clear();
    haveLoose_ = false;
    loose_.Clear();
    // The model counts as built from here on, even when the build is stopped.
    order_ = std::make_unique<std::vector<Face>>();
    pending_.Clear();
    ModelDb* db = Db();
    if (!db) return;
    const std::uint32_t count = db->Count(4);
    for (std::uint32_t n = 1; n <= count; ++n) {
        FlangeHandle h(db, static_cast<std::int32_t>(n));
        if (h.Id() <= 0) continue;
        if (h.Buffer().Type() == kFlange) flangeIds_.push_back(h.Id());
        if (h.Buffer().Type() == kBend) bendIds_.push_back(h.Id());
    }
    // Two flanges and one bend give F = 0,1, 0,2, 1,1 with n = 6, so positions of faces advance by
    // two.
    std::vector<std::int32_t> F;
    for (std::size_t i = 1; i <= flangeIds_.size(); ++i) F.insert(F.end(), {0, static_cast<std::int32_t>(i)});
    if (includeBends_)
        for (std::size_t i = 1; i <= bendIds_.size(); ++i) F.insert(F.end(), {1, static_cast<std::int32_t>(i)});
    BuildNode(F, 1, F.size());
}

// F holds faces as (kind, index) pairs; s is the 1-based position of the
// first, n the number of integers.
void HiddenLineModel::BuildNode(std::vector<std::int32_t>& F, std::size_t s, std::size_t n) {
    // The root call starts with no nodes, so the tests for a stop apply to the later calls only.
    // By then the parent has stored its node, and an empty list can only mean that the build was
    // stopped.
    if (s != 1) {
        if (EscapeConfirmed(2043)) {
            nodes_.clear();
            order_.reset();
            return;
        }
        if (nodes_.empty()) return;
    }
    if (n == 0) return;
    auto faceAt = [&F](std::size_t pos) { return Face{F[pos - 1], F[pos]}; };
    // A single face becomes a leaf, with 0 for both children.
    if (n == 2) {
        nodes_.insert(nodes_.end(), {0, 0, F[s - 1], F[s]});
        return;
    }
    std::vector<std::int32_t> front, back;
    // Only -1 goes to the back list; faces in the splitter's own plane (2) go to the front with
    // those at 1.
    auto place = [&](std::size_t j, int r) {
        std::vector<std::int32_t>& list = r == -1 ? back : front;
        list.insert(list.end(), {F[j - 1], F[j]});
    };
    // A bend whose plane has every other face wholly on one side splits best.
    std::size_t c = s;
    int tries = 4;
    bool accepted = false;
    while (c < s + n) {
        front.clear();
        back.clear();
        if (F[c - 1] != 1) {
            c += 2;
            continue;
        }
        bool found = false, ended = false;
        std::size_t next = 0;
        for (std::size_t j = s; j < s + n; j += 2) {
            if (j == c) continue;
            const int r = Classify(faceAt(c), faceAt(j));
            if (r == 0 || r == -2) {
                found = false;
                ended = true;
                // While tries remain, the search jumps to the face that was cut, which may lie
                // earlier in the list; the fourth cut sends it to the second face. After that it
                // only steps forward, which is what ends the loop.
                if (r == 0 && tries > 0) {
                    --tries;
                    next = tries > 0 ? j : s + 2;
                }
                break;
            }
            place(j, r);
            found = true;
        }
        if (!ended && found) {
            accepted = true;
            break;
        }
        c = next ? next : c + 2;
    }
    // No bend qualified, so the first face of the range splits, whatever its kind. The lists are
    // cleared because a failed candidate may have left faces in them.
    if (!accepted) {
        c = s;
        front.clear();
        back.clear();
        for (std::size_t j = s + 2; j < s + n; j += 2) {
            const int r = Classify(faceAt(c), faceAt(j));
            // A face without edges has no side; it gets neither a node nor spanning edges.
            if (r == -2) continue;
            if (r == 0) {
                // Across the splitter's plane: not in the tree, drawn as edges.
                const std::int32_t id = FaceId(faceAt(j));
                spanning_.Append(Collected(id, 8));
                if (showThickness_) {
                    spanning_.Append(Collected(id, 9));
                    spanning_.Append(Collected(id, 10));
                }
                continue;
            }
            place(j, r);
        }
    }
    // Positions are 1-based: the root has p = 1 and fills nodes_[0] to nodes_[3]. Its back child
    // is appended next, at p + 4 = 5. The front child follows the whole back subtree; if that
    // holds two nodes, the list has 12 integers and the front child starts at 13.
    const std::size_t p = nodes_.size() + 1;
    nodes_.insert(nodes_.end(), {0, 0, F[c - 1], F[c]});
    // The children's lists are appended to F and named by position, since growing F may move its
    // storage and would break pointers into it.
    const std::size_t sb = F.size() + 1;
    F.insert(F.end(), back.begin(), back.end());
    const std::size_t sf = F.size() + 1;
    F.insert(F.end(), front.begin(), front.end());
    if (!back.empty()) {
        nodes_[p - 1] = static_cast<std::int32_t>(p + 4);
        BuildNode(F, sb, back.size());
        // A stopped build has thrown the tree away.
        if (nodes_.empty()) return;
    }
    if (!front.empty()) {
        nodes_[p] = static_cast<std::int32_t>(nodes_.size() + 1);
        BuildNode(F, sf, front.size());
    }
}

// Walks the side away from the viewer, then the node, then the near side. With back child 5 and
// front child 9, a root whose normal points to the viewer gives 5, root, 9; seen from behind it
// gives 9, root, 5. A position of 0 ends the walk.
void HiddenLineModel::Traverse(std::int32_t p, const Vector3d& viewZ, std::vector<Face>& out) {
    if (p <= 0 || static_cast<std::size_t>(p) >= nodes_.size()) return;
    const std::size_t i = static_cast<std::size_t>(p) - 1;
    const Face f{nodes_[i + 2], nodes_[i + 3]};
    if (f.index == 0) return;
    const bool viewerInFront = Dot3d(viewZ, PlaneOf(f).normal) >= 0;
    const std::int32_t backChild = nodes_[i], frontChild = nodes_[i + 1];
    Traverse(viewerInFront ? backChild : frontChild, viewZ, out);
    out.push_back(f);
    Traverse(viewerInFront ? frontChild : backChild, viewZ, out);
}

// The tree does not depend on the view, so a new direction needs just another walk. Without nodes
// the order is empty.
std::vector<HiddenLineModel::Face> HiddenLineModel::PaintOrder(const Vector3d& viewZ) {
    std::vector<Face> out;
    Traverse(1, viewZ, out);
    return out;
}

}  // namespace sheetdisplay

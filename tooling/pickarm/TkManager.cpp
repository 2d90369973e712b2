/*
 * Holds the single manager that ties the unloader, its operation sequence, the host's client and
 * the current plug-in together. The client supplies part geometry, cup tests, drawing and key
 * input; the manager searches for arm positions with them and plays the stored operations back as
 * a preview. The manager owns the objects attached to it, and replacing or removing the unloader
 * also empties the sequence. Unloaders travel to and from pack files as XML through a private work
 * folder. The sleep function and the hit series are kept outside the manager and outlive it.
 */
#include "tooling/pickarm/TkManager.h"

#include <cmath>
#include <map>
#include <string>

#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/win/Dialog.h"
#include "tooling/foldpack/FoldPackClient.h"
#include "tooling/pickarm/TkSerializer.h"
#include "tooling/pickarm/TkUnloader.h"
#include "tooling/pickarm/detail/ManagerView.h"

namespace pickarm {
namespace {

TkManager* g_manager = nullptr;

void DefaultSleep(unsigned ms) { win::Sleep(ms); }
// Never null, since SetSleepFunction puts the default back when given null; the preview calls it
// unchecked.
TkManager::SleepFn g_sleep = &DefaultSleep;

// The float nearest 1/2.54: the search steps a tenth of an inch in mm.
constexpr float kSearchStep = 0.39370078f;

// What ComputeFinalHitPt keeps between calls.
struct HitSeries {
    // Larger than the distances expected, so the first candidate nearer than this is accepted.
    float best = 999999.0f;
    TkPoint lastA, lastB;
};
HitSeries g_hits;

std::string BaseName(const char* path) { return plat::SplitPath(path).fname; }

}  // namespace

TkClient::~TkClient() = default;
int TkClient::Reserved1() { return 0; }
int TkClient::Reserved2() { return 0; }
int TkClient::Reserved3() { return 0; }

TkPlugin::~TkPlugin() { delete m_currentOp; }

void TkPlugin::SetCurrentOp(TkUnloadOperation* op) {
    // Setting the same operation again must do nothing, or it would be deleted and then kept. Null
    // is accepted and clears the current one.
    if (op == m_currentOp) return;
    delete m_currentOp;
    m_currentOp = op;
}

// ---- life ---------------------------------------------------------------------------

TkManager::TkManager()
    : m_sequence(new TkUnloadingSequence), m_serializer(new TkSerializer), m_view(detail::NewManagerView()) {}

// All six objects are owned here, so a plug-in, unloader or client handed to the manager must not
// be deleted by its giver.
TkManager::~TkManager() {
    delete m_plugin;
    delete m_sequence;
    delete m_serializer;
    delete m_unloader;
    detail::DeleteManagerView(m_view);
    delete m_client;
}

TkManager* TkManager::GetSingleton() {
    if (g_manager == nullptr) g_manager = new TkManager;
    return g_manager;
}

void TkManager::Release() {
    TkManager* m = g_manager;
    // Cleared before the delete, so code reached from the destructors finds no manager rather than
    // one half destroyed. Without a manager the delete acts on null and does nothing.
    g_manager = nullptr;
    delete m;
}

bool TkManager::Exists() { return g_manager != nullptr; }

void TkManager::SetSleepFunction(SleepFn fn) { g_sleep = fn ? fn : &DefaultSleep; }

// ---- unloader -------------------------------------------------------------------------

void TkManager::AttachUnloader(TkUnloader* unloader) {
    // Takes ownership. Null is ignored, so detaching goes through RemoveDevice; the same pointer
    // is ignored because it would be deleted and then stored again.
    if (unloader == nullptr || unloader == m_unloader) return;
    delete m_unloader;
    m_unloader = nullptr;
    // Operations recorded for the former unloader don't carry over to the new one.
    ResetSequence();
    m_unloader = unloader;
}

void TkManager::IsUnloaderLeft(bool left) {
    if (m_unloader) m_unloader->IsLeftUnloader(left);
}

void TkManager::RemoveDevice() {
    RemoveCurrentPlugin();
    ResetSequence();
    delete m_unloader;
    m_unloader = nullptr;
}

bool TkManager::ExportDevice(const char* path, const TkUnloader& unloader) const {
    if (path == nullptr) return false;
    const std::string base = BaseName(path);
    if (!plat::IsPlainFileName(base + ".xml")) return false;
    // The work file lives in a folder of our own, never beside the pack or
    // at the drive root.
    foldpack::PrivateFolder work;
    if (!work.Ok()) return false;
    const std::filesystem::path xml = work.Path() / (base + ".xml");
    if (!m_serializer->WriteXml(xml.string().c_str(), unloader)) return false;
    // The pack call finishes before work is destroyed, so the XML is still there while it is being
    // added.
    return foldpack::PackFile(path, xml) == foldpack::PackResult::Done;
}

// Returns the unloader without attaching it; the current one stays until AttachUnloader is called.
// The XML is looked up under the pack's own base name, as ExportDevice wrote it, so a pack renamed
// since then yields null.
TkUnloader* TkManager::ImportDevice(const char* path) const {
    if (path == nullptr) return nullptr;
    const std::string base = BaseName(path);
    if (!plat::IsPlainFileName(base + ".xml")) return nullptr;
    foldpack::PrivateFolder work;
    if (!work.Ok()) return nullptr;
    const foldpack::PackResult r = foldpack::Unpack(path, work.Path());
    if (r == foldpack::PackResult::NoModule) return nullptr;
    // Only a failed unpack tells the user; a missing module returns null silently. After the
    // message the existence test below still decides the result.
    if (r == foldpack::PackResult::Failed) {
        const std::string text = "Fail to load Unloader file: " + std::string(path) + ".";
        win::MessageBox(nullptr, text.c_str(), "PickArm", win::MB_OK);
    }
    const std::filesystem::path xml = work.Path() / (base + ".xml");
    std::error_code ec;
    if (!std::filesystem::exists(xml, ec)) return nullptr;
    return m_serializer->ReadXml(xml.string().c_str());
}

bool TkManager::SaveUnloader(std::FILE* f) {
    // With nothing attached, a default unloader with arms 1 and 2 is made and saved. It stays
    // attached afterwards, so saving can change the manager's state.
    if (m_unloader == nullptr) {
        m_unloader = new TkUnloader(0);
        m_unloader->AddAndAttachArm(new TkArm(1));
        m_unloader->AddAndAttachArm(new TkArm(2));
    }
    return m_unloader->Save(f);
}

// Unlike saving, loading creates nothing: an unloader must be attached first, or the result is
// false.
bool TkManager::LoadUnloader(std::FILE* f, short version) { return m_unloader && m_unloader->Load(f, version); }

// ---- sequence --------------------------------------------------------------------------

void TkManager::ResetSequence() {
    delete m_sequence;
    m_sequence = new TkUnloadingSequence;
}

void TkManager::AddUnloaderOperation(const TkUnloadOperation& op) { m_sequence->AddOperation(op); }
void TkManager::UpdateOperation(const TkUnloadOperation& op) { m_sequence->UpdateOperation(op); }
int TkManager::DeleteSamePtsetOpFromSeq(int first, int fourth) { return m_sequence->DeleteSamePTSetOp(first, fourth); }
int TkManager::UpdateTheSamePosToolSetOp(const TkUnloadOperation& op) { return m_sequence->UpdateStateSamePTSetOp(op); }
int TkManager::SetUnloadOpOrder(const TkPartInstId& part) { return m_sequence->SetOrder(part); }
int TkManager::DeleteUnloadOpOrder(const TkPartInstId& part) { return m_sequence->DelOrder(part); }

void TkManager::AutoUnloadSequence(std::vector<TkPartInstId> parts) {
    // Parts are numbered in the order of the vector, and earlier order entries are not cleared
    // first.
    for (const TkPartInstId& p : parts) m_sequence->SetOrder(p);
}

int TkManager::ClearTkSeqStackLocs() {
    if (!m_sequence) return 0;
    m_sequence->ClearStackLocs();
    return 1;
}

int TkManager::AddStackLocToTkSeqStackLocs(const TkPartInstId& part, const TkPoint& p) {
    if (!m_sequence) return 0;
    m_sequence->AddStackLoc(part, p);
    return 1;
}

// Without a sequence the result is 0 and both output arguments keep their values.
int TkManager::GetTkSeqFirstStackLoc(TkPartInstId& part, TkPoint& p) {
    return m_sequence ? m_sequence->GetFirstStackLoc(part, p) : 0;
}

int TkManager::GetTkSeqNextStackLoc(TkPartInstId& part, TkPoint& p) {
    return m_sequence ? m_sequence->GetNextStackLocs(part, p) : 0;
}

void TkManager::LoadData() {
    // Must come before the client's call, or whatever the client adds to the sequence while
    // loading would be thrown away.
    ResetSequence();
    if (m_client) m_client->LoadData();
}

// ---- client, plug-in and view ------------------------------------------------------------

void TkManager::SetCurrentPlugin(TkPlugin* plugin) {
    // Ownership passes to the manager. Null is ignored here; RemoveCurrentPlugin is the way to
    // clear it.
    if (plugin == nullptr || plugin == m_plugin) return;
    delete m_plugin;
    m_plugin = plugin;
}

void TkManager::RemoveCurrentPlugin() {
    delete m_plugin;
    m_plugin = nullptr;
}

int TkManager::ActiveFunction(int function, void* data, int extra) {
    // Reads the global directly, so a call before the manager exists doesn't create one. A result
    // of 0 can mean no manager, no plug-in or a handler that returned 0.
    TkPlugin* p = g_manager ? g_manager->m_plugin : nullptr;
    return p ? p->HandleActiveFunction(function, data, extra) : 0;
}

void TkManager::SetPlugInMouseFlag(int flag) {
    if (g_manager && g_manager->m_plugin) g_manager->m_plugin->SetFlag(flag);
}

void TkManager::DrawCurrentUnloader() {
    if (!m_plugin || !m_plugin->GetCurrentOp()) return;
    const TkUnloaderState& s = m_plugin->GetCurrentOp()->GetState();
    const TkPoint a1 = s.GetArmLocation(1);
    detail::DrawManagerView(m_view, a1.x, a1.y, s, false);
}

// ---- pick location search ----------------------------------------------------------------

TkUnloaderState* TkManager::ComputeDefaultTkLocation(const TkPartInstId& part, const TkUnloaderState& base,
                                                     float yLimit, int track, int model) const {
    // Places the arms beside the last hit point, then moves each arm upwards in small steps at a
    // fixed x and keeps the height where most cups hold. The result is a new state owned by the
    // caller, or null when there is no unloader, no arm, or no arm found a place.
    if (m_unloader == nullptr) return nullptr;
    const TkUnloader& u = *m_unloader;
    const TkRect& r = part.PartRect();
    float xo = 0, yo = 0;
    // The track chooses the offsets: 1 inner, 2 centre, above 2 outer. The model counts only for a
    // track of 0 or less, where 1 takes the M383 pair and any other value the M384 pair.
    if (track == 1) {
        xo = u.GetXDirection(0);
        yo = u.GetYDirectionInner();
    } else if (track == 2) {
        xo = u.GetXDirection(0);
        yo = u.GetYDirectionCenter();
    } else if (track > 2) {
        xo = u.GetXDirection(0);
        yo = u.GetYDirectionOuter();
    } else if (model == 1) {
        xo = u.GetXDirectionM383();
        yo = u.GetYDirectionM383();
    } else {
        xo = u.GetXDirectionM384();
        yo = u.GetYDirectionM384();
    }
    // Works on a copy, so base stays untouched; each null return from here on has to delete it.
    auto* s = new TkUnloaderState(base);
    s->SetArmDist(u.GetMinDist());
    TkPoint p = s->GetLastHitLocation();
    if (m_client) m_client->PartToSheet(part, p);
    // The x comes from the hit point but the y from the part's lower edge: with Bottom at 100 and
    // yo at 5, the arms start at 105 wherever the hit was.
    s->SetArmsLocation(TkPoint(p.x + xo, r.Bottom() + yo));
    if (!u.HasArm()) {
        delete s;
        return nullptr;
    }
    const bool left = u.IsLeftUnloader();
    bool found = false;
    std::vector<const TkCup*> candidates;
    std::map<int, bool> cupResult;
    std::map<int, bool> groupResult;
    for (auto ai = u.GetArmsBegin(); ai != u.GetArmsEnd(); ++ai) {
        const TkArm& arm = **ai;
        const int armId = arm.GetId();
        int best = 0;
        int fitting = 0;
        const TkPoint start = s->GetArmLocation(armId);
        candidates.clear();
        for (auto ci = arm.GetCupsBegin(); ci != arm.GetCupsEnd(); ++ci) {
            const TkCup& c = **ci;
            // Switched off first so that cup states copied from base don't survive into the
            // result.
            s->SetCupState(armId, c.GetId(), false);
            if (c.GetGroupId() > 0) {
                candidates.push_back(&c);
                continue;
            }
            const float cx = left ? -c.GetShape().GetCenter().x : c.GetShape().GetCenter().x;
            // The search never changes x, so a lone cup reaching past the right edge can be
            // dropped for good. With start.x 100, cx 30 and radius 10 it reaches 140 and is
            // dropped if Right is 139. Grouped cups skip this test and are judged during the
            // search.
            if (start.x + cx + c.GetShape().GetRadius() <= r.Right()) {
                candidates.push_back(&c);
                ++fitting;
            }
        }
        float ly = start.y;
        for (;;) {
            int count = 0;
            cupResult.clear();
            groupResult.clear();
            for (const TkCup* c : candidates) {
                const int g = c->GetGroupId();
                auto gi = g > 0 ? groupResult.find(g) : groupResult.end();
                // Once a member has failed, the group is out for this pass and its remaining cups
                // aren't tested.
                if (gi != groupResult.end() && !gi->second) continue;
                const TkCircle& shape = c->GetShape();
                // On a left unloader the cups are mirrored about the arm: one at x 30 is tried at
                // -30.
                const float cx = left ? -shape.GetCenter().x : shape.GetCenter().x;
                const TkPoint centre(start.x + cx, ly + shape.GetCenter().y);
                bool ok = false;
                // The centre must lie left of the part's right edge before the client is asked.
                // Without a client no cup ever holds, so the search ends in null.
                if (r.Right() > centre.x && m_client) ok = m_client->CupOnPart(TkCircle(centre, shape.GetRadius()));
                if (g <= 0) {
                    if (ok) ++count;
                } else if (gi == groupResult.end()) {
                    groupResult.emplace(g, ok);
                    if (ok) ++count;
                } else {
                    gi->second = ok;
                    if (ok) {
                        ++count;
                    } else {
                        // A failing member takes back what its group won.
                        for (const TkCup* m : candidates) {
                            if (m->GetGroupId() != g) continue;
                            auto e = cupResult.find(m->GetId());
                            if (e != cupResult.end()) e->second = false;
                        }
                    }
                }
                cupResult.emplace(c->GetId(), ok);
            }
            // The arm must be able to stand where its cups were tried (the
            // arms' spacing limits may refuse the place): cups are switched
            // on only where the arm is.
            bool placed = false;
            // Strictly greater, so on a tie the lower position, tried first, is kept.
            if (count > best) {
                const TkPoint at(start.x, ly);
                s->SetArmLocation(armId, at);
                // Reading the location back shows whether the arm accepted it. A refused place
                // leaves best unchanged, so a later height with the same count can still win.
                const TkPoint now = s->GetArmLocation(armId);
                placed = now.x == at.x && now.y == at.y;
            }
            if (placed) {
                found = true;
                best = count;
                for (const TkCup* c : candidates) {
                    auto e = cupResult.find(c->GetId());
                    if (e != cupResult.end()) s->SetCupState(armId, c->GetId(), e->second);
                }
                if (count == fitting) break;
            }
            // The start height is tried even when it lies above the limit. The negated comparison
            // also ends the search for a NaN limit.
            const float next = ly + kSearchStep;
            // A limit beyond float resolution would never be reached.
            if (!(next <= yLimit) || next == ly) break;
            ly = next;
        }
    }
    // One placed arm is enough for a result; the others then have their cups off.
    if (!found) {
        delete s;
        return nullptr;
    }
    return s;
}

bool TkManager::ComputeFinalHitPt(TkPoint a, TkPoint b, TkPoint ref, TkPoint& out, bool reset, int mode) {
    // Calls form a series: pass reset on the first one, then each later pair competes with the
    // best so far.
    if (reset) g_hits = HitSeries();
    const float da = a.Dist(ref);
    const float db = b.Dist(ref);
    // Takes whichever of a and b is nearer to ref; at equal distance it is b. With da 5 and db 3
    // the candidate is b at 3, which beats an earlier best of 7.
    const TkPoint cand = db > da ? a : b;
    const float dc = db > da ? da : db;
    bool accept = false;
    // Equal distances are settled by the pair's midpoint: the lower y wins in mode 2, otherwise
    // the lower x. The stored best isn't changed on a tie, so repeated ties can't make it drift.
    if (std::fabs(dc - g_hits.best) < kPointTolerance) {
        const TkPoint mNew = (a + b) * 0.5f;
        const TkPoint mOld = (g_hits.lastA + g_hits.lastB) * 0.5f;
        accept = mode == 2 ? mNew.y < mOld.y : mNew.x < mOld.x;
    } else if (dc < g_hits.best) {
        accept = true;
        g_hits.best = dc;
    }
    // A rejected pair leaves out and the stored series as they were.
    if (!accept) return false;
    out = cand;
    g_hits.lastA = a;
    g_hits.lastB = b;
    return true;
}

// ---- preview -------------------------------------------------------------------------------

void TkManager::Step(const TkPartInstId& part, TkPoint& c, TkPoint& u, const TkUnloaderState& s, float dx,
                     float dy) {
    // Part and arms move by the same amount, which keeps the cups in place on the part.
    c.x += dx;
    c.y += dy;
    u.x += dx;
    u.y += dy;
    m_client->DrawPartRb(part, c);
    detail::DrawManagerView(m_view, u.x, u.y, s, true);
}

int TkManager::ViewUnloadSequence(TkPartInstId part) {
    auto it = m_sequence->FindOperationByPartInstId(part);
    if (it == m_sequence->GetOperationsEnd() || m_client == nullptr) return 0;
    // This refers into the stored operation, which must therefore stay alive until the preview
    // ends.
    const TkUnloaderState& s = (*it)->GetState();
    TkPoint u = s.GetArmLocation(1);
    TkPoint c;
    m_client->GetPartLocation(part, c);
    m_client->DrawPart(part, c, 2);
    auto loc = m_sequence->FindStackLocByPartInstId(part);
    if (loc == m_sequence->GetstackLocEnd()) {
        win::MessageBox(nullptr, "no Stack Location!", "PickArm", win::MB_OK);
        return 0;
    }
    // A copy, so mapping it for display leaves the stored stack location unchanged.
    TkPoint d = loc->second;
    m_client->MapStackLocation(d);
    // Straight to the stack location, whichever side of the part it lies.
    const float sx = (d.x - c.x) / 6;
    const float sy = (d.y - c.y) / 6;
    m_client->DrawPartRb(part, c);
    detail::DrawManagerView(m_view, u.x, u.y, s, true);
    int key = 0;
    // Captures by reference, so the second run continues from where the first left off. Every
    // position is drawn twice, on arrival and again before leaving; the key is polled after the
    // second draw, so stopping keeps the pairs complete.
    const auto run = [&](float dx, float dy) {
        for (int i = 0; i < 6; ++i) {
            g_sleep(40);
            m_client->DrawPartRb(part, c);
            detail::DrawManagerView(m_view, u.x, u.y, s, true);
            key = m_client->PollKey();
            if (key == 27) return false;
            Step(part, c, u, s, dx, dy);
        }
        return true;
    };
    if (!run(sx, 0)) return 27;
    // A negligible y distance skips the second run; fabs keeps downward moves, whose step is
    // negative.
    if (std::fabs(sy) >= kPointTolerance && !run(0, sy)) return 27;
    // Second draw of the last position, completing its pair before the part is drawn in its final
    // place.
    m_client->DrawPartRb(part, c);
    detail::DrawManagerView(m_view, u.x, u.y, s, true);
    m_client->DrawPart(part, c, 10);
    return key;
}

void TkManager::SimulateUnloadeSequence() {
    if (!m_client) return;
    // A copy: the host may change the order while the preview runs.
    const TkOrderList order(m_sequence->GetOrderBegin(), m_sequence->GetOrderEnd());
    for (const TkPartInstId& p : order) {
        if (!m_client->IsPartShown(p)) continue;
        // Only 27 ends the whole preview. A part without an operation or stack location returns 0,
        // and the next part follows.
        if (ViewUnloadSequence(p) == 27) return;
    }
}

// True means that the part has a stored operation; as a side effect its arms are drawn at arm 1's
// location.
bool TkManager::UnloaderReady(const TkPartInstId& part) {
    auto it = m_sequence->FindOperationByPartInstId(part);
    if (it == m_sequence->GetOperationsEnd()) return false;
    const TkUnloaderState& s = (*it)->GetState();
    const TkPoint a1 = s.GetArmLocation(1);
    detail::DrawManagerView(m_view, a1.x, a1.y, s, true);
    return true;
}

}  // namespace pickarm

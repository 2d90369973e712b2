// The unloader library's facade: one process-wide manager that owns the
// current unloader, the unloading sequence, the file serializer, the view
// and the host's client object, and forwards the host's requests.
#pragma once

#include <cstdio>
#include <vector>

#include "tooling/pickarm/TkUnloadingSequence.h"

namespace pickarm {

class TkUnloader;
class TkSerializer;
class TkUnloaderView;

// What the library asks of the host. The slot order is the host's
// contract.
class PICKARM_API TkClient {
public:
    virtual ~TkClient();
    // The cup's circle (sheet coordinates) lies on the part and can hold it.
    virtual bool CupOnPart(const TkCircle& cup) = 0;
    // A key pressed meanwhile; 27 is Esc.
    virtual int PollKey() = 0;
    virtual void GetPartLocation(const TkPartInstId& part, TkPoint& out) = 0;
    // Modes 2 and 10 are used.
    virtual void DrawPart(const TkPartInstId& part, const TkPoint& at, int mode) = 0;
    // Reversible: a second identical call erases it.
    virtual void DrawPartRb(const TkPartInstId& part, const TkPoint& at) = 0;
    virtual void BeginRbDraw(int& saved1, int& saved2) = 0;
    virtual void EndRbDraw(int& saved1, int& saved2) = 0;
    virtual void PartToSheet(const TkPartInstId& part, TkPoint& p) = 0;
    virtual void SheetToPart(const TkPartInstId& part, TkPoint& p) = 0;
    virtual void MapStackLocation(TkPoint& p) = 0;
    virtual void LoadData() = 0;
    virtual bool IsPartShown(const TkPartInstId& part) = 0;
    // The host's own; the library never calls them.
    virtual int Reserved1();
    virtual int Reserved2();
    virtual int Reserved3();
};

// An interactive tool of the host to which its commands are forwarded.
class PICKARM_API TkPlugin {
public:
    TkPlugin() = default;
    TkPlugin(const TkPlugin&) = delete;
    TkPlugin& operator=(const TkPlugin&) = delete;
    virtual ~TkPlugin();
    virtual int HandleActiveFunction(int function, void* data, int extra) = 0;

    void SetFlag(int v) { m_flag = v; }
    int GetFlag() const { return m_flag; }
    TkUnloadOperation* GetCurrentOp() const { return m_currentOp; }
    // Takes ownership; the previous operation is destroyed.
    void SetCurrentOp(TkUnloadOperation* op);

private:
    TkUnloadOperation* m_currentOp = nullptr;
    int m_flag = 0;
};

class PICKARM_API TkManager {
public:
    TkManager(const TkManager&) = delete;
    TkManager& operator=(const TkManager&) = delete;
    virtual ~TkManager();

    static TkManager* GetSingleton();
    static void Release();
    // Whether the manager exists now (nothing is created).
    static bool Exists();

    // Unloader.
    void AttachUnloader(TkUnloader* unloader);
    const TkUnloader* GetUnloader() const { return m_unloader; }
    void IsUnloaderLeft(bool left);
    void RemoveDevice();
    // A new unloader read from an unloader file, owned by the caller, or null.
    TkUnloader* ImportDevice(const char* path) const;
    // True when the unloader file was written.
    bool ExportDevice(const char* path, const TkUnloader& unloader) const;
    bool SaveUnloader(std::FILE* f);
    bool LoadUnloader(std::FILE* f, short version);

    // Sequence.
    void ResetSequence();
    const TkUnloadingSequence* GetUnloadingSequenceMgr() const { return m_sequence; }
    void AddUnloaderOperation(const TkUnloadOperation& op);
    void UpdateOperation(const TkUnloadOperation& op);
    int DeleteSamePtsetOpFromSeq(int first, int fourth);
    int UpdateTheSamePosToolSetOp(const TkUnloadOperation& op);
    int SetUnloadOpOrder(const TkPartInstId& part);
    int DeleteUnloadOpOrder(const TkPartInstId& part);
    void AutoUnloadSequence(std::vector<TkPartInstId> parts);
    int ClearTkSeqStackLocs();
    int AddStackLocToTkSeqStackLocs(const TkPartInstId& part, const TkPoint& p);
    int GetTkSeqFirstStackLoc(TkPartInstId& part, TkPoint& p);
    int GetTkSeqNextStackLoc(TkPartInstId& part, TkPoint& p);
    void LoadData();

    // Client, plug-in and view.
    void SetClient(TkClient* client) { m_client = client; }
    void SetClientNull() { m_client = nullptr; }
    TkClient* GetClient() const { return m_client; }
    void SetCurrentPlugin(TkPlugin* plugin);
    void RemoveCurrentPlugin();
    TkPlugin* GetCurrentPlugin() const { return m_plugin; }
    static int ActiveFunction(int function, void* data, int extra);
    static void SetPlugInMouseFlag(int flag);
    void DrawCurrentUnloader();
    TkUnloaderView* GetUnloaderView() const { return m_view; }

    // Pick location search: a new state owned by the caller, or null when
    // no position puts a cup on the part.
    TkUnloaderState* ComputeDefaultTkLocation(const TkPartInstId& part, const TkUnloaderState& base, float yLimit,
                                              int track, int model) const;
    // Over a series of segments (a, b) keeps the end point nearest ref.
    static bool ComputeFinalHitPt(TkPoint a, TkPoint b, TkPoint ref, TkPoint& out, bool reset, int mode);

    // Preview of the unloading.
    int ViewUnloadSequence(TkPartInstId part);
    void SimulateUnloadeSequence();
    bool UnloaderReady(const TkPartInstId& part);

    // The wait between preview steps (milliseconds); tests put their own.
    using SleepFn = void (*)(unsigned milliseconds);
    static void SetSleepFunction(SleepFn fn);

private:
    TkManager();
    void Step(const TkPartInstId& part, TkPoint& c, TkPoint& u, const TkUnloaderState& s, float dx, float dy);

    TkPlugin* m_plugin = nullptr;
    TkUnloadingSequence* m_sequence = nullptr;
    TkUnloader* m_unloader = nullptr;
    TkSerializer* m_serializer = nullptr;
    TkClient* m_client = nullptr;
    TkUnloaderView* m_view = nullptr;
};

}  // namespace pickarm

// The reader base of the drawing readers: how a reader is created on an
// open input, stepped by the import driver one entity at a time, and how it
// hands on its result, the five words ImpResult (units, geometry list,
// drawing container, layer map, block list), which the driver copies to the
// writer. The record owns nothing it points to.
#pragma once

#include <string>

namespace imp {

class GeomList;
class ImpDrawing;
class ImpLayerMap;
class ImpBlocks;
class Impfile;

// Units word: a unit index of UnitConv (0..9); 11 while not set.
inline constexpr int kUnitsNotSet = 11;

struct ImpResult {
    int units = kUnitsNotSet;
    GeomList* geometry = nullptr;
    ImpDrawing* drawing = nullptr;
    ImpLayerMap* layers = nullptr;
    ImpBlocks* blocks = nullptr;

    int Units() const { return units; }
    void SetUnits(int u) { units = u; }
    GeomList* Geometry() const { return geometry; }
    void SetGeometry(GeomList* g) { geometry = g; }
    ImpDrawing* Drawing() const { return drawing; }
    void SetDrawing(ImpDrawing* d) { drawing = d; }
    ImpLayerMap* Layers() const { return layers; }
    void SetLayers(ImpLayerMap* l) { layers = l; }
    ImpBlocks* Blocks() const { return blocks; }
    void SetBlocks(ImpBlocks* b) { blocks = b; }
    void CopyFrom(const ImpResult& r) { *this = r; }
};

class Imptask {
public:
    Imptask(Impfile* input, int includeDimensions, int includeText);
    virtual ~Imptask();
    Imptask(const Imptask&) = delete;
    Imptask& operator=(const Imptask&) = delete;

    // One step; non-zero once the whole drawing has been read.
    virtual int Read();
    // The type name of the entity the last step handled ("" when none).
    virtual void EntityName(std::string& out) const;

    ImpResult* Result() { return &result_; }
    void SetResult(const ImpResult& r) { result_ = r; }
    // The message of the error that made the reader unusable; empty when none.
    const std::string& Status() const { return status_; }
    bool HasStatus() const { return !status_.empty(); }
    // The error is a file cut short before anything in it could be drawn.
    bool CutShort() const { return cutShort_; }
    // Closes the input once; later calls do nothing.
    void CloseInput();

    int IncludeDimensions() const { return includeDimensions_; }
    int IncludeText() const { return includeText_; }
    Impfile* Input() const { return input_; }

protected:
    void SetStatus(std::string text) { status_ = std::move(text); }
    void SetCutShort(std::string text) {
        status_ = std::move(text);
        cutShort_ = true;
    }

    Impfile* input_;  // not owned
    ImpResult result_;
    int includeDimensions_;
    int includeText_;
    std::string status_;
    bool cutShort_ = false;
};

}  // namespace imp

// Measured array trials kept for reuse. The trials of one sheet (and the
// passes of the nest extension) measure the same outlines at the same turns
// again and again: the pitches and the unions of a trial depend only on the
// outline's corners, the boxes and sheet sizes of the trial and the
// geometry settings in force, so a repeat whose inputs are equal bit for bit
// takes the stored result instead of measuring again. Any difference in an
// input, even the sign of a zero, measures afresh.
#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/GeometryState.h"

namespace tsl::place {

// The bytes a measurement depends on: the outline and the caller's scalars
// (the memo itself watches the geometry settings the slides and unions read).
class MeasureKey {
public:
    MeasureKey() { bytes_.reserve(512); }
    template <class T>
    void Add(const T& value) {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
    }
    void AddOutline(const NestPolygon* p) {
        Add(p ? p->count : -1);
        const PolyVertex* v = p ? p->head : nullptr;
        for (int32_t i = 0; p && v && i < p->count; ++i, v = v->next) {
            Add(v->x);
            Add(v->y);
        }
    }
    void AddSettings() {
        const GeometryState& g = Geo();
        const SizeLimits& l = g.limits;
        for (double d : {l.smallestPartArea, l.smallestPartSide, l.smallestPartWidth, l.smallestPartWidthAtStart,
                         l.narrowLimit, l.halfNarrowLimit, l.narrowLimitAll})
            Add(d);
        Add(l.nestIntoAreaRunning);
        Add(l.leftoverStripRunning);
        const ApproxSettings& a = g.approx;
        Add(a.vertexLimit);
        Add(a.passCount);
        for (double d : {a.ratioA, a.ratioB, a.ratioC, a.valueD, a.valueE, a.valueF}) Add(d);
        Add(g.expand.cornerFactor);
        Add(g.expand.bevelFactor);
        Add(g.arc.toleranceSwitch);
        Add(g.arc.tolerance);
        Add(g.arc.arc90Count);
        Add(g.arc.quarterSegments);
        Add(g.control.simplifyVertexLimit);
        Add(g.control.simplifyRatio);
        const EngineState& e = Engine();
        Add(e.singlePartType);
        Add(e.gridMode);
        Add(e.gridNesting);
        Add(e.params.tolerance);
    }
    uint64_t Hash() const {
        uint64_t h = 1469598103934665603ull;
        std::size_t i = 0;
        for (; i + 8 <= bytes_.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes_.data() + i, 8);
            h = (h ^ word) * 1099511628211ull;
            h ^= h >> 29;
        }
        for (; i < bytes_.size(); ++i) h = (h ^ bytes_[i]) * 1099511628211ull;
        return h;
    }
    void Clear() { bytes_.clear(); }
    bool operator==(const MeasureKey& o) const { return bytes_ == o.bytes_; }
    void Shrink() { bytes_.shrink_to_fit(); }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::vector<unsigned char> bytes_;
};

template <class Result>
class MeasureMemo {
public:
    // The stored result for the key, or null. A change of the settings
    // forgets everything measured under the old ones.
    Result* Find(const MeasureKey& key) {
        thread_local MeasureKey now;
        now.Clear();
        now.AddSettings();
        if (!(now == settings_)) {
            Clear();
            settings_ = now;
        }
        auto range = map_.equal_range(key.Hash());
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.key == key) return &it->second.result;
        return nullptr;
    }
    // Stores under the settings of the last Find.
    Result* Store(const MeasureKey& lookup, const Result& r) {
        MeasureKey key = lookup;
        // Bounded: a long run starts afresh rather than growing without end.
        if (bytes_ > (std::size_t{64} << 20)) Clear();
        key.Shrink();
        bytes_ += key.Size() + sizeof(Entry);
        const uint64_t h = key.Hash();
        auto it = map_.emplace(h, Entry{std::move(key), r});
        return &it->second.result;
    }
    void Clear() {
        map_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        MeasureKey key;
        Result result;
    };
    std::unordered_multimap<uint64_t, Entry> map_;
    std::size_t bytes_ = 0;
    MeasureKey settings_;
};

}  // namespace tsl::place

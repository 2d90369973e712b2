// The input store: what the host describes through the NAdd/NEnd calls,
// kept as plain linked records in input order, exactly as given. Outline
// elements join whichever record is open. Nothing is converted here; the
// run's input preparation closes what is still open, dumps the store as
// input.dat and turns it into engine records.
#pragma once

#include <cstdint>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Records found by values that match within 1e-6 each, without a walk: a
// record is kept in the cell of its values, cells 2e-6 wide, so a match lies
// in one of the at most 2^N cells the query's window touches, and a cell
// holds at most 2^N records that do not match each other. Values beyond
// 1e12 are kept by their exact value (1e-6 is below their resolution).
// Each axis also counts the records per cell number, so that a query looks
// only at cells whose every coordinate is taken: a new value on any axis
// ends the search after a lookup per axis and window end.
template <std::size_t N, class Entry>
class NearIndex {
public:
    using Values = std::array<double, N>;

    void Add(const Values& v, Entry e) {
        const Key k = CellOf(v);
        cells_.emplace(k, e);
        for (std::size_t d = 0; d < N; ++d) ++axes_[d][k[d]];
    }
    void Remove(const Values& v, Entry e) {
        const Key k = CellOf(v);
        auto [from, to] = cells_.equal_range(k);
        for (auto it = from; it != to; ++it)
            if (it->second == e) {
                cells_.erase(it);
                for (std::size_t d = 0; d < N; ++d) {
                    auto a = axes_[d].find(k[d]);
                    if (a != axes_[d].end() && --a->second == 0) axes_[d].erase(a);
                }
                return;
            }
    }
    // Calls `visit` with every record kept in a cell the window of `v`
    // touches; the caller compares the values.
    template <class Visit>
    void Candidates(const Values& v, Visit visit) const {
        // Per axis the cell numbers of the window (two, three where rounding
        // widens it) that hold records.
        std::array<std::array<std::int64_t, 3>, N> taken;
        std::array<int, N> count{};
        for (std::size_t d = 0; d < N; ++d) {
            const std::int64_t lo = Cell(v[d], -1e-6), hi = Cell(v[d], 1e-6);
            for (std::int64_t c = lo; c <= hi && count[d] < 3; ++c)
                if (axes_[d].count(c)) taken[d][count[d]++] = c;
            if (count[d] == 0) return;
        }
        std::array<int, N> at{};
        for (;;) {
            Key k;
            for (std::size_t d = 0; d < N; ++d) k[d] = taken[d][at[d]];
            auto [from, to] = cells_.equal_range(k);
            for (auto it = from; it != to; ++it) visit(it->second);
            std::size_t d = 0;
            while (d < N && at[d] + 1 == count[d]) {
                at[d] = 0;
                ++d;
            }
            if (d == N) break;
            ++at[d];
        }
    }
    void clear() {
        cells_.clear();
        for (auto& a : axes_) a.clear();
    }

private:
    using Key = std::array<std::int64_t, N>;
    struct Hash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = 1469598103934665603ull;
            for (std::int64_t c : k) h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    static std::int64_t Cell(double v, double shift) {
        if (!(std::fabs(v) < 1e12)) {
            std::int64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            return bits;  // beyond +-4.7e18, apart from every cell number
        }
        return static_cast<std::int64_t>(std::floor((v + shift) / 2e-6));
    }
    static Key CellOf(const Values& v) {
        Key k;
        for (std::size_t d = 0; d < N; ++d) k[d] = Cell(v[d], 0);
        return k;
    }
    std::unordered_multimap<Key, Entry, Hash> cells_;
    std::array<std::unordered_map<std::int64_t, std::uint32_t>, N> axes_;
};

struct InputStore {
    StockSheet* stockSheets = nullptr;
    IrStockInput* irStocks = nullptr;
    NestClamp* clamps = nullptr;
    NestTool* tools = nullptr;
    InputPart* parts = nullptr;
    InputCluster* clusters = nullptr;

    IrStockInput* openIrStock = nullptr;
    NestTool* openTool = nullptr;
    InputPart* openPart = nullptr;
    InputCluster* openCluster = nullptr;
    Toolhit* openToolhit = nullptr;
    ProfileSet* openLeadin = nullptr;
    // The element most recently placed; tool-hit blocks attach to it.
    ProfileElement* lastElement = nullptr;

    // Indexes over the lists, so that neither an append nor a duplicate
    // check walks a list (a replay file may hold hundreds of thousands of
    // records): the tail of every list appended to, by the address of its
    // head; the listed parts, irregular stocks and clusters by their names
    // folded to lower case; tools by number; sheets (with their place in the
    // list) by their two sizes and clamps by their five values.
    std::unordered_map<const void*, void*> tails;
    std::unordered_map<std::string, InputPart*> partNames;
    std::unordered_map<std::string, IrStockInput*> irStockNames;
    std::unordered_map<std::string, InputCluster*> clusterNames;
    std::unordered_map<const InputCluster*, int32_t> clusterMembers;  // members added so far
    std::unordered_map<int32_t, NestTool*> toolNumbers;
    NearIndex<2, std::pair<std::size_t, StockSheet*>> sheetsBySize;
    std::size_t sheetsAdded = 0;
    NearIndex<5, NestClamp*> clampsByValues;
};

InputStore& Input();
// Empties the lists and forgets the open records without freeing them (the
// pool is returned as a whole by the engine reset).
void ResetInputStore();
// Closes irregular stock, tool, tool-hit block, lead-in and part, in this
// order (an open cluster stays open and takes no part in the job).
void CloseOpenRecords();

// The input operations. Names longer than 199 characters, more than 750
// angles, a missing angle array, a negative quantity, a number that is not
// finite, or a cluster member count beyond what the job can give are error
// 116 (fatal), raised before the store changes.
void AddStockSheet(int32_t quantity, double ySize, double xSize, int32_t priority, double grain);
void AddIrStockSheet(const char* name, int32_t quantity, int32_t priority, double grain);
void EndIrStockSheet();
void AddClamp(double xmin, double ymin, double xmax, double ymax, double xstk);
void AddTool(int32_t toolNumber);
void EndTool();
void AddPart(const char* name, int32_t quantity, int32_t fillerQuantity, int32_t angleCount,
             const double* angles, int32_t commonCutType, int32_t priority, double grain,
             int32_t mirror);
void EndPart();
void AddCluster(const char* name, int32_t clusterType, int32_t quantity);
void AddPartToCluster(const char* clusterName, const char* partName, int32_t count, double x,
                      double y, double angle);
void EndCluster();
void AddToolhit(int32_t toolNumber);
void AddToolLocation(double x, double y, double angle);
void EndToolhit();
void AddLeadin();
void EndLeadin();
void AddLine(double startX, double startY, double offsetX, double offsetY, int32_t boundaryCode);
void AddArc(double centreX, double centreY, double radius, double startAngle, double sweepAngle,
            int32_t boundaryCode);

inline constexpr int32_t kMaxAngles = 750;  // 8-byte angles in one 6000-byte pool block
// Members one cluster may hold in all: as many as the parts a job may hold.
inline constexpr int32_t kMaxClusterMembers = 1000;

// The text of input.dat.
std::string InputDumpText();
// Writes work directory + "input.dat" (through a temporary); `path` gets the
// path text. False when the file could not be written.
bool WriteInputDump(std::string& path);

}  // namespace tsl

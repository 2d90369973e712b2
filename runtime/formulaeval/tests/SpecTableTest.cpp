// Spec rows and tables: positional keys, wildcards, exact and closest lookups.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/SpecRow.h"
#include "runtime/formulaeval/SpecTable.h"

namespace {

// Owns the values of one query.
class Query {
public:
    // Returns the query itself so calls can be chained. Their order is the argument order: the
    // column name first, then the keys by position. The default name is the one computed values
    // carry.
    Query& Str(const std::string& v, const std::string& name = "temp") { return Add(new RtString(name, v)); }
    Query& Num(double v, const std::string& name = "temp") { return Add(new Double(name, v)); }
    Query& Flt(float v) { return Add(new Float("temp", v)); }
    // The pointers stay valid only as long as the query. A temporary lives to the end of the full
    // expression, so passing its list straight into a lookup works, but keeping the list would
    // not.
    const std::vector<IParam*>& List() const { return m_list; }

private:
    Query& Add(IParam* p) {
        m_owned.emplace_back(p);
        m_list.push_back(p);
        return *this;
    }
    // Holds the ownership, while m_list holds the same pointers in the raw form that the lookups
    // take. Add keeps the two in step.
    std::vector<std::unique_ptr<IParam>> m_owned;
    std::vector<IParam*> m_list;
};

// Lets a missing value fail the test without a crash: the failure is recorded and -1 is returned.
// The cast is unchecked, so the value must be a double.
double Number(const IParam* p) {
    EXPECT_NE(p, nullptr);
    return p ? static_cast<const IDouble*>(p)->GetValue() : -1;
}

// Gives speeds 1.5, 3.0 and 4.5 for keys 1, 2 and 3.
SpecTable KeyedSpeeds() {
    SpecTable table;
    table.SetName("Speeds");
    for (int k = 1; k <= 3; ++k) {
        auto* row = new SpecRow;
        row->AddKeyValue(0, "E", k);
        row->AddValue("Speed", k * 1.5);
        table.AddAndAttachRow(row);
    }
    return table;
}

TEST(SpecTable, ExactKeysAndTheDefault) {
    SpecTable table = KeyedSpeeds();
    EXPECT_EQ(Number(table.QueryValue(Query().Str("Speed").Num(2).List())), 3.0);
    IParam* miss = table.QueryValue(Query().Str("Speed").Num(4).List());
    // A key that matches no row gives the shared default object, not null. Null is left for
    // queries that cannot be answered, such as a matched row lacking the column.
    EXPECT_EQ(miss, SpecTable::s_default);
    EXPECT_EQ(miss->GetName(), "Default");
    EXPECT_EQ(Number(miss), 0.0);
    EXPECT_EQ(table.QueryValue(Query().Str("Speed").Flt(2).List()), SpecTable::s_default)
        << "a double key never equals a float";
    EXPECT_EQ(table.QueryValue(Query().Str("Missing").Num(2).List()), nullptr) << "matched row without the column";
    EXPECT_EQ(table.QueryValue(Query().Num(1).Num(2).List()), nullptr) << "column must be a string";
    EXPECT_EQ(table.QueryValue(Query().Str("Speed").List()), nullptr) << "several rows need keys";
    EXPECT_EQ(table.QueryValue({}), nullptr);
    EXPECT_EQ(table.GetRowCount(), 3u);
}

// A row that can hold a null key, as a derived row may.
class WildRow : public SpecRow {
public:
    using SpecRow::AddKeyValue;
};

TEST(SpecTable, SingleRowAnswersABareColumnAndNullKeysAreWildcards) {
    SpecTable single;
    auto* row = new SpecRow;
    row->AddValue("Only", 7.0);
    single.AddAndAttachRow(row);
    // With a single row there is nothing to choose between, so no keys are needed.
    EXPECT_EQ(Number(single.QueryValue(Query().Str("Only").List())), 7.0);

    SpecTable wild;
    auto* any = new WildRow;
    // The cast selects the overload that takes a ready-made value, which WildRow makes public. The
    // null key sits at position 0.
    any->AddKeyValue(0, static_cast<IParam*>(new NullValue("K")));
    any->AddKeyValue(1, "K2", 2);
    any->AddValue("V", 1.0);
    wild.AddAndAttachRow(any);
    // The text here and the number below both pass the null key, so the second key alone decides:
    // 2 matches and 3 falls back to the default.
    EXPECT_EQ(Number(wild.QueryValue(Query().Str("V").Str("anything").Num(2).List())), 1.0);
    EXPECT_EQ(Number(wild.QueryValue(Query().Str("V").Num(5).Num(2).List())), 1.0);
    EXPECT_EQ(wild.QueryValue(Query().Str("V").Num(5).Num(3).List()), SpecTable::s_default);

    SpecTable empty;
    // A table without rows answers null, unlike a table whose rows all fail to match.
    EXPECT_EQ(empty.QueryValue(Query().Str("V").Num(1).List()), nullptr);
}

// The last argument is the target and the keys before it must match exactly. Among the matching
// rows, the smallest distance wins: for 2.4 the distances are 1.4, 0.4 and 0.6, so key 2 gives 20.
TEST(SpecTable, ClosestValueByTheTargetsName) {
    SpecTable table;
    for (double t : {1.0, 2.0, 3.0}) {
        auto* row = new SpecRow;
        row->AddKeyValue(0, "Kind", "A");
        row->AddKeyValue(1, "Thickness", t);
        row->AddValue("Time", t * 10);
        table.AddAndAttachRow(row);
    }
    EXPECT_EQ(Number(table.QueryClosestValue(Query().Str("Time").Str("A").Num(2.4, "Thickness").List())), 20);
    // 2.5 is exact in binary, so keys 2 and 3 are both exactly 0.5 away and the tie is real.
    EXPECT_EQ(Number(table.QueryClosestValue(Query().Str("Time").Str("A").Num(2.5, "Thickness").List())), 20)
        << "equal distances: the first row wins";
    EXPECT_EQ(table.QueryClosestValue(Query().Str("Time").Str("A").Num(2.4, "temp").List()), SpecTable::s_default)
        << "the target's key is found by the target's name";
    EXPECT_EQ(table.QueryClosestValue(Query().Str("Time").Str("B").Num(2.4, "Thickness").List()), SpecTable::s_default);
    // Even the nearest key, 3, is 1000002 away, beyond the limit.
    EXPECT_EQ(table.QueryClosestValue(Query().Str("Time").Str("A").Num(1000005, "Thickness").List()),
              SpecTable::s_default)
        << "a distance above 999999 never chooses";
    EXPECT_EQ(table.QueryClosestValue(Query().Str("Time").Num(2, "Thickness").List()), SpecTable::s_default)
        << "no keys before the target never match";
    // A text target has no distance to measure, so the answer is null rather than the default.
    EXPECT_EQ(table.QueryClosestValue(Query().Str("Time").Str("A").Str("x").List()), nullptr);
}

TEST(SpecRow, KeysValuesAndDelete) {
    SpecRow row;
    row.AddKeyValue(0, "K1", "a");
    // Skips position 1 on purpose, which leaves a gap between the two keys for the checks below.
    row.AddKeyValue(2, "K3", 3);
    row.AddValue("V", 1.0);
    row.AddValue("V", 2.0);
    EXPECT_EQ(Number(row.QueryValue("V")), 1.0) << "the first value of a name stays";
    // Query searches both values and keys, while QueryKey sees keys only and so does not find "V".
    EXPECT_EQ(row.Query("V"), row.QueryValue("V"));
    EXPECT_EQ(row.QueryKey("V"), nullptr);
    EXPECT_NE(row.Query("K3"), nullptr);

    // Position 1 is an empty slot: a query reaching it does not match.
    Query two;
    two.Str("a").Num(9);
    EXPECT_FALSE(row.MatchByKeys(two.List().begin(), two.List().end()));
    Query one;
    one.Str("a");
    // A query shorter than the key list matches on the positions it covers, so K3 at position 2 is
    // not consulted.
    EXPECT_TRUE(row.MatchByKeys(one.List().begin(), one.List().end()));
    EXPECT_FALSE(row.MatchByKeys(one.List().begin(), one.List().begin())) << "empty range";

    row.AddKeyValue(0, "K1", "b");  // replaces the key at position 0
    Query b;
    b.Str("b");
    EXPECT_TRUE(row.MatchByKeys(b.List().begin(), b.List().end()));

    SpecRow shift;
    shift.AddKeyValue(0, "K1", 1);
    shift.AddKeyValue(1, "K2", 2);
    // Deleting a key closes its position instead of leaving a gap, so later keys move down and
    // queries must shift with them.
    shift.Delete("K1");
    Query k2;
    k2.Num(2);
    EXPECT_TRUE(shift.MatchByKeys(k2.List().begin(), k2.List().end())) << "K2 moved to position 0";
    // Deleting an unknown name has no effect to check; the call just has to return.
    shift.Delete("absent");
}

TEST(SpecRow, CopiesAreDeep) {
    auto original = std::make_unique<SpecRow>();
    original->AddKeyValue(0, "K", 1);
    original->AddValue("V", 4.0);
    SpecRow copy(*original);
    // The original is gone before the copy is read, so shared values would be caught here.
    original.reset();
    EXPECT_EQ(Number(copy.QueryValue("V")), 4.0);
    EXPECT_NE(copy.QueryKey("K"), nullptr);

    SpecTable table = KeyedSpeeds();
    SpecTable tableCopy(table);
    // Replaces the source's rows with none. The copy must still find key 3 and give 3 * 1.5, which
    // is 4.5.
    table = SpecTable();
    EXPECT_EQ(Number(tableCopy.QueryValue(Query().Str("Speed").Num(3).List())), 4.5);
}

}  // namespace

// Value classes, the factory and the receiver-decides comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/SpecTable.h"

namespace {

// Checks the value classes through the factory: copying, type numbers, range fields and
// comparison. The factory returns raw pointers, so Own takes them into a unique_ptr to the common
// base, and C then views such a value as an IComparable. In the comparison tests the object on the
// left does the comparing, so swapping the two sides can change the answer.
template <class T>
std::unique_ptr<IParam> Own(T* p) {
    return std::unique_ptr<IParam>(p);
}

// The result is borrowed and valid only while the unique_ptr lives. The cast gives null for a
// value that is not comparable.
const IComparable* C(const std::unique_ptr<IParam>& p) { return dynamic_cast<const IComparable*>(p.get()); }

TEST(ParamValues, CloneIsIndependentAndKeepsName) {
    IDouble* original = ParameterFactory::NewDouble("temp", 1.5);
    std::unique_ptr<IParam> copy(original->Clone());
    // Deleted before the copy is read, so a clone that still leaned on its original would show up
    // here.
    delete original;
    ASSERT_EQ(copy->GetType(), PARAM_DOUBLE);
    EXPECT_EQ(copy->GetName(), "temp");
    EXPECT_EQ(static_cast<IDouble*>(copy.get())->GetValue(), 1.5);
}

// Clone answers null for these two types, so code that clones arbitrary values must be ready for a
// null result.
TEST(ParamValues, TablesAndFormulasAreNeverCopied) {
    auto formula = Own(ParameterFactory::NewExpression("F", "1+1"));
    SpecTable table;
    EXPECT_EQ(formula->Clone(), nullptr);
    EXPECT_EQ(table.Clone(), nullptr);
}

// Uses plain numbers instead of the PARAM_ constants, so reordering or inserting an enum entry
// fails here even though the code still compiles.
TEST(ParamValues, TypeNumbersAreFixed) {
    EXPECT_EQ(Own(ParameterFactory::NewFloat("a", 1))->GetType(), 0);
    EXPECT_EQ(Own(ParameterFactory::NewDouble("a", 1))->GetType(), 1);
    EXPECT_EQ(Own(ParameterFactory::NewBOOL("a", true))->GetType(), 2);
    EXPECT_EQ(Own(ParameterFactory::NewString("a", "x"))->GetType(), 3);
    EXPECT_EQ(SpecTable().GetType(), 4);
    EXPECT_EQ(Own(ParameterFactory::NewExpression("a", ""))->GetType(), 5);
    EXPECT_EQ(Own(ParameterFactory::NewNull("a"))->GetType(), 6);
    EXPECT_EQ(Own(ParameterFactory::NewRange("a", true, 1, 2, false))->GetType(), 7);
}

TEST(ParamValues, RangeReportsItsFieldsInOrder) {
    auto range = Own(ParameterFactory::NewRange("r", true, 1.0, 2.0, false));
    // Each start value differs from the expected one, so an output that GetRange leaves unwritten
    // fails its check.
    bool includeLow = false, includeHigh = true;
    double low = 0, high = 0;
    static_cast<IDoubleRange*>(range.get())->GetRange(includeLow, low, high, includeHigh);
    EXPECT_TRUE(includeLow);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 2.0);
    EXPECT_FALSE(includeHigh);
}

TEST(ParamValues, ComparisonIsDecidedByTheReceiverAndItsClass) {
    auto d2 = Own(ParameterFactory::NewDouble("a", 2.0));
    auto f2 = Own(ParameterFactory::NewFloat("b", 2.0f));
    auto d3 = Own(ParameterFactory::NewDouble("c", 3.0));
    auto null = Own(ParameterFactory::NewNull("n"));
    auto text = Own(ParameterFactory::NewString("s", "2"));
    auto yes = Own(ParameterFactory::NewBOOL("t", true));
    auto no = Own(ParameterFactory::NewBOOL("f", false));
    auto nan = Own(ParameterFactory::NewDouble("nan", std::nan("")));

    // Equal numbers of different classes are unequal in both directions: 2.0 as a double does not
    // match 2.0f.
    EXPECT_FALSE(C(d2)->IsEqual(C(f2)));
    EXPECT_FALSE(C(f2)->IsEqual(C(d2)));
    EXPECT_TRUE(C(d3)->IsGreater(C(d2)));
    EXPECT_FALSE(C(d2)->IsGreater(C(d3)));
    EXPECT_FALSE(C(d2)->IsEqual(C(text)));
    EXPECT_FALSE(C(nan)->IsEqual(C(nan)));

    // A null receiver equals whatever it is given here, which is what lets a null key act as a
    // wildcard in table rows. As an argument, null equals no double, so the relation is not
    // symmetric.
    EXPECT_TRUE(C(null)->IsEqual(C(d2)));
    EXPECT_TRUE(C(null)->IsEqual(C(text)));
    EXPECT_TRUE(C(null)->IsEqual(C(null)));
    EXPECT_FALSE(C(null)->IsGreater(C(d2)));
    EXPECT_FALSE(C(d2)->IsEqual(C(null)));
    EXPECT_FALSE(C(d2)->IsGreater(C(null)));

    // True ranks above false, and the comparison is strict, so true is not greater than itself.
    EXPECT_TRUE(C(yes)->IsGreater(C(no)));
    EXPECT_FALSE(C(no)->IsGreater(C(yes)));
    EXPECT_FALSE(C(yes)->IsGreater(C(yes)));
}

TEST(ParamValues, StringsCompareByUnsignedBytes) {
    auto b = Own(ParameterFactory::NewString("1", "B"));
    auto ab = Own(ParameterFactory::NewString("2", "AB"));
    auto abc = Own(ParameterFactory::NewString("3", "ABC"));
    auto lower = Own(ParameterFactory::NewString("4", "ab"));
    // Byte 0xE9 is 233 unsigned but -23 as a signed char. Only the unsigned reading puts it above
    // "ab", whose first byte is 97.
    auto high = Own(ParameterFactory::NewString("5", "\xE9"));
    // The first differing byte decides, not the length: 66 for "B" beats 65 for "A". Length counts
    // only when one text is a prefix of the other, as with "AB" and "ABC".
    EXPECT_TRUE(C(b)->IsGreater(C(ab)));
    EXPECT_FALSE(C(ab)->IsGreater(C(abc)));
    EXPECT_TRUE(C(abc)->IsGreater(C(ab)));
    EXPECT_FALSE(C(lower)->IsEqual(C(ab)));
    EXPECT_TRUE(C(high)->IsGreater(C(lower)));
}

TEST(ParamValues, StringSetValueReplacesTheText) {
    auto s = Own(ParameterFactory::NewString("s", "old"));
    static_cast<IString*>(s.get())->SetValue("new");
    EXPECT_EQ(static_cast<IString*>(s.get())->GetValue(), "new");
}

}  // namespace

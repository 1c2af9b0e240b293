/*
 * Checks the product of two affine matrices and the mapping of a point through one, on hand-worked
 * cases. The constants feed the tests, Product turns the out-parameter call into a value, and
 * ExpectXForm compares the six components. The expectations rest on one convention: the left
 * operand of a product acts first, and a point is mapped as a row vector.
 */
#include "pdf/graphics/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pdf;

namespace {

const TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};
const TPDFXForm kTranslate{1, 0, 0, 1, 10, 0};
const TPDFXForm kScale{2, 0, 0, 2, 0, 0};
// Every component distinct and non-trivial, so a swapped term shows.
const TPDFXForm kSkewA{1.5, -0.25, 0.75, 2, 3, -4};
const TPDFXForm kSkewB{-0.5, 1.25, 2.5, 0.125, -7, 11};

void ExpectXForm(const TPDFXForm& Expected, const TPDFXForm& Actual) {
  EXPECT_DOUBLE_EQ(Expected.eM11, Actual.eM11);
  EXPECT_DOUBLE_EQ(Expected.eM12, Actual.eM12);
  EXPECT_DOUBLE_EQ(Expected.eM21, Actual.eM21);
  EXPECT_DOUBLE_EQ(Expected.eM22, Actual.eM22);
  EXPECT_DOUBLE_EQ(Expected.eDx, Actual.eDx);
  EXPECT_DOUBLE_EQ(Expected.eDy, Actual.eDy);
}

TPDFXForm Product(const TPDFXForm& A, const TPDFXForm& B) {
  TPDFXForm r;
  MultiplyXForm(r, A, B);
  return r;
}

}  // namespace

TEST(MultiplyXForm, ProductsApplyTheLeftOperandFirst) {
  struct Case {
    TPDFXForm A, B, Expected;
  };
  // For the move followed by the scale, eDx is 10 * 2 + 0 * 0 + 0 = 20, while the other order
  // leaves it at 10, so exchanged operands fail here.
  const Case cases[] = {
      {kIdentity, kSkewA, kSkewA},
      {kSkewA, kIdentity, kSkewA},
      {kTranslate, kScale, {2, 0, 0, 2, 20, 0}},  // moved, then scaled: the shift doubles
      {kScale, kTranslate, {2, 0, 0, 2, 10, 0}},
      {kSkewA,
       kSkewB,
       {1.5 * -0.5 + -0.25 * 2.5, 1.5 * 1.25 + -0.25 * 0.125, 0.75 * -0.5 + 2 * 2.5, 0.75 * 1.25 + 2 * 0.125,
        3 * -0.5 + -4 * 2.5 - 7, 3 * 1.25 + -4 * 0.125 + 11}},
  };
  for (const Case& c : cases) ExpectXForm(c.Expected, Product(c.A, c.B));
}

TEST(MultiplyXForm, TransformingByTheProductEqualsTransformingInTurn) {
  const TPDFXForm ab = Product(kSkewA, kSkewB);
  for (const TPDFDoublePoint p : {TPDFDoublePoint{0, 0}, TPDFDoublePoint{1, 0}, TPDFDoublePoint{-3.5, 8.25}}) {
    const TPDFDoublePoint direct = TransformPoint(ab, p);
    // The origin goes to (3, -4) through kSkewA, and kSkewB then gives X = 3 * -0.5 + -4 * 2.5 - 7
    // = -18.5, which must equal eDx of the product.
    const TPDFDoublePoint inTurn = TransformPoint(kSkewB, TransformPoint(kSkewA, p));
    EXPECT_DOUBLE_EQ(inTurn.X, direct.X);
    EXPECT_DOUBLE_EQ(inTurn.Y, direct.Y);
  }
}

// Storing components straight into an aliased result would overwrite terms that later components
// still need, so the expected values come from a product built in separate storage.
TEST(MultiplyXForm, ResultMayBeEitherOperand) {
  const TPDFXForm expected = Product(kSkewA, kSkewB);
  TPDFXForm a = kSkewA;
  MultiplyXForm(a, a, kSkewB);
  ExpectXForm(expected, a);

  TPDFXForm b = kSkewB;
  MultiplyXForm(b, kSkewA, b);
  ExpectXForm(expected, b);

  TPDFXForm both = kSkewA;
  MultiplyXForm(both, both, both);
  ExpectXForm(Product(kSkewA, kSkewA), both);
}

TEST(TransformPoint, QuarterTurnWithTranslation) {
  const TPDFDoublePoint p{1, 1};
  // X is 0 * 1 + -1 * 1 + 5 = 4 and Y is 1 * 1 + 0 * 1 + 5 = 6.
  const TPDFDoublePoint r = TransformPoint({0, 1, -1, 0, 5, 5}, p);
  EXPECT_DOUBLE_EQ(4, r.X);
  EXPECT_DOUBLE_EQ(6, r.Y);
  EXPECT_EQ(1, p.X);  // the argument is left alone
}

TEST(TransformPoint, SingularMatrixCollapsesOntoItsTranslation) {
  const TPDFXForm flat{0, 0, 0, 0, 7, -3};
  for (const TPDFDoublePoint p : {TPDFDoublePoint{0, 0}, TPDFDoublePoint{1e300, -2}, TPDFDoublePoint{-5, 9}}) {
    const TPDFDoublePoint r = TransformPoint(flat, p);
    EXPECT_EQ(7, r.X);
    EXPECT_EQ(-3, r.Y);
  }
  // A product with a singular matrix stays finite.
  const TPDFXForm r = Product(kSkewA, flat);
  EXPECT_TRUE(std::isfinite(r.eM11) && std::isfinite(r.eDx) && std::isfinite(r.eDy));
}

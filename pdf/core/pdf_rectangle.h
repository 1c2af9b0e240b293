// A four-number view over an array such as /MediaBox, normalised so that
// the lower-left corner comes first. Not a PDF object.
#pragma once

#include "pdf/core/pdf_objects.h"

namespace pdf {

enum class TPDFDimension { pdLeft, pdTop, pdWidth, pdHeight, pdRight, pdBottom };

class TPDFRectangle {
 public:
  // The array qualifies with exactly four numbers; the view swaps its own
  // references when a pair is reversed, the array keeps its order.
  explicit TPDFRectangle(TPDFArray* AArray);

  bool IsRectangle() const { return FArray != nullptr; }
  double GetDimension(TPDFDimension Dimension) const;

  // Every accessor of a view over an array that does not qualify gives 0, and its setters do nothing.
  double Left() const { return ValueOf(FLLX); }
  double Bottom() const { return ValueOf(FLLY); }
  double Right() const { return ValueOf(FURX); }
  double Top() const { return ValueOf(FURY); }
  double Width() const { return Right() - Left(); }
  double Height() const { return Top() - Bottom(); }
  // The setters write into the array's number objects.
  void SetLeft(double Value) { SetValue(FLLX, Value); }
  void SetBottom(double Value) { SetValue(FLLY, Value); }
  void SetRight(double Value) { SetValue(FURX, Value); }
  void SetTop(double Value) { SetValue(FURY, Value); }

 private:
  static double ValueOf(const TPDFNumeric* N) { return N != nullptr ? N->AsDouble() : 0; }
  static void SetValue(TPDFNumeric* N, double Value) {
    if (N != nullptr) N->SetTo(Value);
  }

  TPDFArray* FArray = nullptr;
  TPDFNumeric* FLLX = nullptr;
  TPDFNumeric* FLLY = nullptr;
  TPDFNumeric* FURX = nullptr;
  TPDFNumeric* FURY = nullptr;
};

}  // namespace pdf

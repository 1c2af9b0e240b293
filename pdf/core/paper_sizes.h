// The named paper sizes of the page-size operations, in millimetres.
#pragma once

#include <array>
#include <string_view>

namespace pdf {

struct TPaperSize {
  std::string_view Name;
  double Width;
  double Height;
};

// LETTER, LEGAL, STATEMENT, TABLOID, LEDGER, EXECUTIVE, FOLIO, A0-A10 (ISO),
// B0-B10 (JIS), ISOB0-ISOB10, C0-C7, DL, in this order.
extern const std::array<TPaperSize, 49> PaperSizes;

}  // namespace pdf

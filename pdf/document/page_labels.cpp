#include "pdf/document/page_labels.h"

#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"
#include "pdf/document/number_tree.h"

namespace pdf {

namespace {

std::u16string DecimalText(int64_t N) {
  const std::string digits = std::to_string(N);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string LowerCase(std::u16string Text) {
  for (char16_t& c : Text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return Text;
}

// The number of a range's style; an unknown style gives no text (and false).
bool FormatNumber(const std::string& Style, int64_t N, std::u16string& Text) {
  if (Style == "D") {
    Text = DecimalText(N);
  } else if (Style == "R" || Style == "r") {
    Text = FormatRomanNumber(N);
  } else if (Style == "A" || Style == "a") {
    Text = FormatLetterLabel(N);
  } else {
    return false;
  }
  if (Style == "r" || Style == "a") Text = LowerCase(Text);
  return true;
}

// The label a range dictionary gives the page Offset pages after its start;
// false when its style is one the labels do not know.
bool RangeLabel(TPDFDictionary* Range, int64_t Offset, std::u16string& Label) {
  const TPDFName* style = NameOf(Range->FindValueByKeyName("S", false));
  const TPDFString* prefix = StringOf(Range->FindValueByKeyName("P", false));
  const TPDFNumeric* start = NumericOf(Range->FindValueByKeyName("St", false));
  const std::u16string prefixText = prefix != nullptr ? prefix->AsTextString() : std::u16string();
  if (style == nullptr) {
    Label = prefixText;
    return true;
  }
  std::u16string number;
  if (!FormatNumber(style->Name(), (start != nullptr ? start->AsInteger() : 1) + Offset, number)) return false;
  Label = prefixText + number;
  return true;
}

}  // namespace

std::u16string FormatLetterLabel(int64_t N) {
  if (N < 1) return {};
  if (N > MaxLetterLabelNumber) return DecimalText(N);
  const auto letter = static_cast<char16_t>(u'A' + (N - 1) % 26);
  return std::u16string(static_cast<size_t>((N - 1) / 26 + 1), letter);
}

std::u16string FormatRomanDigits(int32_t Digit, char16_t One, char16_t Five, char16_t Ten) {
  switch (Digit) {
    case 1: return {One};
    case 2: return {One, One};
    case 3: return {One, One, One};
    case 4: return {One, Five};
    case 5: return {Five};
    case 6: return {Five, One};
    case 7: return {Five, One, One};
    case 8: return {Five, One, One, One};
    case 9: return {One, Ten};
    default: return {};
  }
}

std::u16string FormatRomanNumber(int64_t N) {
  if (N < 1) return {};
  if (N > MaxLetterLabelNumber) return DecimalText(N);
  std::u16string text(static_cast<size_t>(N / 1000), u'M');
  text += FormatRomanDigits(static_cast<int32_t>(N / 100 % 10), u'C', u'D', u'M');
  text += FormatRomanDigits(static_cast<int32_t>(N / 10 % 10), u'X', u'L', u'C');
  text += FormatRomanDigits(static_cast<int32_t>(N % 10), u'I', u'V', u'X');
  return text;
}

std::u16string GetPageLabel(TPDFDocument& Doc, int32_t Page) {
  TPDFDictionary* labels = DictionaryOf(Doc.RootDict()->FindValueByKeyName("PageLabels", true));
  if (labels == nullptr) return DecimalText(Page);
  const TPDFNumTreeList& ranges = Doc.PageLabelRanges(labels);
  const int64_t index = static_cast<int64_t>(Page) - 1;
  // The last range in tree order that starts at or before the page and gives
  // a label decides; searched from the end, only that one is formatted.
  std::u16string label;
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    if (range->Num > index) continue;
    TPDFDictionary* dict = DictionaryOf(Resolved(range->Obj));
    if (dict != nullptr && RangeLabel(dict, index - range->Num, label)) return label;
  }
  return {};
}

}  // namespace pdf

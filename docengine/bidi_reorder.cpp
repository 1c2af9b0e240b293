#include "docengine/bidi_reorder.h"

#include <cstddef>
#include <vector>

namespace de {

namespace {

// The number and time formats the reordering reads: those of the program's
// fixed locale, so that the visual order does not depend on the machine.
constexpr char16_t kThousandSeparator = u',';
constexpr char16_t kDecimalSeparator = u'.';
constexpr char16_t kTimeSeparator = u':';
constexpr char16_t kDateSeparator = u'/';
constexpr char16_t kCurrency = u'$';

enum class TCharClass { None, Digit, Neutral, RightToLeft, LeftToRight };

TCharClass ClassOf(char16_t C) {
  if (IsDigitChar(C)) return TCharClass::Digit;
  if (IsPunctuationChar(C)) return TCharClass::Neutral;
  if (IsRightToLeftChar(C)) return TCharClass::RightToLeft;
  return TCharClass::LeftToRight;
}

char16_t Mirrored(char16_t C) {
  switch (C) {
    case u'(': return u')';
    case u')': return u'(';
    case u'<': return u'>';
    case u'>': return u'<';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return C;
  }
}

// A separator that continues a number: a thousand, decimal, time or date
// separator or a dollar sign before a digit, or a percent sign after it.
bool ContinuesNumber(const std::u16string& Text, size_t I) {
  const char16_t c = Text[I];
  if (c == u'%') return true;
  const bool separator = c == kThousandSeparator || c == kDecimalSeparator || c == kTimeSeparator ||
                         c == kDateSeparator || c == u'$';
  return separator && I + 1 < Text.size() && IsDigitChar(Text[I + 1]);
}

std::u16string Reversed(const std::u16string& Text) { return std::u16string(Text.rbegin(), Text.rend()); }

// The working values of one reordering. The visual pieces before the
// insertion point are final and joined in Done; right-to-left pieces are
// inserted at that point, each left of the one before it, so they are kept in
// Inserted in reverse. Left-to-right text collects in LTR and is appended,
// which moves the insertion point to the end. Every step is linear, so no
// text makes the reordering slow.
class TReorder {
 public:
  explicit TReorder(const std::u16string& Text) : FText(Text) {}

  std::u16string Run() {
    for (size_t i = 0; i < FText.size(); ++i) Take(i);
    Finish();
    JoinInserted();
    return FDone;
  }

 private:
  bool LTRContext() const { return !FLTR.empty() || FSegments == 0; }
  // Text that waits in PEND is logically before what joins LTR now.
  void AppendToLTR() {
    FLTR += FPend + FRun;
    FPend.clear();
  }
  void JoinInserted() {
    for (auto it = FInserted.rbegin(); it != FInserted.rend(); ++it) FDone += *it;
    FInserted.clear();
  }
  // A last segment: after it, right-to-left pieces go at the end.
  void Append(const std::u16string& Segment) {
    JoinInserted();
    FDone += Segment;
    ++FSegments;
  }
  void FlushLTR() {
    AppendToLTR();
    Append(FLTR);
    FLTR.clear();
  }
  void Insert(const std::u16string& Segment) {
    FInserted.push_back(Segment);
    ++FSegments;
  }
  void InsertPend() {
    Insert(FPend + FRun);
    FPend.clear();
  }

  void Take(size_t I) {
    char16_t c = FText[I];
    const TCharClass charClass = ClassOf(c);
    if (charClass != FState) {
      if (Settle(charClass, I)) return;
      FRun.clear();
      FState = charClass;
    }
    if (charClass == TCharClass::Neutral) {
      if (FSegments != 0 && I + 1 < FText.size()) c = Mirrored(c);
      if (c == kCurrency && !LTRContext()) {
        FPend += c;
        return;
      }
    }
    // A right-to-left run is collected in logical order and reversed when settled.
    FRun += c;
  }

  // Settles the run of the state being left for a character of class Next at
  // I; true when that character was taken into a number that goes on.
  bool Settle(TCharClass Next, size_t I) {
    switch (FState) {
      case TCharClass::None: break;
      case TCharClass::Digit: return SettleDigits(Next, I);
      case TCharClass::Neutral:
        if (Next == TCharClass::Digit && !LTRContext()) {
          Insert(FRun);
        } else if (Next == TCharClass::RightToLeft && !LTRContext()) {
          Insert(Reversed(FRun));
        } else if (Next == TCharClass::RightToLeft) {
          FlushLTR();
        } else {
          AppendToLTR();
        }
        break;
      case TCharClass::RightToLeft: Insert(Reversed(FRun)); break;
      case TCharClass::LeftToRight:
        if (Next == TCharClass::RightToLeft) {
          FlushLTR();
        } else {
          AppendToLTR();
        }
        break;
    }
    return false;
  }

  bool SettleDigits(TCharClass Next, size_t I) {
    if (Next == TCharClass::RightToLeft && LTRContext()) {
      FlushLTR();
    } else if (LTRContext()) {
      AppendToLTR();
    } else if (Next == TCharClass::Neutral && ContinuesNumber(FText, I)) {
      // The number goes on after its separator: it is kept whole in PEND.
      FPend += FRun + FText[I];
      FRun.clear();
      return true;
    } else {
      InsertPend();
    }
    return false;
  }

  void Finish() {
    if (!FRun.empty()) {
      switch (FState) {
        case TCharClass::Digit:
          if (LTRContext()) {
            FlushLTR();
          } else {
            InsertPend();
          }
          break;
        case TCharClass::Neutral:
          if (LTRContext()) {
            FlushLTR();
          } else {
            Append(FRun);
          }
          break;
        case TCharClass::RightToLeft: Insert(Reversed(FRun)); break;
        case TCharClass::LeftToRight: FlushLTR(); break;
        case TCharClass::None: break;
      }
      FRun.clear();
    }
    // Nothing collected is ever lost: pending text and left-to-right text
    // that no later run settled end the line.
    if (!FPend.empty()) InsertPend();
    if (!FLTR.empty()) FlushLTR();
  }

  const std::u16string& FText;
  std::u16string FRun;
  std::u16string FLTR;
  std::u16string FPend;
  std::u16string FDone;
  std::vector<std::u16string> FInserted;
  size_t FSegments = 0;
  TCharClass FState = TCharClass::None;
};

}  // namespace

bool IsRightToLeftChar(char16_t C) {
  return (C >= 0x0590 && C <= 0x06FF) || (C >= 0xFB1E && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF);
}

bool IsDigitChar(char16_t C) { return C >= u'0' && C <= u'9'; }

bool IsPunctuationChar(char16_t C) {
  return (C >= 32 && C <= 47) || (C >= 58 && C <= 64) || (C >= 91 && C <= 96) || (C >= 123 && C <= 126);
}

std::u16string ReorderBiDiText(const std::u16string& Text) { return TReorder(Text).Run(); }

}  // namespace de

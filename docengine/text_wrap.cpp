#include "docengine/text_wrap.h"

#include "platform/runtime/checked_number.h"

#include <cmath>
#include <cstdint>

namespace de {

namespace {

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }

// One word of the text: its characters (the ending blank included) and
// whether a line break follows it.
struct Word {
  std::u16string Text;
  bool BreakAfter = false;
};

// The word starting at At; At moves past it, and past the LF of a CR LF pair.
Word NextWord(const std::u16string& Text, size_t& At) {
  size_t end = At;
  while (end < Text.size() && Text[end] != u' ' && Text[end] != u'\0' && Text[end] != u'\r' && Text[end] != u'\n') {
    ++end;
  }
  Word w;
  if (end == Text.size()) {
    w.Text = Text.substr(At);
    At = end;
  } else if (Text[end] == u' ' || Text[end] == u'\0') {
    w.Text = Text.substr(At, end + 1 - At);
    At = end + 1;
  } else {
    w.Text = Text.substr(At, end - At);
    w.BreakAfter = true;
    At = end + 1;
    if (Text[end] == u'\r' && At < Text.size() && Text[At] == u'\n') ++At;
  }
  return w;
}

class LineBuilder {
 public:
  LineBuilder(TWideStrings& Lines, double Width, double FirstWidth, const TdeTextWidth& TextWidth)
      : Lines_(Lines), Width_(Width), TextWidth_(TextWidth) {
    Room_ = Lines_.Count() <= 1 ? FirstWidth : Width;
    if (Lines_.Count() > 0) Room_ -= TextWidth_(Last());
  }

  // False when the word cannot be placed at all and the text must stop.
  bool Place(const std::u16string& Text) {
    double w = TextWidth_(Text);
    if (w == 0) return true;
    if (w <= Room_) {
      AppendToLast(Text);
      Room_ -= w;
      return true;
    }
    if (w <= Width_) {
      StartLine(Text, w);
      return true;
    }
    return Break(Text);
  }

  void LineBreak() {
    AppendToLast(u"\r\n");
    Lines_.Add(u"");
    Room_ = Width_;
  }

 private:
  std::u16string Last() const { return Lines_.Strings(Lines_.Count() - 1); }

  // Adds to the last line, the first one when there is none yet.
  void AppendToLast(const std::u16string& Text) {
    if (Lines_.Count() == 0) {
      Lines_.Add(Text);
    } else {
      Lines_.SetStrings(Lines_.Count() - 1, Last() + Text);
    }
  }

  // A line left empty by a line break takes the text, so that a long word
  // after a break does not leave a blank line behind it.
  void StartLine(const std::u16string& Text, double W) {
    if (Lines_.Count() > 0 && Last().empty()) {
      Lines_.SetStrings(Lines_.Count() - 1, Text);
    } else {
      Lines_.Add(Text);
    }
    Room_ = Width_ - W;
  }

  // The longest leading piece of Text not wider than a line, by halving; 0
  // when not even one character fits. A surrogate pair is never split.
  size_t FittingLength(const std::u16string& Text) const {
    size_t low = 0, high = Text.size();
    while (low < high) {
      size_t mid = low + (high - low + 1) / 2;
      if (TextWidth_(Text.substr(0, mid)) <= Width_) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    if (low > 0 && low < Text.size() && IsHighSurrogate(Text[low - 1])) --low;
    return low;
  }

  bool Break(std::u16string Rest) {
    double restWidth = TextWidth_(Rest);
    while (restWidth > Width_) {
      size_t fit = FittingLength(Rest);
      if (fit == 0) return false;
      StartLine(Rest.substr(0, fit), 0);
      Rest.erase(0, fit);
      restWidth = TextWidth_(Rest);
    }
    StartLine(Rest, restWidth);
    return true;
  }

  TWideStrings& Lines_;
  double Width_;
  const TdeTextWidth& TextWidth_;
  double Room_ = 0;
};

}  // namespace

int32_t WrapTextLines(const std::u16string& Text, TWideStrings& Lines, double Width, double FirstWidth, bool AutoAdjust,
                      double PenWidth, const TdeTextWidth& TextWidth) {
  int32_t result = 0;
  if (AutoAdjust) {
    Lines.Clear();
    Lines.Add(Text);
    result = platform::RoundSaturated(TextWidth(Text + u" ") + 2 * PenWidth);
  } else {
    result = platform::RoundSaturated(Width);
    if (Width <= 0) return result;
    LineBuilder builder(Lines, Width, FirstWidth, TextWidth);
    for (size_t at = 0; at < Text.size();) {
      Word w = NextWord(Text, at);
      if (!builder.Place(w.Text)) break;
      if (w.BreakAfter) builder.LineBreak();
    }
  }
  if (Lines.Count() > 0 && Lines.Strings(Lines.Count() - 1).empty()) Lines.Delete(Lines.Count() - 1);
  return result;
}

}  // namespace de

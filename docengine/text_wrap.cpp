#include "docengine/text_wrap.h"

#include <cmath>
#include <cstdint>

namespace de {

namespace {

int32_t RoundPixels(double Value) {
  if (!(std::fabs(Value) < 2147483647.0)) return Value > 0 ? INT32_MAX : (Value < 0 ? INT32_MIN : 0);
  return static_cast<int32_t>(std::nearbyint(Value));
}

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }

// One word of the text: its characters (the ending blank included) and
// whether a line break follows it.
struct Word {
  std::u16string Text;
  bool BreakAfter = false;
};

// The word starting at At; At moves past it, and past the LF of a CR LF pair.
Word NextWord(const std::u16string& Text, size_t& At) {
  size_t End = At;
  while (End < Text.size() && Text[End] != u' ' && Text[End] != u'\0' && Text[End] != u'\r' &&
         Text[End] != u'\n') {
    ++End;
  }
  Word W;
  if (End == Text.size()) {
    W.Text = Text.substr(At);
    At = End;
  } else if (Text[End] == u' ' || Text[End] == u'\0') {
    W.Text = Text.substr(At, End + 1 - At);
    At = End + 1;
  } else {
    W.Text = Text.substr(At, End - At);
    W.BreakAfter = true;
    At = End + 1;
    if (Text[End] == u'\r' && At < Text.size() && Text[At] == u'\n') ++At;
  }
  return W;
}

class LineBuilder {
 public:
  LineBuilder(std::vector<std::u16string>& Lines, double Width, double FirstWidth, const TdeTextWidth& TextWidth)
      : Lines_(Lines), Width_(Width), TextWidth_(TextWidth) {
    Room_ = Lines_.size() <= 1 ? FirstWidth : Width;
    if (!Lines_.empty()) Room_ -= TextWidth_(Lines_.back());
  }

  // False when the word cannot be placed at all and the text must stop.
  bool Place(const std::u16string& Text) {
    double W = TextWidth_(Text);
    if (W == 0) return true;
    if (W <= Room_) {
      if (Lines_.empty()) Lines_.emplace_back();
      Lines_.back() += Text;
      Room_ -= W;
      return true;
    }
    if (W <= Width_) {
      StartLine(Text, W);
      return true;
    }
    return Break(Text);
  }

  void LineBreak() {
    if (Lines_.empty()) Lines_.emplace_back();
    Lines_.back() += u"\r\n";
    Lines_.emplace_back();
    Room_ = Width_;
  }

 private:
  // A line left empty by a line break takes the text, so that a long word
  // after a break does not leave a blank line behind it.
  void StartLine(const std::u16string& Text, double W) {
    if (!Lines_.empty() && Lines_.back().empty()) {
      Lines_.back() = Text;
    } else {
      Lines_.push_back(Text);
    }
    Room_ = Width_ - W;
  }

  // The longest leading piece of Text not wider than a line, by halving; 0
  // when not even one character fits. A surrogate pair is never split.
  size_t FittingLength(const std::u16string& Text) const {
    size_t Low = 0, High = Text.size();
    while (Low < High) {
      size_t Mid = Low + (High - Low + 1) / 2;
      if (TextWidth_(Text.substr(0, Mid)) <= Width_) {
        Low = Mid;
      } else {
        High = Mid - 1;
      }
    }
    if (Low > 0 && Low < Text.size() && IsHighSurrogate(Text[Low - 1])) --Low;
    return Low;
  }

  bool Break(std::u16string Rest) {
    double RestWidth = TextWidth_(Rest);
    while (RestWidth > Width_) {
      size_t Fit = FittingLength(Rest);
      if (Fit == 0) return false;
      StartLine(Rest.substr(0, Fit), 0);
      Rest.erase(0, Fit);
      RestWidth = TextWidth_(Rest);
    }
    StartLine(Rest, RestWidth);
    return true;
  }

  std::vector<std::u16string>& Lines_;
  double Width_;
  const TdeTextWidth& TextWidth_;
  double Room_ = 0;
};

}  // namespace

int32_t WrapTextLines(const std::u16string& Text, std::vector<std::u16string>& Lines, double Width,
                      double FirstWidth, bool AutoAdjust, double PenWidth, const TdeTextWidth& TextWidth) {
  int32_t Result = 0;
  if (AutoAdjust) {
    Lines.assign(1, Text);
    Result = RoundPixels(TextWidth(Text + u" ") + 2 * PenWidth);
  } else {
    Result = RoundPixels(Width);
    if (Width <= 0) return Result;
    LineBuilder Builder(Lines, Width, FirstWidth, TextWidth);
    for (size_t At = 0; At < Text.size();) {
      Word W = NextWord(Text, At);
      if (!Builder.Place(W.Text)) break;
      if (W.BreakAfter) Builder.LineBreak();
    }
  }
  if (!Lines.empty() && Lines.back().empty()) Lines.pop_back();
  return Result;
}

}  // namespace de

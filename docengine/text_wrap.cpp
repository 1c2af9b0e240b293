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
  LineBuilder(TWideStrings& Lines, double Width, double FirstWidth, const TdeTextWidth& TextWidth)
      : Lines_(Lines), Width_(Width), TextWidth_(TextWidth) {
    Room_ = Lines_.Count() <= 1 ? FirstWidth : Width;
    if (Lines_.Count() > 0) Room_ -= TextWidth_(Last());
  }

  // False when the word cannot be placed at all and the text must stop.
  bool Place(const std::u16string& Text) {
    double W = TextWidth_(Text);
    if (W == 0) return true;
    if (W <= Room_) {
      AppendToLast(Text);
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

  TWideStrings& Lines_;
  double Width_;
  const TdeTextWidth& TextWidth_;
  double Room_ = 0;
};

}  // namespace

int32_t WrapTextLines(const std::u16string& Text, TWideStrings& Lines, double Width,
                      double FirstWidth, bool AutoAdjust, double PenWidth, const TdeTextWidth& TextWidth) {
  int32_t Result = 0;
  if (AutoAdjust) {
    Lines.Clear();
    Lines.Add(Text);
    Result = platform::RoundSaturated(TextWidth(Text + u" ") + 2 * PenWidth);
  } else {
    Result = platform::RoundSaturated(Width);
    if (Width <= 0) return Result;
    LineBuilder Builder(Lines, Width, FirstWidth, TextWidth);
    for (size_t At = 0; At < Text.size();) {
      Word W = NextWord(Text, At);
      if (!Builder.Place(W.Text)) break;
      if (W.BreakAfter) Builder.LineBreak();
    }
  }
  if (Lines.Count() > 0 && Lines.Strings(Lines.Count() - 1).empty()) Lines.Delete(Lines.Count() - 1);
  return Result;
}

}  // namespace de

// The rich-edit control: rich text loaded from a file or a stream, laid out
// paragraph by paragraph by Qt's text layout in screen pixels, and drawn a
// page at a time into a rectangle of a device. What is drawn on a metafile canvas's
// context is recorded as text records (font, size, style, colour, position
// of each stretch of a line), which is how the document engine turns it into
// text of its pages.
//
// Character positions count each paragraph break as one character. The
// layout needs an application object of Qt's GUI part for its fonts: when the
// process has none, the first control makes one on the "offscreen" platform,
// which needs no display, and keeps it for the life of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/drawing/gdi.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace platform {

class TRichEdit {
 public:
  // Null when no text layout can run in this process (the process has an
  // application object without the GUI part, or Qt lacks the platform that
  // needs no display).
  static std::unique_ptr<TRichEdit> Create();
  ~TRichEdit();
  TRichEdit(const TRichEdit&) = delete;
  TRichEdit& operator=(const TRichEdit&) = delete;

  // Replace the text with the rich text (RTF, or plain text in code page
  // 1252) of the whole stream, read from its beginning, or of the file.
  // False, with the text left as it was, when the source cannot be read or is
  // larger than any rich text the control takes.
  bool LoadFromStream(TStream& Stream);
  bool LoadFromFile(const std::u16string& FileName);
  // Replaces the text with the rich text in Bytes.
  void Load(const std::string& Bytes);

  // Characters of the text, each paragraph break counted as two (a carriage
  // return and a line feed), and the number of paragraphs.
  int32_t TextLength() const;
  int32_t LineCount() const;
  // The control's own colour, behind its text where the control shows
  // itself; drawing on a device leaves the background to the caller.
  void SetBackgroundColor(TColor Color) { FBackgroundColor = Color; }
  TColor BackgroundColor() const { return FBackgroundColor; }

  // Lays the characters from First up to Last (exclusive; -1 or beyond the
  // text: to its end) out in the width of Rect (twips of Device, at the
  // screen's resolution) and draws the lines that fit its height; a page
  // always takes at least one line. The result is the position of the first
  // character that did not fit, or -1 when the range was drawn to its end.
  // A rectangle without area draws nothing and gives First. A device that
  // does not record (a bitmap's canvas) is measured, not drawn on.
  int32_t FormatRange(DeviceContext* Device, const TRect& Rect, int32_t First, int32_t Last);

 private:
  struct TLayout;
  explicit TRichEdit(std::unique_ptr<TLayout> Layout);

  std::unique_ptr<TLayout> FLayout;
  TColor FBackgroundColor = clWhite;
};

}  // namespace platform

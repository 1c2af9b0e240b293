// Rich text drawn into the pages of the document engine. The drawing is done
// by a rich-edit control, which formats a range of its characters into a
// rectangle of a device and tells where it stopped; the engine flows what
// did not fit onto new pages. Rich text read from a file or a stream goes
// through the control the engine's program hands it (the platform's own,
// which draws on the page's canvas); an engine without one, or in a process
// where that control cannot run, reports instead of drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/drawing/gdi.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace de {

class TdeCustomDocumentEngine;

// What the engine needs of a rich-edit control.
class TdeRichEditControl {
 public:
  virtual ~TdeRichEditControl() = default;
  // Characters of the text, each line break counted as two, and its lines.
  // The positions of FormatRange count each line break as one character.
  virtual int32_t TextLength() const = 0;
  virtual int32_t LineCount() const = 0;
  virtual void SetBackgroundColor(platform::TColor Color) = 0;
  // Formats and draws the characters from First to Last (-1: to the end)
  // into Rect, in twips, of Device; the position of the first character that
  // did not fit, or -1.
  virtual int32_t FormatRange(platform::DeviceContext* Device, const platform::TRect& Rect, int32_t First,
                              int32_t Last) = 0;
  // Frees what the control kept of its last formatting.
  virtual void ReleaseFormatting() = 0;
};

// A control that reads its rich text itself, as ExportRichText needs.
class TdeLoadableRichEdit : public TdeRichEditControl {
 public:
  // False, with the text left as it was, when the source cannot be read.
  virtual bool LoadFromStream(platform::TStream& Stream) = 0;
  virtual bool LoadFromFile(const std::u16string& FileName) = 0;
};

// Makes a loadable control, or null where none can run in this process.
using TdeRichEditFactory = std::unique_ptr<TdeLoadableRichEdit> (*)();

// The message noted when rich text is asked for in a process where the
// rich-edit control cannot run.
inline constexpr const char* kRichTextNotAvailable =
    "rich text was left out: no rich-edit control is available on this platform";

class TdeRichText {
 public:
  explicit TdeRichText(TdeCustomDocumentEngine& Engine) : FEngine(Engine) {}

  // See the engine's methods of these names.
  void DrawRichText(TdeRichEditControl& RichEdit, double ALeft, double ATop, double ARight, double ABottom,
                    int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor);
  bool ExportRichText(const std::u16string& FilePath, double ALeft, double ATop, double ARight, double ABottom,
                      int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor);
  bool ExportRichText(platform::TStream& FileStream, double ALeft, double ATop, double ARight, double ABottom,
                      int32_t StartPos, int32_t EndPos, platform::TColor BackgroundColor);
  // How ExportRichText makes its control; none by default.
  void SetRichEditFactory(TdeRichEditFactory Factory) { FRichEditFactory = Factory; }
  TdeRichEditFactory RichEditFactory() const { return FRichEditFactory; }

 private:
  // Loads the rich text into a new control and draws it with the engine's
  // DrawRichText.
  template <typename Loader>
  bool Export(Loader Load, double ALeft, double ATop, double ARight, double ABottom, int32_t StartPos, int32_t EndPos,
              platform::TColor BackgroundColor);

  TdeCustomDocumentEngine& FEngine;
  TdeRichEditFactory FRichEditFactory = nullptr;
};

}  // namespace de

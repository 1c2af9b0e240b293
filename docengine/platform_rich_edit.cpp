/*
 * Wraps a platform rich-edit control so that the engine can load, measure and draw through its own
 * interface. The factory creates the control first and then hands it over to the adapter, which
 * forwards the calls to it.
 */
#include "docengine/platform_rich_edit.h"

#include <string>
#include <utility>

#include "platform/office/rich_edit.h"

namespace de {

namespace {

class TdePlatformRichEdit : public TdeLoadableRichEdit {
 public:
  // Takes sole ownership. The forwarding methods use FControl without a null test, so the control
  // must not be null; CreatePlatformRichEdit makes sure of that.
  explicit TdePlatformRichEdit(std::unique_ptr<platform::TRichEdit> Control) : FControl(std::move(Control)) {}

  bool LoadFromStream(platform::TStream& Stream) override { return FControl->LoadFromStream(Stream); }
  bool LoadFromFile(const std::u16string& FileName) override { return FControl->LoadFromFile(FileName); }
  int32_t TextLength() const override { return FControl->TextLength(); }
  int32_t LineCount() const override { return FControl->LineCount(); }
  void SetBackgroundColor(platform::TColor Color) override { FControl->SetBackgroundColor(Color); }
  int32_t FormatRange(platform::DeviceContext* Device, const platform::TRect& Rect, int32_t First,
                      int32_t Last) override {
    return FControl->FormatRange(Device, Rect, First, Last);
  }
  // The layout is kept for the next page, which has the same width.
  void ReleaseFormatting() override {}

 private:
  std::unique_ptr<platform::TRichEdit> FControl;
};

}  // namespace

std::unique_ptr<TdeLoadableRichEdit> CreatePlatformRichEdit() {
  std::unique_ptr<platform::TRichEdit> control = platform::TRichEdit::Create();
  // Null is passed on rather than wrapped, so that TdeRichText::Export can see it and note its
  // warning.
  if (control == nullptr) return nullptr;
  return std::make_unique<TdePlatformRichEdit>(std::move(control));
}

}  // namespace de

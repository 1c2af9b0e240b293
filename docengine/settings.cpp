/*
 * Holds page, frame, preference, document information and picture settings, and passes a change
 * made on shared settings to the engines registered there. The propagating setters compare each
 * engine's stored value with the old shared one, so an engine that was set differently keeps its
 * choice; their own field must therefore be written last. Lengths are multiplied by a factor when
 * set and divided by it when read. The Assign methods copy stored values and propagate nothing.
 */
#include "docengine/settings.h"

#include <utility>

#include "docengine/doc_settings.h"
#include "docengine/document_engine.h"

namespace de {

// SetPaperSize casts the enum value to the index, so rows must keep the order of TdePaperSize:
// Letter is 0, A4 is 8.
const std::array<TdePaperDimensions, 41> PaperSizeTable = {{
    {8.5, 11.0},         // Letter
    {8.5, 11.0},         // LetterSmall
    {11.0, 17.0},        // Tabloid
    {17.0, 11.0},        // Ledger
    {8.5, 14.0},         // Legal
    {5.5, 8.5},          // Statement
    {7.25, 10.5},        // Executive
    {11.6929, 16.5354},  // A3
    {8.2677, 11.6929},   // A4
    {8.2677, 11.6929},   // A4Small
    {5.8267, 8.2677},    // A5
    {9.8425, 13.8976},   // B4
    {6.9291, 9.8425},    // B5
    {8.5, 13.0},         // Folio
    {8.4645, 10.8267},   // Quarto
    {10.0, 14.0},        // ps10X14
    {11.0, 17.0},        // ps11X17
    {8.5, 11.0},         // Note
    {4.125, 9.5},        // Env10
    {4.5, 10.375},       // Env11
    {4.75, 11.0},        // Env12
    {5.0, 11.5},         // Env14
    {17.0, 22.0},        // CSheet
    {22.0, 34.0},        // DSheet
    {34.0, 44.0},        // ESheet
    {4.3307, 8.6614},    // EnvDL
    {6.3779, 9.0157},    // EnvC5
    {12.7559, 18.0314},  // EnvC3
    {9.0157, 12.7559},   // EnvC4
    {4.4881, 6.3779},    // EnvC6
    {4.4881, 9.0157},    // EnvC65
    {9.8425, 13.8976},   // EnvB4
    {6.9291, 9.8425},    // EnvB5
    {6.9291, 4.9212},    // EnvB6
    {4.3307, 9.0551},    // EnvItaly
    {3.875, 7.5},        // EnvMonarch
    {3.625, 6.5},        // EnvPersonal
    {14.875, 11.0},      // FanfoldUS
    {8.5, 12.0},         // FanfoldStdGerman
    {9.8425, 13.8976},   // ISOB4
    {0.0, 0.0},          // Custom
}};

namespace {

// Null for no owner and for an owning engine, so that only shared settings propagate.
TdeDocSettings* AsDocSettings(TdeBaseComponent* Parent) { return dynamic_cast<TdeDocSettings*>(Parent); }

}  // namespace

// Goes through SetPaperSize because FPaperSize alone would leave width and height at 0.
TdePageSettings::TdePageSettings(TdeBaseComponent* AParent) : FParent(AParent) { SetPaperSize(TdePaperSize::A4); }

void TdePageSettings::Assign(const TdePageSettings& Source) {
  FPaperSize = Source.FPaperSize;
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  FLeftMargin = Source.FLeftMargin;
  FRightMargin = Source.FRightMargin;
  FTopMargin = Source.FTopMargin;
  FBottomMargin = Source.FBottomMargin;
  FHeaderHeight = Source.FHeaderHeight;
  FFooterHeight = Source.FFooterHeight;
  FBinNumber = Source.FBinNumber;
  FOrientation = Source.FOrientation;
}

void TdePageSettings::SetLength(TField Field, double Value, bool CustomOnly) {
  if (CustomOnly && FPaperSize != TdePaperSize::Custom) return;
  // Engines are compared in pixels, whatever their units. With a factor of 96, a margin of 0.5 is
  // stored as 48: an engine holding the same old margin gets 48, one with another margin keeps its
  // own.
  const double stored = Value * FNativeFactor;
  if (TdeDocSettings* settings = AsDocSettings(FParent)) {
    for (TdeCustomDocumentEngine* engine : settings->Engines()) {
      TdePageSettings& page = engine->Page();
      // An engine with a fixed paper size keeps that size's dimensions, even when its width
      // matches.
      if (CustomOnly && page.FPaperSize != TdePaperSize::Custom) continue;
      if (page.*Field == this->*Field) page.*Field = stored;
    }
  }
  this->*Field = stored;
}

void TdePageSettings::SetWidth(double Value) { SetLength(&TdePageSettings::FWidth, Value, true); }
void TdePageSettings::SetHeight(double Value) { SetLength(&TdePageSettings::FHeight, Value, true); }
void TdePageSettings::SetLeftMargin(double Value) { SetLength(&TdePageSettings::FLeftMargin, Value, false); }
void TdePageSettings::SetRightMargin(double Value) { SetLength(&TdePageSettings::FRightMargin, Value, false); }
void TdePageSettings::SetTopMargin(double Value) { SetLength(&TdePageSettings::FTopMargin, Value, false); }
void TdePageSettings::SetBottomMargin(double Value) { SetLength(&TdePageSettings::FBottomMargin, Value, false); }
void TdePageSettings::SetHeaderHeight(double Value) { SetLength(&TdePageSettings::FHeaderHeight, Value, false); }
void TdePageSettings::SetFooterHeight(double Value) { SetLength(&TdePageSettings::FFooterHeight, Value, false); }

void TdePageSettings::SetPaperSize(TdePaperSize Value) {
  if (TdeDocSettings* settings = AsDocSettings(FParent)) {
    for (TdeCustomDocumentEngine* engine : settings->Engines()) {
      // The engine's own setter is used so that its width and height follow, turned by its own
      // orientation.
      if (engine->Page().FPaperSize == FPaperSize) engine->Page().SetPaperSize(Value);
    }
  }
  FPaperSize = Value;
  // Custom keeps the current width and height until SetWidth or SetHeight changes them.
  if (Value == TdePaperSize::Custom) return;
  const TdePaperDimensions& paper = PaperSizeTable[static_cast<size_t>(Value)];
  FWidth = paper.Width * 72.0 * ScreenPixelsPerPoint;
  FHeight = paper.Height * 72.0 * ScreenPixelsPerPoint;
  // Letter, 8.5 by 11 inches, becomes 11 wide and 8.5 high. The swap ignores which side is longer,
  // so Ledger, 17 by 11, becomes 11 by 17.
  if (FOrientation == TPrinterOrientation::poLandscape) std::swap(FWidth, FHeight);
}

void TdePageSettings::SetOrientation(TPrinterOrientation Value) {
  // The swap below is a toggle: setting the same orientation twice would turn the page back.
  if (Value == FOrientation) return;
  if (TdeDocSettings* settings = AsDocSettings(FParent)) {
    for (TdeCustomDocumentEngine* engine : settings->Engines()) {
      if (engine->Page().FOrientation == FOrientation) engine->Page().SetOrientation(Value);
    }
  }
  std::swap(FWidth, FHeight);
  FOrientation = Value;
}

void TdeFrame::Assign(const TdeFrame& Source) {
  IsLeft = Source.IsLeft;
  IsRight = Source.IsRight;
  IsTop = Source.IsTop;
  IsBottom = Source.IsBottom;
  FInternalMargin = Source.FInternalMargin;
}

// Asked for on each call, so the margin stays fixed in pixels while its reading follows the
// engine's current unit. InternalMargin divides by it, so it must not be 0.
double TdeFrame::Factor() const {
  const auto* engine = dynamic_cast<const TdeCustomDocumentEngine*>(FParent);
  return engine != nullptr ? engine->NativeConversionFactor() : 1.0;
}

TdeRect TdeFrame::InternalMargin() const { return ScaleRect(FInternalMargin, 1.0 / Factor()); }

void TdeFrame::SetInternalMargin(const TdeRect& Value) { FInternalMargin = ScaleRect(Value, Factor()); }

void TdePreferences::Assign(const TdePreferences& Source) {
  FProcessAfterEachPage = Source.FProcessAfterEachPage;
  FOutputToUserStream = Source.FOutputToUserStream;
  FOpenAfterCreate = Source.FOpenAfterCreate;
  FEmailAfterCreate = Source.FEmailAfterCreate;
  FShowSetupDialog = Source.FShowSetupDialog;
  FCalculateVariables = Source.FCalculateVariables;
  FUseImagesAsResources = Source.FUseImagesAsResources;
}

// With only two values, a real change leaves every registered engine at Value: those that matched
// are switched, the others already had it. Setting the value already held changes no engine.
void TdePreferences::SetFlag(TFlag Flag, bool Value) {
  if (FParent != nullptr) {
    for (TdeCustomDocumentEngine* engine : FParent->Engines()) {
      TdePreferences& own = engine->Preferences();
      if (own.*Flag == this->*Flag) own.*Flag = Value;
    }
  }
  this->*Flag = Value;
}

void TdeDocInfo::Assign(const TdeDocInfo& Source) {
  FCreator = Source.FCreator;
  FTitle = Source.FTitle;
  FKeywords = Source.FKeywords;
  FAuthor = Source.FAuthor;
  FSubject = Source.FSubject;
}

// If the shared title is A and two engines hold A and B, setting C leaves them with C and B.
void TdeDocInfo::SetText(TText Field, const std::u16string& Value) {
  if (FParent != nullptr) {
    for (TdeCustomDocumentEngine* engine : FParent->Engines()) {
      TdeDocInfo& own = engine->DocInfo();
      if (own.*Field == this->*Field) own.*Field = Value;
    }
  }
  this->*Field = Value;
}

void TdeImageSettings::Assign(const TdeImageSettings& Source) {
  Center = Source.Center;
  AutoSize = Source.AutoSize;
  Stretch = Source.Stretch;
  Transparent = Source.Transparent;
  KeepAspectRatio = Source.KeepAspectRatio;
  Inclination = Source.Inclination;
  // Uses the setter because this object's engine may refuse the source's format. The exception
  // then leaves Assign with the fields above copied and those below unchanged.
  SetOutputImageFormat(Source.FOutputImageFormat);
  ImagePixelFormat = Source.ImagePixelFormat;
  JPEGQuality = Source.JPEGQuality;
  FSourceDPI = Source.FSourceDPI;
  IsFrame = Source.IsFrame;
}

void TdeImageSettings::SetOutputImageFormat(TdeOutputImageFormat Value) {
  // Checked before the store, so a refused format leaves the old one in place. Without an owning
  // engine every format is accepted.
  if (auto* engine = dynamic_cast<TdeCustomDocumentEngine*>(FParent)) {
    std::u16string message;
    if (!engine->IsImageFormatSupported(Value, message)) throw ExInvalidImageFormat("Invalid Image Format");
  }
  FOutputImageFormat = Value;
}

}  // namespace de

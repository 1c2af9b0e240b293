// The settings objects of the document engine: page size and margins, frames
// and borders, preferences, document information, image settings and text
// effects. Lengths are stored in screen pixels and read and written in the
// owner's measurement unit through the object's factor.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "docengine/base_component.h"
#include "docengine/utilities.h"
#include "platform/runtime/graphics_types.h"

namespace de {

class TdeDocSettings;

// clang-format off
enum class TdePaperSize {
  Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5, Folio, Quarto,
  ps10X14, ps11X17, Note, Env10, Env11, Env12, Env14, CSheet, DSheet, ESheet, EnvDL, EnvC5, EnvC3, EnvC4, EnvC6,
  EnvC65, EnvB4, EnvB5, EnvB6, EnvItaly, EnvMonarch, EnvPersonal, FanfoldUS, FanfoldStdGerman, ISOB4, Custom
};
// clang-format on

struct TdePaperDimensions {
  double Width;   // inches, portrait
  double Height;  // inches, portrait
};

// Indexed by TdePaperSize; Custom's entry is never read.
extern const std::array<TdePaperDimensions, 41> PaperSizeTable;

enum class TPrinterOrientation { poPortrait, poLandscape };

// clang-format off
enum class TdeBackgroundDisplayType {
  dtTile, dtTopLeft, dtTopCenter, dtTopRight, dtCenterLeft, dtCenter, dtCenterRight, dtBottomLeft, dtBottomCenter,
  dtBottomRight
};
// clang-format on

// Page size, orientation, margins and band heights. The owner is the engine,
// a TdeDocSettings (whose changes reach the registered engines that still hold
// the old value), or none (the copies of page items, which read pixels).
class TdePageSettings {
 public:
  explicit TdePageSettings(TdeBaseComponent* AParent = nullptr);
  TdePageSettings(const TdePageSettings&) = delete;
  TdePageSettings& operator=(const TdePageSettings&) = delete;

  // Copies everything but the owner and the factor.
  void Assign(const TdePageSettings& Source);

  double Width() const { return FWidth / FNativeFactor; }
  double Height() const { return FHeight / FNativeFactor; }
  double LeftMargin() const { return FLeftMargin / FNativeFactor; }
  double RightMargin() const { return FRightMargin / FNativeFactor; }
  double TopMargin() const { return FTopMargin / FNativeFactor; }
  double BottomMargin() const { return FBottomMargin / FNativeFactor; }
  double HeaderHeight() const { return FHeaderHeight / FNativeFactor; }
  double FooterHeight() const { return FFooterHeight / FNativeFactor; }
  TdePaperSize PaperSize() const { return FPaperSize; }
  TPrinterOrientation Orientation() const { return FOrientation; }
  int32_t BinNumber() const { return FBinNumber; }

  // Width and Height take effect only while the paper size is Custom.
  void SetWidth(double Value);
  void SetHeight(double Value);
  void SetLeftMargin(double Value);
  void SetRightMargin(double Value);
  void SetTopMargin(double Value);
  void SetBottomMargin(double Value);
  void SetHeaderHeight(double Value);
  void SetFooterHeight(double Value);
  // Any size but Custom sets the width and height from the paper table.
  void SetPaperSize(TdePaperSize Value);
  void SetOrientation(TPrinterOrientation Value);
  void SetBinNumber(int32_t Value) { FBinNumber = Value; }

  double NativeFactor() const { return FNativeFactor; }
  void SetNativeFactor(double Value) { FNativeFactor = Value; }

 private:
  using TField = double TdePageSettings::*;
  void SetLength(TField Field, double Value, bool CustomOnly);

  double FFooterHeight = 0.0;
  double FWidth = 0.0;
  double FBottomMargin = 0.0;
  double FTopMargin = 0.0;
  double FHeight = 0.0;
  double FRightMargin = 0.0;
  double FLeftMargin = 0.0;
  double FHeaderHeight = 0.0;
  TdePaperSize FPaperSize = TdePaperSize::A4;
  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  int32_t FBinNumber = 0;
  TdeBaseComponent* FParent = nullptr;
  double FNativeFactor = 1.0;
};

// Which sides of a box or cell are drawn, and its inner margin. The margin is
// read and written in the engine's unit when the frame belongs to an engine.
class TdeFrame {
 public:
  explicit TdeFrame(TdeBaseComponent* AParent = nullptr) : FParent(AParent) {}
  TdeFrame(const TdeFrame&) = delete;
  TdeFrame& operator=(const TdeFrame&) = delete;

  // Copies the four flags and the margin as stored, never the owner.
  void Assign(const TdeFrame& Source);

  TdeRect InternalMargin() const;
  void SetInternalMargin(const TdeRect& Value);
  // The margin in pixels.
  const TdeRect& StoredInternalMargin() const { return FInternalMargin; }

  bool IsLeft = true;
  bool IsRight = true;
  bool IsTop = true;
  bool IsBottom = true;

 private:
  double Factor() const;

  TdeBaseComponent* FParent = nullptr;
  TdeRect FInternalMargin;
};

// The page border drawn along the margins.
struct TdeBorder {
  bool DrawBottom = false;
  bool DrawLeft = false;
  bool DrawTop = false;
  bool DrawRight = false;
  int32_t Width = 1;
  platform::TColor Color = platform::clBlack;
  platform::TPenStyle Style = platform::TPenStyle::psSolid;
  bool operator==(const TdeBorder&) const = default;
};

struct TdeParaBorder : TdeBorder {
  int32_t SpaceFromText = 0;
  bool operator==(const TdeParaBorder&) const = default;
};

// The engine's switches. The owner is a TdeDocSettings (whose changes reach
// the registered engines that still hold the old value) or none. Output
// formats derive their own preferences.
class TdePreferences {
 public:
  explicit TdePreferences(TdeDocSettings* AParent = nullptr) : FParent(AParent) {}
  virtual ~TdePreferences() = default;
  TdePreferences(const TdePreferences&) = delete;
  TdePreferences& operator=(const TdePreferences&) = delete;

  // Copies the seven flags.
  virtual void Assign(const TdePreferences& Source);

  bool ProcessAfterEachPage() const { return FProcessAfterEachPage; }
  bool OutputToUserStream() const { return FOutputToUserStream; }
  bool OpenAfterCreate() const { return FOpenAfterCreate; }
  bool EmailAfterCreate() const { return FEmailAfterCreate; }
  bool ShowSetupDialog() const { return FShowSetupDialog; }
  bool CalculateVariables() const { return FCalculateVariables; }
  bool UseImagesAsResources() const { return FUseImagesAsResources; }

  void SetProcessAfterEachPage(bool Value) { SetFlag(&TdePreferences::FProcessAfterEachPage, Value); }
  void SetOutputToUserStream(bool Value) { SetFlag(&TdePreferences::FOutputToUserStream, Value); }
  void SetOpenAfterCreate(bool Value) { SetFlag(&TdePreferences::FOpenAfterCreate, Value); }
  void SetEmailAfterCreate(bool Value) { SetFlag(&TdePreferences::FEmailAfterCreate, Value); }
  void SetShowSetupDialog(bool Value) { SetFlag(&TdePreferences::FShowSetupDialog, Value); }
  void SetCalculateVariables(bool Value) { FCalculateVariables = Value; }
  void SetUseImagesAsResources(bool Value) { SetFlag(&TdePreferences::FUseImagesAsResources, Value); }

 private:
  using TFlag = bool TdePreferences::*;
  void SetFlag(TFlag Flag, bool Value);

  TdeDocSettings* FParent = nullptr;
  bool FProcessAfterEachPage = false;
  bool FOutputToUserStream = false;
  bool FOpenAfterCreate = true;
  bool FEmailAfterCreate = false;
  bool FShowSetupDialog = true;
  bool FCalculateVariables = true;
  bool FUseImagesAsResources = true;
};

// Document information the output format writes into its header.
class TdeDocInfo {
 public:
  explicit TdeDocInfo(TdeDocSettings* AParent = nullptr) : FParent(AParent) {}
  TdeDocInfo(const TdeDocInfo&) = delete;
  TdeDocInfo& operator=(const TdeDocInfo&) = delete;

  void Assign(const TdeDocInfo& Source);

  const std::u16string& Creator() const { return FCreator; }
  const std::u16string& Title() const { return FTitle; }
  const std::u16string& Keywords() const { return FKeywords; }
  const std::u16string& Author() const { return FAuthor; }
  const std::u16string& Subject() const { return FSubject; }
  void SetCreator(const std::u16string& Value) { SetText(&TdeDocInfo::FCreator, Value); }
  void SetTitle(const std::u16string& Value) { SetText(&TdeDocInfo::FTitle, Value); }
  void SetKeywords(const std::u16string& Value) { SetText(&TdeDocInfo::FKeywords, Value); }
  void SetAuthor(const std::u16string& Value) { SetText(&TdeDocInfo::FAuthor, Value); }
  void SetSubject(const std::u16string& Value) { SetText(&TdeDocInfo::FSubject, Value); }

 private:
  using TText = std::u16string TdeDocInfo::*;
  void SetText(TText Field, const std::u16string& Value);

  TdeDocSettings* FParent = nullptr;
  std::u16string FCreator;
  std::u16string FTitle;
  std::u16string FKeywords;
  std::u16string FAuthor;
  std::u16string FSubject;
};

enum class TdeOutputImageFormat { ifBMP, ifJPEG, ifGIF, ifPNG, ifMetafile, ifCCITT3, ifCCITT4 };

// How pictures are placed and written. The owner is the engine (whose output
// format is asked before the output image format changes) or none.
class TdeImageSettings {
 public:
  explicit TdeImageSettings(TdeBaseComponent* AParent = nullptr) : FParent(AParent) {}
  TdeImageSettings(const TdeImageSettings&) = delete;
  TdeImageSettings& operator=(const TdeImageSettings&) = delete;

  void Assign(const TdeImageSettings& Source);

  TdeOutputImageFormat OutputImageFormat() const { return FOutputImageFormat; }
  // Raises ExInvalidImageFormat when the owning engine's format refuses Value.
  void SetOutputImageFormat(TdeOutputImageFormat Value);
  int32_t SourceDPI() const { return FSourceDPI; }
  void SetSourceDPI(int32_t Value) { FSourceDPI = Value; }

  bool Center = false;
  bool AutoSize = false;
  bool Stretch = false;
  bool Transparent = false;
  bool KeepAspectRatio = false;
  int32_t Inclination = 0;
  bool IsFrame = false;
  platform::TPixelFormat ImagePixelFormat = platform::TPixelFormat::pf24bit;
  int32_t JPEGQuality = 100;

 private:
  TdeBaseComponent* FParent = nullptr;
  TdeOutputImageFormat FOutputImageFormat = TdeOutputImageFormat::ifJPEG;
  int32_t FSourceDPI = ScreenPixelsPerInch;
};

enum class TdeTextRenderMode { trmFill, trmStroke, trmFillStroke };
enum class TdeTextRise { trNormal, trSuperscript, trSubscript };

struct TdeTextEffects {
  TdeTextRenderMode TextRenderMode = TdeTextRenderMode::trmFill;
  TdeTextRise TextRise = TdeTextRise::trNormal;
  bool operator==(const TdeTextEffects&) const = default;
};

}  // namespace de

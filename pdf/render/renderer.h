// The content-stream interpreter. It reads the operators of a page (and of
// the forms the page invokes), keeps the graphics state with its stack and
// the resources, and sends what the content shows to the sink it is given:
// the text funnel's (shown text becomes positioned text runs), the image
// list's (every image XObject with its corners) or the raster canvas's. The
// destinations set themselves up and start it (the page's text and image
// readings, and TPDFPageDrawing for the bitmap, the metafiles, EPS and the
// printer): the interpreter starts from the device matrix they give.
// After a page's content, the normal appearances of its annotations run as
// forms placed in their rectangles; Links without one get their border,
// Stamps without one a built-in drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/core/content_tokenizer.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/document/optional_content.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/graphics/color_manager.h"
#include "pdf/graphics/color_spaces.h"
#include "pdf/graphics/matrix.h"
#include "pdf/graphics/pattern.h"
#include "pdf/graphics/picasso.h"
#include "pdf/images/image_decoder.h"
#include "pdf/render/content_sink.h"
#include "pdf/render/graphics_state.h"
#include "pdf/render/kept_content.h"
#include "pdf/render/work_budget.h"
#include "platform/codecs/color_transform_cache.h"

namespace pdf {

// Forms nested deeper than this are not run: content that invokes itself
// through a chain of forms would otherwise never end.
inline constexpr int32_t kMaxFormDepth = 32;
// The operand stack never holds more tokens than this; when it would, the
// oldest half is dropped (operators only ever read the topmost tokens).
inline constexpr size_t kMaxOperands = size_t{1} << 20;
// q levels kept; deeper q and their Q only re-establish the deepest level.
inline constexpr size_t kMaxStateDepth = 1024;
// Colour spaces one renderer reads; further ones read as DeviceRGB.
inline constexpr size_t kMaxColorSpaces = 4096;
// Colour components one operator takes at most (the largest DeviceN).
inline constexpr int32_t kMaxColorComponents = 32;
// Pattern cells rendered inside pattern cells at most.
inline constexpr int32_t kMaxTileDepth = 4;
// Pixels of one rendered pattern cell at most (about a letter page at 150
// dpi); a cell that covers more of the device is rendered coarser and
// stretched by its brush.
inline constexpr double kMaxTilePixels = double(1 << 21);
// Pixels of the cell images one renderer keeps for the image list at most;
// the cells of further patterns are left out.
inline constexpr int64_t kMaxCellImagePixelsKept = int64_t{1} << 24;

class TPDFType3Rasterizer;
// Bytes of decoded images one renderer keeps; beyond it the cache is emptied.
inline constexpr int64_t kMaxImageCacheSize = 100000000;

class TPDFRenderer {
 public:
  explicit TPDFRenderer(TPDFFontCollection* FontCollection);
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;
  ~TPDFRenderer();

  // Readies the interpreter for a page, before its destination sets up
  // the device: no graphics state is kept from an earlier interpretation,
  // the fonts are read for the text funnel (TextFonts) or for drawing, and
  // a resolution of 0 is taken as 1.
  void StartPage(bool TextFonts);
  // Interprets Source (the page dictionary, or a content stream read with
  // ContainerIR) into Sink, from Device: the source's space on the device
  // its destination set up. A page's annotations follow its content.
  void InterpretFrom(TPDFContentSink& Sink, const TPDFXForm& Device, TPDFObject* Source,
                     TPDFIndRef* ContainerIR = nullptr);
  // Interprets one content source into Sink: a page or Type 3 font dictionary
  // (with Text, that text instead of its /Contents) or a content stream
  // (whose data is read only with a ContainerIR) or a string holding content
  // without resources. Errors end this interpretation and are kept in ErrorDesc.
  void InterpretContent(TPDFContentSink& Sink, TPDFObject* Source, const std::string* Text, TPDFIndRef* ContainerIR);
  // Interprets Content, which no page or stream holds (a page's layers
  // joined), with Resources into Sink, in the default user space of no
  // page box: no annotations follow it.
  void InterpretText(TPDFContentSink& Sink, const std::string& Content, TPDFDictionary* Resources);

  TPDFDictionary* PageDict() const { return FPageDict; }
  void SetPageDict(TPDFDictionary* Value) {
    FPageDict = Value;
    FPageInherited.clear();
  }
  double DPI() const { return FDPI; }
  void SetDPI(double Value) { FDPI = Value; }
  int32_t CropType() const { return FCropType; }
  void SetCropType(int32_t Value) { FCropType = Value; }
  const TPDFOCGStateList& OCGStateList() const { return FOCGStateList; }
  void SetOCGStateList(TPDFOCGStateList Value) { FOCGStateList = std::move(Value); }
  const std::string& ErrorDesc() const { return FErrorDesc; }
  // The drawing model of the canvases its destinations set up; the cells of
  // coloured tiling patterns, which this renderer draws itself, use it too.
  const TGDIPlusSettings& GDIPlusSettings() const { return FGDIPlusSettings; }
  void SetGDIPlusSettings(const TGDIPlusSettings& Value) { FGDIPlusSettings = Value; }
  // Glyph procedures ran in the last rendering, which text read alone never
  // runs, and set its course apart from that reading's: one met an error
  // standing (every content read clears it as it starts), began past the
  // deepest state stack or left another font current, or the page's budget
  // ran out.
  bool GlyphProceduresSwayedText() const { return FGlyphProcedureSwayed || (FGlyphProceduresRun && FBudget->Spent()); }
  // Decoded image XObjects kept for reuse, and the sum of their data sizes.
  size_t CachedImageCount() const { return FImageCollection.size(); }
  int64_t TotalImageCollectionSize() const { return FTotalImageCollectionSize; }
  // Patterns and shadings read so far, in the order they were first used.
  size_t CachedPatternCount() const { return FPatterns.size(); }
  // Colour spaces (Separation, DeviceN, Lab, Indexed) read so far.
  size_t CachedColorSpaceCount() const { return FColorSpaceNames.size(); }
  // Forgets the colour spaces and patterns read so far, between pages of a
  // job that renders several with one renderer. Never during an
  // interpretation: its graphics states name them.
  void ClearCachedResources();
  const RADOPattern& CachedPattern(size_t Index) const { return *FPatterns[Index]; }
  // What the last page's interpretation cost, and whether it was cut short.
  const TPDFWorkBudget& WorkBudget() const { return *FBudget; }
  // A stop request that ends the page's interpretation within a batch of
  // operators, for a run that is being interrupted.
  void SetStop(std::stop_token Stop) { FOwnBudget.SetStop(std::move(Stop)); }
  // Where the content streams decoded for the page are kept and replayed
  // from (not owned), by a destination that runs the page's content more
  // than once; null decodes each as it is met.
  void SetKeptContent(TPDFKeptContent* Kept) { FKeptContent = Kept; }

  // The object Ref stands for: OnFindObject when assigned, else the reference's own lookup.
  TPDFObject* FindObject(TPDFIndRef* Ref) const;
  // Key of Dict, else of its /Parent chain (bounded); null at the top.
  TPDFObject* FindInheritedValue(TPDFDictionary* Dict, const std::string& Key) const;
  // The page box Name of PageDict (CropBox falls back to MediaBox, the other
  // boxes to CropBox, then MediaBox, both when missing and when not four
  // numbers), ordered so that Left <= Right and Bottom <= Top; false, with the
  // outputs unchanged, when no box in the chain holds four numbers.
  bool GetPageBox(const std::string& Name, double& Left, double& Bottom, double& Right, double& Top) const;
  // The page box of CropType within the MediaBox.
  struct TPageBox {
    double Left = 0, Bottom = 0, Right = 612, Top = 792;
  };
  TPageBox RenderBox() const;
  // The box drawn (the MediaBox when Box misses it), its turn by /Rotate and
  // the turned page's width and height in points.
  struct TPageFrame {
    TPageBox Box;
    double Width = 1, Height = 1;
    int32_t Turn = 0;
  };
  TPageFrame PageFrame(const TPageBox& Box) const;
  // The quarter turn a viewer shows the page with.
  int32_t PageTurn() const;
  // The glyph masks the fonts keep for the raster canvas; null without a font store.
  TPDFGlyphMaskCache* GlyphMasks() const;

  TPDFFindObjectEvent OnFindObject;
  TPDFCryptStreamEvent OnDecrypt;
  TPDFCryptStreamEvent OnEncrypt;

  // The interpreter's current user-to-device matrix.
  TPDFXForm CanvasMat = IdentityXForm;
  TPDFXForm StartMatrix = IdentityXForm;
  // Resources of the content that invoked a form; used when the form has none.
  TPDFDictionary* ParentResources = nullptr;

 private:
  struct TRun;
  enum class TOp;
  // A colour as one colour space gives it.
  struct TColor {
    uint32_t Value = 0;
    std::string EPS;
    std::string Alternate;
    bool HasCMYK = false;
    TPDFCMYKColor CMYK;
  };
  // [/Indexed base hival lookup], the base already resolved.
  struct TIndexedSpace {
    std::string Base;
    int32_t BaseComponents = 0;
    int32_t HiVal = 0;
    std::string Lookup;
  };

  // Interpretation.
  TPDFDictionary* SourceResources(TPDFObject* Source, const std::string* Text) const;
  std::string BuildContentSource(TPDFObject* Source, const std::string* Text, TPDFIndRef* ContainerIR);
  // The content of a source that decodes streams, replayed from the kept
  // content or built and kept there; null when nothing is kept for it.
  std::shared_ptr<const std::string> KeptContentSource(TPDFObject* Source, const std::string* Text,
                                                       TPDFIndRef* ContainerIR);
  std::string DecodedStream(TPDFStream* Stream, TPDFIndRef* Ref, size_t MaxSize = SIZE_MAX);
  // A content stream decoded as far as the page's budget lets it, charged to it.
  std::string DecodedContent(TPDFStream* Stream, TPDFIndRef* Ref);
  void RunLoop(TRun& Run);
  // Tells, once for the page, that its budget cut its content short.
  void WarnContentCut(TPDFObject* Source) const;
  // A content stream or a shown string cut to its bound.
  void WarnOversizedContent(TPDFObject* Source) const;
  void Dispatch(TRun& Run, std::string_view Token);
  // Whether Op places text (or reads over what could be taken for operators),
  // the operators a sink of text alone needs followed.
  static bool PlacesText(TOp Op);
  void DispatchText(TRun& Run, TOp Op);
  void DispatchGraphics(TRun& Run, TOp Op);
  void DispatchColor(TRun& Run, TOp Op);
  void PushOperand(TRun& Run, std::string_view Token);
  double PopNumber(TRun& Run);
  std::string_view PopString(TRun& Run);
  void CollectArray(TRun& Run);
  TPDFObject* Follow(TPDFObject* Obj) const;
  TPDFDictionary* ResourceDict(const TRun& Run, const std::string& Category) const;

  // Graphics-state stack and marked content.
  void SaveGraphicsState(TRun& Run);
  void RestoreGraphicsState(TRun& Run, bool ReselectFont);
  void BeginMarkedContent(TRun& Run, std::string_view Tag, std::string_view Properties);
  void EndMarkedContent(TRun& Run);
  bool EvaluateOCMD(TPDFDictionary* OCMD) const;
  bool GroupShown(const TPDFIndRef* Group) const;

  // Text.
  void SelectFont(TRun& Run);
  // Whether the run's resources hold the font the text state names.
  bool NamedFontFound(const TRun& Run) const;
  void NextLine(TRun& Run);
  void ShowText(TRun& Run);
  // The codes of the show's strings in Font, and its adjustments, in order.
  std::vector<TPDFLaidGlyph> ShownItems(const TRun& Run, const TPDFFontCollectionData& Font) const;
  // Cuts the items of a show that clips after the glyphs the page's budget
  // holds as a clip.
  void KeepClipGlyphsInBudget(std::vector<TPDFLaidGlyph>& Items) const;
  // The bytes of a string token, cut to the bound of a shown string.
  std::string ShownBytes(std::string_view Token) const;
  // Runs the procedure of the Type 3 glyph Name at (X, Y) of glyph space as
  // content, Matrix taking glyph space to the device.
  void RunGlyphProcedure(TRun& Run, const TPDFFontCollectionData& Font, TPDFType3Rasterizer& Type3,
                         const TPDFXForm& Matrix, double X, double Y, const std::string& Name);
  // Hands the sink the Type 3 run Read again, its Glyphs (not laid out yet)
  // laid out by the drawn measure from the drawn text position; the answer
  // is the drawn move.
  double ShowDrawnType3Run(TRun& Run, const TPDFGlyphRun& Read, const TPDFFontCollectionData& Font,
                           TPDFType3Rasterizer& Type3, const TPDFRunMetrics& M, std::vector<TPDFLaidGlyph>& Glyphs);

  // Paths, graphics state and colour.
  void MovePoint(TRun& Run, double X, double Y);
  void LinePoint(TRun& Run, double X, double Y);
  // A cubic segment; a null A is the current point.
  void CurvePoints(TRun& Run, const TPDFDoublePoint* A, const TPDFDoublePoint& B, const TPDFDoublePoint& End);
  void BeginPathOnce(TRun& Run);
  // Widens the open path's extent by the device point P.
  static void NotePoint(TRun& Run, const TPDFDoublePoint& P, bool Draws);
  // Charges the budget with Area square device units painted.
  void ChargeDeviceArea(double Area);
  void Rectangle(TRun& Run, double X, double Y, double W, double H);
  // Makes the rectangle (X1, Y1)-(X2, Y2), mapped, the clipping path (even-odd).
  void ClipRectangle(TRun& Run, double X1, double Y1, double X2, double Y2);
  // The closed path of the rectangle's four corners on the device.
  void RectanglePath(double X1, double Y1, double X2, double Y2);
  void PaintPath(TRun& Run, TOp Op);
  void ChargePathPaint(const TRun& Run, bool Fill);
  void SetDash(TRun& Run);
  void ApplyExtGState(TRun& Run, std::string_view Name);
  std::string ResolveColorSpace(const TRun& Run, std::string_view Name);
  std::string ResolveColorSpaceValue(TPDFObject* Value, const std::string& ResName, int32_t Depth);
  std::string LoadIndexed(TPDFArray* Array, const std::string& ResName, int32_t Depth);
  std::string KeepColorSpace(TPDFArray* Array, std::string Space);
  int32_t ComponentCount(const std::string& Space) const;
  bool SpaceColor(const std::string& Space, const std::vector<double>& Values, TColor& Out, int32_t Depth);
  bool ColorFromOperands(TRun& Run, const std::string& Space, TColor& Out);
  RADOPattern* FindPattern(const TRun& Run, std::string_view Name);
  // Pixels per inch of pattern space at which a tiling pattern's cell is
  // rendered for this renderer's resolution; 0 when it covers nothing.
  double TileResolution(const RADOPattern& Pattern) const;
  // Renders a coloured tiling pattern's cell at Resolution into its tile
  // image and sets the scale of that image relative to the page's resolution.
  void RenderTileToStream(RADOPattern& Pattern, TPDFStream* Cell, TPDFIndRef* CellRef, double Resolution);
  // Reads a coloured tiling pattern's cell for the one image it shows, kept
  // with the pattern for the image list.
  void ReadCellImage(RADOPattern& Pattern, TPDFStream* Cell, TPDFIndRef* CellRef);
  void ShareWithCell(TPDFRenderer& Child) const;
  void SetFillColorFromOperands(TRun& Run);
  void SetStrokeColorFromOperands(TRun& Run);

  // Annotation appearances.
  void DrawAnnotations(TRun& Run, TPDFDictionary* Page);
  void DrawAnnotation(TRun& Run, TPDFDictionary* Annot);
  void DrawAppearance(TRun& Run, TPDFDictionary* Annot, TPDFDictionary* AP, const double* Rect);
  void DrawLinkBorder(TRun& Run, TPDFDictionary* Annot, const double* Rect);
  void DrawStamp(TRun& Run, TPDFDictionary* Annot, const double* Rect);

  // XObjects and inline images.
  void DoXObject(TRun& Run, std::string_view Name);
  void DoForm(TRun& Run, TPDFStream* Form, TPDFIndRef* Ref);
  void DoImage(TRun& Run, TPDFStream* Image, TPDFIndRef* Ref);
  // The options every image of the page is decoded with, for an image
  // covering ShownWidth x ShownHeight device pixels.
  TPDFImageDecodeOptions ImageDecodeOptions(double ShownWidth, double ShownHeight);
  void TrimImageCache();
  void ChargeImagePaint();
  // Whether a cached decoder's bitmap serves an image shown at this size.
  static bool DecodedFor(const TPDFImageDecoder& Decoder, double ShownWidth, double ShownHeight);
  void DoInlineImage(TRun& Run);
  // Whether the sink is handed the inline image met now.
  bool TakesInlineImage() const;

  TPDFFontCollection* FFontCol;
  TPDFDictionary* FPageDict = nullptr;
  // The page's inherited entries by key, each climbed for once: every band
  // and every box asks for them again, and the page may hang deep.
  mutable std::map<std::string, TPDFObject*, std::less<>> FPageInherited;
  TPDFStructure* FStructure = nullptr;
  double FDPI = 0.0;
  int32_t FCropType = 2;
  TPDFOCGStateList FOCGStateList;
  std::string FErrorDesc;
  TGDIPlusSettings FGDIPlusSettings;
  // Pattern cells being rendered around this renderer; a cell that needs
  // itself would otherwise never end.
  int32_t FTileDepth = 0;
  // Pixels of the cell images kept with the patterns so far.
  int64_t FCellImagePixels = 0;
  TPDFGraphicsState FInitialState;
  bool FUseInitialState = false;
  // Where the running interpretation sends what it shows.
  TPDFContentSink* FSink = nullptr;
  // The running sink asks for text alone (TPDFSinkNeeds::TextOnly); the
  // reading ends once damage has been met.
  bool FTextOnly = false;
  bool FTextEnded = false;
  // With text alone: the font last chosen is not in the resources.
  bool FFontLost = false;
  // The page's work budget: this renderer's own, or that of the renderer
  // whose pattern cell it draws.
  TPDFWorkBudget FOwnBudget;
  TPDFWorkBudget* FBudget = &FOwnBudget;
  TPDFKeptContent* FKeptContent = nullptr;
  // Type 3 fonts whose glyph procedures are running: a glyph that shows text
  // in one of them would run without end.
  std::set<const TPDFDictionary*> FActiveType3Fonts;
  // Forms being run, by reference key, so that a form never runs inside itself.
  std::set<int64_t> FActiveForms;
  int32_t FFormDepth = 0;
  // Type 3 glyph procedures being run: their inline images are glyph shapes, not pictures.
  int32_t FGlyphProcedureDepth = 0;
  // A glyph procedure was run in this rendering, and one set its course
  // apart from a reading that runs none (GlyphProceduresSwayedText).
  bool FGlyphProceduresRun = false;
  bool FGlyphProcedureSwayed = false;
  // References parsed from the written form a gs Font entry leaves in TextFont.
  std::map<std::string, TPDFIndRef*, std::less<>> FFontRefs;
  TPDFSimpleColorManager FColorManager;
  // The ICC profiles of the images drawn so far; their transforms are the
  // process's, made once for every page and pattern cell.
  platform::ColorProfileCache FColorProfiles;
  // Colour spaces read so far; a space name carries its index in its list.
  std::vector<std::unique_ptr<TPDFSeparationColorSpace>> FSeparationColors;
  std::vector<std::unique_ptr<TPDFDeviceNColorSpace>> FDeviceNColors;
  std::vector<std::unique_ptr<TPDFLabColorSpace>> FLabColors;
  std::vector<TIndexedSpace> FIndexedColors;
  // The space name given to each colour-space array already read.
  std::map<const TPDFObject*, std::string> FColorSpaceNames;
  std::vector<std::unique_ptr<RADOPattern>> FPatterns;
  // Images.
  struct TPDFDecodedImage {
    int64_t Hash = 0;
    std::unique_ptr<TPDFImageDecoder> ID;
  };
  std::vector<TPDFDecodedImage> FImageCollection;
  int64_t FTotalImageCollectionSize = 0;
};

}  // namespace pdf

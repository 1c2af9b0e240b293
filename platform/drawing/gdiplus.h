// The vector drawing layer of the raster canvas: graphics objects on device
// contexts and images, paths, pens, brushes, regions, images and their
// encoders, as a flat set of functions returning a status. Drawing is done
// with cairo; images are read and written through the codec layer.
//
// Handles are opaque pointers owned by the caller between their Create/Load
// call and their Delete/Dispose call. Every function accepts null handles and
// out-pointers by returning InvalidParameter. Coordinates are pixels.
//
// Graphics objects are in gdiplus_graphics.cpp, paths, regions, pens,
// brushes and matrices in gdiplus_path.cpp, and images in gdiplus_image.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/codecs/bitmap.h"
#include "platform/drawing/gdi.h"
#include "platform/runtime/stream.h"

namespace platform {

class Graphic;

enum class GdipStatus : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

enum class GdipSmoothingMode : int32_t { Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4 };
enum class GdipPixelOffsetMode : int32_t { Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, Half = 4 };
enum class GdipInterpolationMode : int32_t {
  Default = 0,
  LowQuality = 1,
  HighQuality = 2,
  Bilinear = 3,
  Bicubic = 4,
  NearestNeighbor = 5,
  HighQualityBilinear = 6,
  HighQualityBicubic = 7,
};
enum class GdipCompositingMode : int32_t { SourceOver = 0, SourceCopy = 1 };
enum class GdipCompositingQuality : int32_t {
  Default = 0,
  HighSpeed = 1,
  HighQuality = 2,
  GammaCorrected = 3,
  AssumeLinear = 4,
};
enum class GdipFillMode : int32_t { Alternate = 0, Winding = 1 };
enum class GdipLineJoin : int32_t { Miter = 0, Bevel = 1, Round = 2, MiterClipped = 3 };
enum class GdipLineCap : int32_t { Flat = 0, Square = 1, Round = 2, Triangle = 3 };
enum class GdipDashCap : int32_t { Flat = 0, Round = 2, Triangle = 3 };
enum class GdipDashStyle : int32_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };
enum class GdipWrapMode : int32_t { Tile = 0, TileFlipX = 1, TileFlipY = 2, TileFlipXY = 3, Clamp = 4 };
enum class GdipUnit : int32_t { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };
enum class GdipMatrixOrder : int32_t { Prepend = 0, Append = 1 };
enum class GdipCombineMode : int32_t { Replace = 0, Intersect = 1, Union = 2, Xor = 3, Exclude = 4, Complement = 5 };
enum class GdipColorAdjustType : int32_t { Default = 0, Bitmap = 1, Brush = 2, Pen = 3, Text = 4 };
enum class GdipColorMatrixFlags : int32_t { Default = 0, SkipGrays = 1, AltGray = 2 };
enum class GdipEmfType : int32_t { EmfOnly = 3, EmfPlusOnly = 4, EmfPlusDual = 5 };
enum class GdipMetafileFrameUnit : int32_t { Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6, Gdi = 7 };
enum class GdipPixelFormat : int32_t {
  Undefined = 0,
  Format1bppIndexed = 0x00030101,
  Format4bppIndexed = 0x00030402,
  Format8bppIndexed = 0x00030803,
  Format16bppGrayScale = 0x00101004,
  Format16bppRGB555 = 0x00021005,
  Format16bppRGB565 = 0x00021006,
  Format16bppARGB1555 = 0x00061007,
  Format24bppRGB = 0x00021808,
  Format32bppRGB = 0x00022009,
  Format32bppARGB = 0x0026200A,
  Format32bppPARGB = 0x000E200B,
  Format48bppRGB = 0x0010300C,
  Format64bppARGB = 0x0034400D,
  Format64bppPARGB = 0x001A400E,
};
enum class GdipEncoderParameterValueType : uint32_t {
  Byte = 1,
  ASCII = 2,
  Short = 3,
  Long = 4,
  Rational = 5,
  LongRange = 6,
  Undefined = 7,
  RationalRange = 8,
};
// Values of the TIFF compression encoder parameter.
enum class GdipEncoderValue : uint32_t {
  CompressionLZW = 2,
  CompressionCCITT3 = 3,
  CompressionCCITT4 = 4,
  CompressionRle = 5,
  CompressionNone = 6,
};

// A colour with alpha: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
using GdipARGB = uint32_t;

struct GdipGuid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  bool operator==(const GdipGuid&) const = default;
};

// The frame dimension of the pages of a multi-page image.
inline constexpr GdipGuid FrameDimensionPage{
    0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};
// Encoder parameters: TIFF compression (one Long, a GdipEncoderValue), bits per
// pixel (one Long: 1, 8, 24 or 32) and JPEG quality (one Long, 0 to 100).
inline constexpr GdipGuid EncoderCompression{
    0xE09D739D, 0xCCD4, 0x44EE, {0x8E, 0xBA, 0x3F, 0xBF, 0x8B, 0xE4, 0xFC, 0x58}};
inline constexpr GdipGuid EncoderColorDepth{
    0x66087055, 0xAD66, 0x4C7C, {0x9A, 0x18, 0x38, 0xA2, 0x31, 0x0B, 0x83, 0x37}};
inline constexpr GdipGuid EncoderQuality{0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};

struct GdipPointF {
  float X = 0;
  float Y = 0;
};

struct GdipRectF {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;
};

// Row-vector colour transform: (r, g, b, a, 1) x M, components 0 to 1.
struct GdipColorMatrix {
  float M[5][5] = {};
};

struct GdipEncoderParameter {
  GdipGuid Guid;
  uint32_t NumberOfValues = 0;
  GdipEncoderParameterValueType Type = GdipEncoderParameterValueType::Long;
  const void* Value = nullptr;
};

struct GdipEncoderParameters {
  uint32_t Count = 0;
  const GdipEncoderParameter* Parameter = nullptr;
};

// One installed encoder. The texts are static and live for the process.
struct GdipImageCodecInfo {
  GdipGuid Clsid;
  GdipGuid FormatID;
  const char16_t* CodecName = nullptr;
  const char16_t* FormatDescription = nullptr;
  const char16_t* FilenameExtension = nullptr;
  const char16_t* MimeType = nullptr;
  uint32_t Flags = 0;
  uint32_t Version = 0;
};

struct GdipPropertyItem {
  uint32_t Id = 0;
  uint32_t Length = 0;  // bytes at Value
  uint16_t Type = 0;
  void* Value = nullptr;
};

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  bool SuppressBackgroundThread = false;
  bool SuppressExternalCodecs = false;
};

struct GdiplusStartupOutput {
  GdipStatus (*NotificationHook)(uintptr_t* Token) = nullptr;
  void (*NotificationUnhook)(uintptr_t Token) = nullptr;
};

// Opaque handles.
struct GdiPlusGraphics;
struct GdiPlusPath;
struct GdiPlusBrush;  // solid, linear gradient or texture
struct GdiPlusPen;
struct GdiPlusRegion;
struct GdiPlusImage;  // bitmap or metafile
struct GdiPlusImageAttributes;
struct GdiPlusMatrix;
struct GdiPlusMask;  // 8-bit coverage of a filled path

// ---- The layer as a whole -------------------------------------------------

// 0 before LoadGDIPlus and after UnloadGDIPlus, 3 once loaded (this layer is
// built in, so loading always finds every entry point).
int GDIPlusStatus();
// FileName is accepted for the callers' sake and not used. Returns the status.
int LoadGDIPlus(const char16_t* FileName = nullptr);
void UnloadGDIPlus();
// The encoder whose MIME type equals MimeType exactly (case-sensitive):
// "image/bmp", "image/jpeg", "image/gif", "image/tiff", "image/png".
bool GetGDIPlusEncoderClsid(std::u16string_view MimeType, GdipGuid& Clsid);
// Selects page Page (1-based) of Image; GenericError without selecting when
// Page is 0 or above the page count.
GdipStatus SelectImageFrame(GdiPlusImage* Image, uint32_t Page);

GdipStatus GdiplusStartup(uintptr_t* Token, const GdiplusStartupInput* Input, GdiplusStartupOutput* Output);
void GdiplusShutdown(uintptr_t Token);

// ---- Graphics ---------------------------------------------------------------

// Draws on the pixels of DC's canvas; deleting the graphics flushes them into
// the canvas's bitmap. On a metafile canvas's context the graphics object
// records what it draws instead; on a context over a caller's cairo context
// (TCairoTarget) or a vector page it draws through cairo. Any other context
// without pixels gives GenericError.
GdipStatus GdipCreateFromHDC(DeviceContext* DC, GdiPlusGraphics** Graphics);
// Draws on a bitmap image, or records into a metafile being recorded.
GdipStatus GdipGetImageGraphicsContext(GdiPlusImage* Image, GdiPlusGraphics** Graphics);
GdipStatus GdipDeleteGraphics(GdiPlusGraphics* Graphics);
// Keeps the drawing state (clip and quality settings) under the number State
// gets; GdipRestoreGraphics brings it back and forgets the states kept after
// it. Restoring a number not kept (or already restored) changes nothing and
// gives InvalidParameter.
GdipStatus GdipSaveGraphics(GdiPlusGraphics* Graphics, uint32_t* State);
GdipStatus GdipRestoreGraphics(GdiPlusGraphics* Graphics, uint32_t State);
GdipStatus GdipSetSmoothingMode(GdiPlusGraphics* Graphics, GdipSmoothingMode Mode);
GdipStatus GdipSetPixelOffsetMode(GdiPlusGraphics* Graphics, GdipPixelOffsetMode Mode);
GdipStatus GdipSetInterpolationMode(GdiPlusGraphics* Graphics, GdipInterpolationMode Mode);
GdipStatus GdipSetCompositingMode(GdiPlusGraphics* Graphics, GdipCompositingMode Mode);
GdipStatus GdipSetCompositingQuality(GdiPlusGraphics* Graphics, GdipCompositingQuality Quality);
// Only Pixel and Display (both one device pixel per unit) are accepted.
GdipStatus GdipSetPageUnit(GdiPlusGraphics* Graphics, GdipUnit Unit);
// Fills the whole surface, clip included, with Color.
GdipStatus GdipGraphicsClear(GdiPlusGraphics* Graphics, GdipARGB Color);
// The clip's bounding box within the surface.
GdipStatus GdipGetVisibleClipBounds(GdiPlusGraphics* Graphics, GdipRectF* Rect);
GdipStatus GdipSetClipPath(GdiPlusGraphics* Graphics, GdiPlusPath* Path, GdipCombineMode Mode);
GdipStatus GdipSetClipRegion(GdiPlusGraphics* Graphics, GdiPlusRegion* Region, GdipCombineMode Mode);
// Copies the current clip into Region.
GdipStatus GdipGetClip(GdiPlusGraphics* Graphics, GdiPlusRegion* Region);
GdipStatus GdipFillPath(GdiPlusGraphics* Graphics, GdiPlusBrush* Brush, GdiPlusPath* Path);
GdipStatus GdipDrawPath(GdiPlusGraphics* Graphics, GdiPlusPen* Pen, GdiPlusPath* Path);

// Coverage masks: a path filled once and painted many times. A mask holds
// Path's coverage as GdipFillPath on Graphics would fill it (smoothing, pixel
// offset and the path's fill rule; the clip plays no part) over the device
// pixels X .. X + Width - 1, Y .. Y + Height - 1. Sides must lie within 1 ..
// 4096.
GdipStatus GdipCreatePathMask(GdiPlusGraphics* Graphics, GdiPlusPath* Path, int32_t X, int32_t Y, int32_t Width,
                              int32_t Height, GdiPlusMask** Mask);
// Paints Brush through Mask, its first pixel on device pixel (X, Y), within
// the clip. WrongState, nothing painted, while the clip is one that only a
// full-surface mask can hold: per small mask that costs more than a path.
GdipStatus GdipFillMask(GdiPlusGraphics* Graphics, GdiPlusBrush* Brush, const GdiPlusMask* Mask, int32_t X, int32_t Y);
GdipStatus GdipDeleteMask(GdiPlusMask* Mask);

// Image drawing. Points are the upper-left, upper-right and lower-left corners
// of the target parallelogram (Count must be 3). Source rectangles are in
// pixels of the image (SrcUnit Pixel); Attributes may be null.
GdipStatus GdipDrawImageRect(GdiPlusGraphics* Graphics, GdiPlusImage* Image, float X, float Y, float Width,
                             float Height);
GdipStatus GdipDrawImagePoints(GdiPlusGraphics* Graphics, GdiPlusImage* Image, const GdipPointF* Points, int32_t Count);
GdipStatus GdipDrawImagePointsRect(GdiPlusGraphics* Graphics, GdiPlusImage* Image, const GdipPointF* Points,
                                   int32_t Count, float SrcX, float SrcY, float SrcWidth, float SrcHeight,
                                   GdipUnit SrcUnit, const GdiPlusImageAttributes* Attributes);
// At the image's own pixel size.
GdipStatus GdipDrawImageI(GdiPlusGraphics* Graphics, GdiPlusImage* Image, int32_t X, int32_t Y);
GdipStatus GdipDrawImageRectI(GdiPlusGraphics* Graphics, GdiPlusImage* Image, int32_t X, int32_t Y, int32_t Width,
                              int32_t Height);
// The source rectangle unscaled at (X, Y).
GdipStatus GdipDrawImagePointRectI(GdiPlusGraphics* Graphics, GdiPlusImage* Image, int32_t X, int32_t Y, int32_t SrcX,
                                   int32_t SrcY, int32_t SrcWidth, int32_t SrcHeight, GdipUnit SrcUnit);

// ---- Paths --------------------------------------------------------------------

GdipStatus GdipCreatePath(GdipFillMode Mode, GdiPlusPath** Path);
GdipStatus GdipDeletePath(GdiPlusPath* Path);
GdipStatus GdipSetPathFillMode(GdiPlusPath* Path, GdipFillMode Mode);
// A line or curve continues the open figure (joined to its last point by a
// straight line when it starts elsewhere) or starts a new one after
// GdipStartPathFigure or GdipClosePathFigure. A start point equal to the
// figure's last point adds no point.
GdipStatus GdipAddPathLine(GdiPlusPath* Path, float X1, float Y1, float X2, float Y2);
GdipStatus GdipAddPathBezier(GdiPlusPath* Path, float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4,
                             float Y4);
GdipStatus GdipStartPathFigure(GdiPlusPath* Path);
GdipStatus GdipClosePathFigure(GdiPlusPath* Path);
// Appends the figures of Adding to Path, each standing apart; joining the
// first to Path's last figure (Connect) is not supported.
GdipStatus GdipAddPathPath(GdiPlusPath* Path, const GdiPlusPath* Adding, bool Connect);
// Points of the path, the control points of curves included.
GdipStatus GdipGetPointCount(GdiPlusPath* Path, int32_t* Count);

// ---- Pens -----------------------------------------------------------------------

// Unit must be Pixel, Display or World (all one device pixel).
GdipStatus GdipCreatePen1(GdipARGB Color, float Width, GdipUnit Unit, GdiPlusPen** Pen);
GdipStatus GdipDeletePen(GdiPlusPen* Pen);
// Dash and gap lengths in units of the pen width; sets the dash style Custom.
GdipStatus GdipSetPenDashArray(GdiPlusPen* Pen, const float* Dash, int32_t Count);
// In units of the pen width.
GdipStatus GdipSetPenDashOffset(GdiPlusPen* Pen, float Offset);
GdipStatus GdipSetPenLineJoin(GdiPlusPen* Pen, GdipLineJoin Join);
GdipStatus GdipSetPenStartCap(GdiPlusPen* Pen, GdipLineCap Cap);
GdipStatus GdipSetPenEndCap(GdiPlusPen* Pen, GdipLineCap Cap);
GdipStatus GdipSetPenDashCap197819(GdiPlusPen* Pen, GdipDashCap Cap);
GdipStatus GdipSetPenMiterLimit(GdiPlusPen* Pen, float Limit);

// ---- Brushes and matrices --------------------------------------------------------

GdipStatus GdipCreateSolidFill(GdipARGB Color, GdiPlusBrush** Brush);
GdipStatus GdipCreateLineBrush(const GdipPointF* Point1, const GdipPointF* Point2, GdipARGB Color1, GdipARGB Color2,
                               GdipWrapMode Wrap, GdiPlusBrush** Brush);
// Colours at increasing positions from 0 (Point1) to 1 (Point2); Count >= 2.
GdipStatus GdipSetLinePresetBlend(GdiPlusBrush* Brush, const GdipARGB* Colors, const float* Positions, int32_t Count);
GdipStatus GdipSetLineTransform(GdiPlusBrush* Brush, const GdiPlusMatrix* Matrix);
// A texture of the rectangle (X, Y, Width, Height) in pixels of Image; the
// brush keeps its own copy of the pixels.
GdipStatus GdipCreateTexture2(GdiPlusImage* Image, GdipWrapMode Wrap, float X, float Y, float Width, float Height,
                              GdiPlusBrush** Brush);
GdipStatus GdipSetTextureTransform(GdiPlusBrush* Brush, const GdiPlusMatrix* Matrix);
GdipStatus GdipScaleTextureTransform(GdiPlusBrush* Brush, float ScaleX, float ScaleY, GdipMatrixOrder Order);
GdipStatus GdipDeleteBrush(GdiPlusBrush* Brush);

// Maps (x, y) to (x * M11 + y * M21 + DX, x * M12 + y * M22 + DY).
GdipStatus GdipCreateMatrix2(float M11, float M12, float M21, float M22, float DX, float DY, GdiPlusMatrix** Matrix);
// InvalidParameter, matrix unchanged, when it is not invertible.
GdipStatus GdipInvertMatrix(GdiPlusMatrix* Matrix);
GdipStatus GdipDeleteMatrix(GdiPlusMatrix* Matrix);

// ---- Regions ----------------------------------------------------------------------

// A region covering everything.
GdipStatus GdipCreateRegion(GdiPlusRegion** Region);
GdipStatus GdipDeleteRegion(GdiPlusRegion* Region);

// ---- Images -----------------------------------------------------------------------

// Reads an encoded image (BMP, JPEG, PNG, GIF, TIFF) from Stream's position to
// its end. UnknownImageFormat when it cannot be decoded.
GdipStatus GdipLoadImageFromStream(TStream* Stream, GdiPlusImage** Image);
// The same, with colour management: the ICC profile of a PNG (its iCCP
// chunk) is applied to its colours; other formats load as they are.
GdipStatus GdipLoadImageFromStreamICM(TStream* Stream, GdiPlusImage** Image);
GdipStatus GdipLoadImageFromFile(const char16_t* FileName, GdiPlusImage** Image);
// Reads an encoded graphic as GdipLoadImageFromStream does, sharing its bytes
// instead of copying them; a graphic larger than a stream may give is read
// too (a page rendered as a bitmap file), its decoded size bounded as ever.
GdipStatus GdipLoadImageFromGraphic(const Graphic& Source, GdiPlusImage** Image);
// The pixels of an image with no transparent or translucent pixel, as a
// 24-bit bitmap without a resolution, as drawing them onto a new bitmap would
// give; false, Target left as it was, for any other image.
bool OpaqueImagePixels(GdiPlusImage* Image, Bitmap& Target);
// Whether Source holds a 24-bit picture as pixels that an image can be made
// of: its pixels are then read without decoding anything.
bool HoldsOpaquePicture(const Graphic& Source);
// What OpaqueImagePixels gives from the image of such a graphic, read from
// its pixels directly; false, Target left as it was, for any other graphic.
bool OpaqueGraphicPixels(const Graphic& Source, Bitmap& Target);
// Source's own picture when it is already what OpaqueGraphicPixels would
// copy out of it (24 bits, no palette, resolution or transparency): a
// page's picture is megabytes, read and not changed. Null otherwise.
std::shared_ptr<const Bitmap> SharedOpaquePixels(const Graphic& Source);
// The JPEG file that GdipCreateBitmapFromHBITMAP and then GdipSaveImageToStream
// with the JPEG encoder at Quality make of Source; a 24-bit bitmap is encoded
// from its own rows, without the image in between. False when it cannot be.
bool SaveBitmapAsJPEG(const Bitmap& Source, uint32_t Quality, std::string& Out);
// Encodes with the encoder of Clsid at Stream's position. Parameters may be
// null; see EncoderCompression and the others for what is understood.
GdipStatus GdipSaveImageToStream(GdiPlusImage* Image, TStream* Stream, const GdipGuid* Clsid,
                                 const GdipEncoderParameters* Parameters);
GdipStatus GdipSaveImageToFile(GdiPlusImage* Image, const char16_t* FileName, const GdipGuid* Clsid,
                               const GdipEncoderParameters* Parameters);
GdipStatus GdipDisposeImage(GdiPlusImage* Image);

// Stride is the byte distance between rows (a multiple of 4, negative for
// bottom-up rows); Scan0 null makes a zeroed bitmap. Pixels are copied.
// Formats: 1 and 8 bits indexed (grey palette), 24-bit RGB, 32-bit RGB, ARGB
// and PARGB.
GdipStatus GdipCreateBitmapFromScan0(int32_t Width, int32_t Height, int32_t Stride, GdipPixelFormat Format,
                                     const uint8_t* Scan0, GdiPlusImage** Image);
// A transparent 32-bit bitmap with Graphics's resolution.
GdipStatus GdipCreateBitmapFromGraphics(int32_t Width, int32_t Height, GdiPlusGraphics* Graphics, GdiPlusImage** Image);
// BitmapInfo: a 40-byte info header (then the palette for 1 and 8 bits), Bits
// the rows it describes. Uncompressed 1, 8, 24 and 32 bits.
GdipStatus GdipCreateBitmapFromGdiDib(const void* BitmapInfo, const void* Bits, GdiPlusImage** Image);
// A copy of Source's pixels and resolution.
GdipStatus GdipCreateBitmapFromHBITMAP(const Bitmap* Source, GdiPlusImage** Image);
// The same image over a 32-bit bitmap's own memory (see SurfaceTakingBitmap);
// InvalidParameter, Source untouched, for other bitmaps.
GdipStatus GdipCreateBitmapTakingBitmap(Bitmap&& Source, GdiPlusImage** Image);
// The same image over the memory of an opaque 32-bit bitmap, shared with its
// other holders (see SurfaceSharingOpaqueBitmap); InvalidParameter for other
// bitmaps.
GdipStatus GdipCreateBitmapSharingOpaque(std::shared_ptr<const Bitmap> Source, GdiPlusImage** Image);
GdipStatus GdipBitmapSetResolution(GdiPlusImage* Image, float XDpi, float YDpi);

GdipStatus GdipGetImageWidth(GdiPlusImage* Image, uint32_t* Width);
GdipStatus GdipGetImageHeight(GdiPlusImage* Image, uint32_t* Height);
GdipStatus GdipGetImageDimension(GdiPlusImage* Image, float* Width, float* Height);
// Dots per inch; 96 when the image file gives none.
GdipStatus GdipGetImageHorizontalResolution(GdiPlusImage* Image, float* Resolution);
GdipStatus GdipGetImageVerticalResolution(GdiPlusImage* Image, float* Resolution);
GdipStatus GdipGetImagePixelFormat(GdiPlusImage* Image, GdipPixelFormat* Format);

// Frames: every image has the page dimension; TIFF files have a frame per page.
GdipStatus GdipImageGetFrameDimensionsCount(GdiPlusImage* Image, uint32_t* Count);
GdipStatus GdipImageGetFrameDimensionsList(GdiPlusImage* Image, GdipGuid* DimensionIDs, uint32_t Count);
GdipStatus GdipImageGetFrameCount(GdiPlusImage* Image, const GdipGuid* DimensionID, uint32_t* Count);
// Index is 0-based; drawing and saving use the selected frame.
GdipStatus GdipImageSelectActiveFrame(GdiPlusImage* Image, const GdipGuid* DimensionID, uint32_t Index);

// Property items are kept with the image (nothing is read from or written to
// files). Buffers hold the item records followed by their values.
GdipStatus GdipGetPropertyCount(GdiPlusImage* Image, uint32_t* Count);
GdipStatus GdipGetPropertyItemSize(GdiPlusImage* Image, uint32_t PropertyId, uint32_t* Size);
GdipStatus GdipGetPropertyItem(GdiPlusImage* Image, uint32_t PropertyId, uint32_t Size, GdipPropertyItem* Buffer);
GdipStatus GdipGetPropertySize(GdiPlusImage* Image, uint32_t* TotalSize, uint32_t* Count);
GdipStatus GdipGetAllPropertyItems(GdiPlusImage* Image, uint32_t TotalSize, uint32_t Count, GdipPropertyItem* Buffer);
GdipStatus GdipSetPropertyItem(GdiPlusImage* Image, const GdipPropertyItem* Item);

// Encoders: GdipImageCodecInfo records, their texts static.
GdipStatus GdipGetImageEncodersSize(uint32_t* Count, uint32_t* Size);
GdipStatus GdipGetImageEncoders(uint32_t Count, uint32_t Size, GdipImageCodecInfo* Encoders);
// The parameters an encoder understands: a GdipEncoderParameters record, the
// parameter records and their allowed values, in one buffer.
GdipStatus GdipGetEncoderParameterListSize(GdiPlusImage* Image, const GdipGuid* Clsid, uint32_t* Size);
GdipStatus GdipGetEncoderParameterList(GdiPlusImage* Image, const GdipGuid* Clsid, uint32_t Size,
                                       GdipEncoderParameters* Buffer);

// Records a metafile: a graphics object on the returned image (through
// GdipGetImageGraphicsContext) records what it draws, and disposing the image
// writes the file to FileName or to Stream's position. EmfOnly records GDI
// records, the other types EMF+ records. FrameRect gives the picture's size
// in FrameUnit (on a 96 pixels per inch screen); sides must come to 1 ..
// 32767 pixels. The reference context is not used.
GdipStatus GdipRecordMetafileFileName(const char16_t* FileName, DeviceContext* ReferenceDC, GdipEmfType Type,
                                      const GdipRectF* FrameRect, GdipMetafileFrameUnit FrameUnit,
                                      const char16_t* Description, GdiPlusImage** Metafile);
GdipStatus GdipRecordMetafileStream(TStream* Stream, DeviceContext* ReferenceDC, GdipEmfType Type,
                                    const GdipRectF* FrameRect, GdipMetafileFrameUnit FrameUnit,
                                    const char16_t* Description, GdiPlusImage** Metafile);

// ---- Image attributes ----------------------------------------------------------------

GdipStatus GdipCreateImageAttributes(GdiPlusImageAttributes** Attributes);
GdipStatus GdipDisposeImageAttributes(GdiPlusImageAttributes* Attributes);
// Pixels whose red, green and blue each lie between Low's and High's become
// transparent (alpha is not compared). Enable false removes the key.
GdipStatus GdipSetImageAttributesColorKeys(GdiPlusImageAttributes* Attributes, GdipColorAdjustType Type, bool Enable,
                                           GdipARGB Low, GdipARGB High);
// Gray may be null; only Default flags are supported.
GdipStatus GdipSetImageAttributesColorMatrix(GdiPlusImageAttributes* Attributes, GdipColorAdjustType Type, bool Enable,
                                             const GdipColorMatrix* Matrix, const GdipColorMatrix* Gray,
                                             GdipColorMatrixFlags Flags);

}  // namespace platform

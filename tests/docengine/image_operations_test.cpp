#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "platform/codecs/png_codec.h"

namespace de {
namespace {

platform::Graphic PNGOf(int32_t Width, int32_t Height, platform::TColor Color = platform::clRed) {
  platform::Bitmap B;
  std::string Error;
  B.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) B.SetPixel(X, Y, Color);
  std::string Bytes;
  platform::EncodePNG(B, Bytes, Error);
  platform::Graphic G;
  G.LoadFromBytes(Bytes, Error);
  return G;
}

// An engine in pixels, band from the page corner, recording one page.
class ImageEngine : public TdeCustomDocumentEngine {
 public:
  ImageEngine() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    SetMeasurementUnit(TdeUnitType::muPixels);
    SetReferencePoint(TdeReferencePoint::rpPage);
    BeginDoc();
  }
  ~ImageEngine() override { FinishDocument(); }

  TdeImageItem* LastImage() {
    TdeItemList& L = GetPageItem(0)->DocumentItems();
    return L.empty() ? nullptr : dynamic_cast<TdeImageItem*>(L.back().get());
  }
  size_t ItemCount() { return GetPageItem(0)->DocumentItems().size(); }
  // As a format that stretches or frames pictures itself.
  void Include(TdeCapabilityKind Kind) { FCapabilities.Include(Kind); }
};

struct PlacementCase {
  int32_t gw, gh;
  bool Stretch, Keep, Center;
  double W, H, DX, DY;
};

TEST(ImagePlacement, RulesInA200By200Box) {
  const PlacementCase Cases[] = {
      {100, 50, false, false, false, 100, 50, 0, 0},   {100, 50, false, false, true, 100, 50, 50, 75},
      {100, 50, true, false, false, 200, 200, 0, 0},   {100, 50, true, true, false, 200, 100, 0, 0},
      {100, 50, true, true, true, 200, 100, 0, 50},    {300, 100, false, false, false, 200, 200, 0, 0},
      {300, 100, false, true, false, 200, 67, 0, 0},   {300, 100, false, true, true, 200, 67, 0, 100.0 - 200.0 / 6},
      {100, 300, false, true, true, 67, 200, 100.0 - 200.0 / 6, 0}, {50, 50, false, true, true, 50, 50, 75, 75},
  };
  for (const PlacementCase& C : Cases) {
    ImageEngine E;
    E.ImageSettings().Stretch = C.Stretch;
    E.ImageSettings().KeepAspectRatio = C.Keep;
    E.ImageSettings().Center = C.Center;
    E.DrawImage(TdeRect{10, 20, 210, 220}, PNGOf(C.gw, C.gh));
    SCOPED_TRACE(testing::Message() << C.gw << "x" << C.gh << " s" << C.Stretch << " k" << C.Keep << " c" << C.Center);
    TdeImageItem* I = E.LastImage();
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(I->Width(), C.W);
    EXPECT_EQ(I->Height(), C.H);
    EXPECT_DOUBLE_EQ(I->X(), 10 + C.DX);
    EXPECT_DOUBLE_EQ(I->Y(), 20 + C.DY);
    EXPECT_EQ(I->DisplayRect(), deRect(10, 20, 210, 220));
    EXPECT_EQ(I->IndexNo(), 0);
  }
}

TEST(ImagePlacement, AutoSizeFollowsSourceDPI) {
  const struct {
    int32_t DPI;
    double W;
  } Cases[] = {{192, 200}, {-1, 400}, {96, 400}};
  for (const auto& C : Cases) {
    ImageEngine E;
    E.ImageSettings().AutoSize = true;
    E.ImageSettings().Center = true;
    E.ImageSettings().SetSourceDPI(C.DPI);
    E.DrawImage(TdeRect{5, 5, 10, 10}, PNGOf(400, 100));
    ASSERT_NE(E.LastImage(), nullptr);
    EXPECT_EQ(E.LastImage()->Width(), C.W) << C.DPI;
    EXPECT_EQ(E.LastImage()->X(), 5) << "no centring";
    EXPECT_EQ(E.LastImage()->DisplayRect().Right, 5 + C.W);
  }
}

TEST(ImagePlacement, PositionFormAndIndexForm) {
  ImageEngine E;
  E.SetMeasurementUnit(TdeUnitType::muInches);
  E.ImageSettings().Stretch = true;
  E.DrawImage(1.0, 1.0, PNGOf(30, 20));
  TdeImageItem* I = E.LastImage();
  ASSERT_NE(I, nullptr);
  EXPECT_EQ(I->X(), 96);
  EXPECT_EQ(I->Y(), 96);
  EXPECT_EQ(I->Width(), 30);
  EXPECT_EQ(I->Height(), 20);

  E.DrawImage(TdeRect{0, 0, 1, 1}, 0);
  EXPECT_EQ(E.ItemCount(), 2u);
  EXPECT_EQ(E.LastImage()->IndexNo(), 0);
  for (int32_t Bad : {-1, 1}) E.DrawImage(TdeRect{0, 0, 1, 1}, Bad);
  EXPECT_EQ(E.ItemCount(), 2u);
  // Outside the band: the copy stays in the resources but nothing is placed.
  E.DrawImage(TdeRect{-1, 0, 1, 1}, PNGOf(2, 2));
  EXPECT_EQ(E.ItemCount(), 2u);
  EXPECT_EQ(E.ImageResourceCount(), 2);
}

TEST(ImageResources, UnknownBytesAndTheResourcePreference) {
  ImageEngine E;
  platform::Graphic Unknown;
  std::string Error;
  EXPECT_FALSE(Unknown.LoadFromBytes("not a picture", Error));
  try {
    E.AddImageResource(Unknown, false);
    FAIL() << "no exception";
  } catch (const EUnsupportedGraphics& X) {
    EXPECT_STREQ(X.what(), "Unknown Graphics format");
  }
  EXPECT_EQ(E.ImageResourceCount(), 0);

  std::string Reported;
  E.OnErrorMessage = [&](TdeCustomDocumentEngine&, const Exception& X) { Reported = X.what(); };
  E.DrawImage(TdeRect{0, 0, 10, 10}, Unknown);
  EXPECT_EQ(Reported, "Unknown Graphics format");
  EXPECT_EQ(E.ItemCount(), 0u);

  E.Preferences().SetUseImagesAsResources(false);
  EXPECT_EQ(E.AddImageAsResource(PNGOf(1, 1)), 0);
  EXPECT_TRUE(E.Preferences().UseImagesAsResources());
  EXPECT_EQ(E.AddImageAsResource(PNGOf(1, 1)), 1) << "equal pictures are not merged";

  TdeCustomDocumentEngine Idle;
  EXPECT_EQ(Idle.AddImageResource(PNGOf(1, 1), true), -1);
}

// An image-stream item's stream is a resource entry while its page is
// encoded; once the page's items are freed the entry lets go of it, and the
// picture entries stay.
TEST(ImageResources, StreamEntriesAreReleasedWithTheirPage) {
  class StreamEngine : public ImageEngine {
   public:
    void EncodeImageStream(TdeImageStream& Item) override {
      SeenWhileEncoding = ImageResourceStream(Item.IndexNo()) == &Item.Stream();
    }
    bool SeenWhileEncoding = false;
  };
  for (const bool AfterEachPage : {false, true}) {
    SCOPED_TRACE(AfterEachPage ? "rendered after each page" : "rendered at the end");
    StreamEngine E;
    E.Preferences().SetProcessAfterEachPage(AfterEachPage);
    const int32_t Picture = E.AddImageAsResource(PNGOf(4, 4));
    auto Item = std::make_unique<TdeImageStream>();
    Item->Stream().WriteString("encoded bytes");
    const int32_t Index = E.AddStreamResource(Item->Stream());
    Item->SetIndexNo(Index);
    ASSERT_EQ(E.ImageResourceStream(Index), &Item->Stream());
    EXPECT_EQ(E.ImageResource(Index), nullptr);
    EXPECT_EQ(E.ImageResourceStream(Picture), nullptr);
    E.AddItem(std::move(Item));
    E.NewPage();
    if (!AfterEachPage) E.EndDoc();
    EXPECT_TRUE(E.SeenWhileEncoding);
    if (AfterEachPage) {
      EXPECT_EQ(E.ImageResourceCount(), 2) << "indexes are never reused";
      EXPECT_EQ(E.ImageResourceStream(Index), nullptr);
      EXPECT_NE(E.ImageResource(Picture), nullptr);
    }
  }
  StreamEngine Idle;
  Idle.EndDoc();
  platform::TMemoryStream Stream;
  EXPECT_EQ(Idle.AddStreamResource(Stream), -1) << "no document started";
}

TEST(ImageConversions, ItemToBitmapCentresInTheBrushColour) {
  ImageEngine E;
  E.ImageSettings().Center = true;
  E.Brush().Color = platform::clBlue;
  E.DrawImage(TdeRect{0, 0, 200, 100}, PNGOf(100, 50));
  E.LastImage()->SetWidth(200);
  E.LastImage()->SetHeight(100);
  auto B = E.ImageItemToBitmap(*E.LastImage());
  ASSERT_EQ(B->Width(), 200);
  ASSERT_EQ(B->Height(), 100);
  EXPECT_EQ(B->Pixel(49, 25), platform::clBlue);
  EXPECT_EQ(B->Pixel(50, 25), platform::clRed);
  EXPECT_EQ(B->Pixel(149, 74), platform::clRed);
  EXPECT_EQ(B->Pixel(150, 75), platform::clBlue);

  E.ImageSettings().Stretch = true;
  E.DrawImage(TdeRect{0, 0, 200, 100}, 0);
  B = E.ImageItemToBitmap(*E.LastImage());
  EXPECT_EQ(B->Pixel(0, 0), platform::clRed);
  EXPECT_EQ(B->Pixel(199, 99), platform::clRed);
}

TEST(ImageConversions, TransparentANDsThePictureWithTheBrushAndMarksIt) {
  const platform::TColor Picture = platform::RGB(0x80, 0xFF, 0x40);
  const struct {
    bool Transparent;
    platform::TColor Brush, Pixel;
  } Cases[] = {
      {false, platform::RGB(0xFF, 0x0F, 0xF0), Picture},
      {true, platform::clWhite, Picture},
      {true, platform::RGB(0xFF, 0x0F, 0xF0), platform::RGB(0x80, 0x0F, 0x40)},
  };
  for (const auto& C : Cases) {
    ImageEngine E;
    E.ImageSettings().Transparent = C.Transparent;
    E.Brush().Color = C.Brush;
    E.DrawImage(TdeRect{0, 0, 4, 4}, PNGOf(4, 4, Picture));
    const auto B = E.ImageItemToBitmap(*E.LastImage());
    EXPECT_EQ(B->Pixel(1, 1), C.Pixel);
    EXPECT_EQ(B->Transparent, C.Transparent);
    if (C.Transparent) {
      EXPECT_EQ(B->TransparentColor, C.Brush);
    }
  }
}

TEST(ImageStreams, RecordedWhereAskedWithTheWholeStream) {
  ImageEngine E;
  E.ImageSettings().Center = true;
  const platform::Graphic G = PNGOf(3, 2);
  platform::TMemoryStream Stream;
  Stream.WriteString(G.Bytes());
  // A corner outside the band is no reason to drop the picture, and a stream
  // read to its end is still copied whole; a reversed rectangle keeps its
  // corner and box as given.
  E.DrawImageStream(TdeRect{-10, -20, -40, 30}, 7, 8, Stream);
  ASSERT_EQ(E.ItemCount(), 1u);
  auto* Item = dynamic_cast<TdeImageStream*>(E.LastImage());
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(Item->Stream().Data(), G.Bytes());
  EXPECT_EQ(Item->X(), -10);
  EXPECT_EQ(Item->Y(), -20);
  EXPECT_EQ(Item->Width(), 30);
  EXPECT_EQ(Item->Height(), 50);
  EXPECT_EQ(Item->DisplayRect(), (TdeRect{-10, -20, -40, 30}));
  EXPECT_EQ(Item->ImageWidth(), 7);
  EXPECT_EQ(Item->ImageHeight(), 8);
  EXPECT_TRUE(Item->Settings().Center);
  const platform::Graphic* Resource = E.ImageResource(Item->IndexNo());
  ASSERT_NE(Resource, nullptr);
  EXPECT_EQ(Resource->Width(), 3);

  E.DrawGraphicStream(TdeRect{1, 2, 3, 4}, G);
  Item = dynamic_cast<TdeImageStream*>(E.LastImage());
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(Item->Stream().Data(), G.Bytes());
  EXPECT_EQ(Item->ImageWidth(), 3);
  EXPECT_EQ(Item->ImageHeight(), 2);
  EXPECT_EQ(Item->IndexNo(), 1);

  // Bytes of no known picture are recorded; their entry holds no picture.
  platform::TMemoryStream Unknown;
  Unknown.WriteString("not a picture");
  E.DrawImageStream(TdeRect{0, 0, 5, 5}, 1, 1, Unknown);
  EXPECT_EQ(E.ItemCount(), 3u);
  EXPECT_EQ(E.ImageResource(E.LastImage()->IndexNo()), nullptr);

  TdeCustomDocumentEngine Idle;
  Idle.DrawImageStream(TdeRect{0, 0, 5, 5}, 1, 1, Stream);
  Idle.DrawGraphicStream(TdeRect{0, 0, 5, 5}, G);
  EXPECT_EQ(Idle.ImageResourceCount(), 0);
}

// A picture Width x 1: black on the left half, white on the right; the
// pixels from Clear on transparent.
platform::Graphic Halves(int32_t Width, int32_t Clear) {
  platform::Bitmap B;
  std::string Error;
  B.SetSize(Width, 1, platform::TPixelFormat::pf32bit, Error);
  for (int32_t X = 0; X < Width; ++X)
    B.SetPixel(X, 0, X < Width / 2 ? platform::clBlack : platform::clWhite, X < Clear ? 255 : 0);
  std::string Bytes;
  platform::EncodePNG(B, Bytes, Error);
  platform::Graphic G;
  G.LoadFromBytes(Bytes, Error);
  return G;
}

TEST(ImageConversions, StretchingBlendsAndUnscaledDrawingKeepsPixels) {
  ImageEngine E;
  E.ImageSettings().Stretch = true;
  E.DrawImage(TdeRect{0, 0, 20, 2}, Halves(2, 2));
  auto B = E.ImageItemToBitmap(*E.LastImage());
  ASSERT_EQ(B->Width(), 20);
  EXPECT_EQ(B->Pixel(0, 0), platform::clBlack);
  EXPECT_EQ(B->Pixel(19, 1), platform::clWhite);
  // Resampled, not repeated: the step between the halves becomes a ramp.
  const uint8_t Middle = platform::GetRValue(B->Pixel(10, 0));
  EXPECT_GT(Middle, 0);
  EXPECT_LT(Middle, 255);

  // Unscaled and centred, the picture's pixels stay exact; its transparent
  // part shows the brush.
  E.ImageSettings().Stretch = false;
  E.ImageSettings().Center = true;
  E.Brush().Color = platform::clBlue;
  E.DrawImage(TdeRect{0, 0, 8, 1}, Halves(4, 3));
  E.LastImage()->SetWidth(8);
  B = E.ImageItemToBitmap(*E.LastImage());
  ASSERT_EQ(B->Width(), 8);
  const platform::TColor Row[8] = {platform::clBlue,  platform::clBlue,  platform::clBlack, platform::clBlack,
                                   platform::clWhite, platform::clBlue,  platform::clBlue,  platform::clBlue};
  for (int32_t X = 0; X < 8; ++X) EXPECT_EQ(B->Pixel(X, 0), Row[X]) << X;
}

TEST(ImageConversions, APictureOfTheItemsSizeKeepsItsPixelsWhateverThePath) {
  // Noise with a translucent corner or without: every placement of a 7 x 5
  // picture in a 7 x 5 box, whether the format stretches or frames pictures
  // itself or not, through a 24-bit bitmap (taken as it is when the picture
  // is opaque) or a 32-bit one (always painted), gives the picture's pixels,
  // the brush showing only through the translucent one.
  for (const bool Translucent : {false, true}) {
    platform::Bitmap Source;
    std::string Error;
    ASSERT_TRUE(Source.SetSize(7, 5, platform::TPixelFormat::pf32bit, Error));
    for (int32_t Y = 0; Y < 5; ++Y)
      for (int32_t X = 0; X < 7; ++X)
        Source.SetPixel(X, Y, platform::RGB(static_cast<uint8_t>(37 * X), static_cast<uint8_t>(51 * Y), 200),
                        Translucent && X == 0 && Y == 0 ? 0 : 255);
    std::string Bytes;
    ASSERT_TRUE(platform::EncodePNG(Source, Bytes, Error));
    platform::Graphic Picture;
    ASSERT_TRUE(Picture.LoadFromBytes(Bytes, Error));
    const struct {
      bool Stretch, Center, AutoSize;
    } Placements[] = {{true, false, false}, {false, true, false}, {false, false, false}, {false, false, true}};
    const std::optional<TdeCapabilityKind> Kinds[] = {std::nullopt, TdeCapabilityKind::ckImageStretch,
                                                      TdeCapabilityKind::ckImageFrame};
    for (const auto& P : Placements) {
      for (const auto Kind : Kinds) {
        for (const platform::TPixelFormat Format : {platform::TPixelFormat::pf24bit, platform::TPixelFormat::pf32bit}) {
          SCOPED_TRACE(testing::Message()
                       << Translucent << P.Stretch << P.Center << P.AutoSize << static_cast<int>(Format) << " kind "
                       << (Kind ? static_cast<int>(*Kind) : -1));
          ImageEngine E;
          if (Kind) E.Include(*Kind);
          E.ImageSettings().Stretch = P.Stretch;
          E.ImageSettings().Center = P.Center;
          E.ImageSettings().AutoSize = P.AutoSize;
          E.ImageSettings().SetSourceDPI(-1);
          E.ImageSettings().ImagePixelFormat = Format;
          E.Brush().Color = platform::clBlue;
          E.DrawImage(TdeRect{0, 0, 7, 5}, Picture);
          const auto B = E.ImageItemToBitmap(*E.LastImage());
          ASSERT_EQ(B->Width(), 7);
          ASSERT_EQ(B->Height(), 5);
          EXPECT_EQ(B->XPelsPerMeter, 0);
          for (int32_t Y = 0; Y < 5; ++Y)
            for (int32_t X = 0; X < 7; ++X)
              EXPECT_EQ(B->Pixel(X, Y), Source.Alpha(X, Y) == 0 ? platform::clBlue : Source.Pixel(X, Y))
                  << X << "," << Y;
        }
      }
    }
  }
}

TEST(ImageConversions, APictureHeldAsPixelsIsReadWithoutACopyOnlyWhenItIsItsOwnPlacing) {
  // Held as plain colour pixels and shown as it is, the picture itself is
  // read; with a resolution, as palette indexes, or scaled, a bitmap is made.
  // Every way gives the bytes ImageItemToBitmap gives.
  std::string Error;
  platform::Bitmap Plain, Indexed;
  ASSERT_TRUE(Plain.SetSize(7, 5, platform::TPixelFormat::pf24bit, Error));
  ASSERT_TRUE(Indexed.SetSize(7, 5, platform::TPixelFormat::pf1bit, Error));
  Indexed.Palette = {platform::clRed, platform::RGB(10, 200, 30)};
  for (int32_t Y = 0; Y < 5; ++Y) {
    for (int32_t X = 0; X < 7; ++X) {
      Plain.SetPixel(X, Y, platform::RGB(static_cast<uint8_t>(37 * X), static_cast<uint8_t>(51 * Y), 200));
      Indexed.SetIndex(X, Y, static_cast<uint8_t>((X + Y) % 3 == 0));
    }
  }
  platform::Bitmap WithResolution = Plain;
  WithResolution.XPelsPerMeter = WithResolution.YPelsPerMeter = 3780;
  const struct {
    const platform::Bitmap* Source;
    double Side;
    bool Shared;
  } Cases[] = {{&Plain, 1, true}, {&Plain, 2, false}, {&WithResolution, 1, false}, {&Indexed, 1, false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Source->BitsPerPixel() << " bits, scale " << C.Side);
    ImageEngine E;
    E.ImageSettings().Stretch = true;
    E.ImageSettings().SetSourceDPI(-1);
    platform::Graphic G;
    ASSERT_TRUE(G.LoadFromBitmap(std::make_shared<const platform::Bitmap>(*C.Source), Error));
    E.DrawImage(TdeRect{0, 0, 7 * C.Side, 5 * C.Side}, G);
    const TdeImageItem& Item = *E.LastImage();
    const std::shared_ptr<const platform::Bitmap> Read = E.ImageItemPixels(Item);
    const std::unique_ptr<platform::Bitmap> Made = E.ImageItemToBitmap(Item);
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read == E.ImageResource(Item.IndexNo())->Picture(), C.Shared);
    EXPECT_TRUE(Read->SaveToBMP() == Made->SaveToBMP());
    if (C.Side != 1) continue;
    for (int32_t Y = 0; Y < 5; ++Y)
      for (int32_t X = 0; X < 7; ++X) EXPECT_EQ(Read->Pixel(X, Y), C.Source->Pixel(X, Y)) << X << "," << Y;
  }
}

TEST(ImageConversions, PNGStreamLayout) {
  ImageEngine E;
  platform::Bitmap B;
  std::string Error;
  B.SetSize(1, 1, platform::TPixelFormat::pf24bit, Error);
  B.SetPixel(0, 0, platform::clWhite);
  auto S = E.BitmapToPNGStream(B, platform::clWhite);
  const std::string& D = S->Data();
  EXPECT_EQ(S->GetPosition(), S->GetSize());
  EXPECT_EQ(D.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(D.substr(8, 25), std::string("\0\0\0\x0dIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 21) + D.substr(29, 4));
  EXPECT_EQ(D.substr(33, 14), std::string("\0\0\0\x06tRNS\0\xff\0\xff\0\xff", 14));
  EXPECT_EQ(D.substr(D.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
  platform::Bitmap Back;
  ASSERT_TRUE(platform::DecodePNG(D, Back, Error)) << Error;
  EXPECT_EQ(Back.Pixel(0, 0), platform::clWhite);
}

TEST(ImageConversions, JPEGOfOneRowMakesItTwoHigh) {
  ImageEngine E;
  platform::Bitmap B;
  std::string Error;
  B.SetSize(4, 1, platform::TPixelFormat::pf24bit, Error);
  auto S = E.BitmapToJPEGStream(B, 95);
  EXPECT_EQ(B.Height(), 2);
  EXPECT_EQ(S->Data().substr(0, 3), "\xff\xd8\xff");
  EXPECT_EQ(S->GetPosition(), S->GetSize());
}

}  // namespace
}  // namespace de

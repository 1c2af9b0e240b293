/*
 * Draws pictures on a document engine and checks three stages: where the item is placed, which
 * resource entry holds its picture, and what pixels come out when the item is turned into a
 * bitmap. A drawn item refers to its picture by the index of a resource entry, so most tests read
 * the item first and follow that index. Entries can be emptied once their page is rendered, but
 * their indexes stay taken. The conversion tests compare exact pixels, since several routes must
 * lead to the same bitmap.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "platform/codecs/packed_picture.h"
#include "platform/codecs/png_codec.h"
#include "platform/drawing/emf_format.h"
#include "tests/support/emf_builder.h"

namespace de {
namespace {

// Builds a picture of one colour and loads it back from PNG bytes, so the engine gets a graphic
// that came from a file format. Errors are not reported here; a failure would show up in the
// expectations of the test using it.
platform::Graphic PNGOf(int32_t Width, int32_t Height, platform::TColor Color = platform::clRed) {
  platform::Bitmap b;
  std::string error;
  b.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) b.SetPixel(x, y, Color);
  std::string bytes;
  platform::EncodePNG(b, bytes, error);
  platform::Graphic g;
  g.LoadFromBytes(bytes, error);
  return g;
}

// An engine in pixels, band from the page corner, recording one page.
class ImageEngine : public TdeCustomDocumentEngine {
 public:
  // Sets everything up and then begins the document, so a test can draw at once. Coordinates count
  // from the page corner, so default margins don't shift the expected numbers.
  ImageEngine() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    SetMeasurementUnit(TdeUnitType::muPixels);
    SetReferencePoint(TdeReferencePoint::rpPage);
    BeginDoc();
  }
  // By now the part of a further derived class is gone, so virtual calls made from here don't
  // reach its encoder overrides. A test that watches encoding at the end must call EndDoc itself.
  ~ImageEngine() override { FinishDocument(); }

  // Gives the newest item of the first page, or null when the page is empty or that item is not a
  // picture. The page owns the item. Stream items pass too, as they derive from the picture item.
  TdeImageItem* LastImage() {
    TdeItemList& l = GetPageItem(0)->DocumentItems();
    return l.empty() ? nullptr : dynamic_cast<TdeImageItem*>(l.back().get());
  }
  // Counts the first page alone, whichever page is being drawn.
  size_t ItemCount() { return GetPageItem(0)->DocumentItems().size(); }
  // As a format that stretches or frames pictures itself.
  void Include(TdeCapabilityKind Kind) { FCapabilities.Include(Kind); }
};

// One row of the placement table: the picture's size in pixels, the three settings, then the
// expected item size and its offset from the box corner.
struct PlacementCase {
  int32_t gw, gh;
  bool Stretch, Keep, Center;
  double W, H, DX, DY;
};

TEST(ImagePlacement, RulesInA200By200Box) {
  // Without settings a picture keeps its size, but each side is cut to the box: 300 x 100 becomes
  // 200 x 200. Keeping the ratio scales by the smaller factor, so 100 x 50 stretched gives 200 x
  // 100, while 300 x 100 gives 200 x 66.67, rounded to 67. The centre offset uses the unrounded
  // height: (200 - 66.67) / 2 is 100 - 200 / 6, where the rounded one would give 66.5.
  const PlacementCase cases[] = {
      {100, 50, false, false, false, 100, 50, 0, 0},
      {100, 50, false, false, true, 100, 50, 50, 75},
      {100, 50, true, false, false, 200, 200, 0, 0},
      {100, 50, true, true, false, 200, 100, 0, 0},
      {100, 50, true, true, true, 200, 100, 0, 50},
      {300, 100, false, false, false, 200, 200, 0, 0},
      {300, 100, false, true, false, 200, 67, 0, 0},
      {300, 100, false, true, true, 200, 67, 0, 100.0 - 200.0 / 6},
      {100, 300, false, true, true, 67, 200, 100.0 - 200.0 / 6, 0},
      {50, 50, false, true, true, 50, 50, 75, 75},
  };
  for (const PlacementCase& c : cases) {
    ImageEngine e;
    e.ImageSettings().Stretch = c.Stretch;
    e.ImageSettings().KeepAspectRatio = c.Keep;
    e.ImageSettings().Center = c.Center;
    e.DrawImage(TdeRect{10, 20, 210, 220}, PNGOf(c.gw, c.gh));
    SCOPED_TRACE(testing::Message() << c.gw << "x" << c.gh << " s" << c.Stretch << " k" << c.Keep << " c" << c.Center);
    TdeImageItem* i = e.LastImage();
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->Width(), c.W);
    EXPECT_EQ(i->Height(), c.H);
    EXPECT_DOUBLE_EQ(i->X(), 10 + c.DX);
    EXPECT_DOUBLE_EQ(i->Y(), 20 + c.DY);
    // The display rectangle stays the whole box, even where the picture covers just part of it.
    EXPECT_EQ(i->DisplayRect(), deRect(10, 20, 210, 220));
    EXPECT_EQ(i->IndexNo(), 0);
  }
}

TEST(ImagePlacement, AutoSizeFollowsSourceDPI) {
  // The size is the pixel width times 96 over the source resolution: 400 x 96 / 192 = 200. Both -1
  // and 96 leave the 400 pixels as they are.
  const struct {
    int32_t DPI;
    double W;
  } cases[] = {{192, 200}, {-1, 400}, {96, 400}};
  for (const auto& c : cases) {
    ImageEngine e;
    e.ImageSettings().AutoSize = true;
    e.ImageSettings().Center = true;
    e.ImageSettings().SetSourceDPI(c.DPI);
    // The box is 5 x 5 and the picture far larger, so any influence of the box on the size would
    // show. The corner is all that is used of it.
    e.DrawImage(TdeRect{5, 5, 10, 10}, PNGOf(400, 100));
    ASSERT_NE(e.LastImage(), nullptr);
    EXPECT_EQ(e.LastImage()->Width(), c.W) << c.DPI;
    EXPECT_EQ(e.LastImage()->X(), 5) << "no centring";
    EXPECT_EQ(e.LastImage()->DisplayRect().Right, 5 + c.W);
  }
}

TEST(ImagePlacement, PositionFormAndIndexForm) {
  ImageEngine e;
  // Positions are read in inches, so 1.0 becomes 96 pixels, but the picture's own 30 x 20 pixels
  // are not converted. Stretch has no effect in this form, since no box is given to stretch into.
  e.SetMeasurementUnit(TdeUnitType::muInches);
  e.ImageSettings().Stretch = true;
  e.DrawImage(1.0, 1.0, PNGOf(30, 20));
  TdeImageItem* i = e.LastImage();
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->X(), 96);
  EXPECT_EQ(i->Y(), 96);
  EXPECT_EQ(i->Width(), 30);
  EXPECT_EQ(i->Height(), 20);

  // Draws resource 0 a second time by its index: a second item appears that shares the entry of
  // the first.
  e.DrawImage(TdeRect{0, 0, 1, 1}, 0);
  EXPECT_EQ(e.ItemCount(), 2u);
  EXPECT_EQ(e.LastImage()->IndexNo(), 0);
  // There is one entry so far, so -1 and 1 lie just outside the valid range on either side.
  // Neither adds an item.
  for (int32_t bad : {-1, 1}) e.DrawImage(TdeRect{0, 0, 1, 1}, bad);
  EXPECT_EQ(e.ItemCount(), 2u);
  // Outside the band: the copy stays in the resources but nothing is placed.
  e.DrawImage(TdeRect{-1, 0, 1, 1}, PNGOf(2, 2));
  EXPECT_EQ(e.ItemCount(), 2u);
  EXPECT_EQ(e.ImageResourceCount(), 2);
}

TEST(ImageResources, UnknownBytesAndTheResourcePreference) {
  ImageEngine e;
  platform::Graphic unknown;
  std::string error;
  EXPECT_FALSE(unknown.LoadFromBytes("not a picture", error));
  // The same bad picture behaves differently by route. AddImageResource throws to its caller,
  // while DrawImage further down hands the error to OnErrorMessage and returns without an item.
  try {
    e.AddImageResource(unknown, false);
    FAIL() << "no exception";
  } catch (const EUnsupportedGraphics& x) {
    EXPECT_STREQ(x.what(), "Unknown Graphics format");
  }
  EXPECT_EQ(e.ImageResourceCount(), 0);

  std::string reported;
  e.OnErrorMessage = [&](TdeCustomDocumentEngine&, const Exception& X) { reported = X.what(); };
  e.DrawImage(TdeRect{0, 0, 10, 10}, unknown);
  EXPECT_EQ(reported, "Unknown Graphics format");
  EXPECT_EQ(e.ItemCount(), 0u);

  e.Preferences().SetUseImagesAsResources(false);
  // Gets index 0, because the failed attempts before it left no entry behind. The call also
  // switches the preference back on, which the next line checks.
  EXPECT_EQ(e.AddImageAsResource(PNGOf(1, 1)), 0);
  EXPECT_TRUE(e.Preferences().UseImagesAsResources());
  EXPECT_EQ(e.AddImageAsResource(PNGOf(1, 1)), 1) << "equal pictures are not merged";

  // No document was begun on this engine, so even a valid picture gets no index.
  TdeCustomDocumentEngine idle;
  EXPECT_EQ(idle.AddImageResource(PNGOf(1, 1), true), -1);
}

// An image-stream item's stream is a resource entry while its page is
// encoded; once the page's items are freed the entry lets go of it, and the
// picture entries stay.
TEST(ImageResources, StreamEntriesAreReleasedWithTheirPage) {
  class StreamEngine : public ImageEngine {
   public:
    void EncodeImageStream(TdeImageStream& Item) override {
      // Compares addresses and not contents: the entry must point at the item's own stream and not
      // at a copy. This is noted during encoding, as the link is cut afterwards.
      SeenWhileEncoding = ImageResourceStream(Item.IndexNo()) == &Item.Stream();
    }
    bool SeenWhileEncoding = false;
  };
  for (const bool afterEachPage : {false, true}) {
    SCOPED_TRACE(afterEachPage ? "rendered after each page" : "rendered at the end");
    StreamEngine e;
    e.Preferences().SetProcessAfterEachPage(afterEachPage);
    const int32_t picture = e.AddImageAsResource(PNGOf(4, 4));
    auto item = std::make_unique<TdeImageStream>();
    item->Stream().WriteString("encoded bytes");
    // The entry refers to the stream inside the item, so the item must stay at its address. Moving
    // the unique_ptr into AddItem keeps it there, since only the pointer changes hands.
    const int32_t index = e.AddStreamResource(item->Stream());
    item->SetIndexNo(index);
    ASSERT_EQ(e.ImageResourceStream(index), &item->Stream());
    // An entry holds either a picture or a stream. Asked for the other kind, it answers null, as
    // these two checks show in both directions.
    EXPECT_EQ(e.GetImageResource(index), nullptr);
    EXPECT_EQ(e.ImageResourceStream(picture), nullptr);
    e.AddItem(std::move(item));
    // With rendering after each page, this call encodes page 1 and frees its items. Otherwise
    // nothing is encoded until EndDoc.
    e.NewPage();
    if (!afterEachPage) e.EndDoc();
    EXPECT_TRUE(e.SeenWhileEncoding);
    if (afterEachPage) {
      EXPECT_EQ(e.ImageResourceCount(), 2) << "indexes are never reused";
      EXPECT_EQ(e.ImageResourceStream(index), nullptr);
      EXPECT_NE(e.GetImageResource(picture), nullptr);
    }
  }
  StreamEngine idle;
  idle.EndDoc();
  platform::TMemoryStream stream;
  EXPECT_EQ(idle.AddStreamResource(stream), -1) << "no document started";
}

// The resource entries that hold a picture or a stream.
int32_t HeldResources(const TdeCustomDocumentEngine& E) {
  int32_t held = 0;
  for (int32_t i = 0; i < E.ImageResourceCount(); ++i)
    if (E.GetImageResource(i) != nullptr || E.ImageResourceStream(i) != nullptr) ++held;
  return held;
}

// A metafile whose one block transfer becomes a picture of its own.
platform::TMetafile TransferMetafile() {
  platform::TMetafile m;
  m.SetData(testsupport::EmfBuilder()
                .AddWithDib(platform::EMR_STRETCHBLT, testsupport::BitBltParams(10, 10, 20, 20, 0x00CC0020),
                            testsupport::Words({2, 2}), testsupport::SolidDib(2, 2, 0x0000FF))
                .Build());
  // The size is given by hand after the records are loaded.
  m.SetWidth(100);
  m.SetHeight(100);
  return m;
}

// Notes, for every picture it encodes, whether its resource still holds it.
class EncodingEngine : public ImageEngine {
 public:
  void EncodeImage(TdeImageItem& Item) override { Found.push_back(GetImageResource(Item.IndexNo()) != nullptr); }
  // Stream items go through the same check, so Found gets one entry for each picture of either
  // kind, in encoding order.
  void EncodeImageStream(TdeImageStream& Item) override { EncodeImage(Item); }
  std::vector<bool> Found;
};

// One picture refused by the band test, one placed, one made by metafile
// playback and one given as a stream: four resource entries, three items.
void DrawPicturesOfEveryKind(TdeCustomDocumentEngine& E) {
  // The left edge at -1 is outside the band, so no item is made, yet the entry made for the
  // picture stays.
  E.DrawImage(TdeRect{-1, 0, 1, 1}, PNGOf(2, 2));
  E.DrawImage(TdeRect{0, 0, 10, 10}, PNGOf(3, 3));
  // The metafile lives only until this function returns, but the picture made from it is still
  // looked for when its page is encoded.
  platform::TMetafile m = TransferMetafile();
  E.PlayMetafile(m);
  E.DrawGraphicStream(TdeRect{20, 20, 30, 30}, PNGOf(4, 4));
}

// Pages rendered one by one take the pictures drawn for them along, unless
// pictures are kept as resources; rendered at the end, they are all kept.
TEST(ImageResources, FreedWithTheirPageWhenPagesAreRenderedOneByOne) {
  for (const bool afterEachPage : {true, false}) {
    for (const bool kept : {false, true}) {
      SCOPED_TRACE(testing::Message() << "after each page " << afterEachPage << ", kept " << kept);
      EncodingEngine e;
      e.Preferences().SetProcessAfterEachPage(afterEachPage);
      e.Preferences().SetUseImagesAsResources(kept);
      DrawPicturesOfEveryKind(e);
      ASSERT_EQ(HeldResources(e), 4);
      // Both conditions are needed: with rendering at the end no page is done early, and kept
      // pictures are meant to stay.
      const bool freed = afterEachPage && !kept;
      e.NewPage();
      EXPECT_EQ(HeldResources(e), freed ? 0 : 4) << "page 1 rendered";
      DrawPicturesOfEveryKind(e);
      // Four are held when page 1 has let go of its own, eight when both pages still hold theirs.
      EXPECT_EQ(HeldResources(e), freed ? 4 : 8) << "the page being drawn keeps its own";
      e.NewPage();
      EXPECT_EQ(HeldResources(e), freed ? 0 : 8) << "page 2 rendered";
      EXPECT_EQ(e.ImageResourceCount(), 8) << "indexes are never reused";
      e.EndDoc();
      // Three items on each of two pages make six calls. The comparison therefore also fails if a
      // picture is encoded twice or left out.
      EXPECT_EQ(e.Found, std::vector<bool>(6, true)) << "every picture is encoded while its resource holds it";
    }
  }
}

// A band's picture is written with every page and a table's cell pictures
// with each page the table runs over: they outlive the page they were drawn on.
TEST(ImageResources, PicturesStillToBeWrittenOutliveTheirPage) {
  EncodingEngine e;
  e.Preferences().SetProcessAfterEachPage(true);
  e.Preferences().SetUseImagesAsResources(false);
  // What is drawn between BeginStamp and EndStamp is repeated on each page, so its picture is
  // never finished with until the document ends.
  e.BeginStamp();
  platform::TMetafile m = TransferMetafile();
  e.PlayMetafile(m);
  e.EndStamp();
  e.TableSettings().SetColumnWidth(100);
  e.BeginTable(0, 0, 1);
  for (int row = 0; row < 2; ++row) {
    // Two rows of 600 don't fit on one page, so the table runs over to a second one.
    e.NewRow(600);
    e.DrawImage(0, 5, 5, PNGOf(5, 5));
  }
  e.EndTable();
  // Page 1 was rendered as the table's second row went on to page 2.
  ASSERT_EQ(e.CurrentPage(), 2);
  // The stamp's picture and both cell pictures. The first cell was already written with page 1,
  // but it belongs to the table, which is still needed.
  EXPECT_EQ(HeldResources(e), 3);
  e.NewPage();
  EXPECT_EQ(HeldResources(e), 1) << "the table is written whole; the stamp stays";
  e.EndDoc();
  // Page 1: a cell and the stamp; page 2: a cell and the stamp; page 3: the stamp.
  EXPECT_EQ(e.Found, std::vector<bool>(5, true));
}

TEST(ImageConversions, ItemToBitmapCentresInTheBrushColour) {
  ImageEngine e;
  e.ImageSettings().Center = true;
  e.Brush().Color = platform::clBlue;
  e.DrawImage(TdeRect{0, 0, 200, 100}, PNGOf(100, 50));
  // The drawn item is 100 x 50. Making it 200 x 100 afterwards leaves a border of (200 - 100) / 2
  // = 50 at the sides and (100 - 50) / 2 = 25 above and below, so red covers 50 to 149 by 25 to
  // 74. The checks sit right on both sides of those edges.
  e.LastImage()->SetWidth(200);
  e.LastImage()->SetHeight(100);
  auto b = e.ImageItemToBitmap(*e.LastImage());
  ASSERT_EQ(b->Width(), 200);
  ASSERT_EQ(b->Height(), 100);
  EXPECT_EQ(b->Pixel(49, 25), platform::clBlue);
  EXPECT_EQ(b->Pixel(50, 25), platform::clRed);
  EXPECT_EQ(b->Pixel(149, 74), platform::clRed);
  EXPECT_EQ(b->Pixel(150, 75), platform::clBlue);

  e.ImageSettings().Stretch = true;
  // Draws the same resource again, now stretched, so red must reach the first and last pixel and
  // no brush colour remains.
  e.DrawImage(TdeRect{0, 0, 200, 100}, 0);
  b = e.ImageItemToBitmap(*e.LastImage());
  EXPECT_EQ(b->Pixel(0, 0), platform::clRed);
  EXPECT_EQ(b->Pixel(199, 99), platform::clRed);
}

TEST(ImageConversions, TransparentANDsThePictureWithTheBrushAndMarksIt) {
  const platform::TColor picture = platform::RGB(0x80, 0xFF, 0x40);
  const struct {
    bool Transparent;
    platform::TColor Brush, Pixel;
  } cases[] = {
      {false, platform::RGB(0xFF, 0x0F, 0xF0), picture},
      {true, platform::clWhite, picture},
      {true, platform::RGB(0xFF, 0x0F, 0xF0), platform::RGB(0x80, 0x0F, 0x40)},
  };
  for (const auto& c : cases) {
    ImageEngine e;
    e.ImageSettings().Transparent = c.Transparent;
    e.Brush().Color = c.Brush;
    e.DrawImage(TdeRect{0, 0, 4, 4}, PNGOf(4, 4, picture));
    const auto b = e.ImageItemToBitmap(*e.LastImage());
    EXPECT_EQ(b->Pixel(1, 1), c.Pixel);
    EXPECT_EQ(b->Transparent, c.Transparent);
    // The transparent colour is checked only when the flag is set; otherwise it carries no
    // promise.
    if (c.Transparent) {
      EXPECT_EQ(b->TransparentColor, c.Brush);
    }
  }
}

TEST(ImageStreams, RecordedWhereAskedWithTheWholeStream) {
  ImageEngine e;
  e.ImageSettings().Center = true;
  const platform::Graphic g = PNGOf(3, 2);
  platform::TMemoryStream stream;
  stream.WriteString(g.Bytes());
  // A corner outside the band is no reason to drop the picture, and a stream
  // read to its end is still copied whole; a reversed rectangle keeps its
  // corner and box as given.
  e.DrawImageStream(TdeRect{-10, -20, -40, 30}, 7, 8, stream);
  ASSERT_EQ(e.ItemCount(), 1u);
  auto* item = dynamic_cast<TdeImageStream*>(e.LastImage());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Stream().Data(), g.Bytes());
  EXPECT_EQ(item->X(), -10);
  EXPECT_EQ(item->Y(), -20);
  EXPECT_EQ(item->Width(), 30);
  EXPECT_EQ(item->Height(), 50);
  EXPECT_EQ(item->DisplayRect(), (TdeRect{-10, -20, -40, 30}));
  EXPECT_EQ(item->ImageWidth(), 7);
  EXPECT_EQ(item->ImageHeight(), 8);
  EXPECT_TRUE(item->Settings().Center);
  // The resource is read from the bytes themselves, so it knows the real width of 3 and not the 7
  // that was passed in.
  const platform::Graphic* resource = e.GetImageResource(item->IndexNo());
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->Width(), 3);

  // This form takes the picture's size from the graphic, hence 3 x 2 instead of numbers passed by
  // the caller.
  e.DrawGraphicStream(TdeRect{1, 2, 3, 4}, g);
  item = dynamic_cast<TdeImageStream*>(e.LastImage());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Stream().Data(), g.Bytes());
  EXPECT_EQ(item->ImageWidth(), 3);
  EXPECT_EQ(item->ImageHeight(), 2);
  EXPECT_EQ(item->IndexNo(), 1);

  // Bytes of no known picture are recorded; their entry holds no picture.
  platform::TMemoryStream unknown;
  unknown.WriteString("not a picture");
  e.DrawImageStream(TdeRect{0, 0, 5, 5}, 1, 1, unknown);
  EXPECT_EQ(e.ItemCount(), 3u);
  // The item is recorded all the same, so a caller must be ready for a null picture behind a valid
  // index.
  EXPECT_EQ(e.GetImageResource(e.LastImage()->IndexNo()), nullptr);

  TdeCustomDocumentEngine idle;
  // Without a begun document neither form records anything or adds an entry.
  idle.DrawImageStream(TdeRect{0, 0, 5, 5}, 1, 1, stream);
  idle.DrawGraphicStream(TdeRect{0, 0, 5, 5}, g);
  EXPECT_EQ(idle.ImageResourceCount(), 0);
}

// A picture Width x 1: black on the left half, white on the right; the
// pixels from Clear on transparent.
platform::Graphic Halves(int32_t Width, int32_t Clear) {
  platform::Bitmap b;
  std::string error;
  // The 32-bit format is needed for the alpha value given to each pixel.
  b.SetSize(Width, 1, platform::TPixelFormat::pf32bit, error);
  for (int32_t x = 0; x < Width; ++x)
    b.SetPixel(x, 0, x < Width / 2 ? platform::clBlack : platform::clWhite, x < Clear ? 255 : 0);
  std::string bytes;
  platform::EncodePNG(b, bytes, error);
  platform::Graphic g;
  g.LoadFromBytes(bytes, error);
  return g;
}

TEST(ImageConversions, StretchingBlendsAndUnscaledDrawingKeepsPixels) {
  ImageEngine e;
  e.ImageSettings().Stretch = true;
  // Both pixels are opaque here, as Clear equals the width. The picture of 2 x 1 is drawn ten
  // times as wide and twice as high.
  e.DrawImage(TdeRect{0, 0, 20, 2}, Halves(2, 2));
  auto b = e.ImageItemToBitmap(*e.LastImage());
  ASSERT_EQ(b->Width(), 20);
  EXPECT_EQ(b->Pixel(0, 0), platform::clBlack);
  EXPECT_EQ(b->Pixel(19, 1), platform::clWhite);
  // Resampled, not repeated: the step between the halves becomes a ramp.
  const uint8_t middle = platform::GetRValue(b->Pixel(10, 0));
  EXPECT_GT(middle, 0);
  EXPECT_LT(middle, 255);

  // Unscaled and centred, the picture's pixels stay exact; its transparent
  // part shows the brush.
  e.ImageSettings().Stretch = false;
  e.ImageSettings().Center = true;
  e.Brush().Color = platform::clBlue;
  e.DrawImage(TdeRect{0, 0, 8, 1}, Halves(4, 3));
  // Halves(4, 3) is black, black, white and a transparent white. In an item 8 wide it starts at (8
  // - 4) / 2 = 2, so columns 2 to 4 show the opaque pixels, and column 5 shows the blue brush like
  // the border around it.
  e.LastImage()->SetWidth(8);
  b = e.ImageItemToBitmap(*e.LastImage());
  ASSERT_EQ(b->Width(), 8);
  const platform::TColor row[8] = {platform::clBlue,  platform::clBlue, platform::clBlack, platform::clBlack,
                                   platform::clWhite, platform::clBlue, platform::clBlue,  platform::clBlue};
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(b->Pixel(x, 0), row[x]) << x;
}

TEST(ImageConversions, APictureOfTheItemsSizeKeepsItsPixelsWhateverThePath) {
  // Noise with a translucent corner or without: every placement of a 7 x 5
  // picture in a 7 x 5 box, whether the format stretches or frames pictures
  // itself or not, through a 24-bit bitmap (taken as it is when the picture
  // is opaque) or a 32-bit one (always painted), gives the picture's pixels,
  // the brush showing only through the translucent one.
  for (const bool translucent : {false, true}) {
    platform::Bitmap source;
    std::string error;
    ASSERT_TRUE(source.SetSize(7, 5, platform::TPixelFormat::pf32bit, error));
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 7; ++x)
        source.SetPixel(x, y, platform::RGB(static_cast<uint8_t>(37 * x), static_cast<uint8_t>(51 * y), 200),
                        translucent && x == 0 && y == 0 ? 0 : 255);
    std::string bytes;
    ASSERT_TRUE(platform::EncodePNG(source, bytes, error));
    platform::Graphic picture;
    ASSERT_TRUE(picture.LoadFromBytes(bytes, error));
    // Stretched, centred, plain and automatically sized. In a box of exactly the picture's size
    // all four must come to the same placement.
    const struct {
      bool Stretch, Center, AutoSize;
    } placements[] = {{true, false, false}, {false, true, false}, {false, false, false}, {false, false, true}};
    // An empty value leaves the engine's capabilities as they are; the other two add the one
    // named.
    const std::optional<TdeCapabilityKind> kinds[] = {std::nullopt, TdeCapabilityKind::ckImageStretch,
                                                      TdeCapabilityKind::ckImageFrame};
    for (const auto& p : placements) {
      for (const auto kind : kinds) {
        for (const platform::TPixelFormat format : {platform::TPixelFormat::pf24bit, platform::TPixelFormat::pf32bit}) {
          SCOPED_TRACE(testing::Message()
                       << translucent << p.Stretch << p.Center << p.AutoSize << static_cast<int>(format) << " kind "
                       << (kind ? static_cast<int>(*kind) : -1));
          ImageEngine e;
          // The capability is added before drawing, so that it already applies when the item is
          // placed.
          if (kind) e.Include(*kind);
          e.ImageSettings().Stretch = p.Stretch;
          e.ImageSettings().Center = p.Center;
          e.ImageSettings().AutoSize = p.AutoSize;
          // Keeps automatic sizing from rescaling the picture, so that it too ends at 7 x 5.
          e.ImageSettings().SetSourceDPI(-1);
          e.ImageSettings().ImagePixelFormat = format;
          e.Brush().Color = platform::clBlue;
          e.DrawImage(TdeRect{0, 0, 7, 5}, picture);
          const auto b = e.ImageItemToBitmap(*e.LastImage());
          ASSERT_EQ(b->Width(), 7);
          ASSERT_EQ(b->Height(), 5);
          EXPECT_EQ(b->XPelsPerMeter, 0);
          for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x)
              EXPECT_EQ(b->Pixel(x, y), source.Alpha(x, y) == 0 ? platform::clBlue : source.Pixel(x, y))
                  << x << "," << y;
        }
      }
    }
  }
}

TEST(ImageConversions, APictureHeldAsPixelsIsReadWithoutACopyOnlyWhenItIsItsOwnPlacing) {
  // Held as plain colour pixels and shown as it is, the picture itself is
  // read; with a resolution, as palette indexes, or scaled, a bitmap is made.
  // Every way gives the bytes ImageItemToBitmap gives.
  std::string error;
  platform::Bitmap plain, indexed;
  ASSERT_TRUE(plain.SetSize(7, 5, platform::TPixelFormat::pf24bit, error));
  ASSERT_TRUE(indexed.SetSize(7, 5, platform::TPixelFormat::pf1bit, error));
  // The two palette colours are chosen by SetIndex below: index 1 goes where x + y is divisible by
  // 3, index 0 elsewhere.
  indexed.Palette = {platform::clRed, platform::RGB(10, 200, 30)};
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      plain.SetPixel(x, y, platform::RGB(static_cast<uint8_t>(37 * x), static_cast<uint8_t>(51 * y), 200));
      indexed.SetIndex(x, y, static_cast<uint8_t>((x + y) % 3 == 0));
    }
  }
  // Same pixels as the plain picture but with a resolution, so this one property decides between
  // sharing and copying.
  platform::Bitmap withResolution = plain;
  withResolution.XPelsPerMeter = withResolution.YPelsPerMeter = 3780;
  const struct {
    const platform::Bitmap* Source;
    double Side;
    // True when the bitmap read must be the very object the resource holds, and not merely an
    // equal one.
    bool Shared;
  } cases[] = {{&plain, 1, true}, {&plain, 2, false}, {&withResolution, 1, false}, {&indexed, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Source->BitsPerPixel() << " bits, scale " << c.Side);
    ImageEngine e;
    e.ImageSettings().Stretch = true;
    e.ImageSettings().SetSourceDPI(-1);
    platform::Graphic g;
    // The graphic gets its own shared copy of the source bitmap, which ImageItemPixels can then
    // hand out without copying the pixels again.
    ASSERT_TRUE(g.LoadFromBitmap(std::make_shared<const platform::Bitmap>(*c.Source), error));
    e.DrawImage(TdeRect{0, 0, 7 * c.Side, 5 * c.Side}, g);
    const TdeImageItem& item = *e.LastImage();
    // This call may return the picture held by the resource, which is why it is shared and const.
    // ImageItemToBitmap gives the caller a bitmap of its own.
    const std::shared_ptr<const platform::Bitmap> read = e.ImageItemPixels(item);
    const std::unique_ptr<platform::Bitmap> made = e.ImageItemToBitmap(item);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read == e.GetImageResource(item.IndexNo())->Picture(), c.Shared);
    // Comparing the saved files covers size, format and resolution along with the pixels.
    EXPECT_TRUE(read->SaveToBMP() == made->SaveToBMP());
    // At scale 2 pixels no longer match one to one, so the direct comparison stops here.
    if (c.Side != 1) continue;
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(read->Pixel(x, y), c.Source->Pixel(x, y)) << x << "," << y;
  }
}

TEST(ImageConversions, APictureHeldPackedIsPlacedAsItsBitmapIs) {
  // Whether shown as it is, scaled or moved, a picture whose rows wait
  // packed gives the very bitmap the same picture held as pixels gives.
  std::string error;
  platform::Bitmap plain;
  ASSERT_TRUE(plain.SetSize(7, 5, platform::TPixelFormat::pf24bit, error));
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x)
      plain.SetPixel(x, y, platform::RGB(static_cast<uint8_t>(97 * (x / 4)), static_cast<uint8_t>(51 * y), 200));
  platform::Bitmap withResolution = plain;
  withResolution.XPelsPerMeter = withResolution.YPelsPerMeter = 3780;
  // The first case shows the picture as it is and the second doubles it. The third adds a
  // resolution, and the last puts the unstretched picture in a box of 21 x 15.
  const struct {
    const platform::Bitmap* Source;
    double Side;
    bool Stretch;
  } cases[] = {{&plain, 1, true}, {&plain, 2, true}, {&withResolution, 1, true}, {&withResolution, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.Side << ", resolution " << c.Source->XPelsPerMeter);
    std::string bytes[2];
    // Runs the same drawing twice, changing just how the graphic holds its pixels. The flag also
    // serves as the index into bytes, 0 for pixels and 1 for packed.
    for (const bool packed : {false, true}) {
      ImageEngine e;
      e.ImageSettings().Stretch = c.Stretch;
      e.ImageSettings().SetSourceDPI(-1);
      platform::Graphic g;
      if (packed) {
        const auto held = platform::PackedPicture::Hold(*c.Source);
        ASSERT_EQ(held->Kept(), nullptr);
        ASSERT_TRUE(g.LoadFromPacked(held, error));
      } else {
        ASSERT_TRUE(g.LoadFromBitmap(std::make_shared<const platform::Bitmap>(*c.Source), error));
      }
      e.DrawImage(TdeRect{0, 0, 7 * c.Side, 5 * c.Side}, g);
      const std::shared_ptr<const platform::Bitmap> read = e.ImageItemPixels(*e.LastImage());
      ASSERT_NE(read, nullptr);
      bytes[packed] = read->SaveToBMP();
    }
    EXPECT_TRUE(bytes[0] == bytes[1]);
  }
}

TEST(ImageConversions, PNGStreamLayout) {
  ImageEngine e;
  platform::Bitmap b;
  std::string error;
  b.SetSize(1, 1, platform::TPixelFormat::pf24bit, error);
  b.SetPixel(0, 0, platform::clWhite);
  auto s = e.BitmapToPNGStream(b, platform::clWhite);
  const std::string& d = s->Data();
  // The stream is left at its end, so a caller that wants to read it must set the position back
  // first.
  EXPECT_EQ(s->GetPosition(), s->GetSize());
  EXPECT_EQ(d.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The header chunk is 4 bytes of length, 4 of type, 13 of data and 4 of checksum, 25 in all from
  // offset 8. Its checksum is copied from the output, so it is not tested here. The explicit
  // string lengths are needed because the literals contain zero bytes.
  EXPECT_EQ(d.substr(8, 25), std::string("\0\0\0\x0dIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 21) + d.substr(29, 4));
  // Follows at 8 + 25 = 33. A true colour picture names its transparent colour with three 16-bit
  // samples, so white at 8 bits is written as 00 FF three times.
  EXPECT_EQ(d.substr(33, 14), std::string("\0\0\0\x06tRNS\0\xff\0\xff\0\xff", 14));
  EXPECT_EQ(d.substr(d.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
  platform::Bitmap back;
  // Reading the stream back shows that the chunks between the header and the end are usable as
  // well.
  ASSERT_TRUE(platform::DecodePNG(d, back, error)) << error;
  EXPECT_EQ(back.Pixel(0, 0), platform::clWhite);
}

TEST(ImageConversions, JPEGOfOneRowMakesItTwoHigh) {
  ImageEngine e;
  platform::Bitmap b;
  std::string error;
  b.SetSize(4, 1, platform::TPixelFormat::pf24bit, error);
  // The bitmap passed in is itself changed: a single row becomes two, and the caller sees the new
  // height afterwards. Code that goes on using the bitmap has to allow for this.
  auto s = e.BitmapToJPEGStream(b, 95);
  EXPECT_EQ(b.Height(), 2);
  // A JPEG stream opens with the start marker FF D8, and the next FF begins the following marker.
  EXPECT_EQ(s->Data().substr(0, 3), "\xff\xd8\xff");
  EXPECT_EQ(s->GetPosition(), s->GetSize());
}

}  // namespace
}  // namespace de

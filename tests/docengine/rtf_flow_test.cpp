// The RTF writer's tables, paragraphs, text boxes, page fields, tab blocks,
// bookmarks and ease-of-editing layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "docengine/items.h"
#include "docengine/rtf_engine.h"
#include "platform/codecs/png_codec.h"
#include "rtf_test_engine.h"

namespace de {
namespace {

// The test writer on a page 816 by 1056 pixels without margins.
class TWriter : public RTFTestEngine {
 public:
  // With zero margins a coordinate given to the writer is also the position on the page, so the
  // expected values are simply pixels times 15: 96 becomes 1440. Size 10 shows up as \fs20 because
  // RTF counts font sizes in half points.
  TWriter() {
    Page().SetPaperSize(TdePaperSize::Custom);
    Page().SetWidth(816);
    Page().SetHeight(1056);
    for (auto set : {&TdePageSettings::SetLeftMargin, &TdePageSettings::SetRightMargin, &TdePageSettings::SetTopMargin,
                     &TdePageSettings::SetBottomMargin})
      (Page().*set)(0);
    Font().Name = "Tahoma";
    Font().SetSize(10);
  }

  template <typename F>
  std::string Document(F Draw) {
    // Clearing the stream first lets one writer make several documents in turn, with each call
    // returning just its own text.
    Out.Clear();
    BeginDoc();
    Draw(*this);
    EndDoc();
    return Out.Data();
  }
  // Expectations built on this measured height do not depend on the font metrics of the machine.
  double H() const { return GetTextExtent(u"W", FFont).cy; }
  // One pixel is 15 twips (1440 to the inch at 96 pixels), rounded because RTF parameters are
  // whole numbers.
  std::string Twips(double Pixels) const { return std::to_string(std::lround(Pixels * 15)); }
};

bool Has(const std::string& S, const std::string& Part) { return S.find(Part) != std::string::npos; }

// Fails as soon as a group closes that was not opened, so "}{" is refused although its counts
// match.
bool BracesBalance(const std::string& S) {
  int depth = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    // The character after a backslash is skipped, so the escaped braces \{ and \} in a text do not
    // count as groups.
    if (S[i] == '\\') {
      ++i;
      continue;
    }
    if (S[i] == '{') ++depth;
    if (S[i] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

platform::Graphic PNG(int32_t Width, int32_t Height) {
  platform::Bitmap b;
  std::string bytes, error;
  b.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error);
  platform::EncodePNG(b, bytes, error);
  platform::Graphic g;
  g.LoadFromBytes(bytes, error);
  return g;
}

// The fatal assertion leaves just this helper, and the calling test runs on after it. There must
// not be more widths than columns, as every index goes to at().
void SetColumns(TdeColumns* Columns, std::vector<double> Widths) {
  ASSERT_NE(Columns, nullptr);
  for (size_t i = 0; i < Widths.size(); ++i) Columns->at(i).SetWidth(Widths[i]);
}

TEST(RTFTables, OneRowTwoColumns) {
  TWriter w;
  const std::string rtf = w.Document([](TWriter& E) {
    SetColumns(E.BeginTable(96, 96, 2), {100, 50});
    E.NewRow(20);
    E.EndTable();
  });
  const std::string border = "\\brdrs\\brdrw15\\brdrcf1";
  const std::string cell = "\\clbrdrl" + border + "\\clbrdrt" + border + "\\clbrdrr" + border + "\\clbrdrb" + border +
                           "\\clshdng0\\clcfpat2\\clcbpat2\\clvertalc\\cellx";
  // \cellx gives the right edge of a cell measured from the start of the row, so the widths 100
  // and 50 add up: 1500, then 150 x 15 = 2250. The row height 20 becomes \trrh300, and both cells
  // need their \cell mark even without content.
  EXPECT_TRUE(Has(rtf, "{\\pard\\trowd\\trgaph50\\trqc\\trrh300\\trql\\trkeep" + cell + "1500 " + cell +
                           "2250 {\\pard\\intbl\\pvpg\\phpg\\posx1440\\posy1440 \\cell \\cell} "
                           "\\pard\\intbl{\\row}\\pard\\par}"))
      << rtf;
}

TEST(RTFTables, CellShadingAndAlignmentKeywords) {
  using platform::TBrushStyle;
  const std::vector<std::pair<TBrushStyle, std::u16string>> shadings = {
      {TBrushStyle::bsClear, u"\\clshdng0"},      {TBrushStyle::bsHorizontal, u"\\clbghoriz"},
      {TBrushStyle::bsVertical, u"\\clbgvert"},   {TBrushStyle::bsFDiagonal, u"\\clbgfdiag"},
      {TBrushStyle::bsBDiagonal, u"\\clbgbdiag"}, {TBrushStyle::bsCross, u"\\clbgcross"},
      {TBrushStyle::bsDiagCross, u"\\clbgdcross"}};
  // A new writer for each style keeps the expected colour numbers independent of the styles tried
  // before: red is 1, the second colour 2.
  for (const auto& [style, keyword] : shadings) {
    TWriter w;
    EXPECT_EQ(w.CellShadingToRTF({platform::clRed, style}), keyword + u"\\clcfpat1\\clcbpat2");
  }
  TWriter w;
  // A solid brush shares its shading keyword with the clear one; what tells them apart is that
  // colour 1 is named as both foreground and background.
  EXPECT_EQ(w.CellShadingToRTF({platform::clRed, TBrushStyle::bsSolid}), u"\\clshdng0\\clcfpat1\\clcbpat1");
  const std::vector<std::pair<TdeHAlignment, std::u16string>> alignments = {{TdeHAlignment::haLeft, u"\\ql"},
                                                                            {TdeHAlignment::haRight, u"\\qr"},
                                                                            {TdeHAlignment::haCenter, u"\\qc"},
                                                                            {TdeHAlignment::haJustify, u"\\qj"},
                                                                            {TdeHAlignment::haGeneral, u"\\ql"}};
  for (const auto& [alignment, keyword] : alignments) EXPECT_EQ(TdeRTFEngine::AlignmentToRTF(alignment), keyword);
}

TEST(RTFTables, TitleRowTextsPicturesAndEmptyCells) {
  TWriter w;
  w.TableSettings().EnableTitle = true;
  w.TableSettings().SetTitleHeight(30);
  // The handler gets the frame by reference and switches off the left and right sides of title and
  // data cells alike; the border checks at the end rest on this.
  w.OnCellDraw = [](TdeCustomDocumentEngine&, int32_t, int32_t, platform::TPen&, platform::TBrush&, platform::TFont&,
                    TdeFrame& Frame, TdeHAlignment&) { Frame.IsLeft = Frame.IsRight = false; };
  const std::string rtf = w.Document([](TWriter& E) {
    TdeColumns* columns = E.BeginTable(0, 0, 3);
    SetColumns(columns, {200, 100, 100});
    columns->at(0).Title = u"Name";
    columns->at(0).Alignment = TdeHAlignment::haCenter;
    E.NewRow(20);
    // The break becomes \par inside cell 0, cell 1 gets a picture, and cell 2 stays untouched, so
    // its bare \cell must still close it.
    E.TextOut(0, u"first\r\nsecond");
    E.DrawImage(1, 20, 10, PNG(2, 1));
    E.EndTable();
  });
  // The title height gives 30 x 15 = 450. Column 1 has no title, yet its cell is written with an
  // empty text group.
  EXPECT_TRUE(Has(rtf, "\\trrh450")) << rtf;
  EXPECT_TRUE(Has(rtf,
                  "{\\pard\\intbl\\pvpg\\phpg\\posx0\\posy0\\qc{\\f0\\cf1\\fs20 Name}\\cell\\pard\\intbl\\ql{"
                  "\\f0\\cf1\\fs20 }\\cell"))
      << rtf;
  EXPECT_TRUE(Has(rtf, "\\qc{\\f0\\cf1\\fs20 first\\par second}\\cell\\pard\\intbl{\\pict")) << rtf;
  EXPECT_TRUE(Has(rtf, "}\\cell  \\cell} \\pard\\intbl{\\row}\\pard\\par}")) << rtf;
  EXPECT_FALSE(Has(rtf, "\\clbrdrl"));
  EXPECT_FALSE(Has(rtf, "\\clbrdrr"));
  // Two rows of three cells, title and data, make six top and six bottom borders.
  EXPECT_EQ(Count(rtf, "\\clbrdrt"), 6u);
  EXPECT_EQ(Count(rtf, "\\clbrdrb"), 6u);
  EXPECT_TRUE(BracesBalance(rtf));
}

TEST(RTFTables, RowsOverflowingAPageContinueBelowTheNextPagesHeader) {
  TWriter w;
  w.Page().SetTopMargin(48);
  w.Page().SetHeaderHeight(16);
  w.TableSettings().EnableTitle = true;
  w.TableSettings().SetTitleHeight(20);
  w.TableSettings().SetRowHeight(200);
  w.TableSettings().SetColumnWidth(100);
  const std::string rtf = w.Document([](TWriter& E) {
    E.BeginTable(10, 100, 1);
    for (int i = 0; i < 6; ++i) {
      E.NewRow();
      E.TextOut(0, u"r" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    }
    E.EndTable();
  });
  // The second page starts a new section, so cutting at the brace before \sect separates the rows
  // of the two pages.
  const size_t second = rtf.find("}\\sect");
  ASSERT_NE(second, std::string::npos);
  const std::string one = rtf.substr(0, second), two = rtf.substr(second);
  // 100 + 20 + 4 x 200 = 920 fits a page 1056 high, a fifth row does not.
  EXPECT_EQ(Count(one, "{\\row}"), 5u);
  // These are r4 and r5. A title row repeated on the second page would make it three.
  EXPECT_EQ(Count(two, "{\\row}"), 2u);
  EXPECT_TRUE(Has(one, "\\posx150\\posy1500"));
  // The table goes on below margin and header, (48 + 16) x 15 = 960, while its left edge stays at
  // 10 x 15 = 150.
  EXPECT_TRUE(Has(two, "\\posx150\\posy960"));
  EXPECT_TRUE(Has(two, " r4}") && Has(two, " r5}") && !Has(two, " r3}"));
}

TEST(RTFParagraphs, LinesSpacingIndentsAndBorder) {
  TWriter w;
  // The factor 1.5 multiplies the measured line height. In the output the value follows \sl with a
  // minus sign, which in RTF asks for exactly this height instead of at least this height.
  const std::string h15 = w.Twips(w.H() * 1.5);
  w.TextFormatting().SetLeftIndent(10);
  w.TextFormatting().SetRightIndent(20);
  w.TextFormatting().SetFirstLineIndent(4);
  w.TextFormatting().SetBeforeSpace(8);
  w.TextFormatting().SetLineSpacing(1.5);
  w.TextFormatting().SetAlignment(TdeHAlignment::haRight);
  TdeParaBorder& b = w.TextFormatting().Border();
  b.DrawTop = b.DrawLeft = true;
  b.SpaceFromText = 2;
  const std::string rtf = w.Document([](TWriter& E) {
    E.BeginPara();
    E.TextOut(u"a\r\nb");
    E.EndPara();
    E.BeginPara();
    E.EndPara();
  });
  const std::string border = "\\brdrs\\brdrw15\\brdrcf1\\brsp30";
  EXPECT_TRUE(Has(rtf, "{\\pard\\qr\\fi60\\li150\\ri300\\sb120\\sl-" + h15 + "\\slmult0\\brdrl" + border + "\\brdrt" +
                           border + "\\brdrbtw" + border + "\\f0\\cf1\\fs20 a\\par b\\par}"))
      << rtf;
  // The empty paragraph writes nothing.
  EXPECT_EQ(Count(rtf, "{\\pard\\qr"), 1u);
}

TEST(RTFParagraphs, JoinedLinesAndSpacing) {
  TWriter w;
  auto text = [](TWriter& E) {
    E.BeginPara();
    E.TextOut(u"a ");
    E.TextOut(u"b");
    E.EndPara();
  };
  const std::string rtf = w.Document(text);
  // Two TextOut calls in one paragraph join without a break, and the blank ending the first is
  // kept.
  EXPECT_TRUE(Has(rtf, "\\sl-" + w.Twips(w.H()) + "\\slmult0\\f0\\cf1\\fs20 a b\\par}")) << rtf;
}

TEST(RTFTextBoxes, WesternBoxWithItsLinesAtTheBottom) {
  TWriter w;
  const double h = w.H();
  // Bottom alignment is made of empty paragraphs before the text, as many whole lines as fit in
  // the height left over. With a line height of 16, (100 - 48) / 16 = 3.25 gives 3; rounding up
  // could push the last line out of the box.
  const int k = static_cast<int>((100 - 3 * h) / h);
  const std::string rtf = w.Document([](TWriter& E) {
    E.TextBox({96, 96, 296, 196}, u"a\r\nb\r\nc", TdeHAlignment::haCenter, TdeVAlignment::vaBottom);
  });
  std::string lead;
  for (int i = 0; i < k; ++i) lead += "\\par ";
  // This drawing object is given by position and size, so the right edge 296 and the bottom 196
  // turn into 200 x 15 = 3000 and 100 x 15 = 1500.
  EXPECT_TRUE(Has(rtf,
                  "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dptxbx\\dptxbxmar0\\dpx1440\\dpy1440\\dpxsize3000"
                  "\\dpysize1500{\\dptxbxtext\\pard\\qc\\f0\\cf1\\fs20 " +
                      lead +
                      "a\r\n\\par b\r\n\\par c\\par}\\dplinesolid\\dplinecor0\\dplinecog0\\dplinecob0"
                      "\\dplinew15 \\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr255"
                      "\\dpfillbgcg255\\dpfillbgcb255\\dpfillpat1 }}"))
      << rtf;
}

TEST(RTFTextBoxes, UnicodeFontBecomesABalancedShape) {
  TWriter w;
  w.Font().Charset = 204;
  const std::string rtf = w.Document([](TWriter& E) {
    E.TextBox({10, 10, 110, 60}, u"\u0416}", TdeHAlignment::haLeft, TdeVAlignment::vaTop);
  });
  // A shape names its four edges instead of a size: 110 x 15 = 1650 on the right and 60 x 15 = 900
  // at the bottom.
  EXPECT_TRUE(Has(rtf, "{\\lang1024 {\\shp{\\*\\shpinst\\shpleft150\\shptop150\\shpright1650\\shpbottom900")) << rtf;
  // U+0416 is 1046 in decimal, followed by ? for readers without Unicode. The brace in the text is
  // escaped, or it would close a group early.
  EXPECT_TRUE(Has(rtf, " \\u1046?\\}\\par}}}\\par}}")) << rtf;
  EXPECT_TRUE(BracesBalance(rtf));
}

TEST(RTFPageFields, HeaderAndFooterGetFieldsTheBodyGetsNumbers) {
  TWriter w;
  const std::string rtf = w.Document([](TWriter& E) {
    E.BeginFooter();
    E.TextOut(10, 10, u"<%Pg#%> of <%PgCnt%>");
    E.EndFooter();
    E.BeginHeader();
    // The lower-case placeholder must give the same PAGE field as the mixed-case one in the
    // footer.
    E.TextOut(10, 10, u"<%pg#%>");
    E.EndHeader();
    E.TextOut(10, 100, u"page <%Pg#%> of <%PgCnt%>");
    // The second page raises the total to 2 after the body text was drawn, so its page count has
    // to be filled in later.
    E.NewPage();
  });
  const std::string page = "{\\field{\\*\\fldinst { PAGE }}}";
  const size_t footer = rtf.find("{\\footer ");
  const size_t header = rtf.find("{\\header ");
  ASSERT_NE(footer, std::string::npos);
  ASSERT_NE(header, std::string::npos);
  EXPECT_TRUE(Has(rtf.substr(footer), page + " of {\\field{\\*\\fldinst { NUMPAGES }}}")) << rtf;
  // The footer was drawn first, but the header group is expected before it in the file; the length
  // footer - header relies on that order.
  EXPECT_TRUE(Has(rtf.substr(header, footer - header), page)) << rtf;
  EXPECT_TRUE(Has(rtf, "page 1 of 2")) << rtf;
}

TEST(RTFTabBlocks, DefaultStopsFollowTheLargestExplicitStop) {
  struct TCase {
    std::vector<double> Stops;
    std::vector<std::u16string> Texts;
    std::string Expected;
  };
  // Margins of 50 on both sides leave 288 of 388 pixels, or 4320 twips. Default stops are the
  // multiples of 720 below that which are not less than the largest explicit stop: after 1440 they
  // begin with 1440 again, after 1500 with 2160, and without explicit stops with 0.
  const std::vector<TCase> cases = {
      {{}, {u"A", u"B"}, "\\tqr\\tx0\\tx720\\tx1440\\tx2160\\tx2880\\tx3600\r\nA\\tab B\\par}"},
      {{96}, {}, "\\tqr\\tx1440\\tx1440\\tx2160\\tx2880\\tx3600\r\n\\par}"},
      {{10, 100}, {u"{x}"}, "\\tqr\\tx150\\tx1500\\tx2160\\tx2880\\tx3600\r\n\\{x\\}\\par}"},
  };
  for (const TCase& c : cases) {
    TWriter w;
    w.Page().SetWidth(388);
    w.Page().SetLeftMargin(50);
    w.Page().SetRightMargin(50);
    const std::string rtf = w.Document([&c](TWriter& E) {
      // Ending a block that was not begun must write nothing; the single \keepn counted below
      // shows it.
      E.EndTab();
      E.BeginTab();
      E.InsertTabStop(c.Stops);
      for (const std::u16string& t : c.Texts) E.TextOut(t);
      E.EndTab();
    });
    EXPECT_TRUE(Has(rtf, "{\\pard\\keep\\keepn\\sb0\\sl" + w.Twips(w.H()) + "\\slmult0\\f0\\cf1\\fs20")) << rtf;
    EXPECT_TRUE(Has(rtf, c.Expected)) << rtf;
    EXPECT_EQ(Count(rtf, "\\keepn"), 1u);
  }
}

TEST(RTFTabBlocks, AZeroDefaultDistanceWritesNoDefaultStops) {
  TWriter w;
  const std::string rtf = w.Document([](TWriter& E) {
    E.BeginTab();
    // So small a distance yields no default stops, which leaves the explicit one, 30 x 15 = 450,
    // directly before the text.
    E.SetDefaultTabStop(0.2);
    E.InsertTabStop({30});
    E.TextOut(u"x");
    E.EndTab();
  });
  EXPECT_TRUE(Has(rtf, "\\tqr\\tx450\r\nx\\par}")) << rtf;
}

TEST(RTFTabBlocks, AParagraphIsIgnoredWhileABlockIsOpen) {
  TWriter w;
  const std::string rtf = w.Document([](TWriter& E) {
    E.BeginTab();
    E.BeginPara();
    // The text goes to the open block and TextOut answers -1.
    EXPECT_EQ(E.TextOut(u"in the block"), -1);
    E.EndPara();
    E.EndTab();
  });
  EXPECT_TRUE(Has(rtf, "\r\nin the block\\par}"));
  EXPECT_EQ(Count(rtf, "in the block"), 1u);
}

TEST(RTFTabBlocks, ABlockLeftOpenEndsWithItsDocument) {
  TWriter w;
  // This document is thrown away. Had its block stayed open in the writer, the next BeginPara
  // would be ignored, as in the test above.
  w.Document([](TWriter& E) {
    E.BeginTab();
    E.TextOut(u"stale");
  });
  const std::string rtf = w.Document([](TWriter& E) {
    E.BeginPara();
    E.TextOut(u"fresh");
    E.EndPara();
    E.EndTab();
  });
  EXPECT_TRUE(Has(rtf, " fresh\\par}")) << rtf;
  EXPECT_FALSE(Has(rtf, "stale"));
}

TEST(RTFBookmarks, PlacedGroupWithTheNameEscaped) {
  TWriter w;
  const std::string rtf = w.Document([](TWriter& E) {
    E.InsertBookmark("Start", 96, 96);
    // Unescaped, the brace in this name would end the \bkmkstart group after "odd".
    E.InsertBookmark("odd}name", 0, 0);
  });
  EXPECT_TRUE(Has(rtf,
                  "{\\*\\bkmkstart Start}\\plain\\pvpg\\phpg\\posy1440\\posx1440\\absw0\\absh0"
                  "{\\*\\bkmkend Start}"))
      << rtf;
  EXPECT_TRUE(Has(rtf, "{\\*\\bkmkstart odd\\}name}"));
  EXPECT_TRUE(BracesBalance(rtf));
}

class TEaseWriter : public TWriter {
 public:
  TEaseWriter() { SetDocumentEncodingType(TdeRTFEncodingType::etEaseOfEditing); }
};

TEST(RTFEaseOfEditing, ItemsOfALineShareOneTabbedParagraph) {
  TEaseWriter w;
  const std::string rtf = w.Document([](TWriter& E) {
    // Drawn out of order and up to 3 pixels apart in height, the items still form one line sorted
    // by x. The second "middle", 4 pixels beside its twin, is expected to be dropped.
    E.TextOut(300, 3, u"right");
    E.TextOut(0, 0, u"left");
    E.TextOut(100, 1, u"middle");
    E.TextOut(104, 1, u"middle");
  });
  const std::string cell = "\\f0\\cf1\\fs20 ";
  // Each stop lies one pixel to the right of its item: 0, 100 and 300 become 15, 1515 and 4515.
  EXPECT_TRUE(Has(rtf, "{\\pard \\sl-0\\tx15\\tx1515\\tx4515{" + cell + "left}{\\tab" + cell + "middle}{\\tab" + cell +
                           "right}\\par }"))
      << rtf;
}

TEST(RTFEaseOfEditing, CellsNeverOverlap) {
  TEaseWriter w;
  const double left = w.GetTextExtent(u"left", w.Font()).cx;
  const std::string rtf = w.Document([](TWriter& E) {
    E.TextOut(0, 0, u"left");
    E.TextOut(2, 0, u"close");
  });
  // By position the second stop would be (2 + 1) x 15 = 45, inside the first text. It moves to the
  // end of that text instead, plus one pixel.
  EXPECT_TRUE(Has(rtf, "\\tx15\\tx" + w.Twips(1 + left + 1) + "{")) << rtf;
}

TEST(RTFEaseOfEditing, GapsAboveFortyFiveTwipsKeepASpacer) {
  for (const auto& [twips, spacer] :
       std::vector<std::pair<int, std::string>>{{45, ""}, {46, "{\\pard \\sl-54\\par}"}}) {
    TEaseWriter w;
    const double lineH = w.GetTextExtent(u"one", w.Font()).cy;
    const std::string rtf = w.Document([&, gap = twips](TWriter& E) {
      E.TextOut(0, 0, u"one");
      // Dividing by 15.0 keeps the fraction that separates the two cases: 46 / 15 is about 3.07
      // pixels, where integer division would give 3 for both.
      E.TextOut(0, lineH + gap / 15.0, u"two");
    });
    const size_t one = rtf.find("one}\\par}"), two = rtf.find("two}");
    ASSERT_TRUE(one != std::string::npos && two != std::string::npos && one < two) << rtf;
    const std::string between = rtf.substr(one, two - one);
    EXPECT_EQ(Has(between, "\\sl-5"), !spacer.empty()) << rtf;
    EXPECT_TRUE(spacer.empty() || Has(between, spacer)) << rtf;
  }
}

// Control characters in any text a caller gives reach the file neither raw
// nor as text: the only bytes below a blank are the CR LF the writer puts
// between its own lines.
TEST(RTFText, ControlCharactersNeverReachTheFile) {
  TWriter positional;
  TEaseWriter ease;
  for (TWriter* w : std::vector<TWriter*>{&positional, &ease}) {
    w->DocInfo().SetTitle(u"t\u0001itle");
    const std::string rtf = w->Document([](TWriter& E) {
      E.TextOut(10, 10, u"a\u0001b\tc\u001F");
      // Positioned text loses its line breaks, which joins x and y; the paragraph below keeps the
      // same break as \par.
      E.TextOut(10, 60, u"x\r\ny\n");
      E.BeginPara();
      E.TextOut(u"p\u0002q\r\nr\u0003");
      E.EndPara();
    });
    for (size_t i = 0; i < rtf.size(); ++i) {
      // Where char is signed, a byte above 0x7F would be negative and fail the comparison without
      // this cast.
      const auto c = static_cast<unsigned char>(rtf[i]);
      // CR and LF are accepted just as a pair; either one alone reaches the check below and fails.
      if (c == '\r' && i + 1 < rtf.size() && rtf[i + 1] == '\n') {
        ++i;
        continue;
      }
      EXPECT_GE(c, 0x20) << "at " << i << " of " << rtf;
    }
    EXPECT_TRUE(Has(rtf, "{\\title title}")) << rtf;
    EXPECT_TRUE(Has(rtf, "ab\\tab c")) << rtf;
    EXPECT_TRUE(Has(rtf, "xy")) << rtf;
    // The paragraph's line break is still its own paragraph mark.
    EXPECT_TRUE(Has(rtf, "pq\\par r\\par}")) << rtf;
    EXPECT_TRUE(BracesBalance(rtf));
  }
}

}  // namespace
}  // namespace de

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
  TWriter() {
    Page().SetPaperSize(TdePaperSize::Custom);
    Page().SetWidth(816);
    Page().SetHeight(1056);
    for (auto Set : {&TdePageSettings::SetLeftMargin, &TdePageSettings::SetRightMargin, &TdePageSettings::SetTopMargin,
                     &TdePageSettings::SetBottomMargin})
      (Page().*Set)(0);
    Font().Name = "Tahoma";
    Font().SetSize(10);
  }

  template <typename F>
  std::string Document(F Draw) {
    Out.Clear();
    BeginDoc();
    Draw(*this);
    EndDoc();
    return Out.Data();
  }
  double H() const { return GetTextExtent(u"W", FFont).cy; }
  std::string Twips(double Pixels) const { return std::to_string(std::lround(Pixels * 15)); }
};

bool Has(const std::string& S, const std::string& Part) { return S.find(Part) != std::string::npos; }

bool BracesBalance(const std::string& S) {
  int Depth = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\') {
      ++i;
      continue;
    }
    if (S[i] == '{') ++Depth;
    if (S[i] == '}' && --Depth < 0) return false;
  }
  return Depth == 0;
}

platform::Graphic PNG(int32_t Width, int32_t Height) {
  platform::Bitmap B;
  std::string Bytes, Error;
  B.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error);
  platform::EncodePNG(B, Bytes, Error);
  platform::Graphic G;
  G.LoadFromBytes(Bytes, Error);
  return G;
}

void SetColumns(TdeColumns* Columns, std::vector<double> Widths) {
  ASSERT_NE(Columns, nullptr);
  for (size_t I = 0; I < Widths.size(); ++I) Columns->at(I).SetWidth(Widths[I]);
}

TEST(RTFTables, OneRowTwoColumns) {
  TWriter W;
  const std::string Rtf = W.Document([](TWriter& E) {
    SetColumns(E.BeginTable(96, 96, 2), {100, 50});
    E.NewRow(20);
    E.EndTable();
  });
  const std::string Border = "\\brdrs\\brdrw15\\brdrcf1";
  const std::string Cell = "\\clbrdrl" + Border + "\\clbrdrt" + Border + "\\clbrdrr" + Border + "\\clbrdrb" + Border +
                           "\\clshdng0\\clcfpat2\\clcbpat2\\clvertalc\\cellx";
  EXPECT_TRUE(Has(Rtf, "{\\pard\\trowd\\trgaph50\\trqc\\trrh300\\trql\\trkeep" + Cell + "1500 " + Cell +
                           "2250 {\\pard\\intbl\\pvpg\\phpg\\posx1440\\posy1440 \\cell \\cell} "
                           "\\pard\\intbl{\\row}\\pard\\par}"))
      << Rtf;
}

TEST(RTFTables, CellShadingAndAlignmentKeywords) {
  using platform::TBrushStyle;
  const std::vector<std::pair<TBrushStyle, std::u16string>> Shadings = {
      {TBrushStyle::bsClear, u"\\clshdng0"},      {TBrushStyle::bsHorizontal, u"\\clbghoriz"},
      {TBrushStyle::bsVertical, u"\\clbgvert"},   {TBrushStyle::bsFDiagonal, u"\\clbgfdiag"},
      {TBrushStyle::bsBDiagonal, u"\\clbgbdiag"}, {TBrushStyle::bsCross, u"\\clbgcross"},
      {TBrushStyle::bsDiagCross, u"\\clbgdcross"}};
  for (const auto& [Style, Keyword] : Shadings) {
    TWriter W;
    EXPECT_EQ(W.CellShadingToRTF({platform::clRed, Style}), Keyword + u"\\clcfpat1\\clcbpat2");
  }
  TWriter W;
  EXPECT_EQ(W.CellShadingToRTF({platform::clRed, TBrushStyle::bsSolid}), u"\\clshdng0\\clcfpat1\\clcbpat1");
  const std::vector<std::pair<TdeHAlignment, std::u16string>> Alignments = {{TdeHAlignment::haLeft, u"\\ql"},
                                                                            {TdeHAlignment::haRight, u"\\qr"},
                                                                            {TdeHAlignment::haCenter, u"\\qc"},
                                                                            {TdeHAlignment::haJustify, u"\\qj"},
                                                                            {TdeHAlignment::haGeneral, u"\\ql"}};
  for (const auto& [Alignment, Keyword] : Alignments) EXPECT_EQ(TdeRTFEngine::AlignmentToRTF(Alignment), Keyword);
}

TEST(RTFTables, TitleRowTextsPicturesAndEmptyCells) {
  TWriter W;
  W.TableSettings().EnableTitle = true;
  W.TableSettings().SetTitleHeight(30);
  W.OnCellDraw = [](TdeCustomDocumentEngine&, int32_t, int32_t, platform::TPen&, platform::TBrush&, platform::TFont&,
                    TdeFrame& Frame, TdeHAlignment&) { Frame.IsLeft = Frame.IsRight = false; };
  const std::string Rtf = W.Document([](TWriter& E) {
    TdeColumns* Columns = E.BeginTable(0, 0, 3);
    SetColumns(Columns, {200, 100, 100});
    Columns->at(0).Title = u"Name";
    Columns->at(0).Alignment = TdeHAlignment::haCenter;
    E.NewRow(20);
    E.TextOut(0, u"first\r\nsecond");
    E.DrawImage(1, 20, 10, PNG(2, 1));
    E.EndTable();
  });
  EXPECT_TRUE(Has(Rtf, "\\trrh450")) << Rtf;
  EXPECT_TRUE(Has(Rtf,
                  "{\\pard\\intbl\\pvpg\\phpg\\posx0\\posy0\\qc{\\f0\\cf1\\fs20 Name}\\cell\\pard\\intbl\\ql{"
                  "\\f0\\cf1\\fs20 }\\cell"))
      << Rtf;
  EXPECT_TRUE(Has(Rtf, "\\qc{\\f0\\cf1\\fs20 first\\par second}\\cell\\pard\\intbl{\\pict")) << Rtf;
  EXPECT_TRUE(Has(Rtf, "}\\cell  \\cell} \\pard\\intbl{\\row}\\pard\\par}")) << Rtf;
  EXPECT_FALSE(Has(Rtf, "\\clbrdrl"));
  EXPECT_FALSE(Has(Rtf, "\\clbrdrr"));
  EXPECT_EQ(Count(Rtf, "\\clbrdrt"), 6u);
  EXPECT_EQ(Count(Rtf, "\\clbrdrb"), 6u);
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RTFTables, RowsOverflowingAPageContinueBelowTheNextPagesHeader) {
  TWriter W;
  W.Page().SetTopMargin(48);
  W.Page().SetHeaderHeight(16);
  W.TableSettings().EnableTitle = true;
  W.TableSettings().SetTitleHeight(20);
  W.TableSettings().SetRowHeight(200);
  W.TableSettings().SetColumnWidth(100);
  const std::string Rtf = W.Document([](TWriter& E) {
    E.BeginTable(10, 100, 1);
    for (int I = 0; I < 6; ++I) {
      E.NewRow();
      E.TextOut(0, u"r" + std::u16string(1, static_cast<char16_t>(u'0' + I)));
    }
    E.EndTable();
  });
  const size_t Second = Rtf.find("}\\sect");
  ASSERT_NE(Second, std::string::npos);
  const std::string One = Rtf.substr(0, Second), Two = Rtf.substr(Second);
  // 100 + 20 + 4 x 200 = 920 fits a page 1056 high, a fifth row does not.
  EXPECT_EQ(Count(One, "{\\row}"), 5u);
  EXPECT_EQ(Count(Two, "{\\row}"), 2u);
  EXPECT_TRUE(Has(One, "\\posx150\\posy1500"));
  EXPECT_TRUE(Has(Two, "\\posx150\\posy960"));
  EXPECT_TRUE(Has(Two, " r4}") && Has(Two, " r5}") && !Has(Two, " r3}"));
}

TEST(RTFParagraphs, LinesSpacingIndentsAndBorder) {
  TWriter W;
  const std::string H15 = W.Twips(W.H() * 1.5);
  W.TextFormatting().SetLeftIndent(10);
  W.TextFormatting().SetRightIndent(20);
  W.TextFormatting().SetFirstLineIndent(4);
  W.TextFormatting().SetBeforeSpace(8);
  W.TextFormatting().SetLineSpacing(1.5);
  W.TextFormatting().SetAlignment(TdeHAlignment::haRight);
  TdeParaBorder& B = W.TextFormatting().Border();
  B.DrawTop = B.DrawLeft = true;
  B.SpaceFromText = 2;
  const std::string Rtf = W.Document([](TWriter& E) {
    E.BeginPara();
    E.TextOut(u"a\r\nb");
    E.EndPara();
    E.BeginPara();
    E.EndPara();
  });
  const std::string Border = "\\brdrs\\brdrw15\\brdrcf1\\brsp30";
  EXPECT_TRUE(Has(Rtf, "{\\pard\\qr\\fi60\\li150\\ri300\\sb120\\sl-" + H15 + "\\slmult0\\brdrl" + Border + "\\brdrt" +
                           Border + "\\brdrbtw" + Border + "\\f0\\cf1\\fs20 a\\par b\\par}"))
      << Rtf;
  // The empty paragraph writes nothing.
  EXPECT_EQ(Count(Rtf, "{\\pard\\qr"), 1u);
}

TEST(RTFParagraphs, JoinedLinesAndSpacing) {
  TWriter W;
  auto Text = [](TWriter& E) {
    E.BeginPara();
    E.TextOut(u"a ");
    E.TextOut(u"b");
    E.EndPara();
  };
  const std::string Rtf = W.Document(Text);
  EXPECT_TRUE(Has(Rtf, "\\sl-" + W.Twips(W.H()) + "\\slmult0\\f0\\cf1\\fs20 a b\\par}")) << Rtf;
}

TEST(RTFTextBoxes, WesternBoxWithItsLinesAtTheBottom) {
  TWriter W;
  const double H = W.H();
  const int K = static_cast<int>((100 - 3 * H) / H);
  const std::string Rtf = W.Document([](TWriter& E) {
    E.TextBox({96, 96, 296, 196}, u"a\r\nb\r\nc", TdeHAlignment::haCenter, TdeVAlignment::vaBottom);
  });
  std::string Lead;
  for (int I = 0; I < K; ++I) Lead += "\\par ";
  EXPECT_TRUE(Has(Rtf,
                  "{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dptxbx\\dptxbxmar0\\dpx1440\\dpy1440\\dpxsize3000"
                  "\\dpysize1500{\\dptxbxtext\\pard\\qc\\f0\\cf1\\fs20 " +
                      Lead +
                      "a\r\n\\par b\r\n\\par c\\par}\\dplinesolid\\dplinecor0\\dplinecog0\\dplinecob0"
                      "\\dplinew15 \\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr255"
                      "\\dpfillbgcg255\\dpfillbgcb255\\dpfillpat1 }}"))
      << Rtf;
}

TEST(RTFTextBoxes, UnicodeFontBecomesABalancedShape) {
  TWriter W;
  W.Font().Charset = 204;
  const std::string Rtf = W.Document([](TWriter& E) {
    E.TextBox({10, 10, 110, 60}, u"\u0416}", TdeHAlignment::haLeft, TdeVAlignment::vaTop);
  });
  EXPECT_TRUE(Has(Rtf, "{\\lang1024 {\\shp{\\*\\shpinst\\shpleft150\\shptop150\\shpright1650\\shpbottom900")) << Rtf;
  EXPECT_TRUE(Has(Rtf, " \\u1046?\\}\\par}}}\\par}}")) << Rtf;
  EXPECT_TRUE(BracesBalance(Rtf));
}

TEST(RTFPageFields, HeaderAndFooterGetFieldsTheBodyGetsNumbers) {
  TWriter W;
  const std::string Rtf = W.Document([](TWriter& E) {
    E.BeginFooter();
    E.TextOut(10, 10, u"<%Pg#%> of <%PgCnt%>");
    E.EndFooter();
    E.BeginHeader();
    E.TextOut(10, 10, u"<%pg#%>");
    E.EndHeader();
    E.TextOut(10, 100, u"page <%Pg#%> of <%PgCnt%>");
    E.NewPage();
  });
  const std::string Page = "{\\field{\\*\\fldinst { PAGE }}}";
  const size_t Footer = Rtf.find("{\\footer ");
  const size_t Header = Rtf.find("{\\header ");
  ASSERT_NE(Footer, std::string::npos);
  ASSERT_NE(Header, std::string::npos);
  EXPECT_TRUE(Has(Rtf.substr(Footer), Page + " of {\\field{\\*\\fldinst { NUMPAGES }}}")) << Rtf;
  EXPECT_TRUE(Has(Rtf.substr(Header, Footer - Header), Page)) << Rtf;
  EXPECT_TRUE(Has(Rtf, "page 1 of 2")) << Rtf;
}

TEST(RTFTabBlocks, DefaultStopsFollowTheLargestExplicitStop) {
  struct TCase {
    std::vector<double> Stops;
    std::vector<std::u16string> Texts;
    std::string Expected;
  };
  const std::vector<TCase> Cases = {
      {{}, {u"A", u"B"}, "\\tqr\\tx0\\tx720\\tx1440\\tx2160\\tx2880\\tx3600\r\nA\\tab B\\par}"},
      {{96}, {}, "\\tqr\\tx1440\\tx1440\\tx2160\\tx2880\\tx3600\r\n\\par}"},
      {{10, 100}, {u"{x}"}, "\\tqr\\tx150\\tx1500\\tx2160\\tx2880\\tx3600\r\n\\{x\\}\\par}"},
  };
  for (const TCase& C : Cases) {
    TWriter W;
    W.Page().SetWidth(388);
    W.Page().SetLeftMargin(50);
    W.Page().SetRightMargin(50);
    const std::string Rtf = W.Document([&C](TWriter& E) {
      E.EndTab();
      E.BeginTab();
      E.InsertTabStop(C.Stops);
      for (const std::u16string& T : C.Texts) E.TextOut(T);
      E.EndTab();
    });
    EXPECT_TRUE(Has(Rtf, "{\\pard\\keep\\keepn\\sb0\\sl" + W.Twips(W.H()) + "\\slmult0\\f0\\cf1\\fs20")) << Rtf;
    EXPECT_TRUE(Has(Rtf, C.Expected)) << Rtf;
    EXPECT_EQ(Count(Rtf, "\\keepn"), 1u);
  }
}

TEST(RTFTabBlocks, AZeroDefaultDistanceWritesNoDefaultStops) {
  TWriter W;
  const std::string Rtf = W.Document([](TWriter& E) {
    E.BeginTab();
    E.SetDefaultTabStop(0.2);
    E.InsertTabStop({30});
    E.TextOut(u"x");
    E.EndTab();
  });
  EXPECT_TRUE(Has(Rtf, "\\tqr\\tx450\r\nx\\par}")) << Rtf;
}

TEST(RTFTabBlocks, AParagraphIsIgnoredWhileABlockIsOpen) {
  TWriter W;
  const std::string Rtf = W.Document([](TWriter& E) {
    E.BeginTab();
    E.BeginPara();
    EXPECT_EQ(E.TextOut(u"in the block"), -1);
    E.EndPara();
    E.EndTab();
  });
  EXPECT_TRUE(Has(Rtf, "\r\nin the block\\par}"));
  EXPECT_EQ(Count(Rtf, "in the block"), 1u);
}

TEST(RTFTabBlocks, ABlockLeftOpenEndsWithItsDocument) {
  TWriter W;
  W.Document([](TWriter& E) {
    E.BeginTab();
    E.TextOut(u"stale");
  });
  const std::string Rtf = W.Document([](TWriter& E) {
    E.BeginPara();
    E.TextOut(u"fresh");
    E.EndPara();
    E.EndTab();
  });
  EXPECT_TRUE(Has(Rtf, " fresh\\par}")) << Rtf;
  EXPECT_FALSE(Has(Rtf, "stale"));
}

TEST(RTFBookmarks, PlacedGroupWithTheNameEscaped) {
  TWriter W;
  const std::string Rtf = W.Document([](TWriter& E) {
    E.InsertBookmark("Start", 96, 96);
    E.InsertBookmark("odd}name", 0, 0);
  });
  EXPECT_TRUE(Has(Rtf,
                  "{\\*\\bkmkstart Start}\\plain\\pvpg\\phpg\\posy1440\\posx1440\\absw0\\absh0"
                  "{\\*\\bkmkend Start}"))
      << Rtf;
  EXPECT_TRUE(Has(Rtf, "{\\*\\bkmkstart odd\\}name}"));
  EXPECT_TRUE(BracesBalance(Rtf));
}

class TEaseWriter : public TWriter {
 public:
  TEaseWriter() { SetDocumentEncodingType(TdeRTFEncodingType::etEaseOfEditing); }
};

TEST(RTFEaseOfEditing, ItemsOfALineShareOneTabbedParagraph) {
  TEaseWriter W;
  const std::string Rtf = W.Document([](TWriter& E) {
    E.TextOut(300, 3, u"right");
    E.TextOut(0, 0, u"left");
    E.TextOut(100, 1, u"middle");
    E.TextOut(104, 1, u"middle");
  });
  const std::string Cell = "\\f0\\cf1\\fs20 ";
  EXPECT_TRUE(Has(Rtf, "{\\pard \\sl-0\\tx15\\tx1515\\tx4515{" + Cell + "left}{\\tab" + Cell + "middle}{\\tab" + Cell +
                           "right}\\par }"))
      << Rtf;
}

TEST(RTFEaseOfEditing, CellsNeverOverlap) {
  TEaseWriter W;
  const double Left = W.GetTextExtent(u"left", W.Font()).cx;
  const std::string Rtf = W.Document([](TWriter& E) {
    E.TextOut(0, 0, u"left");
    E.TextOut(2, 0, u"close");
  });
  EXPECT_TRUE(Has(Rtf, "\\tx15\\tx" + W.Twips(1 + Left + 1) + "{")) << Rtf;
}

TEST(RTFEaseOfEditing, GapsAboveFortyFiveTwipsKeepASpacer) {
  for (const auto& [Twips, Spacer] :
       std::vector<std::pair<int, std::string>>{{45, ""}, {46, "{\\pard \\sl-54\\par}"}}) {
    TEaseWriter W;
    const double LineH = W.GetTextExtent(u"one", W.Font()).cy;
    const std::string Rtf = W.Document([&](TWriter& E) {
      E.TextOut(0, 0, u"one");
      E.TextOut(0, LineH + Twips / 15.0, u"two");
    });
    const size_t One = Rtf.find("one}\\par}"), Two = Rtf.find("two}");
    ASSERT_TRUE(One != std::string::npos && Two != std::string::npos && One < Two) << Rtf;
    const std::string Between = Rtf.substr(One, Two - One);
    EXPECT_EQ(Has(Between, "\\sl-5"), !Spacer.empty()) << Rtf;
    EXPECT_TRUE(Spacer.empty() || Has(Between, Spacer)) << Rtf;
  }
}

// Control characters in any text a caller gives reach the file neither raw
// nor as text: the only bytes below a blank are the CR LF the writer puts
// between its own lines.
TEST(RTFText, ControlCharactersNeverReachTheFile) {
  TWriter Positional;
  TEaseWriter Ease;
  for (TWriter* W : std::vector<TWriter*>{&Positional, &Ease}) {
    W->DocInfo().SetTitle(u"t\u0001itle");
    const std::string Rtf = W->Document([](TWriter& E) {
      E.TextOut(10, 10, u"a\u0001b\tc\u001F");
      E.TextOut(10, 60, u"x\r\ny\n");
      E.BeginPara();
      E.TextOut(u"p\u0002q\r\nr\u0003");
      E.EndPara();
    });
    for (size_t I = 0; I < Rtf.size(); ++I) {
      const auto C = static_cast<unsigned char>(Rtf[I]);
      if (C == '\r' && I + 1 < Rtf.size() && Rtf[I + 1] == '\n') {
        ++I;
        continue;
      }
      EXPECT_GE(C, 0x20) << "at " << I << " of " << Rtf;
    }
    EXPECT_TRUE(Has(Rtf, "{\\title title}")) << Rtf;
    EXPECT_TRUE(Has(Rtf, "ab\\tab c")) << Rtf;
    EXPECT_TRUE(Has(Rtf, "xy")) << Rtf;
    // The paragraph's line break is still its own paragraph mark.
    EXPECT_TRUE(Has(Rtf, "pq\\par r\\par}")) << Rtf;
    EXPECT_TRUE(BracesBalance(Rtf));
  }
}

}  // namespace
}  // namespace de

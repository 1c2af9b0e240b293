#include "docengine/link_word.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace de {
namespace {

struct LinkCase {
  const char16_t* Text;
  int32_t Pos;
  const char16_t* Link;
  int32_t PosAfter;
};

TEST(NextLinkWord, FindsLinksOfEveryKind) {
  const LinkCase cases[] = {
      // a mail name before the at sign and a dotted domain
      {u"write to john.doe@example.com today", 0, u"john.doe@example.com", 10},
      // an at sign without a full stop after it is no link
      {u"meet me @home soon", 0, u"", 0},
      // capitals are found and kept; the full stop that ends the sentence is no part of it
      {u"Visit WWW.EXAMPLE.COM. Now", 0, u"WWW.EXAMPLE.COM", 7},
      {u"see http://x.org/a?b=1&c=2 here", 0, u"http://x.org/a?b=1&c=2", 5},
      {u"get ftp://files.net/pub", 0, u"ftp://files.net/pub", 5},
      // the earliest marker wins: the scheme before the www
      {u"at http://www.x.com", 0, u"http://www.x.com", 4},
      // a drive path runs up to the blank after its extension
      {u"open C:\\dir\\file.pdf /p", 0, u"C:\\dir\\file.pdf", 6},
      {u"C:\\a b\\my file.txt|x", 0, u"C:\\a b\\my file.txt", 1},
      // a path without an extension gives an empty link at the drive letter
      {u"open C:\\dir\\file now", 0, u"", 6},
      // the search starts at Pos (1-based), and the result is a position in Text
      {u"www.a.com www.b.com", 2, u"www.b.com", 11},
      {u"www.a.com", 1, u"www.a.com", 1},
      {u"www.a.com", 20, u"", 20},
      {u"no links here", 0, u"", 0},
      {u"", 0, u"", 0},
      // an at sign without a domain does not hide a web address after it
      {u"a@b www.x.com", 0, u"www.x.com", 5},
      // a colon and backslash without a drive letter are no path
      {u":\\x www.y.org", 0, u"www.y.org", 5},
      // ligatures and other compatibility forms of letters are part of the word, in the host too
      {u"see http://webkit.org/blog/214/introducing-squirrel\uFB01sh-extreme/ now", 0,
       u"http://webkit.org/blog/214/introducing-squirrel\uFB01sh-extreme/", 5},
      {u"at www.pro\uFB01t.com.", 0, u"www.pro\uFB01t.com", 4},
      {u"mail o\uFB03ce@e\uFF58ample.org", 0, u"o\uFB03ce@e\uFF58ample.org", 6},
      {u"www.x.org/\u0133s\u01C9\uFB00", 0, u"www.x.org/\u0133s\u01C9\uFB00", 1},
      // a form of a letter no address could hold ends it
      {u"www.x.org/a\u00E9", 0, u"www.x.org/a", 1},
  };
  for (const LinkCase& c : cases) {
    int32_t pos = c.Pos;
    std::u16string link = u"stale";
    NextLinkWord(c.Text, pos, link);
    EXPECT_EQ(link, c.Link) << "text index " << (&c - cases);
    EXPECT_EQ(pos, c.PosAfter) << "text index " << (&c - cases);
  }
}

// The link NextLinkWord finds in a word standing alone between blanks.
std::u16string LinkIn(const std::u16string& Word) {
  int32_t pos = 0;
  std::u16string link;
  NextLinkWord(u"see " + Word + u" here", pos, link);
  return link;
}

TEST(NextLinkWord, OnlyWordsOfAnAddressShapeAreLinks) {
  const char16_t* links[] = {
      u"a@b.org",
      u"first.last@example.co.uk",
      u"x_y-z+tag@mail-1.example.com",
      u"www.example.com",
      u"www.example.com/a/b.pdf",
      u"http://example.com/a?b=c",
      u"HTTPS://Example.COM",
      u"https://www.example.org:8080/x",
      u"ftp://files.example.net/pub",
      u"ftp://user@files.example.net",
  };
  for (const char16_t* const& word : links) EXPECT_EQ(LinkIn(word), word) << "link index " << (&word - links);
  const char16_t* noLinks[] = {
      // pieces of an author line {first,second}@example.org
      u"@example.org",
      u"{a,b}@example.org",
      u"b}@example.org",
      // no dotted host, two at signs, an empty or numeric top-level label
      u"x@y",
      u"50@x",
      u"a@@b.org",
      u"a@b@c.org",
      u"a@b.",
      u"a@b..org",
      u"12@34.56",
      u"a@b.c",
      // a mail name that begins or ends with a full stop, hyphens at a label's edge
      u".a@b.org",
      u"a.@b.org",
      u"a..b@c.org",
      u"a@-b.org",
      u"a@b-.org",
      // chart labels
      u"@@@",
      u"@",
      u"@@1.5",
      u"x@1.2e3",
      // web words without a host name, a port that is not a number
      u"www.",
      u"www.123",
      u"www.a",
      u"www.x.1y",
      u"http://",
      u"https://",
      u"http://1.2.3.4/a",
      u"http://x",
      u"http://x.org:8a",
      u"www.a@b",
      u"ftp://a_b.org",
      // a web address that only appears inside a word that is no address
      u"me@x.org/www.y.com",
  };
  for (const char16_t* const& word : noLinks) EXPECT_EQ(LinkIn(word), u"") << "no-link index " << (&word - noLinks);
}

TEST(NextLinkWord, SentencePunctuationEndsALink) {
  const LinkCase cases[] = {
      {u"Mail me@x.org.", 0, u"me@x.org", 6},
      {u"at www.x.com, or", 0, u"www.x.com", 4},
      {u"(see http://x.org/a/b.html);", 0, u"http://x.org/a/b.html", 6},
      {u"Visit www.x.com: now", 0, u"www.x.com", 7},
      {u"Seen www.x.com/a?", 0, u"www.x.com/a", 6},
      {u"E-mail:john@x.org...", 0, u"john@x.org", 8},
  };
  for (const LinkCase& c : cases) {
    int32_t pos = c.Pos;
    std::u16string link;
    NextLinkWord(c.Text, pos, link);
    EXPECT_EQ(link, c.Link) << "text index " << (&c - cases);
    EXPECT_EQ(pos, c.PosAfter) << "text index " << (&c - cases);
  }
}

TEST(NextLinkWord, AWordThatIsNoAddressHidesNoLinkAfterIt) {
  int32_t pos = 0;
  std::u16string link;
  NextLinkWord(u"{a,b}@example.org x@y@z.org www. then me@x.org", pos, link);
  EXPECT_EQ(link, u"me@x.org");
  EXPECT_EQ(pos, 39);
}

TEST(LinkWordTarget, GivesEachKindItsTarget) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"me@x.org", u"mailto:me@x.org"},
      {u"www.admin@x.org", u"mailto:www.admin@x.org"},
      {u"www.x.com", u"http://www.x.com"},
      {u"WWW.X.COM/a@b", u"http://WWW.X.COM/a@b"},
      {u"HTTP://X.ORG", u"HTTP://X.ORG"},
      {u"https://u@x.org/", u"https://u@x.org/"},
      {u"ftp://x.org", u"ftp://x.org"},
      {u"C:\\d\\f.txt", u"C:\\d\\f.txt"},
      // a compatibility form is written as the letters it stands for
      {u"http://webkit.org/blog/214/introducing-squirrel\uFB01sh-extreme/",
       u"http://webkit.org/blog/214/introducing-squirrelfish-extreme/"},
      {u"www.pro\uFB01t.com", u"http://www.profit.com"},
      {u"o\uFB03ce@e\uFF58ample.org", u"mailto:office@example.org"},
      {u"www.x.org/\uFB00\uFB02\uFB04\uFB05\uFB06\u017F\u0132\u01CA\u01F2\uFF21\uFF19",
       u"http://www.x.org/ffflfflststsIJNJDzA9"},
      {u"C:\\o\uFB03ce\\f.txt", u"C:\\office\\f.txt"},
  };
  for (const auto& [word, target] : cases) EXPECT_EQ(LinkWordTarget(word), target);
}

TEST(NextLinkWord, WalksThroughAllLinksOfAText) {
  std::u16string text = u"x www.a.com y mail@b.org z";
  std::vector<std::u16string> found;
  int32_t pos = 0;
  std::u16string link;
  for (;;) {
    NextLinkWord(text, pos, link);
    if (link.empty()) break;
    found.push_back(link);
    pos += static_cast<int32_t>(link.size());
  }
  EXPECT_EQ(found, (std::vector<std::u16string>{u"www.a.com", u"mail@b.org"}));
}

TEST(TLinkWordFinder, FindsEveryLinkOfALongText) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"a@b.org @@@ www.1 x ";
  TLinkWordFinder finder(text);
  size_t links = 0;
  for (size_t from = 0;;) {
    const TLinkWordFinder::TLinkWord found = finder.Next(from);
    if (found.Word.empty()) break;
    EXPECT_EQ(found.Word, u"a@b.org");
    EXPECT_EQ(found.Start % 20, 0u);
    ++links;
    from = found.Start + found.Word.size();
  }
  EXPECT_EQ(links, 2000u);
}

}  // namespace
}  // namespace de

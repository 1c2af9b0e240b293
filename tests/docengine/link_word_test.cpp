#include "docengine/link_word.h"

#include <gtest/gtest.h>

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
      // capitals are found and kept; the full stop after the address belongs to it
      {u"Visit WWW.EXAMPLE.COM. Now", 0, u"WWW.EXAMPLE.COM.", 7},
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
  };
  for (const LinkCase& c : cases) {
    int32_t pos = c.Pos;
    std::u16string link = u"stale";
    NextLinkWord(c.Text, pos, link);
    EXPECT_EQ(link, c.Link) << "text index " << (&c - cases);
    EXPECT_EQ(pos, c.PosAfter) << "text index " << (&c - cases);
  }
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

}  // namespace
}  // namespace de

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
  const LinkCase Cases[] = {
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
  for (const LinkCase& C : Cases) {
    int32_t Pos = C.Pos;
    std::u16string Link = u"stale";
    NextLinkWord(C.Text, Pos, Link);
    EXPECT_EQ(Link, C.Link) << "text index " << (&C - Cases);
    EXPECT_EQ(Pos, C.PosAfter) << "text index " << (&C - Cases);
  }
}

TEST(NextLinkWord, WalksThroughAllLinksOfAText) {
  std::u16string Text = u"x www.a.com y mail@b.org z";
  std::vector<std::u16string> Found;
  int32_t Pos = 0;
  std::u16string Link;
  for (;;) {
    NextLinkWord(Text, Pos, Link);
    if (Link.empty()) break;
    Found.push_back(Link);
    Pos += static_cast<int32_t>(Link.size());
  }
  EXPECT_EQ(Found, (std::vector<std::u16string>{u"www.a.com", u"mail@b.org"}));
}

}  // namespace
}  // namespace de

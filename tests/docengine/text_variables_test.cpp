#include "docengine/text_variables.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace de {
namespace {

TEST(TextVariables, PageVariablesRegardlessOfCase) {
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
  };
  const Case cases[] = {
      {u"Page <%Pg#%> of <%PgCnt%>", u"Page 2 of 5"},
      {u"<%pg#%>/<%PGCNT%>/<%Pg#%>", u"2/5/2"},
      {u"<%Title%>", u"<%Title%>"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplacePageVariables(c.Text, 2, 5), c.Expected) << "case " << (&c - cases);
}

TEST(TextVariables, FixedVariablesInOrderRegardlessOfCase) {
  TdeFixedVariables values;
  values.Author = u"Ann";
  values.Creator = u"Tool";
  values.Subject = u"Sub";
  values.Title = u"The <%Author%>";  // replaced after Author: stays as written
  values.ShortDate = u"D";
  values.ShortTime = u"T";
  values.LongDate = u"LD";
  values.LongTime = u"LT";
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
  };
  const Case cases[] = {
      {u"<%title%> by <%AUTHOR%>, <%Author%>", u"The <%Author%> by Ann, Ann"},
      {u"<%ShortDate%> <%ShortTime%> <%LongDate%> <%LongTime%>", u"D T LD LT"},
      {u"<%Creator%>/<%Subject%>", u"Tool/Sub"},
      {u"<%Keywords%> <%Pg#%>", u"<%Keywords%> <%Pg#%>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceFixedVariables(c.Text, values), c.Expected) << "case " << (&c - cases);
}

TEST(TextVariables, DateAndTimeFormats) {
  std::tm now{};
  now.tm_year = 126;
  now.tm_mon = 2;
  now.tm_mday = 7;
  now.tm_wday = 6;
  now.tm_hour = 21;
  now.tm_min = 5;
  now.tm_sec = 9;
  TdeFixedVariables values;
  FormatDateTimeVariables(now, values);
  EXPECT_EQ(values.ShortDate, u"3/7/2026");
  EXPECT_EQ(values.LongDate, u"Saturday, March 7, 2026");
  EXPECT_EQ(values.ShortTime, u"9:05 PM");
  EXPECT_EQ(values.LongTime, u"9:05:09 PM");
  now.tm_hour = 0;
  FormatDateTimeVariables(now, values);
  EXPECT_EQ(values.ShortTime, u"12:05 AM");
}

TEST(TextVariables, CallerVariablesResolvedOncePerName) {
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
    std::vector<std::u16string> Calls;
  };
  const Case cases[] = {
      // twice in the text: one call, both replaced, also in another case
      {u"<%Name%> and <%NAME%>", u"[Name] and [Name]", {u"Name"}},
      // the page variables as written are left for the page encoding
      {u"<%Pg#%> <%PgCnt%> <%x%>", u"<%Pg#%> <%PgCnt%> [x]", {u"x"}},
      // written in another case they are caller variables
      {u"<%pg#%>", u"[pg#]", {u"pg#"}},
      // Keywords is no fixed variable
      {u"<%Keywords%>", u"[Keywords]", {u"Keywords"}},
      // a lone opening mark ends the scan; empty marks stay
      {u"a <%b c", u"a <%b c", {}},
      {u"<%%> <%y%>", u"<%%> [y]", {u"y"}},
      {u"<%>", u"<%>", {}},
      // an opening mark inside a variable: the scan goes on four characters
      // after the outer one, so an inner variable from there on is taken
      {u"<%ab<%c%>", u"<%ab[c]", {u"c"}},
      {u"<%a<%b%>", u"<%a<%b%>", {}},
      // the handler clears Value for Gone: the variable is removed
      {u"x<%Gone%>y", u"xy", {u"Gone"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> calls;
    std::u16string result = ResolveCallerVariables(c.Text, [&](const std::u16string& Name, std::u16string& Value) {
      calls.push_back(Name);
      if (Name != u"Gone") Value = u"[" + Name + u"]";
    });
    EXPECT_EQ(result, c.Expected) << "case " << (&c - cases);
    EXPECT_EQ(calls, c.Calls) << "case " << (&c - cases);
  }
}

TEST(TextVariables, ValuesHoldingVariablesAreScannedInTurn) {
  std::map<std::u16string, std::u16string> values = {{u"a", u"xx<%b%>"}, {u"b", u"B"}};
  std::u16string result = ResolveCallerVariables(
      u"<%a%>.", [&](const std::u16string& Name, std::u16string& Value) { Value = values[Name]; });
  EXPECT_EQ(result, u"xxB.");
}

TEST(TextVariables, AValueBringingItsOwnVariableBackEnds) {
  int calls = 0;
  std::u16string result = ResolveCallerVariables(u"<%loop%>", [&](const std::u16string&, std::u16string& Value) {
    ++calls;
    Value = u"ab<%loop%>";
  });
  EXPECT_EQ(calls, MaxCallerVariables);
  EXPECT_EQ(result.size(), 2u * MaxCallerVariables + 8u);
}

TEST(TextVariables, WithoutAResolverTheTextStays) { EXPECT_EQ(ResolveCallerVariables(u"<%x%>", nullptr), u"<%x%>"); }

}  // namespace
}  // namespace de

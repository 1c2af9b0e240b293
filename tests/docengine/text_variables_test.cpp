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
  const Case Cases[] = {
      {u"Page <%Pg#%> of <%PgCnt%>", u"Page 2 of 5"},
      {u"<%pg#%>/<%PGCNT%>/<%Pg#%>", u"2/5/2"},
      {u"<%Title%>", u"<%Title%>"},
      {u"", u""},
  };
  for (const Case& C : Cases) EXPECT_EQ(ReplacePageVariables(C.Text, 2, 5), C.Expected) << "case " << (&C - Cases);
}

TEST(TextVariables, FixedVariablesInOrderRegardlessOfCase) {
  TdeFixedVariables Values;
  Values.Author = u"Ann";
  Values.Creator = u"Tool";
  Values.Subject = u"Sub";
  Values.Title = u"The <%Author%>";  // replaced after Author: stays as written
  Values.ShortDate = u"D";
  Values.ShortTime = u"T";
  Values.LongDate = u"LD";
  Values.LongTime = u"LT";
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
  };
  const Case Cases[] = {
      {u"<%title%> by <%AUTHOR%>, <%Author%>", u"The <%Author%> by Ann, Ann"},
      {u"<%ShortDate%> <%ShortTime%> <%LongDate%> <%LongTime%>", u"D T LD LT"},
      {u"<%Creator%>/<%Subject%>", u"Tool/Sub"},
      {u"<%Keywords%> <%Pg#%>", u"<%Keywords%> <%Pg#%>"},
  };
  for (const Case& C : Cases) EXPECT_EQ(ReplaceFixedVariables(C.Text, Values), C.Expected) << "case " << (&C - Cases);
}

TEST(TextVariables, DateAndTimeFormats) {
  std::tm Now{};
  Now.tm_year = 126;
  Now.tm_mon = 2;
  Now.tm_mday = 7;
  Now.tm_wday = 6;
  Now.tm_hour = 21;
  Now.tm_min = 5;
  Now.tm_sec = 9;
  TdeFixedVariables Values;
  FormatDateTimeVariables(Now, Values);
  EXPECT_EQ(Values.ShortDate, u"3/7/2026");
  EXPECT_EQ(Values.LongDate, u"Saturday, March 7, 2026");
  EXPECT_EQ(Values.ShortTime, u"9:05 PM");
  EXPECT_EQ(Values.LongTime, u"9:05:09 PM");
  Now.tm_hour = 0;
  FormatDateTimeVariables(Now, Values);
  EXPECT_EQ(Values.ShortTime, u"12:05 AM");
}

TEST(TextVariables, CallerVariablesResolvedOncePerName) {
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
    std::vector<std::u16string> Calls;
  };
  const Case Cases[] = {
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
  for (const Case& C : Cases) {
    std::vector<std::u16string> Calls;
    std::u16string Result = ResolveCallerVariables(C.Text, [&](const std::u16string& Name, std::u16string& Value) {
      Calls.push_back(Name);
      if (Name != u"Gone") Value = u"[" + Name + u"]";
    });
    EXPECT_EQ(Result, C.Expected) << "case " << (&C - Cases);
    EXPECT_EQ(Calls, C.Calls) << "case " << (&C - Cases);
  }
}

TEST(TextVariables, ValuesHoldingVariablesAreScannedInTurn) {
  std::map<std::u16string, std::u16string> Values = {{u"a", u"xx<%b%>"}, {u"b", u"B"}};
  std::u16string Result = ResolveCallerVariables(
      u"<%a%>.", [&](const std::u16string& Name, std::u16string& Value) { Value = Values[Name]; });
  EXPECT_EQ(Result, u"xxB.");
}

TEST(TextVariables, AValueBringingItsOwnVariableBackEnds) {
  int Calls = 0;
  std::u16string Result = ResolveCallerVariables(u"<%loop%>", [&](const std::u16string&, std::u16string& Value) {
    ++Calls;
    Value = u"ab<%loop%>";
  });
  EXPECT_EQ(Calls, MaxCallerVariables);
  EXPECT_EQ(Result.size(), 2u * MaxCallerVariables + 8u);
}

TEST(TextVariables, WithoutAResolverTheTextStays) {
  EXPECT_EQ(ResolveCallerVariables(u"<%x%>", nullptr), u"<%x%>");
}

}  // namespace
}  // namespace de

// The text of every page of the corpus files set in TrueType fonts, beside
// the reference text another reader made of them: the words agree, and no
// letter of the Greek and Coptic block appears that the reference lacks (the
// trace of glyph numbers read as characters).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "pdf/document/document.h"
#include "pdf/fonts/font_store.h"
#include "pdf/render/page_text.h"
#include "platform/runtime/unicode_transcoders.h"
#include "tests/support/corpus.h"

namespace {

// The share of the reference's words a reading must hold. The readers part
// and join a few words differently (hyphens, lines set close).
constexpr double kSharedWords = 0.85;

bool InWord(char16_t C) {
  if (C >= u'A' && C <= u'Z') return true;
  if (C < 0x80) return (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9');
  return C != 0xA0 && !(C >= 0x2000 && C <= 0x206F) && C != 0xFEFF;
}

// The words of two characters and more, ASCII letters in lower case, with
// how often each occurs.
std::map<std::u16string, int> Words(const std::u16string& Text) {
  std::map<std::u16string, int> words;
  std::u16string word;
  for (size_t i = 0; i <= Text.size(); ++i) {
    const char16_t c = i < Text.size() ? Text[i] : u' ';
    if (InWord(c)) {
      word += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
      continue;
    }
    if (word.size() > 1) ++words[word];
    word.clear();
  }
  return words;
}

int Count(const std::map<std::u16string, int>& Words) {
  int count = 0;
  for (const auto& [word, n] : Words) count += n;
  return count;
}

int Shared(const std::map<std::u16string, int>& Ours, const std::map<std::u16string, int>& Reference) {
  int shared = 0;
  for (const auto& [word, n] : Reference) {
    const auto found = Ours.find(word);
    if (found != Ours.end()) shared += std::min(n, found->second);
  }
  return shared;
}

bool HasGreek(const std::u16string& Text) {
  return std::ranges::any_of(Text, [](char16_t C) { return C >= 0x0370 && C <= 0x03FF; });
}

// Every page's raw text, one after another.
std::u16string DocumentText(const testsupport::ManifestEntry& Entry) {
  pdf::TPDFDocument doc;
  const std::string bytes = testsupport::ReadFileBytes(testsupport::CorpusDir() / Entry.File);
  EXPECT_EQ(doc.LoadFromString(bytes, platform::Utf8ToUtf16(Entry.Password())), pdf::RADOLoadResult::lrOkay);
  pdf::TPDFPageTree* tree = doc.PageTree();
  if (tree == nullptr) return {};
  pdf::TPDFFontStore fonts;
  std::u16string text;
  for (int32_t page = 1; page <= tree->PageCount(); ++page) {
    tree->SetPage(page);
    text += pdf::ExtractText(*tree, 8, nullptr, nullptr, {}, &fonts) + u"\n";
  }
  return text;
}

TEST(TrueTypeTextCorpus, PagesReadTheWordsOfTheReference) {
  DOCOVIA_CORPUS_OR_SKIP();
  int files = 0;
  for (const testsupport::ManifestEntry& entry : testsupport::CorpusManifest()) {
    if (entry.Features.find("truetype") == std::string::npos) continue;
    const std::filesystem::path reference = testsupport::CorpusDir() / "reference" / (entry.File + ".txt");
    if (!std::filesystem::exists(reference)) continue;
    SCOPED_TRACE(entry.File);
    const std::u16string expected = platform::Utf8ToUtf16(testsupport::ReadFileBytes(reference));
    const std::u16string text = DocumentText(entry);
    const std::map<std::u16string, int> referenceWords = Words(expected);
    const int shared = Shared(Words(text), referenceWords);
    EXPECT_GE(shared, kSharedWords * Count(referenceWords)) << shared << " of " << Count(referenceWords);
    EXPECT_FALSE(HasGreek(text) && !HasGreek(expected));
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no TrueType file with a reference text in the corpus";
}

}  // namespace

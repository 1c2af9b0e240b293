// Temporary: the plain text sink against the extractor with its own loop, on every corpus page.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/core/content_limits.h"
#include "pdf/document/document.h"
#include "pdf/render/plain_text_extractor.h"
#include "pdf/render/plain_text_sink.h"
#include "platform/file.h"
#include "platform/unicode_transcoders.h"
#include "tests/support/corpus.h"

namespace {

std::string Joined(pdf::TPDFPageTree& Tree) {
  // Walking the layers changes the tree's selection, so the selected layer is kept here and put
  // back before returning.
  const int32_t selected = Tree.Layer();
  std::string content;
  const auto count = static_cast<int32_t>(Tree.Layers().size());
  for (int32_t layer = 1; layer <= count && content.size() < pdf::kMaxPlainContentBytes; ++layer) {
    Tree.SetLayer(layer);
    // The space keeps the last token of one layer from running into the first of the next.
    content += ' ';
    // The loop condition leaves at least one byte free before the space is added, so this unsigned
    // subtraction can reach 0 but never wrap.
    content += Tree.ExtractContent(std::min(pdf::kMaxContentStreamSize, pdf::kMaxPlainContentBytes - content.size()));
  }
  Tree.SetLayer(selected);
  return content;
}

TEST(PlainTextEqualityCorpus, SinkGivesTheOwnLoopsGlyphs) {
  DOCOVIA_CORPUS_OR_SKIP();
  int pages = 0, differ = 0;
  for (const testsupport::ManifestEntry& entry : testsupport::CorpusManifest()) {
    pdf::TPDFDocument doc;
    const std::string bytes = testsupport::ReadFileBytes(testsupport::CorpusDir() / entry.File);
    if (doc.LoadFromString(bytes, platform::Utf8ToUtf16(entry.Password())) != pdf::RADOLoadResult::lrOkay) continue;
    pdf::TPDFPageTree& tree = *doc.PageTree();
    for (int32_t page = 1; page <= tree.PageCount(); ++page) {
      tree.SetPage(page);
      if (tree.ThisPage() == nullptr) continue;
      const std::string content = Joined(tree);
      // Each reader gets its own font collection, so neither can lean on fonts the other has
      // already loaded.
      pdf::TPDFFontCollection oldFonts, newFonts;
      const auto before = pdf::ReadPlainGlyphsByOwnLoop(content, tree.Resources(), oldFonts);
      const auto after = pdf::ReadPlainGlyphs(content, tree.Resources(), newFonts);
      ++pages;
      bool same = before.size() == after.size();
      size_t at = 0;
      // A mismatch ends the loop only after at has moved on, so glyph 3 differing leaves at as 4
      // and the message prints at - 1. Unequal counts skip the loop and leave 0.
      for (; same && at < before.size(); ++at) {
        const auto& a = before[at];
        const auto& b = after[at];
        same = a.Text == b.Text && a.X == b.X && a.Y == b.Y && a.DirX == b.DirX && a.DirY == b.DirY &&
               a.Advance == b.Advance && a.Size == b.Size;
      }
      // The laid-out text is compared even when the glyphs differ, which tells whether a
      // difference reaches the reader.
      const bool textSame = pdf::LayOutPlainText(before) == pdf::LayOutPlainText(after);
      if (!same || !textSame) {
        ++differ;
        ADD_FAILURE() << entry.File << " page " << page << ": glyphs " << before.size() << " vs " << after.size()
                      << " first difference at " << (at == 0 ? 0 : at - 1) << " text same " << textSame;
      }
    }
  }
  std::printf("plain text pages compared %d, differing %d\n", pages, differ);
  // Files that do not load are passed over, so without this a run that compared nothing would
  // succeed.
  EXPECT_GT(pages, 0);
}

}  // namespace

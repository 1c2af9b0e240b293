// The book's part of the page-object model: the outlines and page pictures
// of a document, page labels, the cover, and one page as an XHTML chapter.
#include <algorithm>
#include <filesystem>

#include "app/book_files.h"
#include "app/epub_maker.h"
#include "app/epub_xml.h"
#include "app/maker.h"
#include "app/pdf_document.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/png_codec.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/runtime/file.h"

namespace app {

namespace {

// The resolution of a page drawn whole into a book: 96 dots per inch times
// this scale, JPEG at the best quality.
constexpr double kPagePictureScale = 3.5;
constexpr int32_t kPagePictureQuality = 100;

bool Canceled(const TCancelFunc& IsCanceled) { return IsCanceled && IsCanceled(); }

std::u16string Decimal(int32_t Value) { return platform::Utf8ToUtf16(std::to_string(Value)); }

// Reading systems need only show JPEG, PNG and GIF pictures; the engine's
// other pictures (bitmaps, fax images as TIFF) become PNG. Empty when the
// bytes are no picture that can be shown.
std::string ShowablePicture(std::string Bytes, TImageType& Type) {
  switch (platform::SniffGraphicFormat(Bytes)) {
    case platform::TGraphicFormat::gfJPEG: Type = TImageType::ifJPG; return Bytes;
    case platform::TGraphicFormat::gfPNG: Type = TImageType::ifPNG; return Bytes;
    case platform::TGraphicFormat::gfGIF: Type = TImageType::ifGIF; return Bytes;
    case platform::TGraphicFormat::gfBMP:
    case platform::TGraphicFormat::gfTIFF: break;
    default: return {};
  }
  platform::Bitmap bitmap;
  std::string error, png;
  const bool decoded = platform::SniffGraphicFormat(Bytes) == platform::TGraphicFormat::gfBMP
                           ? bitmap.LoadFromBMP(Bytes, error)
                           : platform::DecodeTIFF(Bytes, 0, bitmap, error);
  if (!decoded || !platform::EncodePNG(bitmap, png, error)) return {};
  Type = TImageType::ifPNG;
  return png;
}

void AddPicture(pugi::xml_node Body, const std::u16string& FileName) {
  Body.append_child("div");
  pugi::xml_node img = Body.append_child("p").append_child("img");
  img.append_attribute("class") = "cover";
  img.append_attribute("src") = XmlText(u"images/" + FileName).c_str();
  img.append_attribute("alt") = "";
}

void AddTextRun(pugi::xml_node Body, const TPDFObjectProp& Run) {
  pugi::xml_node p = Body.append_child("p");
  if (Run.TextFontName.find(u"Italic") != std::u16string::npos)
    p = p.append_child("i");
  else if (Run.TextFontName.find(u"Bold") != std::u16string::npos)
    p = p.append_child("b");
  p.text() = XmlText(Run.Text).c_str();
}

}  // namespace

bool TPDFDocument::hasCaver() const {
  if (FCoverFile.size() < 4 || !platform::FileExists(FCoverFile)) return false;
  std::u16string ext = FCoverFile.substr(FCoverFile.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  return ext == u".jpg";
}

int32_t TPDFDocument::ImageTotalCount() const {
  int32_t total = 0;
  for (const auto& [page, images] : FPageImages) total += images.ImageCount;
  return total;
}

int32_t TPDFDocument::FirstRangePage() const { return std::max(1, FStartPageIndex); }

int32_t TPDFDocument::LastRangePage() const {
  return static_cast<int32_t>(std::min<int64_t>(FStopPageIndex, FPageCount));
}

void TPDFDocument::Parser(const TCancelFunc& IsCanceled) {
  if (!Loaded()) return;
  FLeftOutPictures.clear();
  FOutlineCut.clear();
  ParseOutlines(IsCanceled);
  if (!Canceled(IsCanceled)) ParsePageImages(IsCanceled);
}

void TPDFDocument::ParseOutlines(const TCancelFunc& IsCanceled) {
  // All the entries from one walk, as an entry asked for by its number is
  // found by walking the outline up to it. The walk goes one entry past
  // those kept, only to tell whether any are left out: counting them all
  // would read every item of an outline as long as its file allows.
  std::vector<int32_t> ids = FPDFLibrary->GetOutlineIDs(kMaxBookOutlines + 1);
  if (ids.empty()) return;
  ClearOutlines();
  if (ids.size() > static_cast<size_t>(kMaxBookOutlines)) {
    ids.pop_back();
    FOutlineCut = "the outline has more than " + std::to_string(kMaxBookOutlines) + " entries; only the first " +
                  std::to_string(kMaxBookOutlines) + " name the book's chapters";
  }
  for (const int32_t id : ids) {
    if (Canceled(IsCanceled)) return;
    TPDFOutLine outline;
    outline.ID = id;
    outline.PageNo = FPDFLibrary->GetOutlinePageNo(outline.ID);
    outline.Title = FPDFLibrary->GetOutlineTitle(outline.ID);
    FOutlines[outline.ID] = std::move(outline);
  }
}

void TPDFDocument::ParsePageImages(const TCancelFunc& IsCanceled) {
  if (FPageCount != 0) ClearPageImages();
  for (int32_t page = FirstRangePage(); page <= LastRangePage() && !Canceled(IsCanceled); ++page) {
    if (FPDFLibrary->SelectPage(page) == 0) continue;
    const int32_t list = FPDFLibrary->GetPageImageList(0);
    if (list != 0) {
      FPageImages[page] = {page, list, FPDFLibrary->GetImageListCount(list)};
      // Only the count is kept: a list holds its pictures' data, and a long
      // document's lists would otherwise stay in memory until it is closed.
      FPDFLibrary->ReleaseImageList(list);
    } else if (FPDFLibrary->GetPageText(3).empty()) {
      FPageImages[page] = {page, -1, 1};
    }
  }
}

std::u16string TPDFDocument::GetPageLabel(int32_t PageIndex) {
  const std::u16string label = FPDFLibrary->GetPageLabel(PageIndex);
  const auto outline = std::find_if(FOutlines.begin(), FOutlines.end(),
                                    [&](const auto& Entry) { return Entry.second.PageNo == PageIndex; });
  if (outline != FOutlines.end() && !outline->second.Title.empty()) return outline->second.Title;
  return label;
}

std::u16string TPDFDocument::SavePageImageAs(TBookFiles& Book, const std::u16string& Base, int32_t Page,
                                             int32_t Index) {
  TImageType type = TImageType::ifUnknown;
  const std::string bytes = ShowablePicture(GetPageImageData(Page, Index), type);
  if (bytes.empty()) return {};
  // A picture shown again is the file it was saved as before.
  const std::string path = Book.WriteShared(platform::PathOfName(Base + ImageTypeToExt(type)), bytes);
  if (path.empty()) return {};
  return platform::NameOfPath(std::filesystem::path(path).filename().string());
}

std::u16string TPDFDocument::SavePageImageOnce(TSavedPictures& Saved, TBookFiles& Book, const std::u16string& Base,
                                               int32_t Page, int32_t Index) {
  pdf::TPDFImageDataKey key = GetPageImageDataKey(Page, Index);
  if (key.Data == nullptr) return SavePageImageAs(Book, Base, Page, Index);
  const auto saved = Saved.find(key);
  if (saved != Saved.end()) return saved->second;
  // A picture that could not be saved is not tried again: its bytes would fail alike.
  std::u16string name = SavePageImageAs(Book, Base, Page, Index);
  Saved.emplace(std::move(key), name);
  return name;
}

bool TPDFDocument::SavePagePreviewToFile(TBookFiles& Book, const std::u16string& File, int32_t Page) {
  const auto stream = GetPagePreview(Page, kPagePictureScale, 1, kPagePictureQuality);
  if (!stream || platform::SniffGraphicFormat(stream->Data()) != platform::TGraphicFormat::gfJPEG) return false;
  return Book.Write(platform::PathOfName(File), stream->Data());
}

std::u16string TPDFDocument::PageToHtml(TEpubImages& Images, TBookFiles& Book, const std::u16string& ImageFolder,
                                        const std::u16string& /*Text*/, int32_t Page) {
  if (!Loaded()) return {};
  TPDFObjectQueue objects = GetPageObjects(Page);
  if (objects.empty()) return {};
  const std::u16string label = GetPageLabel(Page);
  pugi::xml_document doc;
  pugi::xml_node head = NewXhtmlPage(doc, label.empty() ? std::string(" ") : XmlText(label), BookLanguage(*this));
  pugi::xml_node provider = head.append_child("meta");
  provider.append_attribute("name") = "provider";
  provider.append_attribute("content") = kMakerWebSite;
  pugi::xml_node style = head.append_child("style");
  style.append_attribute("type") = "text/css";
  style.text() = "@page { margin-bottom: 5.000000pt; margin-top: 5.000000pt; }";
  pugi::xml_node body = doc.document_element().append_child("body");
  int32_t counter = 1;
  // Held for this page only: the keys hold the page's picture data.
  TSavedPictures saved;
  const std::u16string folder = ImageFolder + u"/";
  const auto picture = [&](const std::u16string& FileName) {
    AddPicture(body, FileName);
    ++counter;
    Images[folder + FileName] = ExtToImageType(FileName.substr(FileName.rfind(u'.')));
  };
  for (const auto& object : objects) {
    switch (object->objSort) {
      case TPDFObjectSort::poText:
        if (!object->Text.empty()) AddTextRun(body, *object);
        break;
      case TPDFObjectSort::poImage: {
        const std::u16string name = SavePageImageOnce(saved, Book, folder + Decimal(Page) + u"_" + Decimal(counter),
                                                      Page, object->ImageID);
        if (!name.empty()) {
          picture(name);
        } else {
          FLeftOutPictures.push_back("page " + std::to_string(Page) +
                                     ": a picture was left out (its data could not be read or saved)");
        }
        break;
      }
      case TPDFObjectSort::poPageView: {
        const std::u16string name = Decimal(Page) + u"_" + PadNumber(counter, u"00000") + u".jpg";
        // A page that could not be drawn gets no picture that is not there.
        if (SavePagePreviewToFile(Book, folder + name, Page)) {
          picture(name);
        } else {
          FLeftOutPictures.push_back("page " + std::to_string(Page) +
                                     ": the page's picture was left out (it could not be drawn)");
        }
        break;
      }
      case TPDFObjectSort::poVectorGraphic: break;
    }
  }
  return platform::Utf8ToUtf16(XmlDocumentText(doc));
}

}  // namespace app

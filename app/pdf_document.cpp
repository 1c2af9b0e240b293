#include "app/pdf_document.h"

namespace app {

void TPDFDocument::LoadPDFFromFile(const std::u16string& FileName, const std::u16string& Password) {
  FFilename = FileName;
  FPassword = Password;
  FDocumentID = FPDFLibrary->LoadDocumentFile(FileName, Password);
  if (!Loaded()) return;
  Author = FPDFLibrary->Author();
  Title = FPDFLibrary->Title();
  Subject = FPDFLibrary->Subject();
  Creator = FPDFLibrary->Creator();
  Producer = FPDFLibrary->Producer();
  FPageCount = static_cast<uint32_t>(std::max(0, FPDFLibrary->PageCount()));
  // Both settings belong to the engine document just loaded.
  FPDFLibrary->SetOrigin(TPDFOriginCoord::pocTopLeft);
  FPDFLibrary->SetPageMeasurementUnits(TPDFMeasurementUnits::pmuInchs);
}

std::unique_ptr<TPDFPage> TPDFDocument::GetPageProperties(int32_t PageIndex) {
  if (FPDFLibrary->SelectPage(PageIndex) == 0) return nullptr;
  auto page = std::make_unique<TPDFPage>();
  page->PageNo = PageIndex;
  const TPageSize size = FPDFLibrary->PageDimensions();
  page->Width = size.width;
  page->Height = size.height;
  page->PageOrientation =
      page->Width > page->Height ? TPDFPageOrientation::ppoLandscape : TPDFPageOrientation::ppoPortrait;
  return page;
}

std::unique_ptr<platform::TMemoryStream> TPDFDocument::GetPagePreview(int32_t PageIndex, double ScaleValue,
                                                                      int32_t ImageType, int32_t JpegQuality) {
  if (!Loaded()) return nullptr;
  const bool selected = FPDFLibrary->SelectPage(PageIndex) != 0;
  if (ImageType == 1) FPDFLibrary->SetJPEGQuality(JpegQuality);
  if (!selected) return nullptr;
  auto stream = std::make_unique<platform::TMemoryStream>();
  FPDFLibrary->SetRenderScale(ScaleValue);
  FPDFLibrary->RenderPageToStream(96, PageIndex, ImageType, *stream);
  stream->Seek(0, platform::TSeekOrigin::soBeginning);
  return stream;
}

TImageType TPDFDocument::SavePageImageToFile(int32_t PageIndex, int32_t ImageIndex, const std::u16string& SaveFile) {
  if (FPDFLibrary->SelectPage(PageIndex) == 0) return TImageType::ifUnknown;
  const int32_t list = FPDFLibrary->GetPageImageList(0);
  if (list == 0 || FPDFLibrary->SaveImageListItemDataToFile(list, ImageIndex, 0, SaveFile) <= 0)
    return TImageType::ifUnknown;
  return GetImageTypeOfFile(SaveFile);
}

namespace {

std::u16string Piece(const std::u16string& Text, size_t Pos) { return Pos < Text.size() ? Text.substr(Pos, 2) : u""; }

}  // namespace

platform::TColor ColorTextToColor(const std::u16string& Text, platform::TColor Default) {
  if (Text.empty() || Text[0] != u'#') return platform::clNone;
  // "#RRGGBB" read as the number BBGGRR puts red in the low byte.
  const std::u16string digits = Piece(Text, 5) + Piece(Text, 3) + Piece(Text, 1);
  if (digits.empty()) return Default;
  platform::TColor value = 0;
  for (const char16_t c : digits) {
    uint32_t nibble;
    if (c >= u'0' && c <= u'9') nibble = c - u'0';
    else if (c >= u'a' && c <= u'f') nibble = c - u'a' + 10u;
    else if (c >= u'A' && c <= u'F') nibble = c - u'A' + 10u;
    else return Default;
    value = value << 4 | nibble;
  }
  return value;
}

}  // namespace app

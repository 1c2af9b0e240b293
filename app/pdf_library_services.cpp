// The wrapper's forwarders off the program's road: information entries,
// outlines and page labels, image-list properties, the image search, fonts,
// and pages read in place.
#include "app/pdf_library.h"
#include "platform/runtime/codepage1252.h"

namespace app {

// The numbers must match those the getters in pdf_library.cpp read: SetAuthor writes entry 1 and
// Author reads entry 1.
void TPDFLibrary::SetAuthor(const std::u16string& Value) { FPDFLib->SetInformation(1, Value); }
void TPDFLibrary::SetTitle(const std::u16string& Value) { FPDFLib->SetInformation(2, Value); }
void TPDFLibrary::SetSubject(const std::u16string& Value) { FPDFLib->SetInformation(3, Value); }
void TPDFLibrary::SetKeywords(const std::u16string& Value) { FPDFLib->SetInformation(4, Value); }
void TPDFLibrary::SetCreator(const std::u16string& Value) { FPDFLib->SetInformation(5, Value); }
void TPDFLibrary::SetProducer(const std::u16string& Value) { FPDFLib->SetInformation(6, Value); }

void TPDFLibrary::SetImageResolutionOfDPI(int32_t Value) {
  // Both bounds are accepted: 72 and 300 are stored, while 71 and 301 leave the earlier value
  // without telling the caller. The field starts at 0, outside the range, so 0 means that no value
  // has been taken yet.
  if (Value >= 72 && Value <= 300) FImageResolutionOfDPI = Value;
}

int32_t TPDFLibrary::GetOutlineCount() { return FPDFLib->OutlineCount(); }
// Turns an index into the outline ID that GetOutlineTitle and GetOutlinePageNo expect; an index
// must not be passed to them directly.
int32_t TPDFLibrary::GetOutLineID(int32_t Index) { return FPDFLib->GetOutlineID(Index); }
std::vector<int32_t> TPDFLibrary::GetOutlineIDs(int32_t MaxCount) { return FPDFLib->GetOutlineIDs(MaxCount); }
std::u16string TPDFLibrary::GetOutlineTitle(int32_t OutlineID) { return FPDFLib->OutlineTitle(OutlineID); }
int32_t TPDFLibrary::GetOutlinePageNo(int32_t OutlineID) { return FPDFLib->GetOutlinePage(OutlineID); }
std::u16string TPDFLibrary::GetPageLabel(int32_t PageIndex) { return FPDFLib->GetPageLabel(PageIndex); }

int32_t TPDFLibrary::GetImageListItemIntProperty(int32_t ImageListID, int32_t ImageIndex,
                                                 TPDFImagePropertyMode PropertyID) {
  // The property number follows from the enumerator's position, so ppmHeightPixel asks for 402.
  return FPDFLib->GetImageListItemIntProperty(ImageListID, ImageIndex, ImagePropertyID(PropertyID));
}

std::u16string TPDFLibrary::GetImageListItemDataToString(int32_t ImageListID, int32_t ImageIndex, int32_t Options) {
  // Code page 1252 moves some bytes to other code points: 0x80 becomes U+20AC, the euro sign. Code
  // that needs the raw data should use GetImageListItemBytes.
  return platform::CodePage1252ToUnicode(FPDFLib->GetImageListItemDataToString(ImageListID, ImageIndex, Options));
}

int32_t TPDFLibrary::SetTextExtractionOptions(int32_t OptionID, int32_t NewValue) {
  return FPDFLib->SetTextExtractionOptions(OptionID, NewValue);
}

int32_t TPDFLibrary::SetFindImagesMode(int32_t FindMode) { return FPDFLib->SetFindImagesMode(FindMode); }
int32_t TPDFLibrary::FindImages() { return FPDFLib->FindImages(); }
int32_t TPDFLibrary::GetImageCount() { return FPDFLib->ImageCount(); }
// The size and resolution calls below take no image ID, so they answer for the image selected
// here.
int32_t TPDFLibrary::SelectImage(int32_t ImageId) { return FPDFLib->SelectImage(ImageId); }
int32_t TPDFLibrary::ImageWidth() { return FPDFLib->ImageWidth(); }
int32_t TPDFLibrary::ImageHeight() { return FPDFLib->ImageHeight(); }
int32_t TPDFLibrary::ImageHorizontalResolution() { return FPDFLib->ImageHorizontalResolution(); }
int32_t TPDFLibrary::ImageVerticalResolution() { return FPDFLib->ImageVerticalResolution(); }
int32_t TPDFLibrary::ReleaseImage(int32_t ImageId) { return FPDFLib->ReleaseImage(ImageId); }

int32_t TPDFLibrary::FindFonts() { return FPDFLib->FindFonts(); }
int32_t TPDFLibrary::GetFontCount() { return FPDFLib->FontCount(); }
// Gives the ID that SelectFont takes, which is not the same number as the index.
int32_t TPDFLibrary::GetFontId(int32_t Index) { return FPDFLib->GetFontID(Index); }
int32_t TPDFLibrary::SelectFont(int32_t FontId) { return FPDFLib->SelectFont(FontId); }
int32_t TPDFLibrary::AddStandardFont(int32_t StandardFontId) { return FPDFLib->AddStandardFont(StandardFontId); }
bool TPDFLibrary::HasFontResources() { return FPDFLib->HasFontResources() != 0; }
int32_t TPDFLibrary::SetTextSize(double TextSize) { return FPDFLib->SetTextSize(TextSize); }

// Widens the bytes unchanged instead of decoding them by code page 1252: 0x80 stays U+0080, so a
// caller can narrow the text back to the exact content.
std::u16string TPDFLibrary::ExtractFilePageContentToString(const std::u16string& InputFileName,
                                                           const std::u16string& Password, int32_t Page) {
  const std::string bytes = FPDFLib->ExtractFilePageContentToString(InputFileName, Password, Page);
  std::u16string text(bytes.size(), u'\0');
  // Without the cast a signed char of 0xE9 would be stored as 0xFFE9. The loop runs by size, so
  // zero bytes in the content are kept.
  for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return text;
}

// Needs no LoadDocumentFile first, as the file is named in the call. The engine's text is already
// UTF-16 and passes through without the widening done above.
std::u16string TPDFLibrary::ExtractFilePageText(const std::u16string& InputFileName, const std::u16string& Password,
                                                int32_t Page, int32_t Options) {
  return FPDFLib->ExtractFilePageText(InputFileName, Password, Page, Options);
}

}  // namespace app

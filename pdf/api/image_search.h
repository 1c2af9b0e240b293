// The document image search: the image XObjects of a whole engine document
// become TPDFImage objects of the document's image list, decoded once each.
//
// The first search walks the pages: their resources, the forms and patterns
// those name (each searched once, so a form that contains itself ends) and
// the normal appearances of their annotations, and keeps each image
// reference once. The second takes every indirect object that is an image
// XObject. Without FullConvert JPEG data stays JPEG, fax data becomes TIFF
// and the rest BMP; with it every image is decoded to pixels (kept as PNG
// or BMP).
#pragma once

#include <cstdint>

#include "pdf/api/pdf_image.h"
#include "pdf/document/document.h"

namespace pdf {

// Each answers the number of images added.
int32_t FindImagesMode1(TPDFDocument& Doc, bool FullConvert);
int32_t FindImagesMode2(TPDFDocument& Doc, bool FullConvert);
// Decodes one image XObject into a new image of Doc's list.
void AddImageFromStream(TPDFDocument& Doc, TPDFStream* ImageStream, int32_t ObjNum, int32_t GenNum, bool FullConvert);

int32_t ImageCount(TPDFDocument& Doc);
// The image at 0-based Index, null outside the list.
TPDFImage* Image(TPDFDocument& Doc, int32_t Index);
bool IsImage(TPDFDocument& Doc, const TPDFImage* Image);
bool IsImageList(TPDFDocument& Doc, const TListedObject* ImageList);
// Removes and frees the item; whether it was listed.
bool ReleaseImage(TPDFDocument& Doc, const TPDFImage* Image);
bool ReleaseImageList(TPDFDocument& Doc, const TListedObject* ImageList);

}  // namespace pdf

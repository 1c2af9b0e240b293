/*
 * Turns UTF-16 text into UTF-8 that XML can hold, starts XHTML pages as pugixml trees, and turns
 * trees into text and text into files. The functions share no state. Strings need to pass through
 * XmlText before they enter a tree, because pugixml escapes markup but does not make a forbidden
 * character legal.
 */
#include "app/epub_xml.h"

#include <fstream>
#include <sstream>

#include "platform/runtime/unicode_transcoders.h"

namespace app {

namespace {

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// Asked only about units that are not surrogates; XmlText deals with those first.
bool XmlAllows(char16_t C) {
  if (C < 0x20) return C == u'\t' || C == u'\n' || C == u'\r';
  return C != 0xFFFE && C != 0xFFFF;
}

}  // namespace

std::string XmlText(const std::u16string& Text) {
  std::u16string clean;
  clean.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    // The increment consumes the low half, so D83D DE00 passes as one pair, while D83D as the last
    // unit fails the bounds test and becomes U+FFFD.
    if (IsHighSurrogate(c) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
      clean += c;
      clean += Text[++i];
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      clean += u'\uFFFD';
    } else if (XmlAllows(c)) {
      clean += c;
    }
  }
  return platform::Utf16ToUtf8(clean);
}

pugi::xml_node NewXhtmlPage(pugi::xml_document& Doc, const std::string& Title, const std::string& Language) {
  pugi::xml_node html = Doc.append_child("html");
  html.append_attribute("xmlns") = kXhtmlNamespace;
  html.append_attribute("xml:lang") = Language.c_str();
  pugi::xml_node head = html.append_child("head");
  pugi::xml_node contentType = head.append_child("meta");
  contentType.append_attribute("http-equiv") = "Content-Type";
  contentType.append_attribute("content") = "text/html; charset=utf-8";
  pugi::xml_node link = head.append_child("link");
  link.append_attribute("rel") = "stylesheet";
  link.append_attribute("type") = "text/css";
  // A relative link: it resolves only for a page stored beside the css folder.
  link.append_attribute("href") = "css/main.css";
  head.append_child("title").text() = Title.c_str();
  return head;
}

std::string XmlDocumentText(const pugi::xml_document& Doc) {
  std::ostringstream out;
  // pugixml puts an XML declaration before a document that has none.
  Doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

bool WriteFileBytes(const std::u16string& File, const std::string& Text) {
  std::ofstream out(platform::PathOfName(File), std::ios::binary | std::ios::trunc);
  out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
  // Closing flushes the buffer, so a late write error reaches the stream state before it is
  // tested.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace app

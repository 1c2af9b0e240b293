// What every XML file of a book shares: text that XML can hold, the head of
// an XHTML page, and the file written out.
#pragma once

#include <pugixml.hpp>
#include <string>

namespace app {

// The language of a book whose document names none that can be used.
inline constexpr const char* kDefaultBookLanguage = "en-US";
inline constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

// Text as UTF-8 that XML 1.0 can hold: characters XML forbids (control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF)
// are left out and an unpaired surrogate becomes U+FFFD.
std::string XmlText(const std::u16string& Text);

// A new XHTML page in Doc: the "html" root with its namespace and Language,
// and a "head" holding the content-type declaration, the style
// sheet's link and Title. The head is returned for further entries.
pugi::xml_node NewXhtmlPage(pugi::xml_document& Doc, const std::string& Title, const std::string& Language);

// The document as indented UTF-8 text with its XML declaration.
std::string XmlDocumentText(const pugi::xml_document& Doc);
// Writes Bytes to File; false when they could not be written whole.
bool WriteFileBytes(const std::u16string& File, const std::string& Bytes);

}  // namespace app

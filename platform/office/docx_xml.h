// Small pieces of WordprocessingML that several parts of a DOCX share.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

#include "platform/office/word_document.h"

namespace platform {

// English metric units per twip.
inline constexpr int64_t kEmuPerTwip = 635;

inline void SetValue(pugi::xml_node Node, const std::string& Value) { Node.append_attribute("w:val") = Value.c_str(); }
inline void SetValue(pugi::xml_node Node, const char* Value) { Node.append_attribute("w:val") = Value; }
inline void SetValue(pugi::xml_node Node, long long Value) { Node.append_attribute("w:val") = Value; }

// A border's line (w:top, w:left, ... of paragraphs, cells and pages).
void WriteBorder(const TWordBorder& Border, pugi::xml_node Side);
// A w:shd element's attributes.
void WriteShading(const TWordShading& Shading, pugi::xml_node Shd);

}  // namespace platform

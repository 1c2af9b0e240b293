// The dictionary keys and values that the engine shares as one name object
// per structure.
#pragma once

#include <string_view>

namespace pdf {

inline constexpr std::string_view kCommonNames =
    "[MediaBox][Length][CropBox][Type][Subtype][Name][Pages][Page][Parent][Font][Contents][BaseFont][PDF][Text]"
    "[ImageB][ImageC][ImageI][Resources][ProcSet][ExtGState][Type1][TrueType][WinAnsiEncoding][Filter]"
    "[FlateDecode][Annot][URI][Goto][XYZ][iSQP][ZadevORE]";

// Whether "[" + Name + "]" occurs in the list.
bool IsCommonName(std::string_view Name);

}  // namespace pdf

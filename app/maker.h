// Where the program's maker is found, named in books and windows alike; kept
// apart from the desktop's link opener so that writing a book needs no GUI
// toolkit.
#pragma once

namespace app {

inline constexpr const char* kMakerWebSite = "https://www.docovia.example/";
inline constexpr const char* kMakerMail = "support@docovia.example";

}  // namespace app

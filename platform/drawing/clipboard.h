// Pictures on the system clipboard, shared with other programs through the
// display server. A program without a display has no clipboard.
#pragma once

#include <string>

#include "platform/codecs/bitmap.h"

namespace platform {

inline constexpr char kNoClipboardDisplay[] = "The clipboard is not available: the program runs without a display";
inline constexpr char kClipboardThread[] = "The clipboard is only available on the program's main thread";
inline constexpr char kNoClipboardPicture[] = "The clipboard holds no picture";

// Puts Picture on the clipboard as an image, in place of what it held.
bool SetClipboardBitmap(const Bitmap& Picture, std::string& Error);
// The clipboard's image: 32 bits when it has an alpha channel, else 24 bits.
bool GetClipboardBitmap(Bitmap& Picture, std::string& Error);

}  // namespace platform

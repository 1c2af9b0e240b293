// Names as a program that reads every name as UTF-8 shows them: each byte
// that is no UTF-8 becomes U+FFFD there, and the name so shown opens no
// file. The real name is found again among the entries of its folders.
#pragma once

#include <string>

namespace platform {

// The name of the file or folder that Shown stands for: Shown itself when
// it names one or holds no U+FFFD; else, part by part, the one entry of each
// folder whose name is shown as that part (a run of U+FFFD standing for any
// run of bytes that are no UTF-8). Shown itself where a part fits no entry
// or more than one.
std::u16string NameBehindShownName(const std::u16string& Shown);

}  // namespace platform

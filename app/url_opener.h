// Opening web pages, mail links and folders with the desktop's programs.
#pragma once

#include <QString>

#include "app/maker.h"

namespace app {

// Hands Url to the desktop; a failure is not reported.
void OpenURL(const QString& Url);
// The maker's web page.
void OpenWebSite();
// Shows Folder in the desktop's file manager; a failure is not reported.
void OpenFolder(const QString& Folder);

}  // namespace app

#include "app/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace app {

void OpenURL(const QString& Url) { QDesktopServices::openUrl(QUrl(Url)); }

void OpenWebSite() { OpenURL(kMakerWebSite); }

void OpenFolder(const QString& Folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(Folder)); }

}  // namespace app

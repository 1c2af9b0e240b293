#include "app/url_opener.h"

#include <QDesktopServices>
#include <QUrl>
#include <string>

#include "platform/runtime/file.h"

namespace app {

void OpenURL(const QString& Url) { QDesktopServices::openUrl(QUrl(Url)); }

void OpenWebSite() { OpenURL(kMakerWebSite); }

void OpenFolder(const QString& Folder) {
  // By its bytes: a name that is not UTF-8 would reach the file manager with them lost.
  const std::string path = platform::PathOfName(platform::FullPathName(Folder.toStdU16String()));
  QDesktopServices::openUrl(QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/")));
}

}  // namespace app

// The window program: the list of PDF files to convert and its settings.
#include <QApplication>
#include <QScreen>

#include "app/main_window.h"
#include "app/settings.h"

int main(int argc, char** argv) {
  QApplication Application(argc, argv);
  QApplication::setApplicationName("Docovia");
  app::TfrmMain Main(app::SettingsFilePath(QCoreApplication::applicationDirPath()));
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    Main.move(Screen->availableGeometry().center() - Main.rect().center());
  Main.show();
  return QApplication::exec();
}

// The window program: the list of PDF files to convert and its settings.
#include <QApplication>
#include <QPointer>
#include <QScreen>

#include "app/main_window.h"
#include "app/settings.h"
#include "platform/interrupt_watcher.h"
#include "platform/temp_file.h"

int main(int argc, char** argv) {
  // Before any thread starts. An interrupt closes the window as the user
  // would, which stops a running conversion and removes what it made.
  QPointer<app::TfrmMain> Target;
  platform::TInterruptWatcher Interrupts([&Target](int) {
    QCoreApplication* App = QCoreApplication::instance();
    if (!App) return;
    QMetaObject::invokeMethod(App, [&Target] {
      if (Target) Target->close();
      QApplication::quit();
    }, Qt::QueuedConnection);
  });
  QApplication Application(argc, argv);
  if (Interrupts.Signal()) return platform::TInterruptWatcher::ExitStatus(Interrupts.Signal());
  QApplication::setApplicationName("Docovia");
  app::TfrmMain Main(app::SettingsFilePath(QCoreApplication::applicationDirPath()));
  Target = &Main;
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    Main.move(Screen->availableGeometry().center() - Main.rect().center());
  Main.show();
  const int Status = QApplication::exec();
  if (const int Signal = Interrupts.Signal()) {
    platform::RemoveTrackedPaths();
    return platform::TInterruptWatcher::ExitStatus(Signal);
  }
  return Status;
}

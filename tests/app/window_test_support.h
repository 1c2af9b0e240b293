// Helpers of the window tests: answering modal windows from a script, and
// small PDF files in a temporary folder.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"
#include "tests/support/sample_pdfs.h"

namespace apptest {

// Answers each modal window that opens with the next step, in order. A step
// runs from the event loop, so it may itself open further modal windows.
// Windows beyond the script are rejected and counted as unexpected.
class ModalScript {
 public:
  using Step = std::function<void(QWidget* Modal)>;

  explicit ModalScript(std::vector<Step> Steps) : FSteps(std::move(Steps)) {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }

  // Steps that have run to their end, not merely been scheduled: a caller
  // that closes the window once every step is taken must not beat the last
  // step to it on a busy machine.
  size_t StepsTaken() const { return FDone; }
  int Unexpected() const { return FUnexpected; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || Seen(modal)) return;
    FSeen.emplace_back(modal);
    if (FNext >= FSteps.size()) {
      ++FUnexpected;
      QTimer::singleShot(0, modal, [modal] { static_cast<QDialog*>(modal)->reject(); });
      return;
    }
    Step next = FSteps[FNext++];
    QTimer::singleShot(0, modal, [this, next, modal] {
      next(modal);
      ++FDone;
    });
  }

  // A window answered before may come back on top when the one it opened
  // closes; it is not answered again.
  bool Seen(QWidget* Modal) const {
    for (const QPointer<QWidget>& w : FSeen)
      if (w == Modal) return true;
    return false;
  }

  QTimer FTimer;
  std::vector<Step> FSteps;
  size_t FNext = 0;
  size_t FDone = 0;
  int FUnexpected = 0;
  std::vector<QPointer<QWidget>> FSeen;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* Name, const QString& Value)
      : FName(Name), FOld(qgetenv(Name)), FHad(qEnvironmentVariableIsSet(Name)) {
    qputenv(Name, Value.toUtf8());
  }
  ~ScopedEnv() {
    if (FHad)
      qputenv(FName, FOld);
    else
      qunsetenv(FName);
  }

 private:
  const char* FName;
  QByteArray FOld;
  bool FHad;
};

// A step that notes a message box's text and closes it.
inline ModalScript::Step NoteMessage(std::vector<QString>& Texts) {
  return [&Texts](QWidget* Modal) {
    auto* box = qobject_cast<QMessageBox*>(Modal);
    Texts.push_back(box ? box->text() : QString("(not a message box)"));
    static_cast<QDialog*>(Modal)->accept();
  };
}

// A step that treats the modal window as a T.
template <typename T>
ModalScript::Step As(std::function<void(T&)> Body) {
  return [Body](QWidget* Modal) {
    if (auto* window = qobject_cast<T*>(Modal))
      Body(*window);
    else
      static_cast<QDialog*>(Modal)->reject();
  };
}

// PDF files written into a folder removed with the object.
class PdfFolder {
 public:
  PdfFolder() = default;
  // The folder is removed by its names' bytes: Qt's own removal names each
  // file through a text, which loses a name that is not UTF-8 and leaves it
  // behind, with the folder.
  ~PdfFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(FDir.path()).toStdString(), ignored);
  }
  PdfFolder(const PdfFolder&) = delete;
  PdfFolder& operator=(const PdfFolder&) = delete;

  QString Plain(const QString& Name, int Pages) { return Write(Name, testsupport::BuildManyPagesPdf(Pages)); }

  // One page, opened only with UserPassword.
  QString Encrypted(const QString& Name, const std::string& UserPassword) {
    return Write(Name, testsupport::BuildEncryptedPagePdf(testsupport::PdfCipher::RC4_128, UserPassword, "owner"));
  }

  QString Write(const QString& Name, const std::string& Bytes) {
    const QString path = FDir.filePath(Name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    return path;
  }

  QString Path(const QString& Name) const { return FDir.filePath(Name); }

 private:
  QTemporaryDir FDir;
};

}  // namespace apptest

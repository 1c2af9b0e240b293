// The password window: asks for the password of an encrypted PDF file.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace app {

class TfrmPassword : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPassword(QWidget* Parent = nullptr);

  QString Filename() const { return FFilename; }
  void SetFilename(const QString& Value) { FFilename = Value; }
  QString InputPassword() const;

  QLabel* lblpassfile = nullptr;
  QLineEdit* edtPassword = nullptr;

 public slots:
  // OK with an empty password keeps the window open.
  void done(int Result) override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QString FFilename;
};

}  // namespace app

// The wait window shown during a conversion: a moving picture and Cancel.
#pragma once

#include <QDialog>
#include <QEvent>
#include <QTimer>

class QPushButton;

namespace app {

// The request to stop the running conversion, posted to the main window.
inline constexpr QEvent::Type kCancelConversionEvent = static_cast<QEvent::Type>(2146);

// Pages moving from a PDF sheet to a word-processing sheet, drawn in code.
class TAnimationView : public QWidget {
  Q_OBJECT

 public:
  explicit TAnimationView(QWidget* Parent = nullptr);

  void Start() { FTimer.start(); }
  int Frame() const { return FFrame; }
  // The label of the target sheet: the chosen output format.
  void SetTargetFormat(const QString& Label);
  const QString& TargetFormat() const { return FTargetFormat; }
  static constexpr int kFrameCount = 24;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QTimer FTimer;
  int FFrame = 0;
  QString FTargetFormat = "DOC";
};

class TfrmAnimate : public QDialog {
  Q_OBJECT

 public:
  // MainWindow receives the cancel request; the window is owned by it.
  explicit TfrmAnimate(QWidget* MainWindow);

  bool Canceled() const { return FCanceled; }
  // Names the format being written on the picture.
  void SetTargetFormat(const QString& Label) { ImageAnimate->SetTargetFormat(Label); }

  TAnimationView* ImageAnimate = nullptr;
  QPushButton* btnCancel = nullptr;

 public slots:
  // Asks for confirmation, then asks the main window to stop the conversion.
  void btnCancelClick();

 protected:
  // Escape and the close box go through the same confirmation.
  void reject() override;

 private:
  void LoadAnimation();

  bool FCanceled = false;
};

}  // namespace app

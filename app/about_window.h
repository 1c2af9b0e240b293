// The about window: product title, version and the maker's addresses.
#pragma once

#include <QDialog>

class QLabel;

namespace app {

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(QWidget* Parent = nullptr);

  QLabel* lblAppname = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace app

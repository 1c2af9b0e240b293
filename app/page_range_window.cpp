#include "app/page_range_window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <climits>
#include <functional>
#include <utility>

#include "app/password_window.h"
#include "app/pdf_library.h"

namespace app {

namespace {

constexpr int kLoaded = 1;
constexpr int kPasswordNeeded = 404;

int LoadFile(TPDFLibrary& Library, const QString& Path, const QString& Password) {
  return Library.LoadDocumentFile(Path.toStdU16String(), Password.toStdU16String());
}

// The integer of Text, or 1 when it is none.
int PageNumberOr1(const QString& Text) {
  bool Ok = false;
  const int Value = Text.trimmed().toInt(&Ok);
  return Ok ? Value : 1;
}

// A page field that tells when the user changes it, by typing or stepping,
// and not when the window sets it.
class TPageEdit : public QSpinBox {
 public:
  TPageEdit(QWidget* Parent, std::function<void()> OnUserEdit) : QSpinBox(Parent), FOnUserEdit(std::move(OnUserEdit)) {
    setRange(0, INT_MAX);
    setValue(0);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { FOnUserEdit(); });
  }

  void stepBy(int Steps) override {
    QSpinBox::stepBy(Steps);
    FOnUserEdit();
  }

 private:
  std::function<void()> FOnUserEdit;
};

}  // namespace

TfrmPageRange::TfrmPageRange(TPDFLibrary& Library, QWidget* Parent) : QDialog(Parent), FPDFLibrary(Library) {
  setWindowTitle("Select PDF file");
  setFixedSize(401, 188);

  edtPdffile = new QLineEdit(this);
  QAction* Browse = edtPdffile->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
  connect(Browse, &QAction::triggered, this, &TfrmPageRange::edtPdffileButtonClick);

  auto* GroupBox1 = new QGroupBox("Convert Range", this);
  rdAllPages = new QRadioButton("ALL Pages", GroupBox1);
  rdAllPages->setChecked(true);
  rdRange = new QRadioButton(GroupBox1);
  // A page number entered is a range asked for, whichever button was checked.
  const auto ChooseRange = [this] { rdRange->setChecked(true); };
  edtFrom = new TPageEdit(GroupBox1, ChooseRange);
  edtTo = new TPageEdit(GroupBox1, ChooseRange);
  auto* Range = new QHBoxLayout(GroupBox1);
  Range->addWidget(rdAllPages);
  Range->addSpacing(20);
  Range->addWidget(rdRange);
  Range->addWidget(new QLabel("From", GroupBox1));
  Range->addWidget(edtFrom, 1);
  Range->addWidget(new QLabel("To", GroupBox1));
  Range->addWidget(edtTo, 1);

  auto* btnOK = new QPushButton("OK", this);
  btnOK->setDefault(true);
  auto* btnCancel = new QPushButton("Cancel", this);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* Grid = new QGridLayout(this);
  Grid->addWidget(new QLabel("PDF File:", this), 0, 0);
  Grid->addWidget(edtPdffile, 0, 1, 1, 3);
  Grid->addWidget(GroupBox1, 1, 0, 1, 4);
  Grid->addWidget(btnOK, 2, 2);
  Grid->addWidget(btnCancel, 2, 3);
}

QString TfrmPageRange::PDFFilename() const { return edtPdffile->text(); }

void TfrmPageRange::SetPDFFilename(const QString& Value) { edtPdffile->setText(Value); }

int TfrmPageRange::RangeFrom() const { return edtFrom->value(); }

int TfrmPageRange::RangeTo() const { return edtTo->value(); }

QString TfrmPageRange::GetPDFRange() const {
  if (rdAllPages->isChecked()) return "All Pages";
  if (rdRange->isChecked()) return QString("%1-%2").arg(RangeFrom()).arg(RangeTo());
  return QString();
}

int TfrmPageRange::GetRangeFrom() const { return rdAllPages->isChecked() ? 1 : RangeFrom(); }

int TfrmPageRange::GetRangeTo() const { return rdAllPages->isChecked() ? FPDFLibrary.PageCount() : RangeTo(); }

void TfrmPageRange::SetPDFRange(const QString& Range) {
  if (Range.isEmpty()) return;
  if (Range.compare("All Pages", Qt::CaseInsensitive) == 0) {
    rdAllPages->setChecked(true);
    return;
  }
  rdRange->setChecked(true);
  const qsizetype Dash = Range.indexOf('-');
  if (Dash < 0) return;
  edtFrom->setValue(PageNumberOr1(Range.left(Dash)));
  edtTo->setValue(PageNumberOr1(Range.mid(Dash + 1)));
}

void TfrmPageRange::SetRangeValue() {
  const int Pages = FPDFLibrary.PageCount();
  edtFrom->setRange(1, Pages);
  edtTo->setRange(1, Pages);
}

void TfrmPageRange::InitRangeEdits() {
  SetRangeValue();
  edtFrom->setValue(1);
  edtTo->setValue(FPDFLibrary.PageCount());
}

void TfrmPageRange::Opened(const QString& Path, const QString& Password) {
  FPDFPassword = Password;
  FOpenedFile = Path;
  InitRangeEdits();
}

void TfrmPageRange::OpenListedFile(const QString& FileName, const QString& Password) {
  SetPDFFilename(FileName);
  FPDFPassword = Password;
  if (LoadFile(FPDFLibrary, FileName, Password) != kLoaded) return;
  FOpenedFile = FileName;
  // The fields show the whole document until a range text says otherwise,
  // so that an "All Pages" row shows its real last page.
  InitRangeEdits();
}

void TfrmPageRange::edtPdffileButtonClick() {
  const QString Path = QFileDialog::getOpenFileName(this, QString(), QString(), "PDF Document (*.pdf)");
  if (!Path.isEmpty()) OpenChosenFile(Path);
}

void TfrmPageRange::OpenChosenFile(const QString& Path) {
  SetPDFFilename(Path);
  int Result = LoadFile(FPDFLibrary, Path, QString());
  while (Result == kPasswordNeeded) {
    TfrmPassword Password(this);
    Password.SetFilename(Path);
    if (Password.exec() != QDialog::Accepted) {
      edtPdffile->clear();
      return;
    }
    Result = LoadFile(FPDFLibrary, Path, Password.InputPassword());
    if (Result == kLoaded) {
      Opened(Path, Password.InputPassword());
      return;
    }
    if (Result == kPasswordNeeded) QMessageBox::information(this, "password", "Invalid password, please enter again");
  }
  if (Result == kLoaded) Opened(Path, QString());
}

bool TfrmPageRange::CloseQuery() {
  const QString Path = PDFFilename();
  if (!Path.isEmpty() && QFileInfo(Path).isFile() && Path != FOpenedFile) {
    // A typed path is opened now, keeping the range the user entered.
    const int From = RangeFrom(), To = RangeTo();
    OpenChosenFile(Path);
    edtFrom->setValue(From);
    edtTo->setValue(To);
  }
  if (Path.isEmpty() || !QFileInfo(Path).isFile() || PDFFilename() != FOpenedFile) {
    QMessageBox::information(this, "Select PDF File", "file path is invalid");
    edtPdffile->setFocus();
    return false;
  }
  if (RangeFrom() > RangeTo()) {
    QMessageBox::warning(this, "Select PDF File", "Set parameters value error, please reset!");
    return false;
  }
  return true;
}

void TfrmPageRange::done(int Result) {
  if (Result == QDialog::Accepted && !CloseQuery()) return;
  QDialog::done(Result);
}

}  // namespace app

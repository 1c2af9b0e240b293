/*
 * Lets the user pick a PDF and a page range, opening the document in the shared library object as
 * soon as it is chosen so that the page fields can be limited to its real page count.
 * OpenChosenFile serves the file dialog and typed paths and asks for passwords; OpenListedFile
 * takes a path and password already known. Both record the path in FOpenedFile after a successful
 * load, and CloseQuery compares the field with it. InitRangeEdits overwrites both page fields, so
 * a range text has to be applied through SetPDFRange after the file is opened.
 */
#include "app/page_range_window.h"

#include <QFileDialog>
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
#include "platform/runtime/file.h"
#include "platform/runtime/shown_names.h"

namespace app {

namespace {

// The two load results the window tells apart; any other value counts as a failed load.
constexpr int kLoaded = 1;
constexpr int kPasswordNeeded = 404;

int LoadFile(TPDFLibrary& Library, const QString& Path, const QString& Password) {
  return Library.LoadDocumentFile(Path.toStdU16String(), Password.toStdU16String());
}

// The integer of Text, or 1 when it is none.
int PageNumberOr1(const QString& Text) {
  // toInt clears ok for empty text, letters or a number too large for int, so " 7 " gives 7 and
  // "x" gives 1.
  bool ok = false;
  const int value = Text.trimmed().toInt(&ok);
  return ok ? value : 1;
}

// A page field that tells when the user changes it, by typing or stepping,
// and not when the window sets it.
class TPageEdit : public QSpinBox {
 public:
  TPageEdit(QWidget* Parent, std::function<void()> OnUserEdit) : QSpinBox(Parent), FOnUserEdit(std::move(OnUserEdit)) {
    setRange(0, INT_MAX);
    setValue(0);
    // textEdited is emitted for typing but not for setValue, so filling the fields from code
    // leaves the chosen radio button alone.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { FOnUserEdit(); });
  }

  void stepBy(int Steps) override {
    // Stepping changes the text from code, which textEdited does not report, hence the separate
    // call.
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
  QAction* browse = edtPdffile->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
  connect(browse, &QAction::triggered, this, &TfrmPageRange::edtPdffileButtonClick);

  auto* groupBox1 = new QGroupBox("Convert Range", this);
  rdAllPages = new QRadioButton("ALL Pages", groupBox1);
  rdAllPages->setChecked(true);
  // Sharing groupBox1 as parent makes the two radio buttons exclusive: checking one unchecks the
  // other.
  rdRange = new QRadioButton(groupBox1);
  // A page number entered is a range asked for, whichever button was checked.
  const auto chooseRange = [this] { rdRange->setChecked(true); };
  edtFrom = new TPageEdit(groupBox1, chooseRange);
  edtTo = new TPageEdit(groupBox1, chooseRange);
  auto* range = new QHBoxLayout(groupBox1);
  range->addWidget(rdAllPages);
  range->addSpacing(20);
  range->addWidget(rdRange);
  range->addWidget(new QLabel("From", groupBox1));
  range->addWidget(edtFrom, 1);
  range->addWidget(new QLabel("To", groupBox1));
  range->addWidget(edtTo, 1);

  auto* btnOK = new QPushButton("OK", this);
  btnOK->setDefault(true);
  auto* btnCancel = new QPushButton("Cancel", this);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("PDF File:", this), 0, 0);
  grid->addWidget(edtPdffile, 0, 1, 1, 3);
  grid->addWidget(groupBox1, 1, 0, 1, 4);
  grid->addWidget(btnOK, 2, 2);
  grid->addWidget(btnCancel, 2, 3);
}

QString TfrmPageRange::PDFFilename() const { return edtPdffile->text(); }

void TfrmPageRange::SetPDFFilename(const QString& Value) { edtPdffile->setText(Value); }

int TfrmPageRange::RangeFrom() const { return edtFrom->value(); }

int TfrmPageRange::RangeTo() const { return edtTo->value(); }

// Gives the text SetPDFRange can read back: fields at 2 and 5 give "2-5".
QString TfrmPageRange::GetPDFRange() const {
  if (rdAllPages->isChecked()) return "All Pages";
  if (rdRange->isChecked()) return QString("%1-%2").arg(RangeFrom()).arg(RangeTo());
  return QString();
}

int TfrmPageRange::GetRangeFrom() const { return rdAllPages->isChecked() ? 1 : RangeFrom(); }

// With all pages chosen the fields are ignored and the count comes from the document the library
// holds now.
int TfrmPageRange::GetRangeTo() const { return rdAllPages->isChecked() ? FPDFLibrary.PageCount() : RangeTo(); }

void TfrmPageRange::SetPDFRange(const QString& Range) {
  if (Range.isEmpty()) return;
  if (Range.compare("All Pages", Qt::CaseInsensitive) == 0) {
    rdAllPages->setChecked(true);
    return;
  }
  rdRange->setChecked(true);
  // "2-4" has its dash at 1, giving "2" and "4". Without a dash the range button is checked but
  // both numbers stay as they were.
  const qsizetype dash = Range.indexOf('-');
  if (dash < 0) return;
  edtFrom->setValue(PageNumberOr1(Range.left(dash)));
  edtTo->setValue(PageNumberOr1(Range.mid(dash + 1)));
}

void TfrmPageRange::SetRangeValue() {
  const int pages = FPDFLibrary.PageCount();
  // setRange also pulls a current value outside the new limits back to the nearest one.
  edtFrom->setRange(1, pages);
  edtTo->setRange(1, pages);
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
  // A failed load shows no message here and leaves FOpenedFile and the page fields unchanged.
  if (LoadFile(FPDFLibrary, FileName, Password) != kLoaded) return;
  FOpenedFile = FileName;
  // The fields show the whole document until a range text says otherwise,
  // so that an "All Pages" row shows its real last page.
  InitRangeEdits();
}

void TfrmPageRange::edtPdffileButtonClick() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), "PDF Document (*.pdf)");
  if (!path.isEmpty()) OpenChosenFile(path);
}

void TfrmPageRange::OpenChosenFile(const QString& Chosen) {
  // File dialogs show a name that is not UTF-8 with its bytes lost.
  const QString path = QString::fromStdU16String(platform::NameBehindShownName(Chosen.toStdU16String()));
  SetPDFFilename(path);
  // The first try uses an empty password, so the password window appears only for files that need
  // one.
  int result = LoadFile(FPDFLibrary, path, QString());
  while (result == kPasswordNeeded) {
    TfrmPassword password(this);
    password.SetFilename(path);
    if (password.exec() != QDialog::Accepted) {
      edtPdffile->clear();
      return;
    }
    result = LoadFile(FPDFLibrary, path, password.InputPassword());
    if (result == kLoaded) {
      Opened(path, password.InputPassword());
      return;
    }
    if (result == kPasswordNeeded) QMessageBox::information(this, "password", "Invalid password, please enter again");
  }
  // A load that needed a password has returned inside the loop, so success here means the empty
  // one worked.
  if (result == kLoaded) Opened(path, QString());
}

bool TfrmPageRange::CloseQuery() {
  const QString path = PDFFilename();
  if (!path.isEmpty() && platform::FileExists(path.toStdU16String()) && path != FOpenedFile) {
    // A typed path is opened now, keeping the range the user entered.
    const int from = RangeFrom(), to = RangeTo();
    OpenChosenFile(path);
    // Opening reset the fields to the whole document. The user's numbers go back in, clamped to
    // its pages: 2 to 50 in a 10-page file becomes 2 to 10.
    edtFrom->setValue(from);
    edtTo->setValue(to);
  }
  // The field is read again because OpenChosenFile may have replaced the typed path with the name
  // behind it.
  if (path.isEmpty() || !platform::FileExists(path.toStdU16String()) || PDFFilename() != FOpenedFile) {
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

// accept and reject both end here; returning before QDialog::done keeps the window open, while
// Cancel skips the check.
void TfrmPageRange::done(int Result) {
  if (Result == QDialog::Accepted && !CloseQuery()) return;
  QDialog::done(Result);
}

}  // namespace app

// The page-range window: picks a PDF file, opens it in the engine (asking for
// its password as long as needed) and takes the range of pages to convert.
#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace app {

class TPDFLibrary;

class TfrmPageRange : public QDialog {
  Q_OBJECT

 public:
  // Library is the shared engine wrapper; it is not owned.
  TfrmPageRange(TPDFLibrary& Library, QWidget* Parent = nullptr);

  QString PDFFilename() const;
  void SetPDFFilename(const QString& Value);
  int RangeFrom() const;
  int RangeTo() const;
  TPDFLibrary& PDFLib() const { return FPDFLibrary; }
  // The password the chosen file opened with; empty when it needed none.
  QString PDFPassword() const { return FPDFPassword; }

  // "All Pages", "first-last", or empty when no range button is checked.
  QString GetPDFRange() const;
  int GetRangeFrom() const;
  int GetRangeTo() const;
  void SetPDFRange(const QString& Range);
  // Limits both page fields to the engine's page count, keeping their values.
  void SetRangeValue();
  // Opens a file chosen before (Edit) with its known password.
  void OpenListedFile(const QString& FileName, const QString& Password);
  // Opens Chosen with the engine, asking for a password while the engine
  // refuses it; Cancel there empties the file field. A name whose bytes a
  // file dialog lost is taken as the file it stands for.
  void OpenChosenFile(const QString& Chosen);

  QLineEdit* edtPdffile = nullptr;
  QRadioButton* rdAllPages = nullptr;
  QRadioButton* rdRange = nullptr;
  QSpinBox* edtFrom = nullptr;
  QSpinBox* edtTo = nullptr;

 public slots:
  void edtPdffileButtonClick();
  // OK is checked first: the file must exist and open, and From may not
  // exceed To.
  void done(int Result) override;

 private:
  void InitRangeEdits();
  // Remembers that Path is open in the engine with Password.
  void Opened(const QString& Path, const QString& Password);
  bool CloseQuery();

  TPDFLibrary& FPDFLibrary;
  QString FPDFPassword;
  // The file the engine opened last, so that OK never takes one it did not.
  QString FOpenedFile;
};

}  // namespace app

// The main window: the list of PDF files with their ranges and passwords, the
// output folder and format, and the start of a conversion.
#pragma once

#include <QMainWindow>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/convert_control.h"
#include "app/pdf_document.h"
#include "docengine/rtf_engine.h"
#include "platform/office/word_processor.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace app {

class TPDFLibrary;
class TfrmAbout;
class TfrmAnimate;
class TfrmPageRange;

// Grid columns, in order.
enum class TGridColumn { colPDFFile, colPagecount, colRange, colPassword };

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Shows a folder to the user when a conversion has ended.
  using TFolderOpener = std::function<void(const QString& Folder)>;

  // SettingsFile is read when the window is first shown and written when it
  // is destroyed.
  explicit TfrmMain(const QString& SettingsFile, QWidget* Parent = nullptr);
  ~TfrmMain() override;

  void SetFolderOpener(TFolderOpener Opener) { FOpenFolder = std::move(Opener); }

  void LoadSettings(const QString& FileName);
  void SaveSettings(const QString& FileName) const;

  TPDFLibrary& PDFLibrary() { return *FPDFLibrary; }
  bool Converting() const { return FConvertControl.Running(); }
  // Whether the running or last run was cancelled; a run clears it when it
  // starts, the confirmed Cancel of the wait window sets it, and the ePub
  // command's task asks it between its steps. Safe from any thread.
  bool IsConvertCanceled() const { return FConvertCanceled.load(); }
  // The wait window of the running conversion, null between conversions.
  TfrmAnimate* WaitWindow() const { return GFrmAnimate; }
  const TPDFDocumentList& PDFDocuments() const { return FPDFDocuments; }

  QTableWidget* ngPDF = nullptr;
  QLineEdit* edtFolder = nullptr;
  QComboBox* cmbFormat = nullptr;
  QPushButton* btnConvert = nullptr;
  QAction* actAddPDF = nullptr;
  QAction* actEdit = nullptr;
  QAction* actRemove = nullptr;
  QAction* actClear = nullptr;
  QAction* actConvert = nullptr;
  // Move the selection one row up or down; no control is bound to them.
  QAction* actPrevPdf = nullptr;
  QAction* actNextPdf = nullptr;

 public slots:
  void actAddPDFExecute();
  void actEditExecute();
  void actRemoveExecute();
  void actClearExecute();
  void actConvertExecute();
  void edtFolderButtonClick();
  void ngPDFDblClick();
  void About1Click();
  void Website1Click();
  // Handlers that no control of the window is bound to.
  void BtnInformationClick();
  void BtnInternetClick();
  void rdExtractpagesClick();
  void rdSplitEveryClick();
  void CreatePDFDocument();
  // The ePub command: a book of every listed document in the output folder,
  // made by a task of its own with the wait window shown, as a conversion.
  void Button1Click();

 protected:
  void showEvent(QShowEvent* Event) override;
  // Takes the wait window's cancel request to the running task.
  bool event(QEvent* Event) override;
  // Aborts a running conversion before the window goes, and dismisses the
  // windows still waiting for an answer.
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  // Kept for the window's PDF-making commands; nothing reads it yet.
  bool FCanCreatePDF = false;

 private:
  void CreateActions();
  void CreateMenus();
  QWidget* CreateToolbar();
  QWidget* CreateGrid();
  QWidget* CreateOutputControls();
  void FormShow();
  void UpdateActions();
  // Selects the row Step rows away from the selected one, if there is one.
  void MoveSelection(int Step);
  // The selected grid row, -1 when none is.
  int SelectedRow() const;
  QString Cell(int Row, TGridColumn Column) const;
  void SetCell(int Row, TGridColumn Column, const QString& Text);
  // Fills Row from a closed page-range window and (re)loads Document from it.
  void TakeFromPageRange(int Row, TPDFDocument& Document, const TfrmPageRange& Frm);
  void FreeDocuments();
  // Shows the wait window with Label on its target sheet and disables the
  // window for a run.
  void ShowWaitWindow(const QString& Label);
  // Closes the wait window, lists the files that failed and, unless the run
  // was cancelled or made books, shows the output folder when something was
  // converted; a closing window lists and shows nothing.
  void TaskTerminated(const TConvertOutcome& Outcome);
  void ShowFailures(const TConvertOutcome& Outcome);
  void DismissDialogs();

  QString FSettingsFile;
  std::atomic<bool> FConvertCanceled{false};
  // The running task makes ePub books: its end opens no folder.
  bool FMakingBooks = false;
  // Set by a close until the window is shown again: nothing may wait for
  // the user any longer.
  bool FClosing = false;
  bool FShownOnce = false;
  TFolderOpener FOpenFolder;
  // The documents refer to the library, so they are declared after it and
  // go first.
  std::unique_ptr<TPDFLibrary> FPDFLibrary;
  TPDFDocumentList FPDFDocuments;
  TfrmAbout* FfrmAbout = nullptr;
  TfrmAnimate* GFrmAnimate = nullptr;
  de::TdeRTFEngine RTFEngine;
  platform::WordProcessor txControl;
  // Declared last: its destructor stops a running task before the documents,
  // the writer and the word processor go.
  TConvertControl FConvertControl;
};

}  // namespace app

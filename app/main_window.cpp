/*
 * Builds the main window from shared actions and carries a listed PDF from the page-range dialog
 * to a conversion or an ePub run. Grid row i and FPDFDocuments[i] describe the same file, so
 * adding, editing, removing and clearing change both together. A run starts by showing the wait
 * window and disabling the controls, then hands the documents to FConvertControl. Its end comes
 * back through TaskTerminated, which undoes that, reports failures and may open the output folder.
 * FConvertCanceled and FClosing are the state that the cancel, close and end paths share.
 */
#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/about_window.h"
#include "app/animate_window.h"
#include "app/convert_failures.h"
#include "app/page_range_window.h"
#include "app/pdf_document.h"
#include "app/pdf_library.h"
#include "app/settings.h"
#include "app/url_opener.h"
#include "platform/runtime/file.h"
#include "platform/runtime/shown_names.h"

namespace app {

namespace {

// Has to match the number of TGridColumn values, the hidden password column included.
constexpr int kColumnCount = 4;
// The file column takes what the other visible columns leave.
constexpr int kOtherColumnsWidth = 240;

// The enumerator's position is the grid's column index, so reordering TGridColumn means reordering
// the header labels in CreateGrid too.
int Col(TGridColumn Column) { return static_cast<int>(Column); }

// The maker's other products in the "Software" menu, each with its page.
struct TProductLink {
  const char* Caption;
  // Appended to kMakerWebSite, which already ends in a slash, so a page starts without one.
  const char* Page;
};
constexpr TProductLink kOtherProducts[] = {
    {"Docovia PDF to Image", "products/pdf-to-image/"}, {"Docovia PDF to Text", "products/pdf-to-text/"},
    {"Docovia PDF to HTML", "products/pdf-to-html/"},   {"Docovia PDF Split and Merge", "products/pdf-split-merge/"},
    {"Docovia Image to PDF", "products/image-to-pdf/"},
};

// The label of a target extension on the wait window's picture; a copy of
// the RTF file, when no format is chosen, is RTF.
QString TargetLabel(const std::u16string& Extension) {
  // The extension carries its dot, which substr(1) drops: ".docx" becomes "DOCX". The empty case
  // is tested first because substr(1) on an empty string throws.
  return Extension.empty() ? QString("RTF") : QString::fromStdU16String(Extension.substr(1)).toUpper();
}

QToolButton* ToolButton(QWidget* Parent) {
  auto* button = new QToolButton(Parent);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setMinimumWidth(64);
  return button;
}

}  // namespace

TfrmMain::TfrmMain(const QString& SettingsFile, QWidget* Parent)
    : QMainWindow(Parent),
      FSettingsFile(SettingsFile),
      FOpenFolder(OpenFolder),
      FPDFLibrary(std::make_unique<TPDFLibrary>()),
      FConvertControl(
          [this](std::function<void()> Call) {
            // Queues the call on the window's event loop, so it runs in the window's thread
            // whichever thread posted it. With the window as context, Qt drops calls still queued
            // when the window is destroyed.
            QMetaObject::invokeMethod(this, std::move(Call), Qt::QueuedConnection);
          },
          nullptr) {
  // A borrowed pointer: FPDFLibrary keeps the ownership, and the destructor clears this one before
  // the library is freed.
  GPDFLibrary = FPDFLibrary.get();
  SetupRTFEngine(RTFEngine);
  FConvertControl.OnTaskTerminated = [this](const TConvertOutcome& Outcome) { TaskTerminated(Outcome); };
  setWindowTitle("Docovia");
  setFont(QFont("Tahoma", 8));
  resize(648, 519);
  // The actions come first because the menus, the toolbar and the convert button all take them as
  // they are built.
  CreateActions();
  CreateMenus();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CreateToolbar());
  layout->addWidget(CreateGrid(), 1);
  layout->addWidget(CreateOutputControls());
  setCentralWidget(central);

  FfrmAbout = new TfrmAbout(this);
  // Needs both the grid and the actions, so it runs last. With an empty grid it disables
  // everything that wants a row, and the convert button follows through its enabledChanged
  // connection.
  UpdateActions();
}

// The body runs before the base class deletes the child widgets, so SaveSettings can still read
// the folder edit and the format box.
TfrmMain::~TfrmMain() {
  SaveSettings(FSettingsFile);
  GPDFLibrary = nullptr;
}

// Each action holds one enabled state and one handler for all the places that show it, so
// UpdateActions need not know about menus or buttons.
void TfrmMain::CreateActions() {
  actAddPDF = new QAction("Add PDFs", this);
  actAddPDF->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  actEdit = new QAction("Edit", this);
  actEdit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  actRemove = new QAction("Delete", this);
  actRemove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  actClear = new QAction("Clear", this);
  actClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  actConvert = new QAction("Convert Now!", this);
  actPrevPdf = new QAction(QString(), this);
  actNextPdf = new QAction("actNextPdf", this);
  connect(actAddPDF, &QAction::triggered, this, &TfrmMain::actAddPDFExecute);
  connect(actEdit, &QAction::triggered, this, &TfrmMain::actEditExecute);
  connect(actRemove, &QAction::triggered, this, &TfrmMain::actRemoveExecute);
  connect(actClear, &QAction::triggered, this, &TfrmMain::actClearExecute);
  connect(actConvert, &QAction::triggered, this, &TfrmMain::actConvertExecute);
  connect(actPrevPdf, &QAction::triggered, this, [this] { MoveSelection(-1); });
  connect(actNextPdf, &QAction::triggered, this, [this] { MoveSelection(1); });
}

void TfrmMain::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction(actAddPDF);
  file->addAction(actEdit);
  file->addSeparator();
  connect(file->addAction("Exit"), &QAction::triggered, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu("&Edit");
  edit->addAction(actRemove);
  edit->addAction(actClear);

  menuBar()->addMenu("&Build")->addAction(actConvert);

  QMenu* software = menuBar()->addMenu("Software");
  for (const TProductLink& product : kOtherProducts) {
    QAction* entry = software->addAction(product.Caption);
    // The full address travels in the entry itself, so the handler captures only the entry, which
    // is alive whenever it is triggered, and not the loop's reference.
    entry->setData(QString(kMakerWebSite) + product.Page);
    connect(entry, &QAction::triggered, this, [entry] { OpenURL(entry->data().toString()); });
  }

  QMenu* help = menuBar()->addMenu("&Help");
  connect(help->addAction("Website..."), &QAction::triggered, this, &TfrmMain::Website1Click);
  help->addSeparator();
  connect(help->addAction("About..."), &QAction::triggered, this, &TfrmMain::About1Click);
}

QWidget* TfrmMain::CreateToolbar() {
  auto* panel = new QWidget(this);
  panel->setObjectName("ToolbarPanel");
  panel->setAttribute(Qt::WA_StyledBackground);
  // The selector names the panel, which keeps the gradient from spreading to the buttons inside
  // it.
  panel->setStyleSheet(
      "#ToolbarPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fd, stop:1 #c9d9ee); }");
  auto* row = new QHBoxLayout(panel);
  for (QAction* action : {actAddPDF, actEdit, actRemove, actClear}) {
    QToolButton* button = ToolButton(panel);
    button->setDefaultAction(action);
    // The button for actClear is made but hidden; the command stays reachable from the Edit menu.
    button->setVisible(action != actClear);
    row->addWidget(button);
  }
  row->addStretch(1);
  QToolButton* website = ToolButton(panel);
  website->setText("Website");
  website->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
  connect(website, &QToolButton::clicked, this, &TfrmMain::Website1Click);
  QToolButton* about = ToolButton(panel);
  about->setText("About");
  about->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  connect(about, &QToolButton::clicked, this, &TfrmMain::About1Click);
  row->addWidget(website);
  row->addWidget(about);
  return panel;
}

QWidget* TfrmMain::CreateGrid() {
  ngPDF = new QTableWidget(0, kColumnCount, this);
  ngPDF->setHorizontalHeaderLabels({"PDF File", "Page Count", "Convert Range", QString()});
  ngPDF->setColumnWidth(Col(TGridColumn::colPDFFile), 400);
  ngPDF->setColumnWidth(Col(TGridColumn::colPagecount), 100);
  ngPDF->setColumnWidth(Col(TGridColumn::colRange), 120);
  // Keeps each file's password with its row, unseen, so that actEditExecute can reopen the file
  // without asking again.
  ngPDF->setColumnHidden(Col(TGridColumn::colPassword), true);
  ngPDF->setSelectionBehavior(QAbstractItemView::SelectRows);
  ngPDF->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells change only through SetCell; typing into one would make the row disagree with its
  // document.
  ngPDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ngPDF->verticalHeader()->hide();
  ngPDF->horizontalHeader()->setStretchLastSection(false);
  ngPDF->installEventFilter(this);
  connect(ngPDF, &QTableWidget::cellDoubleClicked, this, &TfrmMain::ngPDFDblClick);
  connect(ngPDF, &QTableWidget::itemSelectionChanged, this, &TfrmMain::UpdateActions);
  // Watching the model means that code adding or removing rows need not call UpdateActions itself;
  // setRowCount(0) is covered as well.
  connect(ngPDF->model(), &QAbstractItemModel::rowsInserted, this, &TfrmMain::UpdateActions);
  connect(ngPDF->model(), &QAbstractItemModel::rowsRemoved, this, &TfrmMain::UpdateActions);
  return ngPDF;
}

QWidget* TfrmMain::CreateOutputControls() {
  auto* panel = new QWidget(this);
  edtFolder = new QLineEdit(panel);
  QAction* browse = edtFolder->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
  connect(browse, &QAction::triggered, this, &TfrmMain::edtFolderButtonClick);
  cmbFormat = new QComboBox(panel);
  // The order is a contract: the index selects from kExtensions in actConvertExecute and is the
  // number stored in the settings.
  cmbFormat->addItems(
      {"Rich Text Format (*.rtf)", "Microsoft Word 97-2003 format (*.doc)", "Microsoft Word format (*.docx)"});
  // Adding items to an empty box selects the first. Resetting to -1 marks the format as not
  // chosen, which FormShow replaces only if the settings bring none.
  cmbFormat->setCurrentIndex(-1);

  btnConvert = new QPushButton(panel);
  btnConvert->setText(actConvert->text());
  QFont bold = btnConvert->font();
  bold.setBold(true);
  btnConvert->setFont(bold);
  btnConvert->setDefault(true);
  btnConvert->setMinimumHeight(40);
  connect(btnConvert, &QPushButton::clicked, actConvert, &QAction::trigger);
  // Must be connected before the constructor's UpdateActions call: only changes are signalled, so
  // a later connection would leave the button enabled over an empty list.
  connect(actConvert, &QAction::enabledChanged, btnConvert, &QPushButton::setEnabled);

  auto* grid = new QGridLayout(panel);
  grid->addWidget(new QLabel("Output Folder:", panel), 0, 0);
  grid->addWidget(edtFolder, 0, 1);
  grid->addWidget(new QLabel("Document Format:", panel), 1, 0);
  grid->addWidget(cmbFormat, 1, 1);
  grid->addWidget(btnConvert, 0, 2, 2, 1);
  grid->setColumnStretch(1, 1);
  return panel;
}

// Show events come again after a hide, so FormShow is limited to the first; otherwise the stored
// settings would overwrite what the user has since entered.
void TfrmMain::showEvent(QShowEvent* Event) {
  FClosing = false;
  if (!FShownOnce) {
    FShownOnce = true;
    FormShow();
  }
  QMainWindow::showEvent(Event);
}

// Stored settings go first and defaults only fill the gaps. A default folder that does not exist
// is not offered, so the edit can stay empty.
void TfrmMain::FormShow() {
  if (platform::FileExists(FSettingsFile.toStdU16String())) LoadSettings(FSettingsFile);
  if (edtFolder->text().isEmpty()) {
    const QString folder = GetDefaultOutputFolder();
    if (platform::DirectoryExists(folder.toStdU16String())) edtFolder->setText(folder);
  }
  if (cmbFormat->currentIndex() < 0) cmbFormat->setCurrentIndex(0);
}

void TfrmMain::LoadSettings(const QString& FileName) {
  TSettings settings;
  if (!ReadSettings(FileName, settings)) return;
  edtFolder->setText(settings.OutputFolder);
  // A stored number outside the list becomes -1: with three formats, 0 to 2 are kept and 3 is not.
  // Passing it on unchecked would depend on how the box treats a bad index.
  const bool known = settings.OutFormat >= 0 && settings.OutFormat < cmbFormat->count();
  cmbFormat->setCurrentIndex(known ? settings.OutFormat : -1);
}

void TfrmMain::SaveSettings(const QString& FileName) const {
  WriteSettings(FileName, TSettings{edtFolder->text(), cmbFormat->currentIndex()});
}

// On a resize the file column gets the grid's width less kOtherColumnsWidth: 648 gives 408. The
// 240 covers the 100 and 120 set in CreateGrid and leaves 20 over. A handled Delete key returns
// true so that the grid does not see it too; with no row selected it passes on as usual.
bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ngPDF && Event->type() == QEvent::Resize)
    ngPDF->setColumnWidth(Col(TGridColumn::colPDFFile), ngPDF->width() - kOtherColumnsWidth);
  // The key a user presses first to take a row out of a list.
  if (Watched == ngPDF && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete && actRemove->isEnabled()) {
    actRemove->trigger();
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TfrmMain::UpdateActions() {
  const bool selected = SelectedRow() >= 0;
  const bool hasRows = ngPDF->rowCount() > 0;
  actEdit->setEnabled(selected);
  actRemove->setEnabled(selected);
  actPrevPdf->setEnabled(selected);
  actNextPdf->setEnabled(selected);
  actClear->setEnabled(hasRows);
  actConvert->setEnabled(hasRows);
}

void TfrmMain::MoveSelection(int Step) {
  const int row = SelectedRow();
  if (row < 0) return;
  // Stops at the ends instead of wrapping: in a list of three, row 2 plus 1 is clamped back to 2.
  // A selected row implies at least one row, so the upper bound is never below 0.
  ngPDF->selectRow(std::clamp(row + Step, 0, ngPDF->rowCount() - 1));
}

int TfrmMain::SelectedRow() const {
  const QModelIndexList rows = ngPDF->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

QString TfrmMain::Cell(int Row, TGridColumn Column) const {
  const QTableWidgetItem* item = ngPDF->item(Row, Col(Column));
  // A cell that was never filled has no item, as in a row just inserted, and reads as empty text.
  return item ? item->text() : QString();
}

void TfrmMain::SetCell(int Row, TGridColumn Column, const QString& Text) {
  // The table takes ownership of the new item and deletes the one it replaces.
  ngPDF->setItem(Row, Col(Column), new QTableWidgetItem(Text));
}

void TfrmMain::TakeFromPageRange(int Row, TPDFDocument& Document, const TfrmPageRange& Frm) {
  SetCell(Row, TGridColumn::colPDFFile, Frm.PDFFilename());
  // PageCount takes no file name and answers for what the library holds at the moment, so it is
  // read before Document loads through that library.
  SetCell(Row, TGridColumn::colPagecount, QString::number(FPDFLibrary->PageCount()));
  SetCell(Row, TGridColumn::colRange, Frm.GetPDFRange());
  SetCell(Row, TGridColumn::colPassword, Frm.PDFPassword());
  Document.LoadPDFFromFile(Frm.PDFFilename().toStdU16String(), Frm.PDFPassword().toStdU16String());
  Document.SetStartPageIndex(Frm.GetRangeFrom());
  Document.SetStopPageIndex(Frm.GetRangeTo());
}

void TfrmMain::actAddPDFExecute() {
  TfrmPageRange frm(*FPDFLibrary, this);
  if (frm.exec() != QDialog::Accepted) return;
  auto document = std::make_unique<TPDFDocument>(FPDFLibrary.get());
  // The new row goes at the end, just as push_back puts the document at the end, which keeps both
  // at the same index.
  const int row = ngPDF->rowCount();
  ngPDF->insertRow(row);
  TakeFromPageRange(row, *document, frm);
  FPDFDocuments.push_back(std::move(document));
}

void TfrmMain::actEditExecute() {
  const int row = SelectedRow();
  if (row < 0 || row >= static_cast<int>(FPDFDocuments.size())) return;
  TfrmPageRange frm(*FPDFLibrary, this);
  frm.OpenListedFile(Cell(row, TGridColumn::colPDFFile), Cell(row, TGridColumn::colPassword));
  frm.SetPDFRange(Cell(row, TGridColumn::colRange));
  // Nothing has been written back so far, so a cancelled edit leaves the row and its document as
  // they were.
  if (frm.exec() != QDialog::Accepted) return;
  TakeFromPageRange(row, *FPDFDocuments[row], frm);
}

void TfrmMain::actRemoveExecute() {
  const int row = SelectedRow();
  if (row < 0) return;
  // Erasing at the same index keeps later pairs aligned: with row 1 of three gone, both the third
  // row and the third document move to index 1.
  if (row < static_cast<int>(FPDFDocuments.size())) FPDFDocuments.erase(FPDFDocuments.begin() + row);
  ngPDF->removeRow(row);
}

void TfrmMain::actClearExecute() {
  FreeDocuments();
  ngPDF->setRowCount(0);
}

void TfrmMain::FreeDocuments() { FPDFDocuments.clear(); }

void TfrmMain::actConvertExecute() {
  static constexpr const char16_t* kExtensions[] = {u".rtf", u".doc", u".docx"};
  if (Converting()) return;
  const int format = cmbFormat->currentIndex();
  // With no format chosen the index is -1 and the extension stays empty, which TargetLabel shows
  // as RTF; index 1 gives ".doc".
  const std::u16string extension = format >= 0 && format < 3 ? kExtensions[format] : u"";
  // TaskTerminated combines this flag with the run's own result, so a value left from an earlier
  // cancel would make a good run count as cancelled.
  FConvertCanceled = false;
  FMakingBooks = false;
  ShowWaitWindow(TargetLabel(extension));
  FConvertControl.Start(FPDFDocuments, edtFolder->text().toStdU16String(), extension, &txControl, RTFEngine);
}

void TfrmMain::Button1Click() {
  // The documents belong to a running conversion until it ends.
  if (Converting()) return;
  FConvertCanceled = false;
  // Tells TaskTerminated not to open the output folder; actConvertExecute sets it back to false.
  FMakingBooks = true;
  ShowWaitWindow("EPUB");
  FConvertControl.StartBooks(FPDFDocuments, edtFolder->text().toStdU16String(), [this] { return IsConvertCanceled(); });
}

void TfrmMain::ShowWaitWindow(const QString& Label) {
  if (!GFrmAnimate) GFrmAnimate = new TfrmAnimate(this);
  GFrmAnimate->SetTargetFormat(Label);
  GFrmAnimate->show();
  // Keeps the list, the folder and the format from being changed while the run uses the documents.
  // TaskTerminated enables both parts again.
  centralWidget()->setEnabled(false);
  menuBar()->setEnabled(false);
  GFrmAnimate->activateWindow();
}

void TfrmMain::TaskTerminated(const TConvertOutcome& Outcome) {
  bool canceled = Outcome.Canceled || FConvertCanceled;
  if (GFrmAnimate) {
    // Has to be asked before the wait window is deleted below. A cancel may be known to the
    // outcome, to the flag or only to this window, and any one of them counts.
    canceled = canceled || GFrmAnimate->Canceled();
    GFrmAnimate->hide();
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
    activateWindow();
    delete GFrmAnimate;
    // Null means that no run is being shown: WaitWindow returns it, and ShowWaitWindow makes a new
    // window only when it finds null.
    GFrmAnimate = nullptr;
  }
  FConvertCanceled = canceled;
  // A window that is closing asks nothing and shows nothing more.
  if (FClosing) return;
  // The message box runs its own event loop, so a close can set FClosing before this call returns.
  ShowFailures(Outcome);
  const QString folder = edtFolder->text();
  // The message may have been answered by a close.
  if (!FClosing && !FMakingBooks && !canceled && Outcome.AnyConverted() &&
      platform::DirectoryExists(folder.toStdU16String()))
    FOpenFolder(folder);
}

void TfrmMain::ShowFailures(const TConvertOutcome& Outcome) {
  // A document stopped by the user's cancel has not failed.
  QStringList lines;
  for (const TConvertReport& report : Outcome.Reports)
    if (!report.Converted() && report.Error != kInterrupted)
      lines << QString::fromStdU16String(report.FileName) + ": " + QString::fromStdString(report.Error);
  if (lines.isEmpty()) return;
  QMessageBox::warning(this, "Docovia", "These files were not converted:\n\n" + lines.join("\n"));
}

bool TfrmMain::event(QEvent* Event) {
  // A request that arrives when nothing is running changes nothing here, so it cannot mark a
  // finished run as cancelled.
  if (Event->type() == kCancelConversionEvent && Converting()) {
    // Asked between the ePub command's steps; a conversion's task hears of
    // it through its own token.
    FConvertCanceled = true;
    FConvertControl.Cancel();
  }
  return QMainWindow::event(Event);
}

void TfrmMain::closeEvent(QCloseEvent* Event) {
  // Closing during a run stops it at once (the office program with it) and
  // leaves nothing the run made behind; neither the run's end nor a window
  // still open may then keep the program waiting for an answer, which an
  // unattended session would never give.
  FClosing = true;
  // FClosing must already be set: whether TaskTerminated runs during this wait or from the queue
  // afterwards, it then returns before showing a message.
  FConvertControl.AbortAndWait();
  DismissDialogs();
  QMainWindow::closeEvent(Event);
}

void TfrmMain::DismissDialogs() {
  // Guarded: answering one runs its own code, which may free others.
  QList<QPointer<QDialog>> dialogs;
  for (QDialog* dialog : findChildren<QDialog*>()) dialogs << dialog;
  // Hidden dialogs, such as an About window not in use, are skipped. Rejecting a page-range dialog
  // makes its exec return, and the add or edit that opened it leaves the list unchanged.
  for (const QPointer<QDialog>& dialog : dialogs)
    if (dialog && dialog->isVisible()) dialog->done(QDialog::Rejected);
}

void TfrmMain::edtFolderButtonClick() {
  // The result is an empty string when the user cancels; the check below keeps an empty name from
  // replacing the current folder.
  const QString shown = QFileDialog::getExistingDirectory(this, edtFolder->text(), edtFolder->text());
  // The dialog shows a name that is not UTF-8 with its bytes lost.
  const QString folder = QString::fromStdU16String(platform::NameBehindShownName(shown.toStdU16String()));
  if (!folder.isEmpty()) edtFolder->setText(QDir::toNativeSeparators(folder));
}

void TfrmMain::ngPDFDblClick() {
  // Goes through the action and not straight to its handler, so a disabled Edit stays without
  // effect here as well.
  if (SelectedRow() >= 0) actEdit->trigger();
}

// The one About window made in the constructor is shown again each time; exec returns when it is
// closed.
void TfrmMain::About1Click() { FfrmAbout->exec(); }

void TfrmMain::Website1Click() { OpenWebSite(); }

void TfrmMain::BtnInformationClick() { About1Click(); }

void TfrmMain::BtnInternetClick() { Website1Click(); }

// Page extraction and splitting belong to a PDF-making command this window
// does not offer; their handlers answer nothing.
void TfrmMain::rdExtractpagesClick() {}

void TfrmMain::rdSplitEveryClick() {}

void TfrmMain::CreatePDFDocument() {}

}  // namespace app

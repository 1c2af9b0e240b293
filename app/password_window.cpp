/*
 * Builds a fixed-size prompt for a file's password and hands the typed text back. The caller sets
 * the file name before showing the window and reads InputPassword once it has closed as accepted.
 * Both buttons end in done, which decides whether the window may close.
 */
#include "app/password_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace app {

TfrmPassword::TfrmPassword(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle("Password");
  setFixedSize(442, 140);

  auto* imageIcon = new QLabel(this);
  imageIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  lblpassfile = new QLabel(this);
  lblpassfile->setFixedSize(361, 41);
  lblpassfile->setWordWrap(true);
  auto* lblpass = new QLabel("Please input password:", this);
  // Masked, unlike a plain edit, so that the password is not shown to onlookers.
  edtPassword = new QLineEdit(this);
  edtPassword->setEchoMode(QLineEdit::Password);

  auto* btnOK = new QPushButton("OK", this);
  btnOK->setDefault(true);
  auto* btnCancel = new QPushButton("Cancel", this);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(imageIcon, 0, 0, Qt::AlignTop);
  grid->addWidget(lblpassfile, 0, 1, 1, 3);
  grid->addWidget(lblpass, 1, 1);
  grid->addWidget(edtPassword, 1, 2, 1, 2);
  grid->addWidget(btnOK, 2, 2);
  grid->addWidget(btnCancel, 2, 3);
}

QString TfrmPassword::InputPassword() const { return edtPassword->text(); }

void TfrmPassword::showEvent(QShowEvent* Event) {
  // Filled in at each showing, not in the constructor, because the file name is set only after the
  // window is built.
  lblpassfile->setText(QString("the file \"%1\" has encrypted files, \nplease enter the password").arg(FFilename));
  QDialog::showEvent(Event);
}

void TfrmPassword::done(int Result) {
  // A cancelled result passes even with an empty field; returning before QDialog::done is what
  // keeps the window open.
  if (Result == QDialog::Accepted && edtPassword->text().isEmpty()) {
    edtPassword->setFocus();
    return;
  }
  QDialog::done(Result);
}

}  // namespace app

#include "app/about_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/url_opener.h"
#include "platform/runtime/version.h"

namespace app {

namespace {

// A label showing Address as a link that opens Target through the URL opener.
QLabel* LinkLabel(const QString& Address, const QString& Target, QWidget* Parent) {
  // Both strings are escaped because the label reads them as rich text. The two-argument arg()
  // substitutes in one pass; chained calls would take a "%2F" inside Target for the second
  // placeholder.
  auto* label = new QLabel(QString("<a href=\"%1\">%2</a>").arg(Target.toHtmlEscaped(), Address.toHtmlEscaped()),
                           Parent);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // QLabel emits linkActivated only while openExternalLinks is off, its default, so that property
  // must stay unset.
  QObject::connect(label, &QLabel::linkActivated, label, [](const QString& Link) { OpenURL(Link); });
  return label;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle("About");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(338, 183);

  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  lblAppname = new QLabel(this);
  QFont bold = lblAppname->font();
  bold.setBold(true);
  lblAppname->setFont(bold);

  auto* grid = new QGridLayout;
  grid->addWidget(lblAppname, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QString("Version ") + platform::kVersion, this), 1, 0, 1, 2);
  grid->addWidget(new QLabel("Copyright (C) Docovia. All rights reserved.", this), 2, 0, 1, 2);
  grid->addWidget(new QLabel("WebSite:", this), 3, 0);
  grid->addWidget(LinkLabel(kMakerWebSite, kMakerWebSite, this), 3, 1);
  grid->addWidget(new QLabel("E-mail:", this), 4, 0);
  grid->addWidget(LinkLabel(kMakerMail, QString("mailto:") + kMakerMail, this), 4, 1);

  auto* rzButton1 = new QPushButton("Close", this);
  rzButton1->setDefault(true);
  connect(rzButton1, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(grid, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addWidget(rzButton1, 0, Qt::AlignRight);
}

// Text given to the public lblAppname before showing is replaced here, ahead of the base handling.
void TfrmAbout::showEvent(QShowEvent* Event) {
  lblAppname->setText("Docovia");
  QDialog::showEvent(Event);
}

}  // namespace app

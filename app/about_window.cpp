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
  auto* Label = new QLabel(QString("<a href=\"%1\">%2</a>").arg(Target.toHtmlEscaped(), Address.toHtmlEscaped()), Parent);
  Label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(Label, &QLabel::linkActivated, Label, [](const QString& Link) { OpenURL(Link); });
  return Label;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle("About");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(338, 183);

  auto* Icon = new QLabel(this);
  Icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  lblAppname = new QLabel(this);
  QFont Bold = lblAppname->font();
  Bold.setBold(true);
  lblAppname->setFont(Bold);

  auto* Grid = new QGridLayout;
  Grid->addWidget(lblAppname, 0, 0, 1, 2);
  Grid->addWidget(new QLabel(QString("Version ") + platform::kVersion, this), 1, 0, 1, 2);
  Grid->addWidget(new QLabel("Copyright (C) Docovia. All rights reserved.", this), 2, 0, 1, 2);
  Grid->addWidget(new QLabel("WebSite:", this), 3, 0);
  Grid->addWidget(LinkLabel(kMakerWebSite, kMakerWebSite, this), 3, 1);
  Grid->addWidget(new QLabel("E-mail:", this), 4, 0);
  Grid->addWidget(LinkLabel(kMakerMail, QString("mailto:") + kMakerMail, this), 4, 1);

  auto* RzButton1 = new QPushButton("Close", this);
  RzButton1->setDefault(true);
  connect(RzButton1, &QPushButton::clicked, this, &QDialog::accept);

  auto* Top = new QHBoxLayout;
  Top->addWidget(Icon, 0, Qt::AlignTop);
  Top->addLayout(Grid, 1);
  auto* Outer = new QVBoxLayout(this);
  Outer->addLayout(Top);
  Outer->addWidget(RzButton1, 0, Qt::AlignRight);
}

void TfrmAbout::showEvent(QShowEvent* Event) {
  lblAppname->setText("Docovia");
  QDialog::showEvent(Event);
}

}  // namespace app

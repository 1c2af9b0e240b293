#include "app/animate_window.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace app {

namespace {

// One sheet with a folded corner, a coloured label band and a few text lines.
void DrawSheet(QPainter& P, const QRectF& R, const QColor& Band, const QString& Label) {
  const double Fold = R.width() * 0.25;
  QPainterPath Outline;
  Outline.moveTo(R.topLeft());
  Outline.lineTo(R.right() - Fold, R.top());
  Outline.lineTo(R.right(), R.top() + Fold);
  Outline.lineTo(R.bottomRight());
  Outline.lineTo(R.bottomLeft());
  Outline.closeSubpath();
  P.setPen(QPen(QColor(90, 90, 90), 1.5));
  P.setBrush(Qt::white);
  P.drawPath(Outline);
  P.setPen(QColor(170, 170, 170));
  for (double Y = R.top() + Fold + 6; Y < R.bottom() - 24; Y += 7) P.drawLine(QPointF(R.left() + 6, Y), QPointF(R.right() - 6, Y));
  const QRectF BandRect(R.left(), R.bottom() - 20, R.width(), 14);
  P.fillRect(BandRect, Band);
  P.setPen(Qt::white);
  QFont F = P.font();
  F.setBold(true);
  F.setPixelSize(10);
  P.setFont(F);
  P.drawText(BandRect, Qt::AlignCenter, Label);
}

}  // namespace

TAnimationView::TAnimationView(QWidget* Parent) : QWidget(Parent) {
  FTimer.setInterval(80);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    FFrame = (FFrame + 1) % kFrameCount;
    update();
  });
}

void TAnimationView::SetTargetFormat(const QString& Label) {
  FTargetFormat = Label;
  update();
}

void TAnimationView::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  P.fillRect(rect(), QColor(236, 242, 250));
  const double H = height(), W = width();
  const QRectF Source(W * 0.12, H * 0.15, 60, 80), Target(W * 0.88 - 60, H * 0.15, 60, 80);
  DrawSheet(P, Source, QColor(200, 40, 40), "PDF");
  DrawSheet(P, Target, QColor(40, 90, 190), FTargetFormat);

  // A small page travels along an arc from one sheet to the other.
  const double T = double(FFrame) / kFrameCount;
  const double X = Source.right() + 10 + T * (Target.left() - Source.right() - 40);
  const double Y = Source.center().y() - 10 - std::sin(T * 3.14159265358979) * H * 0.25;
  DrawSheet(P, QRectF(X, Y, 22, 30), QColor(120, 120, 120), QString());

  // A row of dots, the lit one following the page.
  const int Dots = 8;
  for (int I = 0; I < Dots; ++I) {
    const bool Lit = I == FFrame * Dots / kFrameCount;
    P.setPen(Qt::NoPen);
    P.setBrush(Lit ? QColor(40, 90, 190) : QColor(190, 200, 215));
    P.drawEllipse(QPointF(W / 2 - (Dots - 1) * 9 + I * 18, H - 14), Lit ? 5.0 : 3.5, Lit ? 5.0 : 3.5);
  }
}

TfrmAnimate::TfrmAnimate(QWidget* MainWindow) : QDialog(MainWindow) {
  setWindowTitle("Please wait...");
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(553, 174);
  ImageAnimate = new TAnimationView(this);
  ImageAnimate->setGeometry(0, 0, 558, 129);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->move((width() - btnCancel->sizeHint().width()) / 2, 138);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmAnimate::btnCancelClick);
  LoadAnimation();
}

void TfrmAnimate::LoadAnimation() { ImageAnimate->Start(); }

void TfrmAnimate::btnCancelClick() {
  // The conversion may end while the question is open; its end frees this
  // window and the question with it, so neither may be touched afterwards.
  const QPointer<TfrmAnimate> Self(this);
  auto* Box = new QMessageBox(QMessageBox::Question, "Question", "Are you sure to cancel the current operation?",
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  const int Answer = Box->exec();
  if (!Self) return;
  delete Box;
  if (Answer != QMessageBox::Yes) return;
  FCanceled = true;
  if (parentWidget()) QCoreApplication::postEvent(parentWidget(), new QEvent(kCancelConversionEvent));
}

void TfrmAnimate::reject() { btnCancelClick(); }

}  // namespace app

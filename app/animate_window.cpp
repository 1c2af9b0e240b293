/*
 * Draws a looping picture of a page flying between two sheets and hosts it in a wait window with a
 * Cancel button. A timer in the view advances the frame counter and requests a repaint; paintEvent
 * derives every position from that counter. Cancel and reject share one confirmation, and a Yes
 * sets a flag and posts an event to the parent. The window does not close itself then: it stays
 * until its owner ends it.
 */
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
  const double fold = R.width() * 0.25;
  QPainterPath outline;
  outline.moveTo(R.topLeft());
  outline.lineTo(R.right() - fold, R.top());
  outline.lineTo(R.right(), R.top() + fold);
  outline.lineTo(R.bottomRight());
  outline.lineTo(R.bottomLeft());
  outline.closeSubpath();
  P.setPen(QPen(QColor(90, 90, 90), 1.5));
  P.setBrush(Qt::white);
  P.drawPath(outline);
  P.setPen(QColor(170, 170, 170));
  // A 60 x 80 sheet has a fold of 15, so lines fall at 21, 28, 35, 42 and 49 below its top. The 22
  // x 30 travelling page has no room for one and gets none.
  for (double y = R.top() + fold + 6; y < R.bottom() - 24; y += 7)
    P.drawLine(QPointF(R.left() + 6, y), QPointF(R.right() - 6, y));
  const QRectF bandRect(R.left(), R.bottom() - 20, R.width(), 14);
  P.fillRect(bandRect, Band);
  P.setPen(Qt::white);
  QFont f = P.font();
  f.setBold(true);
  f.setPixelSize(10);
  P.setFont(f);
  P.drawText(bandRect, Qt::AlignCenter, Label);
}

}  // namespace

TAnimationView::TAnimationView(QWidget* Parent) : QWidget(Parent) {
  // 24 frames of 80 ms make one loop last about 1.9 seconds.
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
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(236, 242, 250));
  const double h = height(), w = width();
  const QRectF source(w * 0.12, h * 0.15, 60, 80), target(w * 0.88 - 60, h * 0.15, 60, 80);
  DrawSheet(p, source, QColor(200, 40, 40), "PDF");
  DrawSheet(p, target, QColor(40, 90, 190), FTargetFormat);

  // A small page travels along an arc from one sheet to the other.
  const double t = double(FFrame) / kFrameCount;
  // The 40 is the 10 gap at the start, the page's width of 22 and a gap of 8 before the target.
  // The sine lifts the page by a quarter of the height at frame 12, halfway.
  const double x = source.right() + 10 + t * (target.left() - source.right() - 40);
  const double y = source.center().y() - 10 - std::sin(t * 3.14159265358979) * h * 0.25;
  DrawSheet(p, QRectF(x, y, 22, 30), QColor(120, 120, 120), QString());

  // A row of dots, the lit one following the page.
  const int dots = 8;
  for (int i = 0; i < dots; ++i) {
    // Integer division keeps each of the 8 dots lit for 3 frames: frames 0-2 give dot 0, frame 23
    // gives 184 / 24 = 7.
    const bool lit = i == FFrame * dots / kFrameCount;
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? QColor(40, 90, 190) : QColor(190, 200, 215));
    p.drawEllipse(QPointF(w / 2 - (dots - 1) * 9 + i * 18, h - 14), lit ? 5.0 : 3.5, lit ? 5.0 : 3.5);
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
  const QPointer<TfrmAnimate> self(this);
  // On the heap because this window, as parent, may delete the box during exec().
  auto* box = new QMessageBox(QMessageBox::Question, "Question", "Are you sure to cancel the current operation?",
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  const int answer = box->exec();
  if (!self) return;
  delete box;
  if (answer != QMessageBox::Yes) return;
  FCanceled = true;
  // The event queue takes ownership of the event, so it must come from new.
  if (parentWidget()) QCoreApplication::postEvent(parentWidget(), new QEvent(kCancelConversionEvent));
}

void TfrmAnimate::reject() { btnCancelClick(); }

}  // namespace app

#include "platform/app/Application.h"
#include "platform/report/Report.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

void PaintPreparedPage(QPainter& painter, const TPreparedPage& page, double pixelsPerMm) {
  const double fontScale = pixelsPerMm / (96.0 / 25.4);
  for (const TPreparedText& t : page.Texts) {
    const QRectF r(t.Rect.left() * pixelsPerMm, t.Rect.top() * pixelsPerMm, t.Rect.width() * pixelsPerMm,
                   t.Rect.height() * pixelsPerMm);
    QFont f = t.Font;
    f.setPixelSize(std::max(1, int(t.Font.pixelSize() * fontScale + 0.5)));
    painter.setFont(f);
    if (t.Frame) painter.drawRect(r);
    painter.drawText(r, int(t.Align) | Qt::TextWordWrap, t.Text);
  }
}

void TReport::Print(QPrinter& printer) const {
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const double ppm = printer.resolution() / 25.4;
  for (int i = 0; i < PreparedPages().size(); ++i) {
    if (i > 0) printer.newPage();
    PaintPreparedPage(painter, PreparedPages()[i], ppm);
  }
  painter.end();
}

bool TReport::ExportToPdf(const QString& fileName) const {
  QPdfWriter writer(fileName);
  writer.setResolution(300);
  const auto& pages = PreparedPages();
  if (!pages.isEmpty())
    writer.setPageSize(QPageSize(QSizeF(pages[0].WidthMm, pages[0].HeightMm), QPageSize::Millimeter));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  const double ppm = writer.resolution() / 25.4;
  for (int i = 0; i < pages.size(); ++i) {
    if (i > 0) writer.newPage();
    PaintPreparedPage(painter, pages[i], ppm);
  }
  painter.end();
  return true;
}

void TReport::ShowReport(QWidget* parent) {
  PrepareReport();
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  if (!PreparedPages().isEmpty()) {
    const auto& p = PreparedPages()[0];
    printer.setPageSize(QPageSize(QSizeF(p.WidthMm, p.HeightMm), QPageSize::Millimeter));
  }
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(QStringLiteral("Предварительный просмотр"));
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [this](QPrinter* p) { Print(*p); });
  // Readable at once: nearly the whole screen, the page as wide as the window.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    preview.resize(area.width() * 9 / 10, area.height() * 9 / 10);
    preview.move(area.center() - preview.rect().center());
  }
  if (auto* pages = preview.findChild<QPrintPreviewWidget*>()) pages->fitToWidth();
  preview.exec();
}

}  // namespace platform

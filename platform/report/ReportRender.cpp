/*
 * Paints prepared pages, whose positions are in millimetres from the paper's edge, onto a
 * QPrinter. Page size and orientation come from the first prepared page. PDF export and the
 * preview dialog both go through Print, and ShowReport prepares the report first.
 */
#include "platform/app/Application.h"
#include "platform/report/Report.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace platform {

// Fonts were stored in pixels at 96 per inch, so they are scaled to the target. At 1200 dpi,
// pixelsPerMm is about 47.24 and fontScale is 12.5, so 13 pixels becomes 163.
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

QPageLayout PageLayoutOf(const TPreparedPage& page) {
  // Qt's print dialog keeps a standard paper with its orientation, while it
  // replaces a size of its own by its default paper: the size is looked up
  // upright and turned by the orientation.
  const QSizeF upright(std::min(page.WidthMm, page.HeightMm), std::max(page.WidthMm, page.HeightMm));
  const QPageSize paper(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
  // Orientation follows width against height, not the page's Landscape flag.
  QPageLayout layout(paper.id() == QPageSize::Custom ? paper : QPageSize(paper.id()),
                     page.WidthMm > page.HeightMm ? QPageLayout::Landscape : QPageLayout::Portrait, page.MarginsMm,
                     QPageLayout::Millimeter);
  // In full-page mode the painter's origin is the paper corner, which matches positions that
  // already include the margins.
  layout.setMode(QPageLayout::FullPageMode);
  return layout;
}

void TReport::SetUpPrinter(QPrinter& printer) const {
  // Nothing is changed when no pages are prepared; otherwise only the first page's layout is used.
  if (PreparedPages().isEmpty()) return;
  printer.setPageLayout(PageLayoutOf(PreparedPages()[0]));
  printer.setFullPage(true);
}

bool TReport::Print(QPrinter& printer) const {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Dots per inch become dots per millimetre.
  const double ppm = printer.resolution() / 25.4;
  for (int i = 0; i < PreparedPages().size(); ++i) {
    // A new sheet is started between pages, never before the first.
    if (i > 0) printer.newPage();
    PaintPreparedPage(painter, PreparedPages()[i], ppm);
  }
  return painter.end();
}

bool TReport::ExportToPdf(const QString& fileName) const {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  SetUpPrinter(printer);
  return Print(printer);
}

void TReport::ShowReport(QWidget* parent) {
  // Returns only when preparation failed with a definition loaded, since that error was already
  // shown. With no definition loaded, the preview opens with no pages.
  if (!PrepareReport() && Loaded()) return;
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer);
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(QStringLiteral("Предварительный просмотр"));
  // The preview asks for painting whenever it needs the pages, and each request prints the
  // prepared pages again.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [this](QPrinter* p) { Print(*p); });
  // Readable at once: nearly the whole screen, the page as wide as the window.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // The dialog takes 90 percent of the available screen area, centred on it.
    preview.resize(area.width() * 9 / 10, area.height() * 9 / 10);
    preview.move(area.center() - preview.rect().center());
  }
  if (auto* pages = preview.findChild<QPrintPreviewWidget*>()) pages->fitToWidth();
  preview.exec();
}

}  // namespace platform

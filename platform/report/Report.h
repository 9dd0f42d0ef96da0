#pragma once
// The report: loads a report definition from a stream, binds datasets by user
// name, prepares pages, previews and prints them (and writes them to PDF).
//
// It reads the common subset of the XML report-definition format:
//   <TfrxReport> with <TfrxReportPage PaperWidth PaperHeight LeftMargin
//   TopMargin RightMargin BottomMargin Orientation> pages holding bands
//   <TfrxReportTitle>, <TfrxPageHeader>, <TfrxMasterData DataSetName=…>,
//   <TfrxDetailData DataSetName=…> (Height, Top) with <TfrxMemoView Left Top
//   Width Height Text Font.Name Font.Height Font.Style HAlign Frame.Typ>
//   text objects. A text may hold [Dataset."field"] expressions, [Page#],
//   [TotalPages#] and [Date]. Positions are in screen pixels at 96 per inch,
//   paper sizes and margins in millimetres.
// A master band prints once per row of its dataset (from the first row, as
// the dataset's cursor walks it); the detail bands that follow it print their
// datasets' rows after each master row (the datasets' own master-detail links
// select them). A band that does not fit starts a new page; the page header
// repeats on every page.
// Numbers outside what a layout can use (a font height of 1e20, a NaN style,
// paper of a kilometre) refuse the definition. A prepared report is bounded:
// past MaxPreparedPages pages, MaxPreparedObjects text objects or
// MaxPreparedChars characters of text, preparing stops with an error.

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>

class QIODevice;
class QPainter;
class QPrinter;
class QWidget;

namespace platform {

class TClientDataSet;

struct TPreparedText {
  QRectF Rect;  // millimetres from the page's top left corner
  QString Text;
  QFont Font;
  Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
  bool Frame = false;
};

struct TPreparedPage {
  // The page as it is printed (a landscape page is wider than high), with the
  // template's margins (left, top, right, bottom).
  double WidthMm = 210, HeightMm = 297;
  QMarginsF MarginsMm{10, 10, 10, 10};
  bool Landscape = false;
  QVector<TPreparedText> Texts;
};

class TReport {
 public:
  static constexpr int MaxPreparedPages = 20000;
  static constexpr int MaxPreparedObjects = 500000;
  static constexpr qsizetype MaxPreparedChars = 32 * 1024 * 1024;

  TReport();
  ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  // Binds a dataset to the user name that definitions refer to. A later
  // binding of the same user name does not replace the first.
  void AddDataSet(const QString& userName, TClientDataSet* dataSet);

  // Reads a definition from the stream's current position to its end. A
  // definition that cannot be read is reported in a message box of its own
  // (the application object's error box); no error leaves the call, and the
  // result is false.
  bool LoadFromStream(QIODevice& stream);
  bool Loaded() const;

  // Forgets the last prepared result.
  void Clear();
  // Prepares the pages from the datasets as they stand. False when nothing is
  // loaded, and when the report passes the limits above: that is reported in
  // an error box of its own and nothing stays prepared.
  bool PrepareReport();
  const QVector<TPreparedPage>& PreparedPages() const;

  // Prepares anew and shows the preview window (print, zoom, page setup,
  // page navigation), modal to parent; no window when preparing failed.
  void ShowReport(QWidget* parent);
  // Gives a printer the paper of the prepared pages (PageLayoutOf the first
  // page), painted from the paper's corner: the printer behind the preview,
  // which its print dialog starts from. Nothing changes while nothing is
  // prepared.
  void SetUpPrinter(QPrinter& printer) const;
  // Paints the prepared pages onto a printer (a real one, or PDF output);
  // false when the printer cannot be painted on.
  bool Print(QPrinter& printer) const;
  // Prints the prepared pages to a PDF file through a printer set up as the
  // preview's is; false when it cannot.
  bool ExportToPdf(const QString& fileName) const;

  // The layer's own state (defined inside the layer).
  struct Impl;

 private:
  std::unique_ptr<Impl> d;
};

// The paper a prepared page is printed on: the standard size that the page's
// size matches in either orientation (297 × 210 mm: A4), else a size of its
// own; landscape when the page is wider than high; the template's margins, in
// full-page mode (the prepared texts are placed from the paper's corner).
QPageLayout PageLayoutOf(const TPreparedPage& page);

// Paints one prepared page with its top left corner at the painter's origin,
// scale: device pixels per millimetre.
void PaintPreparedPage(QPainter& painter, const TPreparedPage& page, double pixelsPerMm);

}  // namespace platform

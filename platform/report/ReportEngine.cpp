/*
 * TReport holds the named datasets, the parsed definition and the prepared pages. LoadFromStream
 * parses a definition. PrepareReport runs a TPaginator for each definition page, and all of them
 * append to the one list of prepared pages. Field and date placeholders are expanded as text is
 * placed; page numbers are filled in after every page exists. Limits on pages, text objects and
 * characters stop preparation with an error. Errors are shown in a message box and the call
 * returns false.
 */
#include "platform/app/Application.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDefinitionImpl.h"

#include <QIODevice>
#include <optional>
#include <QRegularExpression>

namespace platform {

using namespace report;

struct TReport::Impl {
  QVector<QPair<QString, TClientDataSet*>> dataSets;
  std::optional<TDefinition> definition;
  QVector<TPreparedPage> pages;
  // What the pages being prepared hold so far (checked against the limits).
  qsizetype preparedObjects = 0, preparedChars = 0;

  // The first pair whose name matches, ignoring case, wins; nullptr when none matches.
  TClientDataSet* DataSet(const QString& userName) const {
    for (const auto& p : dataSets)
      if (p.first.compare(userName, Qt::CaseInsensitive) == 0) return p.second;
    return nullptr;
  }

  // Fills in [Dataset."field"] and [Date]; [Page#] and [TotalPages#] wait for
  // the page count and are filled in by Finish.
  QString Expand(const QString& text) const {
    // A match is a bracketed text with no brackets inside it, such as [Orders."Total"].
    static const QRegularExpression expr(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QString out;
    qsizetype last = 0;
    auto it = expr.globalMatch(text);
    while (it.hasNext()) {
      const auto m = it.next();
      out += text.mid(last, m.capturedStart() - last);
      last = m.capturedEnd();
      const QString inner = m.captured(1).trimmed();
      if (inner == QLatin1String("Date")) {
        out += FormatShortDate(Today());
        continue;
      }
      if (inner == QLatin1String("Page#") || inner == QLatin1String("TotalPages#")) {
        // These are kept verbatim so that PrepareReport can replace them once the page count is
        // known.
        out += m.captured(0);
        continue;
      }
      const qsizetype dot = inner.indexOf('.');
      // dot > 0 needs a name before the dot, so "[Total]" or "[.Total]" resolves to no dataset. In
      // [Orders."Total"], the dataset Orders and the field "Total" are found, and the quotes are
      // stripped below.
      TClientDataSet* ds = dot > 0 ? DataSet(inner.left(dot).trimmed()) : nullptr;
      QString field = dot > 0 ? inner.mid(dot + 1).trimmed() : QString();
      if (field.size() >= 2 && field.startsWith('"') && field.endsWith('"')) field = field.mid(1, field.size() - 2);
      TField* f = (ds && ds->Active()) ? ds->FindField(field) : nullptr;
      // An unknown dataset, an inactive dataset or an unknown field leaves the placeholder as
      // written, brackets included.
      out += f ? f->AsString() : m.captured(0);
    }
    out += text.mid(last);
    return out;
  }
};

namespace {

// Lays the bands of one definition page onto prepared pages. fY is the next free position in
// millimetres from the paper's top edge.
class TPaginator {
 public:
  TPaginator(TReport::Impl& r, const TPageDef& def, QVector<TPreparedPage>& out) : fReport(r), fDef(def), fOut(out) {
    // If several PageHeader bands exist, the last one is used.
    for (const TBand& b : def.Bands)
      if (b.Kind == TBandKind::PageHeader) fHeader = &b;
  }

  // Only title and data bands are put from this loop; the page header is placed by NewPage and
  // Put, and Other bands are never printed.
  void Run() {
    NewPage(/*first=*/true);
    const auto& bands = fDef.Bands;
    for (int i = 0; i < bands.size(); ++i) {
      const TBand& b = bands[i];
      if (b.Kind == TBandKind::ReportTitle) {
        Put(b);
      } else if (b.Kind == TBandKind::MasterData || b.Kind == TBandKind::DetailData) {
        // A data band and the detail bands that follow it.
        int j = i + 1;
        while (j < bands.size() && bands[j].Kind == TBandKind::DetailData) ++j;
        // A DetailData band with no master before it is printed as a data band of its own.
        PrintData(b, bands.mid(i + 1, j - i - 1));
        // The loop resumes after the detail bands just consumed.
        i = j - 1;
      }
    }
  }

 private:
  // Each master record prints the master band, then walks every detail dataset from its first
  // record. A missing or inactive dataset prints nothing.
  void PrintData(const TBand& master, const QVector<TBand>& details) {
    TClientDataSet* ds = fReport.DataSet(master.DataSetName);
    if (!ds || !ds->Active()) return;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      Put(master);
      for (const TBand& d : details) {
        TClientDataSet* dds = fReport.DataSet(d.DataSetName);
        if (!dds || !dds->Active()) continue;
        for (dds->First(); !dds->Eof(); dds->Next()) Put(d);
      }
    }
  }

  double BottomLimitMm() const { return fDef.HeightMm - fDef.BottomMm; }

  [[noreturn]] static void TooLarge(const QString& what) {
    throw Exception(QStringLiteral("The report is too large to prepare: more than %1").arg(what));
  }

  // The page limit is checked before a page is added. On the first page the header waits for Put,
  // so that a report title can come above it.
  void NewPage(bool first) {
    if (fOut.size() >= TReport::MaxPreparedPages)
      TooLarge(QStringLiteral("%1 pages").arg(TReport::MaxPreparedPages));
    TPreparedPage p;
    p.WidthMm = fDef.WidthMm;
    p.HeightMm = fDef.HeightMm;
    p.MarginsMm = QMarginsF(fDef.LeftMm, fDef.TopMm, fDef.RightMm, fDef.BottomMm);
    p.Landscape = fDef.Landscape;
    fOut.append(p);
    fY = fDef.TopMm;
    if (!first && fHeader) Place(*fHeader);
    if (first && fHeader) fHeaderPending = true;
  }

  void Put(const TBand& b) {
    // The pending header goes down just before the first band that is not a report title.
    if (fHeaderPending && b.Kind != TBandKind::ReportTitle) {
      fHeaderPending = false;
      Place(*fHeader);
    }
    const double h = b.Height / kPixelsPerMm;
    // A page breaks only when the band would pass the bottom margin and something is already on
    // the page, so an overtall band is placed anyway instead of looping. With 297 mm paper and a
    // 10 mm margin the limit is 287; at fY 280, a 96-pixel band (25.4 mm) moves to a new page.
    if (fY + h > BottomLimitMm() && fY > fDef.TopMm + 0.01) NewPage(false);
    Place(b);
  }

  // Converts object pixels to millimetres at 96 per inch, offset by the left margin and the
  // current fY. The object count is checked before each object is built.
  void Place(const TBand& b) {
    TPreparedPage& page = fOut.last();
    for (const TTextObject& o : b.Objects) {
      if (++fReport.preparedObjects > TReport::MaxPreparedObjects)
        TooLarge(QStringLiteral("%1 text objects").arg(TReport::MaxPreparedObjects));
      TPreparedText t;
      t.Rect = QRectF(fDef.LeftMm + o.Rect.left() / kPixelsPerMm, fY + o.Rect.top() / kPixelsPerMm,
                      o.Rect.width() / kPixelsPerMm, o.Rect.height() / kPixelsPerMm);
      t.Text = fReport.Expand(o.Text);
      fReport.preparedChars += t.Text.size();
      if (fReport.preparedChars > TReport::MaxPreparedChars)
        TooLarge(QStringLiteral("%1 characters of text").arg(TReport::MaxPreparedChars));
      t.Font = o.Font;
      t.Align = o.Align;
      t.Frame = o.Frame;
      page.Texts.append(t);
    }
    // fY advances by the band height even when the band holds no objects.
    fY += b.Height / kPixelsPerMm;
  }

  TReport::Impl& fReport;
  const TPageDef& fDef;
  QVector<TPreparedPage>& fOut;
  const TBand* fHeader = nullptr;
  bool fHeaderPending = false;
  double fY = 0;
};

}  // namespace

TReport::TReport() : d(std::make_unique<Impl>()) {}
TReport::~TReport() = default;

void TReport::AddDataSet(const QString& userName, TClientDataSet* dataSet) {
  // A name already added, ignoring case, is ignored, so the first dataset stays bound.
  if (!d->DataSet(userName)) d->dataSets.append({userName, dataSet});
}

bool TReport::LoadFromStream(QIODevice& stream) {
  // Both are cleared first, so a failed load leaves nothing loaded and no pages.
  d->definition.reset();
  d->pages.clear();
  try {
    d->definition = ParseDefinition(stream.readAll());
    return true;
  } catch (const std::exception& e) {
    Application()->MessageBox(TMsgKind::Error, ExceptionMessage(e));
    return false;
  }
}

bool TReport::Loaded() const { return d->definition.has_value(); }

void TReport::Clear() { d->pages.clear(); }

bool TReport::PrepareReport() {
  d->pages.clear();
  // Returns false without a message when nothing is loaded. The counters are reset once per run
  // and span all definition pages.
  if (!d->definition) return false;
  d->preparedObjects = d->preparedChars = 0;
  try {
    for (const TPageDef& def : d->definition->Pages) TPaginator(*d, def, d->pages).Run();
  } catch (const std::exception& e) {
    d->pages.clear();
    Application()->MessageBox(TMsgKind::Error, ExceptionMessage(e));
    return false;
  }
  // The total counts the pages of every definition page. With 3 pages, "[Page#]" on the second one
  // becomes "2" and "[TotalPages#]" becomes "3".
  const QString total = QString::number(d->pages.size());
  for (int i = 0; i < d->pages.size(); ++i)
    for (TPreparedText& t : d->pages[i].Texts) {
      t.Text.replace(QStringLiteral("[Page#]"), QString::number(i + 1));
      t.Text.replace(QStringLiteral("[TotalPages#]"), total);
    }
  return true;
}

const QVector<TPreparedPage>& TReport::PreparedPages() const { return d->pages; }

}  // namespace platform

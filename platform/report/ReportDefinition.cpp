/*
 * Turns report definition XML into a TDefinition of pages, bands and text objects in one forward
 * pass of a streaming reader. The pass keeps a current page and a current band, and an element
 * depth so that it knows which end tag closes the band. Each TfrxMemoView inside an open band
 * becomes a text object. Numeric attributes are range-checked, and any bad value refuses the whole
 * definition. Each page's bands are then sorted by Top.
 */
#include "platform/core/Exceptions.h"
#include "platform/report/ReportDefinitionImpl.h"

#include <QXmlStreamReader>
#include <algorithm>

namespace platform::report {

namespace {

// An attribute that is missing, empty or not a number gives def. A bad value is never an error
// here; only the ranged overload below refuses values.
double Num(const QXmlStreamAttributes& a, const char* name, double def) {
  const QString v = a.value(QLatin1String(name)).toString();
  if (v.isEmpty()) return def;
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : def;
}

// A number that must lie within [lo, hi]: a text that is no number gives def,
// a number outside the range (or NaN, or infinite) refuses the definition.
double Num(const QXmlStreamReader& xml, const QXmlStreamAttributes& a, const char* name, double def, double lo,
           double hi) {
  const double d = Num(a, name, def);
  // NaN fails both comparisons, so it reaches the throw just as an out-of-range number does. For
  // example, Height="-5" with lo 0 throws.
  if (d >= lo && d <= hi) return d;
  // The quoted value is cut to 40 characters, so a huge attribute cannot swell the message.
  throw Exception(QStringLiteral("Error in the report definition, line %1: %2=\"%3\" is out of range (%4 to %5)")
                      .arg(QString::number(xml.lineNumber()), QLatin1String(name),
                           a.value(QLatin1String(name)).toString().left(40), QString::number(lo),
                           QString::number(hi)));
}

// Ranges that any real layout stays within: positions and sizes in pixels,
// paper in millimetres, font heights in pixels, font styles as a set of bits.
constexpr double kMaxPixels = 100000;
constexpr double kMaxPaperMm = 10000;
constexpr double kMaxFontPixels = 1000;
constexpr double kMaxFontStyle = 255;

// Only these four tags get a kind of their own; every other band tag is Other.
TBandKind KindOf(QStringView tag) {
  if (tag == u"TfrxReportTitle") return TBandKind::ReportTitle;
  if (tag == u"TfrxPageHeader") return TBandKind::PageHeader;
  if (tag == u"TfrxMasterData") return TBandKind::MasterData;
  if (tag == u"TfrxDetailData") return TBandKind::DetailData;
  return TBandKind::Other;
}

// Footers, summaries, group headers, children and column headers are accepted as bands, but KindOf
// gives them the kind Other.
bool IsBand(QStringView tag) {
  return tag.startsWith(u"Tfrx") && (KindOf(tag) != TBandKind::Other || tag.endsWith(u"Footer") ||
                                     tag == u"TfrxGroupHeader" || tag.endsWith(u"Summary") ||
                                     tag == u"TfrxChild" || tag == u"TfrxColumnHeader");
}

TTextObject ReadText(const QXmlStreamReader& xml, const QXmlStreamAttributes& a) {
  TTextObject t;
  t.Rect = QRectF(Num(xml, a, "Left", 0, -kMaxPixels, kMaxPixels), Num(xml, a, "Top", 0, -kMaxPixels, kMaxPixels),
                  Num(xml, a, "Width", 0, -kMaxPixels, kMaxPixels), Num(xml, a, "Height", 0, -kMaxPixels, kMaxPixels));
  t.Text = a.value(QLatin1String("Text")).toString();
  const QString family = a.value(QLatin1String("Font.Name")).toString();
  // A missing Font.Name falls back to Arial.
  t.Font = QFont(family.isEmpty() ? QStringLiteral("Arial") : family);
  // Negative: the character height in pixels.
  const double h = Num(xml, a, "Font.Height", -13, -kMaxFontPixels, kMaxFontPixels);
  // The sign is dropped and at least 1 pixel is kept: -13 gives 13 pixels, and 0 gives 1.
  t.Font.setPixelSize(std::max(1, int(std::abs(h))));
  // Bit 1 sets bold, bit 2 italic and bit 4 underline; higher bits are accepted but have no
  // effect.
  const int style = int(Num(xml, a, "Font.Style", 0, 0, kMaxFontStyle));
  t.Font.setBold(style & 1);
  t.Font.setItalic(style & 2);
  t.Font.setUnderline(style & 4);
  const QString h_align = a.value(QLatin1String("HAlign")).toString();
  Qt::Alignment align = Qt::AlignLeft;
  // Any other HAlign, including a missing one, stays left; vertical alignment is always centred.
  if (h_align == QLatin1String("haCenter")) align = Qt::AlignHCenter;
  if (h_align == QLatin1String("haRight")) align = Qt::AlignRight;
  t.Align = align | Qt::AlignVCenter;
  // Any non-empty Frame.Typ other than "0" draws a frame.
  t.Frame = !a.value(QLatin1String("Frame.Typ")).isEmpty() && a.value(QLatin1String("Frame.Typ")) != u"0";
  return t;
}

}  // namespace

TDefinition ParseDefinition(const QByteArray& data) {
  QXmlStreamReader xml(data);
  TDefinition def;
  bool sawReport = false;
  TPageDef* page = nullptr;
  TBand* band = nullptr;
  // bandDepth is the depth of the open band's own element, so that only its matching end tag
  // closes it.
  int bandDepth = -1, depth = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      const QStringView tag = xml.name();
      const auto a = xml.attributes();
      if (tag == u"TfrxReport") {
        sawReport = true;
      } else if (tag == u"TfrxReportPage") {
        def.Pages.append(TPageDef{});
        page = &def.Pages.last();
        page->WidthMm = Num(xml, a, "PaperWidth", 210, 1, kMaxPaperMm);
        page->HeightMm = Num(xml, a, "PaperHeight", 297, 1, kMaxPaperMm);
        page->LeftMm = Num(xml, a, "LeftMargin", 10, 0, kMaxPaperMm);
        page->TopMm = Num(xml, a, "TopMargin", 10, 0, kMaxPaperMm);
        page->RightMm = Num(xml, a, "RightMargin", 10, 0, kMaxPaperMm);
        page->BottomMm = Num(xml, a, "BottomMargin", 10, 0, kMaxPaperMm);
        page->Landscape = a.value(QLatin1String("Orientation")) == u"poLandscape";
        // A new page closes any band left open.
        band = nullptr;
      } else if (page && !band && IsBand(tag)) {
        TBand b;
        b.Kind = KindOf(tag);
        b.Top = Num(xml, a, "Top", 0, -kMaxPixels, kMaxPixels);
        b.Height = Num(xml, a, "Height", 0, 0, kMaxPixels);
        b.DataSetName = a.value(QLatin1String("DataSetName")).toString();
        page->Bands.append(b);
        band = &page->Bands.last();
        bandDepth = depth;
      } else if (band && tag == u"TfrxMemoView") {
        band->Objects.append(ReadText(xml, a));
      }
    } else if (xml.isEndElement()) {
      // This is checked before depth drops, while depth still counts the element being closed.
      if (band && depth == bandDepth) band = nullptr;
      if (xml.name() == u"TfrxReportPage") page = nullptr;
      --depth;
    }
  }
  // A malformed stream discards everything parsed so far and reports the reader's line and reason.
  if (xml.hasError())
    throw Exception(QStringLiteral("Error in the report definition, line %1: %2")
                        .arg(xml.lineNumber())
                        .arg(xml.errorString()));
  // A TfrxReport element must appear somewhere in the stream; where it sits is not checked.
  if (!sawReport) throw Exception(QStringLiteral("The stream holds no report definition"));
  // The sort is stable, so bands with equal Top keep their file order.
  for (TPageDef& p : def.Pages)
    std::stable_sort(p.Bands.begin(), p.Bands.end(), [](const TBand& x, const TBand& y) { return x.Top < y.Top; });
  return def;
}

}  // namespace platform::report

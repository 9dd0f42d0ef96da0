/*
 * Tests the report engine: it loads a template from a stream, prepares pages from a master dataset
 * and a detail dataset linked by ID, breaks pages with a repeated header, exports PDF, lays out
 * the template's paper for printing through Qt's print dialog, and refuses out-of-range numbers
 * and oversized output. The fixture fills two client datasets from packets, links the detail to
 * the master, and registers both under the names the template's bands use. Each test loads a
 * definition and must call PrepareReport before reading PreparedPages, exporting or printing.
 * Error boxes are recorded by the scripted application object, and the tests count and read them
 * there.
 */
#include "platform/app/ScriptedApplication.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/Report.h"
#include "tests/support/PdfTools.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The page is 60 mm high with 10 mm margins, so only the title, the page header and one master row
// with its detail rows fit on a page. The header's page and total-pages fields are what the tests
// read back as "Стр. 1 из 2".
const char* kDefinition = R"xml(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="60" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="Title" Top="0" Height="20">
      <TfrxMemoView Name="T" Left="0" Top="0" Width="300" Height="20" Font.Height="-16" Font.Style="1" HAlign="haCenter" Text="Сведения"/>
    </TfrxReportTitle>
    <TfrxPageHeader Name="Header" Top="30" Height="20">
      <TfrxMemoView Name="H" Left="0" Top="0" Width="300" Height="20" Text="Стр. [Page#] из [TotalPages#]"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="Master" Top="60" Height="40" DataSet="frxMasterData" DataSetName="Совмещения">
      <TfrxMemoView Name="M" Left="0" Top="0" Width="300" Height="20" Text="[Совмещения.&#34;LAST_NAME&#34;] ([Совмещения.&#34;ID&#34;])"/>
    </TfrxMasterData>
    <TfrxDetailData Name="Detail" Top="110" Height="20" DataSetName="Прием/Увольнение">
      <TfrxMemoView Name="D" Left="20" Top="0" Width="200" Height="20" Frame.Typ="15" Text="принят [Прием/Увольнение.&#34;hire_emp_date&#34;]"/>
    </TfrxDetailData>
  </TfrxReportPage>
</TfrxReport>)xml";

// Loads fields and rows as one packet, so this replaces whatever the dataset held before; each
// row's values follow the order of the fields.
void Fill(TClientDataSet& ds, const QVector<TFieldDef>& fields, const QVector<QVector<QVariant>>& rows) {
  TDataPacket p;
  p.Fields = fields;
  p.Rows = rows;
  ds.LoadFromPacket(p);
}

// Texts of one prepared page, in the order the page stores them; page must be a valid index into
// PreparedPages.
QStringList AllTexts(const TReport& r, int page) {
  QStringList out;
  for (const auto& t : r.PreparedPages()[page].Texts) out << t.Text;
  return out;
}

// Members are built in declaration order, so scope installs app before the datasets and the report
// exist, and the report's error boxes land in app.Messages().
struct ReportFixture : ::testing::Test {
  TScriptedApplicationObject app;
  TScopedApplication scope{&app};
  TClientDataSet master, detail;
  TReport report;

  // Detail is indexed on ID and follows master's ID. While the master stands on A1, the detail
  // shows only A1's two rows (01/04/2025, then 03/06/2025); B2's single row shows under B2.
  void SetUp() override {
    Fill(master, {{"ID", TFieldType::String, 20}, {"LAST_NAME", TFieldType::String, 100}},
         {{"A1", "ИВАНОВ"}, {"B2", "ПЕТРОВ"}});
    Fill(detail, {{"ID", TFieldType::String, 20}, {"hire_emp_date", TFieldType::String, 10}},
         {{"A1", "01/04/2025"}, {"B2", "02/05/2025"}, {"A1", "03/06/2025"}});
    detail.SetIndexFieldNames("ID");
    detail.SetMasterSource(&master, "ID");
    report.AddDataSet("Совмещения", &master);
    report.AddDataSet("Прием/Увольнение", &detail);
  }
  // The stream is positioned past the prefix before loading, so LoadFromStream has to read from
  // the current position and not from the start. An empty prefix seeks to 0.
  void Load(const QByteArray& text, const QByteArray& prefix = {}) {
    QBuffer buf;
    buf.setData(prefix + text);
    buf.open(QIODevice::ReadOnly);
    buf.seek(prefix.size());
    ASSERT_TRUE(report.LoadFromStream(buf));
  }
};

}  // namespace

// The junk prefix checks reading from the stream position. The first five texts are the title, the
// first header, ИВАНОВ and his two detail rows in index order; ПЕТРОВ falls on the second page, so
// only his presence is checked.
TEST_F(ReportFixture, PrintsMasterRowsWithTheirDetailRows) {
  Load(kDefinition, "junk before the definition");
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_GE(report.PreparedPages().size(), 1);
  QStringList texts;
  for (int i = 0; i < report.PreparedPages().size(); ++i) texts += AllTexts(report, i);
  const QStringList expected = {"Сведения", "Стр. 1 из 2", "ИВАНОВ (A1)", "принят 01/04/2025", "принят 03/06/2025"};
  EXPECT_EQ(texts.mid(0, 5), expected);
  EXPECT_TRUE(texts.contains("ПЕТРОВ (B2)"));
  EXPECT_TRUE(texts.contains("принят 02/05/2025"));
  EXPECT_TRUE(app.Messages().isEmpty());
}

// The 50.01 bound is the 60 mm paper less its 10 mm bottom margin, with a small tolerance. No text
// of either page may run past it.
TEST_F(ReportFixture, BreaksPagesAndRepeatsThePageHeader) {
  Load(kDefinition);
  report.PrepareReport();
  const auto& pages = report.PreparedPages();
  ASSERT_EQ(pages.size(), 2);  // 60 mm paper holds the title, the header and one person
  EXPECT_EQ(AllTexts(report, 1).first(), "Стр. 2 из 2");
  for (const auto& page : pages)
    for (const auto& t : page.Texts) EXPECT_LE(t.Rect.bottom(), 50.01) << t.Text.toStdString();
}

// Only the file's leading PDF signature is checked, not its content.
TEST_F(ReportFixture, WritesAPdf) {
  Load(kDefinition);
  report.PrepareReport();
  QTemporaryDir dir;
  const QString pdf = dir.filePath("r.pdf");
  ASSERT_TRUE(report.ExportToPdf(pdf));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

// The first buffer is XML with unclosed tags and the second is not XML at all. Each failed load
// adds exactly one error box, and a report whose load failed refuses to prepare.
TEST_F(ReportFixture, UnreadableDefinitionIsReportedInItsOwnBox) {
  QBuffer buf;
  buf.setData("<TfrxReport><TfrxReportPage></TfrxReport>");
  buf.open(QIODevice::ReadOnly);
  EXPECT_FALSE(report.LoadFromStream(buf));
  ASSERT_EQ(app.Messages().size(), 1);
  EXPECT_EQ(app.Messages()[0].Kind, TMsgKind::Error);
  EXPECT_FALSE(report.PrepareReport());

  QBuffer notXml;
  notXml.setData("\x01\x02 binary");
  notXml.open(QIODevice::ReadOnly);
  EXPECT_FALSE(report.LoadFromStream(notXml));
  EXPECT_EQ(app.Messages().size(), 2);
}

// A template is outside input: numbers a layout cannot use refuse it, with
// the attribute named in the box; the bounds themselves are accepted.
TEST_F(ReportFixture, NumbersOutOfRangeRefuseTheDefinition) {
  struct Case {
    const char* attributes;  // of a text object, or of the page for Paper…
    const char* named;       // empty: accepted
  };
  // The accepted case gives the bounds themselves (font height -1000, style 255, left -100000,
  // width 100000). Text that is not a number leaves the attribute at its default instead of
  // refusing the template.
  const Case cases[] = {
      {R"(Font.Height="1e20")", "Font.Height"},
      {R"(Font.Height="-1e20")", "Font.Height"},
      {R"(Font.Style="NaN")", "Font.Style"},
      {R"(Font.Style="-1")", "Font.Style"},
      {R"(Font.Style="3e9")", "Font.Style"},
      {R"(Left="1e300")", "Left"},
      {R"(Width="inf")", "Width"},
      {R"(Height="-inf")", "Height"},
      {R"(Font.Height="-1000" Font.Style="255" Left="-100000" Width="100000")", ""},
      {R"(Font.Height="abc" Font.Style="bold")", ""},  // no number: the default
  };
  // The same report object is reused, so each case counts only the messages added since before.
  for (const Case& c : cases) {
    const QByteArray text = QByteArray(R"(<TfrxReport><TfrxReportPage><TfrxReportTitle Height="20">)") +
                            "<TfrxMemoView Text=\"x\" " + c.attributes +
                            "/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
    QBuffer buf;
    buf.setData(text);
    buf.open(QIODevice::ReadOnly);
    const int before = app.Messages().size();
    const bool expectLoaded = *c.named == 0;
    EXPECT_EQ(report.LoadFromStream(buf), expectLoaded) << c.attributes;
    if (expectLoaded) {
      EXPECT_EQ(app.Messages().size(), before) << c.attributes;
      ASSERT_TRUE(report.PrepareReport());
      ASSERT_EQ(report.PreparedPages().size(), 1);
      // Even at a bound or with a default, the prepared font must come out at least 1 pixel high.
      EXPECT_GE(report.PreparedPages()[0].Texts[0].Font.pixelSize(), 1);
    } else {
      ASSERT_EQ(app.Messages().size(), before + 1) << c.attributes;
      const QString box = app.Messages().last().Text;
      EXPECT_TRUE(box.contains(QString(c.named) + "=") && box.contains("out of range")) << box.toStdString();
    }
  }
  // Out-of-range numbers on the page itself and on a band also refuse the template. Here only the
  // refusal is checked, not the box's wording.
  for (const char* page : {R"(PaperWidth="1e12")", R"(PaperHeight="0")", R"(LeftMargin="-5")", R"(BottomMargin="nan")"}) {
    QBuffer buf;
    buf.setData(QByteArray("<TfrxReport><TfrxReportPage ") + page + "/></TfrxReport>");
    buf.open(QIODevice::ReadOnly);
    EXPECT_FALSE(report.LoadFromStream(buf)) << page;
  }
  for (const char* band : {R"(Height="-1")", R"(Height="1e9")", R"(Top="nan")"}) {
    QBuffer buf;
    buf.setData(QByteArray("<TfrxReport><TfrxReportPage><TfrxReportTitle ") + band + "/></TfrxReportPage></TfrxReport>");
    buf.open(QIODevice::ReadOnly);
    EXPECT_FALSE(report.LoadFromStream(buf)) << band;
  }
}

// --- the paper ---------------------------------------------------------------------

namespace {

// A template of the given paper (margins 5, 7, 9 and 11 mm) whose title ends at
// the right margin with "Правый край".
QByteArray PaperDefinition(double width, double height) {
  // Width between the 5 mm left and 9 mm right margins, in 96-per-inch units. For A4 portrait this
  // is (210 - 14) * 96 / 25.4 ≈ 740.8, so the right-aligned title ends exactly at the right
  // margin.
  const double printable = (width - 5 - 9) * 96 / 25.4;
  return QStringLiteral(R"(<TfrxReport><TfrxReportPage PaperWidth="%1" PaperHeight="%2" LeftMargin="5" TopMargin="7" )"
                        R"(RightMargin="9" BottomMargin="11"><TfrxReportTitle Top="0" Height="20">)"
                        R"(<TfrxMemoView Left="0" Top="0" Width="%3" Height="20" Text="Левый край"/>)"
                        R"(<TfrxMemoView Left="0" Top="0" Width="%3" Height="20" HAlign="haRight" Text="Правый край"/>)"
                        R"(</TfrxReportTitle></TfrxReportPage></TfrxReport>)")
      .arg(width)
      .arg(height)
      .arg(printable)
      .toUtf8();
}

struct TPaperCase {
  double Width, Height;  // as the template gives them
  QPageSize::PageSizeId Paper;
  QPageLayout::Orientation Orientation;
};

// Orientation follows which side is longer. 215.9 x 279.4 mm is Letter (8.5 x 11 in), and 250 x
// 150 mm matches no standard size, so it is expected as Custom.
const TPaperCase kPapers[] = {
    {297, 210, QPageSize::A4, QPageLayout::Landscape},
    {210, 297, QPageSize::A4, QPageLayout::Portrait},
    {420, 297, QPageSize::A3, QPageLayout::Landscape},
    {215.9, 279.4, QPageSize::Letter, QPageLayout::Portrait},
    {250, 150, QPageSize::Custom, QPageLayout::Landscape},
};

std::string PaperName(const TPaperCase& c) { return QStringLiteral("%1 x %2").arg(c.Width).arg(c.Height).toStdString(); }

}  // namespace

// Loading again replaces the previous paper's template on the same report. The first prepared page
// must carry the template's size within 0.5 mm, the exact margins, and full-page mode.
TEST_F(ReportFixture, ThePaperIsTheTemplatesWithItsOrientationAndMargins) {
  for (const TPaperCase& c : kPapers) {
    SCOPED_TRACE(PaperName(c));
    Load(PaperDefinition(c.Width, c.Height));
    ASSERT_TRUE(report.PrepareReport());
    const QPageLayout layout = PageLayoutOf(report.PreparedPages()[0]);
    EXPECT_EQ(layout.pageSize().id(), c.Paper);
    EXPECT_EQ(layout.orientation(), c.Orientation);
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    EXPECT_NEAR(paper.width(), c.Width, 0.5);
    EXPECT_NEAR(paper.height(), c.Height, 0.5);
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(5, 7, 9, 11));
    EXPECT_EQ(layout.mode(), QPageLayout::FullPageMode);
  }
}

// The printer behind the preview goes through Qt's print dialog (here
// printing to a file) and prints on the template's paper, the page whole.
TEST_F(ReportFixture, ThePrintDialogKeepsAStandardPaperAndTheFilePrintedOnItHoldsThePageWhole) {
  QTemporaryDir dir;
  for (const TPaperCase& c : kPapers) {
    // Skipped because only standard papers are offered in the dialog.
    if (c.Paper == QPageSize::Custom) continue;  // Qt's dialog offers standard papers only
    SCOPED_TRACE(PaperName(c));
    Load(PaperDefinition(c.Width, c.Height));
    ASSERT_TRUE(report.PrepareReport());
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(int(c.Width)));
    printer.setOutputFileName(pdf);
    report.SetUpPrinter(printer);
    QPrintDialog dialog(&printer);
    // The zero-delay timer fires once the dialog's own event loop runs, accepting it without a
    // user, so exec returns Accepted.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // The dialog must not have swapped the paper, its orientation or the output file set up from
    // the template.
    EXPECT_EQ(printer.pageLayout().pageSize().id(), c.Paper);
    EXPECT_EQ(printer.pageLayout().orientation(), c.Orientation);
    EXPECT_EQ(printer.outputFileName(), pdf);
    ASSERT_TRUE(report.Print(printer));

    const QString info = testsupport::PdfInfo(pdf);
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // The page size is reported in points and converted to millimetres. For example, A4's 595.28
    // pt width gives 595.28 * 25.4 / 72 ≈ 210.0 mm.
    EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, c.Width, 0.5) << info.toStdString();
    EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, c.Height, 0.5) << info.toStdString();
    // Both edge texts in the file show that the page was printed whole, neither edge cut off.
    const QString text = testsupport::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Левый край")) && text.contains(QStringLiteral("Правый край")))
        << text.toStdString();
  }
}

// A template that would prepare without end (huge texts, masses of objects,
// a page per row) stops with an error box and leaves nothing prepared.
TEST(ReportLimits, PreparingPastTheLimitsStopsWithAnError) {
  TScriptedApplicationObject app;
  TScopedApplication scope{&app};
  TClientDataSet rows;
  QVector<QVector<QVariant>> values;
  // One row more than MaxPreparedPages, so a template that puts each row on its own page must pass
  // the page limit.
  for (int i = 0; i < TReport::MaxPreparedPages + 1; ++i) values.append({QString::number(i)});
  Fill(rows, {{"N", TFieldType::String, 10}}, values);

  const QByteArray longText(2 * 1024 * 1024, 'x');
  QByteArray manyObjects;
  for (int i = 0; i < 50; ++i) manyObjects += R"(<TfrxMemoView Left="0" Top="0" Width="10" Height="1" Text="[R.&#34;N&#34;]"/>)";
  struct Case {
    QByteArray bandHeightAndObjects;
    const char* mentions;
  };
  // The cases are one text of 2 MiB; 50 objects for every row; and a band 2000 high, which puts
  // each row on a page of its own. Each box must name the limit that was hit.
  const Case cases[] = {
      {R"(Height="1"><TfrxMemoView Text=")" + longText + R"("/>)", "characters of text"},
      {R"(Height="0">)" + manyObjects, "text objects"},
      {R"(Height="2000"><TfrxMemoView Text="[R.&#34;N&#34;]"/>)", "pages"},
  };
  for (const Case& c : cases) {
    TReport report;
    report.AddDataSet("R", &rows);
    QBuffer buf;
    buf.setData("<TfrxReport><TfrxReportPage><TfrxMasterData DataSetName=\"R\" " + c.bandHeightAndObjects +
                "</TfrxMasterData></TfrxReportPage></TfrxReport>");
    buf.open(QIODevice::ReadOnly);
    ASSERT_TRUE(report.LoadFromStream(buf)) << c.mentions;
    // Messages are cleared after loading, so the single expected box comes from preparing alone.
    app.ClearRecords();
    EXPECT_FALSE(report.PrepareReport()) << c.mentions;
    EXPECT_TRUE(report.PreparedPages().isEmpty()) << c.mentions;
    ASSERT_EQ(app.Messages().size(), 1) << c.mentions;
    EXPECT_EQ(app.Messages()[0].Kind, TMsgKind::Error);
    EXPECT_TRUE(app.Messages()[0].Text.contains("too large") && app.Messages()[0].Text.contains(c.mentions))
        << app.Messages()[0].Text.toStdString();
  }
}

int main(int argc, char** argv) {
  // The offscreen platform is set only when none is given, so dialogs and printers work without a
  // display while an explicit choice is kept. QApplication must exist before any test creates a
  // dialog or printer.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

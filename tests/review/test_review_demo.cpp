// The review form over a real run of the demo quarter (embedded host database
// from host/sql, a real data.db), with the stand-in host's report template:
// every caption word and value of the pages is shown whole, the print preview
// opens readable, and printing from it to a file gives the template's A4
// landscape page with every text of the prepared page (read back from the
// PDF). Pictures of the pages and of the preview, and the PDF, for the eye.

#include "generator/uDpuEditor.h"
#include "generator/uPU2PackageGenerator.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/DateTime.h"
#include "tests/support/DpuDbFixture.h"
#include "tests/support/HostDbFixture.h"
#include "tests/support/PdfTools.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::ShotPath;

QByteArray DemoTemplate() {
  QFile f(QStringLiteral(DPU_SOURCE_DIR) + QStringLiteral("/host/reports/dpureport.fr3"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Hands the modal window of class W to action once it is shown, polling with
// poll (which must outlive the modal loop that shows the window).
template <class W>
void WhenShown(QTimer& poll, const std::function<void(W&)>& action) {
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&poll, action] {
    auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    poll.stop();
    action(*window);
  });
  poll.start();
}

// Runs the demo quarter's ПУ-2 export with the review form; whileShown gets
// the form, which is then confirmed.
void RunDemoReview(const std::function<void(TDpuEditorForm&)>& whileShown) {
  platform::TScriptedApplicationObject app;
  platform::TScopedApplication scope(&app);
  testsupport::THostDbFixture host;
  testsupport::TDpuDbFixture dpu;
  const TOrganization org(int32_t(dpu.Organization().Id), dpu.Organization().UnpTax, dpu.Organization().UnpFond);
  SetTodayFunc([] { return QDate(2025, 7, 10); });
  bool shown = false;
  QTimer poll;
  WhenShown<TDpuEditorForm>(poll, [&](TDpuEditorForm& form) {
    shown = true;
    whileShown(form);
    form.OK->click();
  });
  platform::TIntfPtr<IPackageGenerator> g(new TPU2PackageGenerator(&dpu.Connection(), host.AppServer(), &org));
  g->SetGeneralPlace("2201")
      ->SetInternalWorkers("2202")
      ->SetExternalWorkers("2203")
      ->SetWorkerCategories("1")
      ->SetExcludedOperations("-9876543")
      ->SetPositionOutput(1)
      ->SetDivisionOutput(1)
      ->SetIncludeHire(true)
      ->SetIncludeDismiss(true)
      ->SetIncludeMovement(true)
      ->SetDateFrom(platform::EncodeDate(2025, 4, 1))
      ->SetDateTo(platform::EncodeDate(2025, 6, 30))
      ->SetShowEditor(true)
      ->SetReportTemplate(DemoTemplate());
  EXPECT_TRUE(g->Generate(false, QVariant(), 2025, 2));
  SetTodayFunc(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join(" | ").toStdString();
}

// Words of a text, split where the header and the wrapping cells break lines.
QStringList Words(const QString& text) {
  return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Every visible column of a grid shows each word of its caption and each of
// its values whole (the whole value where cells do not wrap).
void ExpectNothingCut(platform::TBandedGrid& grid, bool cellsWrap) {
  QTableView* view = grid.View();
  QHeaderView* header = view->horizontalHeader();
  auto* model = grid.Model();
  for (int c = 0; c < model->columnCount(); ++c) {
    if (view->isColumnHidden(c)) continue;
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.rect = QRect(0, 0, header->sectionSize(c), header->height());
    const int room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
    const QString caption = model->headerData(c, Qt::Horizontal).toString();
    for (const QString& word : Words(caption))
      EXPECT_LE(header->fontMetrics().horizontalAdvance(word), room)
          << grid.objectName().toStdString() << ": caption word \"" << word.toStdString() << "\" is cut";
    for (int r = 0; r < model->rowCount(); ++r) {
      // The cell's text room as the item delegate lays it out: the cell
      // (less the grid line) less the text margin on both sides.
      const int cell = header->sectionSize(c) - (view->showGrid() ? 1 : 0);
      const int cellRoom = cell - 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
      const QString text = model->Text(r, c);
      const QStringList parts = cellsWrap ? Words(text) : QStringList{text};
      for (const QString& part : parts)
        EXPECT_LE(view->fontMetrics().horizontalAdvance(part), cellRoom)
            << grid.objectName().toStdString() << ": value \"" << part.toStdString() << "\" is cut";
    }
  }
}

// Every person of the demo quarter with the dates of their rows.
struct TShown {
  QStringList Names;
  QStringList Dates;
};

// Clicks the print button of a print preview and accepts the print dialog
// that it opens; the preview prints and closes.
void PrintFromPreview(QPrintPreviewDialog& preview) {
  QAction* print = nullptr;
  for (QAction* action : preview.findChildren<QAction*>())
    if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print")) print = action;
  ASSERT_NE(print, nullptr);
  QTimer poll;
  WhenShown<QPrintDialog>(poll, [](QPrintDialog& dialog) { dialog.accept(); });
  print->trigger();
}

TEST(ReviewDemo, PagesShowEveryWordAndThePrintoutNamesPersonsAndDates) {
  // Printed as a user prints it: "Печать", then the preview's print button,
  // printing to a file; left beside the screenshots for the eye.
  const QString pdf = ShotPath(QStringLiteral("review_print.pdf"));
  QFile::remove(pdf);
  TShown shown;
  QStringList prepared;
  RunDemoReview([&](TDpuEditorForm& form) {
    ASSERT_TRUE(form.Print->isEnabled()) << "the template was read";
    auto* master = form.MasterDataSet.get();
    for (master->First(); !master->Eof(); master->Next())
      shown.Names << master->FieldByName("LAST_NAME")->AsString();
    ASSERT_FALSE(shown.Names.isEmpty());

    // The three pages, each with the first person who has rows there.
    const char* shots[] = {"review_hire_dismiss.png", "review_positions.png", "review_qualification.png"};
    platform::TBandedGrid* grids[] = {form.HireDismissGrid, form.PositionGrid, form.QualificationGrid};
    for (int page = 0; page < 3; ++page) {
      SCOPED_TRACE(shots[page]);
      for (int row = 0; row < form.MasterDataSource->rowCount(); ++row) {
        form.MasterTableView->setCurrentIndex(form.MasterDataSource->index(row, 1));
        if (grids[page]->Model()->rowCount() > 0) break;
      }
      form.PageControl->setCurrentIndex(page);
      QApplication::processEvents();
      ASSERT_GT(grids[page]->Model()->rowCount(), 0);
      ExpectNothingCut(*grids[page], page != 2);
      EXPECT_TRUE(form.grab().save(ShotPath(QString::fromLatin1(shots[page]))));
      for (const char* field : {"hire_emp_date", "dismiss_date", "assignment_date"}) {
        const int column = grids[page]->Model()->ColumnOf(QString::fromLatin1(field));
        for (int r = 0; column >= 0 && r < grids[page]->Model()->rowCount(); ++r)
          if (!grids[page]->Model()->Text(r, column).isEmpty()) shown.Dates << grids[page]->Model()->Text(r, column);
      }
    }
    ExpectNothingCut(*form.Master, false);

    // The preview: nearly the whole screen, the page as wide as the window;
    // then printed from there.
    QTimer poll;
    bool previewSeen = false;
    WhenShown<QPrintPreviewDialog>(poll, [&](QPrintPreviewDialog& dialog) {
      previewSeen = true;
      QApplication::processEvents();
      const QRect screen = dialog.screen()->availableGeometry();
      EXPECT_GE(dialog.width(), screen.width() * 8 / 10);
      EXPECT_GE(dialog.height(), screen.height() * 8 / 10);
      EXPECT_TRUE(screen.contains(dialog.frameGeometry().adjusted(1, 1, -1, -1)) || screen.contains(dialog.geometry()));
      auto* pages = dialog.findChild<QPrintPreviewWidget*>();
      ASSERT_NE(pages, nullptr);
      EXPECT_EQ(pages->zoomMode(), QPrintPreviewWidget::FitToWidth);
      EXPECT_TRUE(dialog.grab().save(ShotPath(QStringLiteral("review_print_preview.png"))));
      dialog.printer()->setOutputFileName(pdf);
      PrintFromPreview(dialog);
      if (dialog.isVisible()) dialog.close();
    });
    form.Print->click();
    EXPECT_TRUE(previewSeen);
    for (const auto& page : form.Report.PreparedPages())
      for (const auto& t : page.Texts) prepared << t.Text;
  });

  // The printed page: A4 landscape, as the template's page is.
  const QString info = testsupport::PdfInfo(pdf);
  const auto paper = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts \\(A4\\)")).match(info);
  ASSERT_TRUE(paper.hasMatch()) << info.toStdString();
  EXPECT_GT(paper.captured(1).toDouble(), paper.captured(2).toDouble()) << "landscape: " << info.toStdString();
  // Every text of the prepared pages, word by word (a text wraps within its
  // frame between words and after a "/"), down to the right-most column and
  // the page number.
  const QString text = testsupport::PdfText(pdf);
  const QStringList printed = Words(text);
  const auto isPrinted = [&printed](const QString& word) {
    if (printed.contains(word)) return true;
    for (const QString& piece : word.split(QRegularExpression(QStringLiteral("(?<=/)")), Qt::SkipEmptyParts))
      if (!printed.contains(piece)) return false;
    return true;
  };
  ASSERT_FALSE(prepared.isEmpty());
  for (const QString& t : prepared)
    for (const QString& word : Words(t)) EXPECT_TRUE(isPrinted(word)) << word.toStdString() << " of " << t.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Данные для ПУ-2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Страница 1 из 1"))) << text.toStdString();
  ASSERT_FALSE(shown.Dates.isEmpty());
  for (const QString& name : shown.Names) EXPECT_TRUE(text.contains(name)) << name.toStdString();
  for (const QString& date : shown.Dates) EXPECT_TRUE(text.contains(date)) << date.toStdString();
}

}  // namespace

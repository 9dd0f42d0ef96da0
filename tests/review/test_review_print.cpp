// The report template of the review form: the stream made of it, "Печать"
// enabled only with a template, printing over the person list and its rows,
// and a picture of the form for the eye.

#include "tests/review/ReviewFixtures.h"

#include "generator/uStreamFunc.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace reviewtest;
using platform::VarNull;

namespace {

const QVariant N = VarNull();

// The template is a master band over "Совмещения" that prints the last name and the H flag, plus
// two detail bands over "Прием/Увольнение" and "Переводы" that print the hire date and the
// position name.
const char* kTemplate = R"xml(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <TfrxMasterData Name="Persons" Top="0" Height="20" DataSetName="Совмещения">
      <TfrxMemoView Name="P" Left="0" Top="0" Width="300" Height="20" Text="[Совмещения.&#34;LAST_NAME&#34;] [Совмещения.&#34;H&#34;]"/>
    </TfrxMasterData>
    <TfrxDetailData Name="Hires" Top="30" Height="20" DataSetName="Прием/Увольнение">
      <TfrxMemoView Name="D" Left="20" Top="0" Width="300" Height="20" Text="принят [Прием/Увольнение.&#34;hire_emp_date&#34;]"/>
    </TfrxDetailData>
    <TfrxDetailData Name="Positions" Top="60" Height="20" DataSetName="Переводы">
      <TfrxMemoView Name="E" Left="20" Top="0" Width="300" Height="20" Text="должность [Переводы.&#34;NAME_POSITION&#34;]"/>
    </TfrxDetailData>
  </TfrxReportPage>
</TfrxReport>)xml";

// Closes the report preview once it is shown.
void ClosePreviewWhenShown(QObject* context) {
  // The timer polls every 5 ms because the preview is modal: Print->click() does not return until
  // the preview closes, so the timer has to be running before the click. Parenting the timer to
  // context deletes it with that object if no preview ever appears.
  auto* poll = new QTimer(context);
  QObject::connect(poll, &QTimer::timeout, [poll] {
    QWidget* w = QApplication::activeModalWidget();
    // Any active modal widget other than the review form is taken to be the preview.
    if (w && !qobject_cast<TDpuEditorForm*>(w)) {
      poll->stop();
      // deleteLater is used because the code is still running inside the timer's own timeout
      // handler.
      poll->deleteLater();
      w->close();
    }
  });
  poll->start(5);
}

TEST(VariantToStream, HoldsEveryByteFromTheStart) {
  // The cases are empty, one byte, and bytes with an embedded NUL and 0xff. The stream must start
  // at position 0 and hold the full size, so a zero byte does not cut it short.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("x"), QByteArray("ab\0cd\xff", 6)}) {
    const auto stream = VariantToStream(QVariant(bytes));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->size(), bytes.size());
    EXPECT_EQ(stream->readAll(), bytes);
  }
}

TEST(VariantToStream, AValueWithoutBytesIsAnError) {
  // Anything that does not hold a byte array throws EConvertError, including a string and a list.
  for (const QVariant& v : {QVariant(), VarNull(), QVariant(42), QVariant(QStringLiteral("text")),
                            QVariant(QVariantList{1, 2})})
    EXPECT_THROW(VariantToStream(v), platform::EConvertError) << v.typeName();
}

using ReviewPrint = ReviewFixture;

TEST_F(ReviewPrint, PrintIsEnabledExactlyWithATemplate) {
  FillMain(main, {{"10", "А", "", "", ""}});
  // With a null template, Print stays disabled.
  Run([](TDpuEditorForm& form) { EXPECT_FALSE(form.Print->isEnabled()); }, TClose::Cancel, VarNull());
  Run(
      [](TDpuEditorForm& form) {
        EXPECT_TRUE(form.Print->isEnabled());
        EXPECT_TRUE(form.Report.Loaded());
      },
      TClose::Cancel, QByteArray(kTemplate));
  EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join(" | ").toStdString();
}

TEST_F(ReviewPrint, TheLastByteOfTheTemplateCounts) {
  // Without its last ">" the definition cannot be read.
  QByteArray cut(kTemplate);
  // chop(1) drops the closing ">" of </TfrxReport>.
  cut.chop(1);
  bool shown = false;
  // The template fails to load, but the form still opens.
  Run([](TDpuEditorForm& form) { EXPECT_FALSE(form.Report.Loaded()); }, TClose::Cancel, cut, &shown);
  EXPECT_TRUE(shown);  // the form opens all the same
  // Exactly one error box reports the unreadable template.
  EXPECT_EQ(app.Texts(platform::TMsgKind::Error).size(), 1) << app.Texts().join(" | ").toStdString();
}

TEST_F(ReviewPrint, ATemplateThatIsNoByteArrayFailsBeforeTheFormIsShown) {
  FillMain(main, {{"20", "Б", "", "", ""}, {"10", "А", "", "", ""}});
  bool shown = false;
  const auto before = QApplication::topLevelWidgets().count();
  // An invalid QVariant makes Run throw before the form is displayed.
  EXPECT_THROW(Run({}, TClose::Cancel, QVariant(), &shown), platform::EConvertError);
  EXPECT_FALSE(shown);
  // The unchanged count of top-level widgets shows the form was destroyed, not left hidden.
  EXPECT_EQ(QApplication::topLevelWidgets().count(), before);  // the form is gone
}

TEST_F(ReviewPrint, PrintWalksEveryPersonWithTheirRowsAndKeepsTheFocus) {
  FillMain(main, {{"20", "Петров", "", "", ""}, {"10", "Иванов", "", "", ""}, {"30", "Сидоров", "", "", ""}});
  FillHireDismiss(hireDismiss, {{"10", "01/04/2025", N, N, N, N, N, N}, {"30", "03/04/2025", N, N, N, N, N, N},
                                {"10", "05/06/2025", N, N, N, N, N, N}});
  FillPosition(position, {{"20", "Петров", "", "", "", "02/04/2025", N, "инженер", "01"}});
  Run(
      [](TDpuEditorForm& form) {
        // After sorting, row 1 is Петров (ID 20), whose only detail is a position, so page 1 is
        // chosen.
        form.MasterTableView->setCurrentIndex(form.MasterDataSource->index(1, 1));  // Петров
        ASSERT_EQ(form.PageControl->currentIndex(), 1);
        // The poll has to be started before the click, because the click runs the modal preview.
        ClosePreviewWhenShown(&form);
        form.Print->click();
        QStringList texts;
        // Every text object on every prepared page is gathered in output order.
        for (const auto& page : form.Report.PreparedPages())
          for (const auto& t : page.Texts) texts << t.Text;
        // Persons print in ID order, each followed by their hire rows and then their position
        // rows. Петров has an empty H flag, hence the trailing space, and no hire lines.
        EXPECT_EQ(texts, (QStringList{"Иванов +", "принят 01/04/2025", "принят 05/06/2025", "Петров ",
                                      "должность инженер", "Сидоров +", "принят 03/04/2025"}));
        // The focused person and the pages are as before.
        EXPECT_EQ(form.MasterDataSource->CurrentRow(), 1);
        EXPECT_EQ(form.MasterTableView->currentIndex().row(), 1);
        EXPECT_EQ(ModelColumn(*form.PositionDataSource, "NAME_POSITION"), (QStringList{"инженер"}));
        // After printing, the detail pages are filtered back to Петров: his position shows, and
        // the hire page is empty.
        EXPECT_EQ(form.HireDismissDataSource->rowCount(), 0);
      },
      TClose::Cancel, QByteArray(kTemplate));
  EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join(" | ").toStdString();
}

// Saves pictures of the form into the build directory for a person to look at; the test checks
// only that each save succeeds.
TEST_F(ReviewPrint, PictureOfTheForm) {
  FillMain(main, {{"10", "Иванов", "Иван", "Иванович", "3010185A001PB1"},
                  {"20", "Петрова", "Анна", "Сергеевна", "4020290B002PB2"},
                  {"30", "Константинопольский", "Вячеслав", "Александрович", "3030370C003PB3"}});
  FillHireDismiss(hireDismiss, {{"10", "01/04/2025", "31/03/2025", "15-к", "30/06/2025",
                                 "п.2 ст.35 Трудового кодекса", "29/06/2025", "101-к"}});
  FillPosition(position, {{"10", "Иванов", "Иван", "Иванович", "3010185A001PB1", "01/04/2025", "30/06/2025",
                           "Инженер-программист первой категории", "01"},
                          {"20", "Петрова", "Анна", "Сергеевна", "4020290B002PB2", "02/05/2025", N, "Бухгалтер",
                           "02"}});
  FillQualification(qualification, {{"30", "12/05/2025", "44", "вторая", "3"}});
  Run([](TDpuEditorForm& form) {
    // Row 1 is Петрова (ID 20), who has a position row, so page 1 is chosen.
    form.MasterTableView->setCurrentIndex(form.MasterDataSource->index(1, 1));
    ASSERT_EQ(form.PageControl->currentIndex(), 1);
    const QString file = QDir(QStringLiteral(DPU_BINARY_DIR)).filePath(QStringLiteral("review_form.png"));
    EXPECT_TRUE(form.grab().save(file));
    form.PageControl->setCurrentIndex(0);
    // Then the hire page is shown for person 10, whose hire and dismissal row is filled in every
    // column.
    form.MasterTableView->setCurrentIndex(form.MasterDataSource->index(0, 1));
    EXPECT_TRUE(form.grab().save(QDir(QStringLiteral(DPU_BINARY_DIR)).filePath(QStringLiteral("review_form_hire.png"))));
  });
}

}  // namespace

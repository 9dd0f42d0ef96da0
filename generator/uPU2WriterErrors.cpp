// The ПУ-2 person writer's errors: the question put to the user about a
// person that cannot be written, whether its own writing failed or the
// transaction it was written in was lost and it could not be written again.

#include "generator/uPU2RecordGenerator.h"
#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

// A field of Main's row RecNo as text, without moving Main (it may stand past
// its last row at the end of the walk).
QString RowText(platform::TClientDataSet* Main, int RecNo, const QString& Field) {
  return platform::VarToStr(Main->RecordValue(RecNo, Main->FieldByName(Field)->Index()));
}

}  // namespace

void TPU2Section2RecordGenerator::OnItemLost(const platform::TDpuWriteBatch::TLostItem& Item) {
  // The person's second_pu rows may be in the map without being in the file.
  fSecondPuMapLoaded = false;
  const int recNo = int(Item.Tag);
  NoteLeftOut(SecondPuKey(recNo), recNo);
  if (WalkEnding()) return;
  AskToGoOn(recNo, Item.Message);
}

void TPU2Section2RecordGenerator::AskToGoOn(int RecNo, const QString& Message) {
  platform::TClientDataSet* main = fSource.get();
  const QString text = QStringLiteral("Ошибка при обработке данных сотрудника:") + QLatin1Char('\n') +
                       QStringLiteral("Личный номер - ") + RowText(main, RecNo, QStringLiteral("ID")) +
                       QLatin1Char('\n') + RowText(main, RecNo, QStringLiteral("LAST_NAME")) + QLatin1Char(' ') +
                       RowText(main, RecNo, QStringLiteral("FIRST_NAME")) + QLatin1Char(' ') +
                       RowText(main, RecNo, QStringLiteral("middle_name")) + QLatin1Char('\n') +
                       QStringLiteral("Ошибка: ") + Message + QLatin1Char('\n') +
                       QStringLiteral("Продолжить экспорт?");
  if (!platform::Application()->AskYesNo(platform::TMsgKind::Error, text)) platform::Abort();
}

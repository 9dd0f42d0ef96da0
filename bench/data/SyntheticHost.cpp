/*
 * Fills a host database with synthetic reference rows and persons, writing every statement through
 * TBlockWriter, which gathers them into EXECUTE BLOCKs. AddDirectories writes the ids that
 * AddPersons later uses for citizenship (501), work kinds (2201 to 2203), grades, categories,
 * release reasons, posts and divisions, so it must run first. Each person's random draws come from
 * a generator seeded by the person's index alone, so persons [0, 5000) added in one call and
 * [5000, 10000) in a second get the same rows as [0, 10000) added in a single call. CardIds lists
 * the same card ids that AddPersons writes.
 */
#include "bench/data/SyntheticHost.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

#include <random>

namespace benchdata {

namespace {

// The tree has 8 × 5 × 5 = 200 leaf divisions. A leaf's id packs its path as 1000 + top·100 +
// middle·10 + leaf, so top 2, middle 3, leaf 4 gives 1234.
constexpr int kTop = 8, kMiddle = 5, kLeaf = 5;  // divisions per level
// Post ids run from 100 to 100 + kPosts − 1, which is 399.
constexpr int kPosts = 300;
// Card ids: the person's main card, and its second card just above it.
int MainCard(int person) { return 10 * (person + 1); }
// Main cards are multiples of 10, so main + 1 never collides with another card. Person 4 has main
// card 50 and second card 51.
int SecondCard(int person) { return MainCard(person) + 1; }
// One person in nine has a second card: persons 4, 13, 22 and so on.
bool HasSecondCard(int person) { return person % 9 == 4; }

// An invalid or default QDate becomes an unquoted NULL. Any other date becomes a quoted literal
// such as '05.04.2020'.
QString Date(const QDate& d) { return d.isValid() ? QLatin1Char('\'') + d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'') : QStringLiteral("NULL"); }
// Doubles each single quote, so O'Hara becomes 'O''Hara'.
QString Text(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }
QString Num(qint64 n) { return QString::number(n); }

// Statements gathered into EXECUTE BLOCKs of a bounded size, each one
// transaction.
class TBlockWriter {
 public:
  // Keeps a reference only, so the server must outlive the writer.
  explicit TBlockWriter(platform::THostServer& server) : fServer(server) {}
  // Sends whatever is left when the writer goes out of scope, which is how the last statements of
  // AddDirectories and AddPersons reach the database.
  ~TBlockWriter() { Flush(); }
  void Add(const QString& statement) {
    fBody += statement + QStringLiteral(";\n");
    // The size is checked after appending, so a block can exceed 24000 characters by one
    // statement.
    if (fBody.size() > 24000) Flush();
  }
  void Flush() {
    // Skips the call when nothing is pending, so a flush just before destruction sends no empty
    // block.
    if (fBody.isEmpty()) return;
    fServer.ExecSQL(QStringLiteral("EXECUTE BLOCK AS BEGIN\n") + fBody + QStringLiteral("END"));
    fBody.clear();
  }

 private:
  platform::THostServer& fServer;
  QString fBody;
};

int LeafDivision(std::mt19937& rng) {
  // Consumes three draws from the caller's generator, which shifts every later pick for that
  // person.
  const int top = int(rng() % kTop), middle = int(rng() % kMiddle), leaf = int(rng() % kLeaf);
  return 1000 + top * 100 + middle * 10 + leaf;
}

// The count of 12 must match pick(12) in AddPersons. The same holds for the 8 first names and the
// 5 middle names below.
const char* const kLastNames[] = {"Иванов", "Петров", "Сидоров", "Козлов", "Новиков", "Морозов", "Волков", "Соколов",
                                  "Лебедев", "Зайцев", "Павлов", "Семенов"};
const char* const kFirstNames[] = {"Иван", "Петр", "Сергей", "Андрей", "Алексей", "Дмитрий", "Николай", "Олег"};
const char* const kMiddleNames[] = {"Иванович", "Петрович", "Сергеевич", "Андреевич", "Олегович"};

}  // namespace

void AddDirectories(platform::THostServer& server) {
  TBlockWriter w(server);
  // A null value is written as NULL; any other value as quoted text.
  const auto dir = [&](int id, int kind, const QString& sense, const QString& value) {
    w.Add(QStringLiteral("INSERT INTO OK_DIRECTORY (ID, ID_DIRECTORY, SENSE, ADVANCED_VALUE1) VALUES (%1, %2, %3, %4)")
              .arg(Num(id), Num(kind), Text(sense), value.isNull() ? QStringLiteral("NULL") : Text(value)));
  };
  dir(501, 5, QStringLiteral("Беларусь"), QString());
  dir(2201, 22, QStringLiteral("Основное место работы"), QString());
  dir(2202, 22, QStringLiteral("Внутреннее совместительство"), QString());
  dir(2203, 22, QStringLiteral("Внешнее совместительство"), QString());
  // Grades 3001 to 3004, with values 3 to 6 as text.
  for (int c = 0; c < 4; ++c) dir(3001 + c, 30, QStringLiteral("%1 разряд").arg(c + 3), Num(c + 3));
  for (int c = 0; c < 3; ++c) dir(3101 + c, 31, QStringLiteral("Категория %1").arg(c + 1), Num(c + 1));
  for (int c = 0; c < 3; ++c) dir(4001 + c, 40, QStringLiteral("Основание %1").arg(c + 1), QStringLiteral("1.3%1.1").arg(c));
  // Both %1 markers take the same k, so row 2 is named 'Категория 2'.
  for (int k = 1; k <= 3; ++k) w.Add(QStringLiteral("INSERT INTO COM_KATEGORIES (ID, NAME) VALUES (%1, 'Категория %1')").arg(k));
  const char* const operations[] = {"Прием на работу", "Перевод", "Временный перевод", "Перемещение", "Увольнение"};
  // Operations 1 to 5 each get a document type with the same id that points back to the operation.
  for (int o = 0; o < 5; ++o) {
    w.Add(QStringLiteral("INSERT INTO OK_OPERATION (ID, NAME, IS_APPLY) VALUES (%1, %2, 1)").arg(Num(o + 1), Text(QString::fromUtf8(operations[o]))));
    w.Add(QStringLiteral("INSERT INTO OK_DOCUMENT_TIPS (ID, NAME, ID_OPERATION) VALUES (%1, %2, %1)").arg(Num(o + 1), Text(QStringLiteral("Приказ %1").arg(o + 1))));
  }
  // Divisions: the enterprise, then three levels.
  w.Add(QStringLiteral("INSERT INTO COM_DIVISIONS (ID, ID_PARENT, NAME, FULL_DIVISION_NAME) VALUES (-1, NULL, 'ЗАВОД', 'ЗАВОД')"));
  // Top divisions get ids 10 to 17, middle ones 100 + t·10 + m. FULL_DIVISION_NAME holds the
  // backslash-joined path from the enterprise.
  for (int t = 0; t < kTop; ++t) {
    const QString top = QStringLiteral("ЦЕХ %1").arg(t + 1);
    w.Add(QStringLiteral("INSERT INTO COM_DIVISIONS (ID, ID_PARENT, NAME, FULL_DIVISION_NAME, ALT_NAME) VALUES (%1, -1, %2, %3, %2)")
              .arg(Num(10 + t), Text(top), Text(QStringLiteral("ЗАВОД\\") + top)));
    for (int m = 0; m < kMiddle; ++m) {
      const QString middle = QStringLiteral("УЧАСТОК %1").arg(m + 1);
      w.Add(QStringLiteral("INSERT INTO COM_DIVISIONS (ID, ID_PARENT, NAME, FULL_DIVISION_NAME) VALUES (%1, %2, %3, %4)")
                .arg(Num(100 + t * 10 + m), Num(10 + t), Text(middle), Text(QStringLiteral("ЗАВОД\\") + top + QLatin1Char('\\') + middle)));
      for (int l = 0; l < kLeaf; ++l) {
        const QString leaf = QStringLiteral("БРИГАДА %1").arg(l + 1);
        w.Add(QStringLiteral("INSERT INTO COM_DIVISIONS (ID, ID_PARENT, NAME, FULL_DIVISION_NAME) VALUES (%1, %2, %3, %4)")
                  .arg(Num(1000 + t * 100 + m * 10 + l), Num(100 + t * 10 + m), Text(leaf),
                       Text(QStringLiteral("ЗАВОД\\") + top + QLatin1Char('\\') + middle + QLatin1Char('\\') + leaf)));
      }
    }
  }
  // Posts with codes of 7 to 16 characters, and the classifier on their
  // first eleven.
  for (int p = 0; p < kPosts; ++p) {
    // Multiplication and modulo bind before the addition, so p = 1 gives 2000 + 17 = 2017 and base
    // "2017-001".
    const QString base = QStringLiteral("%1-%2").arg(2000 + p * 17 % 7000, 4, 10, QLatin1Char('0')).arg(p % 1000, 3, 10, QLatin1Char('0'));
    QString code;
    switch (p % 4) {
      case 0: code = base.left(4) + base.mid(5, 3); break;                        // 7: "2411006"
      case 1: code = base; break;                                                // 8: "2411-006"
      case 2: code = base + QStringLiteral("-01"); break;                        // 11
      default: code = base + QStringLiteral("-01-1-00"); break;                  // 16
    }
    w.Add(QStringLiteral("INSERT INTO COM_POST (ID, CODE, NAME, ID_KATEGORIES) VALUES (%1, %2, %3, %4)")
              .arg(Num(100 + p), Text(code), Text(QStringLiteral("Должность %1").arg(p + 1)), Num(1 + p % 3)));
    // Only the 11- and 16-character codes, where p % 4 is 2 or 3, get a classifier row. That is
    // half the posts, keyed by the same id as the post.
    if (code.size() >= 11)
      w.Add(QStringLiteral("INSERT INTO OK_GLOBAL_POST (ID, FULL_CODE, NAME) VALUES (%1, %2, %3)")
                .arg(Num(100 + p), Text(code.left(11)), Text(QStringLiteral("Профессия %1").arg(p + 1))));
  }
}

// Writes persons first to last − 1 and returns the number of cards written, one or two per person.
int AddPersons(platform::THostServer& server, int first, int last) {
  TBlockWriter w(server);
  // Quarter q starts in month 3q − 2, so quarter 2 runs from 1 April to 30 June.
  const QDate qStart(kYear, 3 * kQuarter - 2, 1), qEnd = qStart.addMonths(3).addDays(-1);
  int cards = 0;
  qint64 assignmentId = 0;
  for (int person = first; person < last; ++person) {
    // Seeding from the index alone is what makes a person's rows independent of the range passed
    // in. Reordering or adding pick calls changes all later data for that person.
    std::mt19937 rng(uint32_t(person) * 2654435761u + 17u);
    const auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    // Person 123 gets 3000123A012PB3, from 3000000 + 123, 123 / 10 padded to three digits, and 123
    // % 10.
    const QString number = QStringLiteral("%1A%2PB%3").arg(3000000 + person % 999999, 7, 10, QLatin1Char('0'))
                               .arg(person / 10, 3, 10, QLatin1Char('0')).arg(person % 10);
    const QString last = QString::fromUtf8(kLastNames[pick(12)]);
    const QString firstName = QString::fromUtf8(kFirstNames[pick(8)]);
    const QString middle = QString::fromUtf8(kMiddleNames[pick(5)]);
    // What happens to the person in the quarter.
    const int story = pick(100);
    // An offset from 0 to the quarter's last day.
    const int dayInQuarter = pick(int(qStart.daysTo(qEnd)) + 1);
    // Days stop at 28 so that the date is valid in every month.
    QDate workFrom = QDate(2010 + pick(14), 1 + pick(12), 1 + pick(28)), workTo;
    if (story < 22) workFrom = story < 4 ? qStart : qStart.addDays(dayInQuarter);                 // hired
    else if (story < 36) workTo = qStart.addDays(dayInQuarter);                                   // dismissed
    else if (story < 40) { workFrom = qStart.addDays(pick(30)); workTo = workFrom.addDays(10 + pick(40)); }
    const int mainCard = MainCard(person);
    // An invalid mainOf marks a main card (ID_MAIN_CARD NULL). The release order number and reason
    // are set only when the card has an end date.
    const auto addCard = [&](int card, const QVariant& mainOf, const QDate& from, const QDate& to) {
      w.Add(QStringLiteral("INSERT INTO OK_PERSONAL (ID, ID_MAIN_CARD, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, SECOND_NAME, "
                           "SEX, ID_CITIZEN, BORN_DATA, HOMEPHONE, MOBILE_PHONE, WORKPHONE, ADDRESS_INDEX, ADDRESS_CITY, "
                           "ADDRESS_STREET, ADDRESS_HOUSE, WORK_FROM, WORK_TO, RECEPT_ORDER_DATA, RECEPT_ORDER_NUMER, "
                           "RELEASE_ORDER_DATA, RELEASE_ORDER_NUMER, ID_RELEASE_REASON) VALUES (%1, %2, %3, %4, %5, %6, "
                           "'М', 501, %7, '(017) 123-45-67', '+375 29 111-22-33', '2-34-56', '220004', 'Минск', 'ул. Победителей', "
                           "'10', %8, %9, %8, %10, %9, %11, %12)")
                .arg(Num(card), mainOf.isValid() ? Num(mainOf.toInt()) : QStringLiteral("NULL"), Text(number), Text(last),
                     Text(firstName), Text(middle), Date(QDate(1960 + pick(40), 1 + pick(12), 1 + pick(28))), Date(from),
                     Date(to))
                .arg(Text(QStringLiteral("%1-к").arg(card)), to.isValid() ? Text(QStringLiteral("%1-у").arg(card)) : QStringLiteral("NULL"),
                     to.isValid() ? Num(4001 + pick(3)) : QStringLiteral("NULL")));
      // Contract ids are card·4 + 1. About one contract in three ends three years after it starts;
      // the rest are open.
      w.Add(QStringLiteral("INSERT INTO OK_CONTRACTS (ID, ID_PERSON, CONTRACT_TYPE, CONTRACT_DATA_BEGIN, CONTRACT_DATA_END) "
                           "VALUES (%1, %2, %3, %4, %5)")
                .arg(Num(qint64(card) * 4 + 1), Num(card), Num(1 + pick(3)), Date(from),
                     pick(3) == 0 ? Date(from.addYears(3)) : QStringLiteral("NULL")));
      ++cards;
    };
    const auto addAssignments = [&](int card, const QDate& from, const QDate& to, int workKind) {
      // 1 to 4 assignments one after another; a transfer in the quarter, or
      // on its first day, for the persons whose story is a transfer.
      const int count = 1 + pick(4);
      QVector<QDate> starts{from};
      for (int k = 1; k < count; ++k) {
        QDate next;
        // Only the final extra assignment of a transfer story is forced into the quarter.
        if (k == count - 1 && story >= 40 && story < 75)
          next = story < 48 ? qStart : qStart.addDays(1 + pick(85));  // transfer on the first day or inside
        else
          next = starts.last().addDays(30 + pick(700));
        // Stops early at a start not after the previous one, on or after the card's end, or past
        // the quarter. This keeps at least one assignment and the starts in increasing order.
        if (next <= starts.last() || (to.isValid() && next >= to) || next > qEnd) break;
        starts.append(next);
      }
      int division = LeafDivision(rng), post = 100 + pick(kPosts);
      for (int k = 0; k < starts.size(); ++k) {
        const bool lastOne = k == starts.size() - 1;
        // The last assignment ends with the card, open if the card is. Earlier ones end the day
        // before the next start.
        const QDate end = lastOne ? to : starts[k + 1].addDays(-1);
        if (k > 0 && pick(2) == 0) division = LeafDivision(rng);
        if (k > 0) post = 100 + pick(kPosts);
        const int document = k == 0 ? 1 : 2 + pick(3);
        // Ids are card·8 + k with k below 4, so they are unique per card. One assignment in forty
        // is left out of the DPU, and only the last one is current.
        w.Add(QStringLiteral("INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, ID_WORK_KIND, "
                             "ID_CLASS, CLASS, DATA_ASSIGNMENT, DATA_ASSIGNMENT_TO, DOCUMENT_DATA, DOCUMENT_NUMER, "
                             "INCLUDE_TO_DPU, IS_CURRENT) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14)")
                  .arg(Num(qint64(card) * 8 + k), Num(card), Num(post), Num(division), Num(document), Num(workKind),
                       Num(3001 + pick(4)), Text(Num(3 + pick(4))), Date(starts[k]))
                  .arg(Date(end), Date(starts[k].addDays(-1)), Text(QStringLiteral("%1/%2").arg(card).arg(k)),
                       pick(40) == 0 ? QStringLiteral("0") : QStringLiteral("1"), lastOne ? QStringLiteral("1") : QStringLiteral("0")));
        ++assignmentId;
      }
    };
    addCard(mainCard, QVariant(), workFrom, workTo);
    // One main card in thirty is external work (2203); the rest are the main place (2201).
    addAssignments(mainCard, workFrom, workTo, pick(30) == 0 ? 2203 : 2201);
    if (HasSecondCard(person)) {
      // The second card starts within the quarter's first 60 days. Half of these end 20 to 49 days
      // later; the others stay open.
      const QDate from = qStart.addDays(pick(60)), to = pick(2) ? from.addDays(20 + pick(30)) : QDate();
      addCard(SecondCard(person), mainCard, from, to);
      addAssignments(SecondCard(person), from, to, 2202);
    }
    // Qualifications: in the quarter for one person in four, earlier for some.
    if ((story >= 75 && story < 88) || pick(6) == 0) {
      // Qualification stories fall within 80 days of the quarter's start; other qualified persons
      // fall 200 to 499 days before it.
      const QDate on = story >= 75 && story < 88 ? qStart.addDays(pick(80)) : qStart.addDays(-200 - pick(300));
      w.Add(QStringLiteral("INSERT INTO OK_QUALIFICATION_ASSIGNMENT (ID, ID_PERSON, DATE_QUALIFICATION_ASSIGN, "
                           "ID_QUALIFICATION, CLASS, DOCUMENT_NUMER, DOCUMENT_DATA) VALUES (%1, %2, %3, %4, %5, %6, %3)")
                .arg(Num(20000000 + qint64(person)), Num(mainCard), Date(on), Num(3101 + pick(3)), Text(Num(3 + pick(4))),
                     Text(QStringLiteral("К-%1").arg(person))));
    }
  }
  return cards;
}

// Main card, then any second card, person by person: the same ids AddPersons writes for persons 0
// to persons − 1.
QVariantList CardIds(int persons) {
  QVariantList ids;
  for (int person = 0; person < persons; ++person) {
    ids << MainCard(person);
    if (HasSecondCard(person)) ids << SecondCard(person);
  }
  return ids;
}

}  // namespace benchdata

#pragma once
// A small host database for the ПУ-2 text tests: reporting quarter 2 of 2021
// (01.04.2021 - 30.06.2021).
//
// Catalog: the enterprise (-1), division 12 under it, division 40 under 12,
// division 50 under the enterprise; post 100 (worker category 1, an
// 11-character code known to the classifier), post 101 (category 2, a
// 7-character code); work kinds 220 main place, 221 internal, 222 external;
// operations 1 hire (document kind 500), 2 transfer (501), 3 dismissal (502).
//
// Persons (personal number, card):
//   A1 1001  hired 15.04.2021, post 100 in division 12, no work kind; a
//            qualification on 01.06.2021 (class 5, category entry 310)
//   A2 1002  dismissed 20.05.2021, post 101 in division 40, main place
//   A3 1003  transferred: post 100 in division 12 until 09.05.2021, post 101
//            in division 50 from 10.05.2021 by a transfer order; a
//            fixed-term contract with an end from 01.05.2021
//   A4 1004  transferred: post 100 in division 12 until 31.03.2021 (the last
//            day of the previous quarter), post 101 in division 12 from
//            01.04.2021 by a transfer order
//   A5 1005  nothing in the period
//   A6 1006  post 100 in division 50 from 01.08.2019 to 31.12.2020, then post
//            101 in division 50 from 01.01.2021 (only the 2019 window sees it)
//   A7 1007, 1008  two cards hired in the period under two surnames

#include <QString>
#include <QStringList>

namespace pu2test {

inline QStringList HostCatalog() {
  return {
      "INSERT INTO COM_DIVISIONS (ID, ID_PARENT, NAME, FULL_DIVISION_NAME, ALT_NAME) VALUES (-1, NULL, 'Завод', 'Завод', 'Завод alt')",
      "INSERT INTO COM_DIVISIONS (ID, ID_PARENT, NAME, FULL_DIVISION_NAME, ALT_NAME) VALUES (12, -1, 'Цех 12', 'Завод\\Цех 12', 'Ц12 alt')",
      "INSERT INTO COM_DIVISIONS (ID, ID_PARENT, NAME, FULL_DIVISION_NAME, ALT_NAME) VALUES (40, 12, 'Участок 40', 'Завод\\Цех 12\\Участок 40', 'У40 alt')",
      "INSERT INTO COM_DIVISIONS (ID, ID_PARENT, NAME, FULL_DIVISION_NAME, ALT_NAME) VALUES (50, -1, 'Отдел 50', 'Завод\\Отдел 50', 'О50 alt')",
      "INSERT INTO COM_KATEGORIES (ID, NAME) VALUES (1, 'Рабочие')",
      "INSERT INTO COM_KATEGORIES (ID, NAME) VALUES (2, 'Служащие')",
      "INSERT INTO COM_POST (ID, CODE, NAME, ID_KATEGORIES) VALUES (100, '12345678901', 'Токарь', 1)",
      "INSERT INTO COM_POST (ID, CODE, NAME, ID_KATEGORIES) VALUES (101, '2345678', 'Инженер', 2)",
      "INSERT INTO OK_GLOBAL_POST (ID, FULL_CODE, NAME) VALUES (1, '12345678901', 'Токарь по классификатору')",
      "INSERT INTO OK_DIRECTORY (ID, ID_DIRECTORY, SENSE, ADVANCED_VALUE1) VALUES (220, 22, 'Основное', NULL)",
      "INSERT INTO OK_DIRECTORY (ID, ID_DIRECTORY, SENSE, ADVANCED_VALUE1) VALUES (221, 22, 'Внутреннее', NULL)",
      "INSERT INTO OK_DIRECTORY (ID, ID_DIRECTORY, SENSE, ADVANCED_VALUE1) VALUES (222, 22, 'Внешнее', NULL)",
      "INSERT INTO OK_DIRECTORY (ID, ID_DIRECTORY, SENSE, ADVANCED_VALUE1) VALUES (300, 30, '3 разряд', '3')",
      "INSERT INTO OK_DIRECTORY (ID, ID_DIRECTORY, SENSE, ADVANCED_VALUE1) VALUES (310, 31, 'Вторая', '2к')",
      "INSERT INTO OK_DIRECTORY (ID, ID_DIRECTORY, SENSE, ADVANCED_VALUE1) VALUES (400, 40, 'По соглашению', '1.2.3')",
      "INSERT INTO OK_OPERATION (ID, NAME) VALUES (1, 'Прием')",
      "INSERT INTO OK_OPERATION (ID, NAME) VALUES (2, 'Перевод')",
      "INSERT INTO OK_OPERATION (ID, NAME) VALUES (3, 'Увольнение')",
      "INSERT INTO OK_DOCUMENT_TIPS (ID, NAME, ID_OPERATION) VALUES (500, 'Приказ о приеме', 1)",
      "INSERT INTO OK_DOCUMENT_TIPS (ID, NAME, ID_OPERATION) VALUES (501, 'Приказ о переводе', 2)",
      "INSERT INTO OK_DOCUMENT_TIPS (ID, NAME, ID_OPERATION) VALUES (502, 'Приказ об увольнении', 3)",
  };
}

inline QStringList HostPersons() {
  return {
      // A1: hired in the period.
      "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, SECOND_NAME, WORK_FROM, RECEPT_ORDER_DATA, RECEPT_ORDER_NUMER) "
      "VALUES (1001, ' A1 ', 'Иванов', 'Иван', 'Иванович', '2021-04-15', '2021-04-14', '10-к')",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, ID_WORK_KIND, ID_CLASS, CLASS, DATA_ASSIGNMENT, IS_CURRENT) "
      "VALUES (2001, 1001, 100, 12, 500, NULL, 300, '3', '2021-04-15', 1)",
      "INSERT INTO OK_QUALIFICATION_ASSIGNMENT (ID, ID_PERSON, DATE_QUALIFICATION_ASSIGN, ID_QUALIFICATION, CLASS, DOCUMENT_NUMER, DOCUMENT_DATA) "
      "VALUES (3001, 1001, '2021-06-01', 310, '5', '77', '2021-05-31')",
      // A2: dismissed in the period.
      "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, WORK_FROM, WORK_TO, RELEASE_ORDER_DATA, RELEASE_ORDER_NUMER, ID_RELEASE_REASON) "
      "VALUES (1002, 'A2', 'Петров', 'Петр', '2015-01-01', '2021-05-20', '2021-05-19', '20-у', 400)",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, ID_WORK_KIND, DATA_ASSIGNMENT, DATA_ASSIGNMENT_TO, IS_CURRENT) "
      "VALUES (2002, 1002, 101, 40, 502, 220, '2015-01-01', '2021-05-20', 1)",
      // A3: transferred within the period.
      "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, WORK_FROM) VALUES (1003, 'A3', 'Сидоров', 'Сидор', '2010-01-01')",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, ID_WORK_KIND, DATA_ASSIGNMENT, DATA_ASSIGNMENT_TO, IS_CURRENT) "
      "VALUES (2003, 1003, 100, 12, 500, 220, '2010-01-01', '2021-05-09', 0)",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, ID_WORK_KIND, DATA_ASSIGNMENT, DOCUMENT_DATA, DOCUMENT_NUMER, IS_CURRENT) "
      "VALUES (2004, 1003, 101, 50, 501, 221, '2021-05-10', '2021-05-07', '30-п', 1)",
      "INSERT INTO OK_CONTRACTS (ID, ID_PERSON, CONTRACT_TYPE, CONTRACT_DATA_BEGIN, CONTRACT_DATA_END) "
      "VALUES (4001, 1003, 2, '2021-05-01', '2022-05-01')",
      // A4: the previous assignment ended on 31.03.2021.
      "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, WORK_FROM) VALUES (1004, 'A4', 'Кузнецов', 'Кузьма', '2012-01-01')",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, ID_WORK_KIND, DATA_ASSIGNMENT, DATA_ASSIGNMENT_TO, IS_CURRENT) "
      "VALUES (2005, 1004, 100, 12, 500, 220, '2012-01-01', '2021-03-31', 0)",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, ID_WORK_KIND, DATA_ASSIGNMENT, DOCUMENT_DATA, DOCUMENT_NUMER, IS_CURRENT) "
      "VALUES (2006, 1004, 101, 12, 501, 222, '2021-04-01', '2021-03-30', '31-п', 1)",
      // A5: nothing in the period.
      "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, WORK_FROM) VALUES (1005, 'A5', 'Смирнов', 'Семен', '2000-01-01')",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, DATA_ASSIGNMENT, IS_CURRENT) "
      "VALUES (2010, 1005, 100, 12, 500, '2000-01-01', 1)",
      // A6: seen through the 2019 window only.
      "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, WORK_FROM) VALUES (1006, 'A6', 'Орлов', 'Олег', '2018-01-01')",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, DATA_ASSIGNMENT, DATA_ASSIGNMENT_TO, IS_CURRENT) "
      "VALUES (2007, 1006, 100, 50, 500, '2019-08-01', '2020-12-31', 0)",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, DATA_ASSIGNMENT, IS_CURRENT) "
      "VALUES (2008, 1006, 101, 50, 501, '2021-01-01', 1)",
      // A7: two cards, two surnames, one personal number.
      "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, WORK_FROM) VALUES (1007, 'A7', 'Белова', 'Вера', '2021-04-05')",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, DATA_ASSIGNMENT, IS_CURRENT) "
      "VALUES (2011, 1007, 100, 50, 500, '2021-04-05', 1)",
      "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, WORK_FROM) VALUES (1008, 'A7', 'Белов', 'Вера', '2021-04-06')",
      "INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, ID_POST, ID_DIVISION, ID_DOCUMENT, DATA_ASSIGNMENT, IS_CURRENT) "
      "VALUES (2012, 1008, 101, 50, 500, '2021-04-06', 1)",
  };
}

}  // namespace pu2test

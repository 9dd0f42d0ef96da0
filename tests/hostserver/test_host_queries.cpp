// The host SELECT texts of the export (person lists, hire and dismissal
// rows, positions, qualifications, the dialog's lists) run on the demo host
// database: the schema has every table, column and function they read, and
// the demo data give the rows the export relies on.

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "tests/support/HostDbFixture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QMap>

using platform::TDataPacket;
using testsupport::PacketValue;
using testsupport::THostDbFixture;

namespace {

// Placeholders filled as the generator does: dates quoted, the rest bare.
struct TOptions {
  QString from = QStringLiteral("01.04.2025"), to = QStringLiteral("30.06.2025");
  QString assignmentFrom = QStringLiteral("01.04.2025"), assignmentTo = QStringLiteral("31.03.2025");
  QString generalPlace = QStringLiteral("2201"), externalWorker = QStringLiteral("2203"),
          internalWorker = QStringLiteral("2202"), workers = QStringLiteral("1"),
          operations = QStringLiteral("-9876543");
  int positionOutput = 1, divisionOutput = 3, hire = 1, dismiss = 1, movement = 1;
};

QString Fill(QString sql, const TOptions& o) {
  const QList<QPair<QString, QString>> values = {
      {":FROM", "'" + o.from + "'"},
      {":TO", "'" + o.to + "'"},
      {":ASSIGNMENT_FROM", "'" + o.assignmentFrom + "'"},
      {":ASSIGNMENT_TO", "'" + o.assignmentTo + "'"},
      {":GENERAL_PLACE", o.generalPlace},
      {":EXTERNAL_WORKER", o.externalWorker},
      {":INTRERNAL_WORKER", o.internalWorker},
      {":WORKERS_IDS", o.workers},
      {":OPERATIONS", o.operations},
      {":POSITION_OUTPUT", QString::number(o.positionOutput)},
      {":DIVISION_OUTPUT", QString::number(o.divisionOutput)},
      {":INCLUDE_HIRE", QString::number(o.hire)},
      {":INCLUDE_DISMISS", QString::number(o.dismiss)},
      {":INCLUDE_MOVEMENT", QString::number(o.movement)},
  };
  for (const auto& [name, value] : values) sql.replace(name, value, Qt::CaseInsensitive);
  return sql;
}

const char* const kPhone =
    "CASE WHEN (%1 NOT LIKE '%[A-Я!@#$]%') THEN %2 ELSE '' END";

QString Phone(const QString& column, bool removeNo) {
  QString cleaned = QStringLiteral("STRINGREPLACE(TRIM(%1), ' ', '')").arg(column);
  if (removeNo) cleaned = QStringLiteral("STRINGREPLACE(%1, 'НЕТ', '')").arg(cleaned);
  return QString::fromUtf8(kPhone).arg(column, cleaned);
}

const QString kIdNumber = QStringLiteral(
    "CASE WHEN (TRIM(P.INSURANCE_NUMER) = '') OR (P.INSURANCE_NUMER IS NULL) THEN TRIM(P.PERSONAL_NUMER) "
    "ELSE TRIM(P.INSURANCE_NUMER) END");

QString DateText(const QString& column) {
  return QStringLiteral("STRINGREPLACE(DATETOSTR(%1), '.', '/')").arg(column);
}

QString BornPlace() {
  return QStringLiteral(
      "UPPER(TRIM(COALESCE(P.BORN_CITY, ''))) AS born_city, UPPER(TRIM(COALESCE(P.BORN_AREA, ''))) AS born_district, "
      "UPPER(TRIM(COALESCE(P.BORN_REGION, ''))) AS born_region, "
      "UPPER(TRIM(COALESCE(P.BORN_COUNTRY, ''))) AS born_country, ");
}

const QString kAddress = QStringLiteral(
    "UPPER(CASE WHEN (P.ADDRESS_CITY IS NULL) OR (TRIM(P.ADDRESS_CITY) = '') THEN '' ELSE TRIM(P.ADDRESS_CITY) || ' ОБЛ., ' END || "
    "CASE WHEN (P.ADDRESS_AREA IS NULL) THEN '' ELSE P.ADDRESS_AREA || ' Р-Н, ' END || "
    "CASE WHEN (P.ADDRESS_CITY IS NULL) THEN '' ELSE P.ADDRESS_CITY || ', ' END || "
    "CASE WHEN (P.ADDRESS_STREET IS NULL) THEN '' ELSE P.ADDRESS_STREET || ',' END || "
    "CASE WHEN (P.ADDRESS_HOUSE IS NULL) THEN '' ELSE 'Д.' || P.ADDRESS_HOUSE END || "
    "CASE WHEN (P.ADDRESS_BUILDING IS NULL) THEN '' ELSE 'К.' || P.ADDRESS_BUILDING END || "
    "CASE WHEN (P.ADDRESS_FLAT IS NULL) THEN '' ELSE 'КВ.' || P.ADDRESS_FLAT END)");

QString Pu1Register() {
  return QStringLiteral("SELECT P.ID, 'Регистрация' AS  type, UPPER(TRIM(P.LAST_NAME)) AS last_name, "
                        "UPPER(TRIM(P.FIRST_NAME)) AS first_name, UPPER(TRIM(P.SECOND_NAME)) AS middle_name, "
                        "RTRIM(P.SEX) AS sex, DC.CODE AS citizenship, ") +
         DateText("P.BORN_DATA") + " AS birthday, " + BornPlace() +
         "UPPER(TRIM(COALESCE(P.DOCUMENT_NUMER, ''))) AS document_number, "
         "COALESCE(P.DOCUMENT_SERIAL, '') AS document_serial, " +
         DateText("P.DOCUMENT_DATA") + " AS document_issue_date, UPPER(TRIM(P.DOCUMENT_ISSUE)) AS document_authority, " +
         kIdNumber + " AS document_id_number, " + Phone("HOMEPHONE", true) + " AS home_phone, " +
         Phone("MOBILE_PHONE", true) + " AS mobile_phone, " + Phone("WORKPHONE", false) +
         " AS work_phone, UPPER(COALESCE(P.ADDRESS_INDEX, '')) AS zip_code, " + kAddress + " AS address, P.ID "
         "FROM OK_PERSONAL P LEFT JOIN OK_DIRECTORY DC ON P.ID_CITIZEN = DC.ID";
}

QString Pu1Change() {
  return QStringLiteral("SELECT P.ID, 'Изменение анкетных данных' AS  type, UPPER(TRIM(P.LAST_NAME)) AS last_name, "
                        "UPPER(TRIM(P.FIRST_NAME)) AS insurance_first_name, "
                        "UPPER(TRIM(P.SECOND_NAME)) AS insurance_middle_name, ") +
         DateText("P.BORN_DATA") + " AS insurance_issue_date, RTRIM(P.SEX) AS sex, " +
         "COALESCE(P.DOCUMENT_SERIAL, '') AS document_serial, "
         "UPPER(TRIM(COALESCE(P.DOCUMENT_NUMER, ''))) AS document_number, " +
         DateText("P.DOCUMENT_DATA") + " AS document_issue_date, "
         "UPPER(TRIM(COALESCE(P.DOCUMENT_ISSUE, ''))) AS document_authority, " +
         kIdNumber + " AS insurance_number, " + kIdNumber + " AS document_id_number, " +
         "CASE WHEN PREV_LAST_NAME IS NULL THEN UPPER(TRIM(P.LAST_NAME)) ELSE UPPER(TRIM(P.PREV_LAST_NAME)) END "
         "AS insurance_last_name, UPPER(TRIM(P.FIRST_NAME)) AS first_name, UPPER(TRIM(P.SECOND_NAME)) AS middle_name, " +
         BornPlace() + "UPPER(COALESCE(P.ADDRESS_INDEX, '')) AS zip_code, DC.CODE AS citizenship, " +
         Phone("HOMEPHONE", false) + " AS home_phone, " + Phone("MOBILE_PHONE", true) + " AS mobile_phone, " +
         Phone("WORKPHONE", false) + " AS work_phone, " + DateText("P.BORN_DATA") + " AS birthday, P.ID " +
         "FROM OK_PERSONAL P LEFT JOIN OK_DIRECTORY DC ON P.ID_CITIZEN = DC.ID";
}

QString Pu1Restore() {
  return QStringLiteral("SELECT P.ID, 'Восстановление свидетельства' AS  type, ") + kIdNumber +
         " AS insurance_number, UPPER(TRIM(P.LAST_NAME)) AS insurance_last_name, "
         "UPPER(TRIM(P.FIRST_NAME)) AS insurance_first_name, UPPER(TRIM(P.SECOND_NAME)) AS insurance_middle_name, " +
         DateText("P.BORN_DATA") + " AS insurance_issue_date, P.ID FROM OK_PERSONAL P";
}

QString Pu1Where(const QString& ids) { return QStringLiteral(" WHERE P.ID IN (%1) AND WORK_TO IS NULL ").arg(ids); }

const char* const kMain =
    "select distinct TRIM(P.PERSONAL_NUMER) AS ID, UPPER(P.LAST_NAME) AS last_name, "
    "UPPER(P.FIRST_NAME) AS first_name, UPPER(P.SECOND_NAME) AS middle_name, "
    "TRIM(P.PERSONAL_NUMER) AS insurance_number "
    "FROM OK_PERSONAL P LEFT JOIN OK_ASSIGNMENT ASSIGNMENT ON P.ID = ASSIGNMENT.ID_PERSON "
    "LEFT JOIN OK_DOCUMENT_TIPS DI ON DI.ID = ASSIGNMENT.ID_DOCUMENT "
    "LEFT JOIN OK_QUALIFICATION_ASSIGNMENT QA ON QA.ID_PERSON = P.ID "
    "WHERE (DI.ID_OPERATION NOT IN (:OPERATIONS) OR (DI.ID_OPERATION IS NULL)) "
    "AND ((ASSIGNMENT.DATA_ASSIGNMENT BETWEEN :FROM AND :TO) OR (ASSIGNMENT.DATA_ASSIGNMENT_TO BETWEEN :FROM AND :TO) "
    "OR (P.WORK_FROM BETWEEN :FROM AND :TO) OR (P.WORK_TO BETWEEN :FROM AND :TO) "
    "OR (QA.DATE_QUALIFICATION_ASSIGN BETWEEN :FROM AND :TO)) "
    "AND (P.PERSONAL_NUMER IS NOT NULL) AND TRIM(P.PERSONAL_NUMER) <> ''";

const char* const kHireDismiss =
    "select DISTINCT COALESCE(P.ID_MAIN_CARD, P.ID) AS P_ID, TRIM(P.PERSONAL_NUMER) AS insurance_number, "
    "TRIM(P.PERSONAL_NUMER) AS ID, "
    "IIF((TT.dismiss_date > :TO) OR (TT.dismiss_date IS NULL), NULL, STRINGREPLACE(DATETOSTR(TT.dismiss_date), '.', '/')) AS dismiss_date, "
    "IIF((TT.dismiss_date > :TO) OR (TT.dismiss_date IS NULL), NULL, STRINGREPLACE(DATETOSTR(P.RELEASE_ORDER_DATA), '.', '/')) AS dismiss_order_date, "
    "IIF((TT.dismiss_date > :TO) OR (TT.dismiss_date IS NULL), NULL, P.RELEASE_ORDER_NUMER) AS dismiss_order_number, "
    "IIF((TT.dismiss_date > :TO) OR (TT.dismiss_date IS NULL), NULL, COALESCE(RR.ADVANCED_VALUE1, '0.0.0')) AS dismiss_grounds_code, "
    "IIF(TT.hire_emp_date IS NULL, NULL, STRINGREPLACE(DATETOSTR(TT.hire_emp_date), '.', '/')) AS hire_emp_date, "
    "IIF(TT.hire_emp_date IS NULL, NULL, STRINGREPLACE(DATETOSTR(P.RECEPT_ORDER_DATA), '.', '/')) AS hire_order_date, "
    "IIF(TT.hire_emp_date IS NULL, NULL, P.RECEPT_ORDER_NUMER) AS hire_order_number "
    "FROM (select COALESCE(P.ID_MAIN_CARD, P.ID) AS P_ID, P.PERSONAL_NUMER AS insurance_number, "
    "MAX(IIF(P.WORK_TO BETWEEN :FROM AND :TO, P.WORK_TO, NULL)) AS dismiss_date, "
    "MIN(IIF(P.WORK_FROM BETWEEN :FROM AND :TO, P.WORK_FROM, NULL)) AS hire_emp_date FROM OK_PERSONAL P "
    "WHERE (((P.WORK_FROM BETWEEN :FROM AND :TO) AND :INCLUDE_HIRE = 1) OR "
    "((P.WORK_TO BETWEEN :FROM AND :TO) AND :INCLUDE_DISMISS = 1)) "
    "GROUP BY PERSONAL_NUMER, COALESCE(P.ID_MAIN_CARD, P.ID)) AS TT "
    "JOIN OK_PERSONAL P ON P.PERSONAL_NUMER = TT.insurance_number AND ((P.WORK_FROM = TT.hire_emp_date) OR (P.WORK_TO = TT.dismiss_date)) "
    "LEFT JOIN OK_DIRECTORY RR ON RR.ID = P.ID_RELEASE_REASON "
    "JOIN OK_ASSIGNMENT A ON A.ID_PERSON = P.ID AND A.IS_CURRENT = 1 "
    "WHERE A.INCLUDE_TO_DPU = 1 AND P.PERSONAL_NUMER IS NOT NULL AND TRIM(P.PERSONAL_NUMER) <> '' "
    "AND A.ID_POST IS NOT NULL AND A.ID_DIVISION IS NOT NULL "
    "AND ((A.ID_WORK_KIND IN (:GENERAL_PLACE, :EXTERNAL_WORKER)) OR (A.ID_WORK_KIND IS NULL))";

const char* const kKindSelection =
    "((P.ID IN (SELECT ID FROM OK_PERSONAL P_H WHERE (P_H.WORK_FROM between :FROM AND :TO) and :INCLUDE_HIRE = 1)) "
    "OR (P.ID IN (SELECT ID FROM OK_PERSONAL P_D WHERE (P_D.WORK_TO between :FROM AND :TO) and :INCLUDE_DISMISS = 1)) "
    "OR (:INCLUDE_MOVEMENT = 1  AND P.ID NOT IN (SELECT ID FROM OK_PERSONAL P_H WHERE ((P_H.WORK_FROM  between :FROM AND :TO) "
    "or (P_H.WORK_TO between :FROM AND :TO)))))";

QString PositionIds() {
  return QStringLiteral(
             "select distinct P.ID AS ID_PERSON, TRIM(P.PERSONAL_NUMER) AS ID, "
             "IIF(STRLEN(PO.CODE) < 8, NULL, PO.CODE) AS position_code, ASSIGNMENT.ID_POST, ASSIGNMENT.ID_DIVISION "
             "FROM OK_PERSONAL P LEFT JOIN OK_ASSIGNMENT ASSIGNMENT ON P.ID = ASSIGNMENT.ID_PERSON "
             "LEFT JOIN COM_POST PO ON ASSIGNMENT.ID_POST = PO.ID "
             "LEFT JOIN ok_global_post GP ON GP.full_code = substring(po.code from 1 for 11) "
             "LEFT JOIN OK_QUALIFICATION_ASSIGNMENT QA ON QA.ID_PERSON = P.ID "
             "WHERE ASSIGNMENT.INCLUDE_TO_DPU = 1 AND  ASSIGNMENT.ID_POST IS NOT NULL AND ASSIGNMENT.ID_DIVISION IS NOT NULL "
             "AND ((ASSIGNMENT.DATA_ASSIGNMENT BETWEEN :FROM AND :TO) OR (ASSIGNMENT.DATA_ASSIGNMENT_TO BETWEEN :FROM AND :TO) "
             "or (QA.DATE_QUALIFICATION_ASSIGN between :FROM AND :TO)) AND ") +
         kKindSelection + " AND P.PERSONAL_NUMER IS NOT NULL AND TRIM(P.PERSONAL_NUMER) <> ''";
}

QString Position() {
  const QString contract = QStringLiteral(
      "'0' || coalesce( CAST((SELECT FIRST 1 CASE WHEN C.CONTRACT_TYPE = 2 AND C.CONTRACT_DATA_END IS NOT NULL THEN 3 "
      "ELSE CONTRACT_TYPE END FROM OK_CONTRACTS C WHERE C.ID_PERSON = P.ID AND C.CONTRACT_DATA_BEGIN <= ASSIGNMENT.DATA_ASSIGNMENT "
      "ORDER BY CONTRACT_DATA_BEGIN DESC) AS VARCHAR(1)), '4')");
  const QString guard = QStringLiteral(
      "iif(NOT ASSIGNMENT.DATA_ASSIGNMENT_TO BETWEEN :ASSIGNMENT_FROM AND :TO OR ASSIGNMENT.DATA_ASSIGNMENT_TO is null, null, ");
  return QStringLiteral(
             "select distinct P.ID AS ID_PERSON, TRIM(P.PERSONAL_NUMER) AS insurance_number, TRIM(P.PERSONAL_NUMER) AS ID, "
             "UPPER(P.LAST_NAME) AS last_name, UPPER(P.FIRST_NAME) AS first_name, UPPER(P.SECOND_NAME) AS middle_name, "
             "IIF(STRLEN(PO.CODE) < 8, NULL, PO.CODE) AS position_code, ASSIGNMENT.ID_POST AS ID_POST, "
             "ASSIGNMENT.ID_DIVISION AS ID_DIVISION, "
             "UPPER(COALESCE(IIF(:POSITION_OUTPUT = 1, GP.name, PO.name), '')) AS NAME_POSITION, "
             "UPPER(CASE :DIVISION_OUTPUT WHEN 1 THEN PARENT_DIV.NAME WHEN 2 THEN DIV.NAME WHEN 3 THEN DIV.FULL_DIVISION_NAME "
             "WHEN 4 THEN DIV.FULL_DIVISION_NAME WHEN 5 THEN DIV.ALT_NAME WHEN 6 THEN ENT.NAME END) AS SUBDIVISION_NAME, "
             "IIF(ASSIGNMENT.CLASS IS NULL OR (RTRIM(ASSIGNMENT.CLASS) = ''), '0' , ASSIGNMENT.CLASS) AS CLASS, "
             "IIF(ASSIGNMENT.DATA_ASSIGNMENT BETWEEN :ASSIGNMENT_FROM AND :TO, STRINGREPLACE(DATETOSTR(ASSIGNMENT.DATA_ASSIGNMENT), '.', '/'), NULL) AS hire_emp_date, "
             "IIF(ASSIGNMENT.DATA_ASSIGNMENT = p.WORK_FROM and ASSIGNMENT.DOCUMENT_DATA is null, STRINGREPLACE(DATETOSTR(P.RECEPT_ORDER_DATA), '.', '/'), "
             "IIF(ASSIGNMENT.DATA_ASSIGNMENT BETWEEN :ASSIGNMENT_FROM AND :TO, STRINGREPLACE(DATETOSTR(ASSIGNMENT.DOCUMENT_DATA), '.', '/'), NULL)) AS hire_order_date, "
             "IIF(ASSIGNMENT.DATA_ASSIGNMENT = p.WORK_FROM and ASSIGNMENT.DOCUMENT_NUMER is null, P.RECEPT_ORDER_NUMER, "
             "IIF(ASSIGNMENT.DATA_ASSIGNMENT BETWEEN :ASSIGNMENT_FROM AND :TO, ASSIGNMENT.DOCUMENT_NUMER, NULL)) AS hire_order_number, "
             "CASE WHEN (D.ADVANCED_VALUE1 IS NULL) OR (RTRIM(D.ADVANCED_VALUE1) = '')  THEN '0' ELSE D.ADVANCED_VALUE1 END AS ok_qualification, "
             "CASE WHEN PO.ID_KATEGORIES IN (:WORKERS_IDS) THEN '01' ELSE '02' END AS categories, "
             "IIF(ASSIGNMENT.DATA_ASSIGNMENT BETWEEN :ASSIGNMENT_FROM AND :TO, ") +
         contract + ", NULL) AS hire_part_time_job_code, " + guard +
         "STRINGREPLACE(DATETOSTR(ASSIGNMENT.DATA_ASSIGNMENT_TO), '.', '/')) AS DISMISS_DATE, " + guard +
         "iif(ASSIGNMENT.DATA_ASSIGNMENT_TO = p.WORK_TO, STRINGREPLACE(DATETOSTR(p.RELEASE_ORDER_DATA), '.', '/'),  "
         "STRINGREPLACE(DATETOSTR(PRIOR_ASS.DOCUMENT_DATA), '.', '/'))) AS dismiss_order_date, " +
         guard + "iif(ASSIGNMENT.DATA_ASSIGNMENT_TO = p.WORK_TO, p.RELEASE_ORDER_NUMER, PRIOR_ASS.DOCUMENT_NUMER)) AS dismiss_order_number, " +
         guard + "IIF(ASSIGNMENT.DATA_ASSIGNMENT_TO = p.WORK_TO, RR.ADVANCED_VALUE1 , NULL)) AS dismiss_grounds_code, " +
         "ASSIGNMENT.DATA_ASSIGNMENT AS DATA_ASSIGNMENT, ASSIGNMENT.DATA_ASSIGNMENT_TO AS DATA_ASSIGNMENT_TO, "
         "CASE WHEN ((ASSIGNMENT.ID_WORK_KIND IN (:GENERAL_PLACE)) OR (ASSIGNMENT.ID_WORK_KIND IS NULL) ) THEN 0 "
         "WHEN ASSIGNMENT.ID_WORK_KIND IN (:INTRERNAL_WORKER) THEN 2 WHEN ASSIGNMENT.ID_WORK_KIND IN (:EXTERNAL_WORKER) THEN 1 END "
         "AS employment_contract_code, ASSIGNMENT.ID AS ASSIGNMENT_ID, " +
         contract + " AS contract_type, DI.ID_OPERATION AS ID_OPERATION, CAST(1 AS INT) AS CURRENT_PERIOD " +
         "FROM OK_PERSONAL P LEFT JOIN OK_ASSIGNMENT ASSIGNMENT ON P.ID = ASSIGNMENT.ID_PERSON "
         "LEFT JOIN OK_ASSIGNMENT PRIOR_ASS ON PRIOR_ASS.ID_PERSON =  P.ID AND ASSIGNMENT.DATA_ASSIGNMENT_TO = ADDDAY(PRIOR_ASS.DATA_ASSIGNMENT, -1) "
         "LEFT JOIN COM_POST PO ON ASSIGNMENT.ID_POST = PO.ID "
         "LEFT JOIN COM_DIVISIONS DIV ON DIV.ID = ASSIGNMENT.id_division "
         "LEFT JOIN COM_DIVISIONS PARENT_DIV ON PARENT_DIV.ID = DIV.ID_PARENT "
         "LEFT JOIN COM_DIVISIONS ENT ON ENT.ID = -1 "
         "LEFT JOIN OK_DIRECTORY D ON ASSIGNMENT.ID_CLASS = D.ID "
         "LEFT JOIN OK_DOCUMENT_TIPS DI ON DI.ID = ASSIGNMENT.ID_DOCUMENT "
         "LEFT JOIN ok_global_post GP ON GP.full_code = substring(po.code from 1 for 11) "
         "LEFT JOIN OK_DIRECTORY RR ON RR.ID = P.ID_RELEASE_REASON "
         "LEFT JOIN OK_QUALIFICATION_ASSIGNMENT QA ON QA.ID_PERSON = P.ID "
         "WHERE ASSIGNMENT.INCLUDE_TO_DPU = 1 "
         "AND ((ASSIGNMENT.DATA_ASSIGNMENT BETWEEN :ASSIGNMENT_FROM AND :TO) OR (ASSIGNMENT.DATA_ASSIGNMENT_TO BETWEEN :ASSIGNMENT_TO AND :TO) "
         "OR (QA.DATE_QUALIFICATION_ASSIGN BETWEEN :FROM AND :TO AND QA.DATE_QUALIFICATION_ASSIGN BETWEEN ASSIGNMENT.DATA_ASSIGNMENT "
         "AND COALESCE(ASSIGNMENT.DATA_ASSIGNMENT_TO, :TO))) AND " +
         kKindSelection +
         " AND P.PERSONAL_NUMER IS NOT NULL AND TRIM(P.PERSONAL_NUMER) <> '' "
         "AND ASSIGNMENT.ID_POST IS NOT NULL AND ASSIGNMENT.ID_DIVISION IS NOT NULL "
         "AND (DI.ID_OPERATION NOT IN (:OPERATIONS) OR (DI.ID_OPERATION IS NULL))";
}

const char* const kQualification =
    "select TRIM(P.PERSONAL_NUMER) AS insurance_number, TRIM(P.PERSONAL_NUMER) AS ID, "
    "STRINGREPLACE(DATETOSTR(QA.DATE_QUALIFICATION_ASSIGN), '.', '/') AS assignment_date, "
    "IIF(NOT PO.ID_KATEGORIES IN (:WORKERS_IDS), NULL, QA.CLASS) AS discharge, QA.DOCUMENT_NUMER AS order_number, "
    "STRINGREPLACE(DATETOSTR(QA.DOCUMENT_DATA), '.', '/') AS order_date, "
    "IIF(PO.ID_KATEGORIES IN (:WORKERS_IDS), NULL, D.ADVANCED_VALUE1) AS CATEGORY, A.ID AS ASSIGNMENT_ID, PO.CODE AS POST_CODE "
    "FROM OK_PERSONAL P JOIN OK_QUALIFICATION_ASSIGNMENT QA ON QA.ID_PERSON = P.ID "
    "JOIN OK_ASSIGNMENT A ON A.ID_PERSON = P.ID AND QA.DATE_QUALIFICATION_ASSIGN BETWEEN A.DATA_ASSIGNMENT AND COALESCE(A.DATA_ASSIGNMENT_TO, :TO) "
    "LEFT JOIN OK_DIRECTORY D ON QA.ID_QUALIFICATION = D.ID "
    "JOIN COM_POST PO ON A.ID_POST = PO.ID "
    "WHERE (QA.DATE_QUALIFICATION_ASSIGN BETWEEN :FROM AND :TO)";

// Rows of a packet keyed by one column's text.
QMap<QString, int> RowsBy(const TDataPacket& p, const QString& column) {
  QMap<QString, int> m;
  for (int r = 0; r < p.Rows.size(); ++r) m.insert(platform::VarToStr(PacketValue(p, r, column)), r);
  return m;
}

QString Text(const TDataPacket& p, int row, const QString& column) {
  return platform::VarToStr(PacketValue(p, row, column));
}

class HostQueries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fDb = new THostDbFixture(true); }
  static void TearDownTestSuite() {
    delete fDb;
    fDb = nullptr;
  }
  static TDataPacket Run(const QString& sql) { return fDb->Select(sql); }
  static THostDbFixture* fDb;
};
THostDbFixture* HostQueries::fDb = nullptr;

}  // namespace

// Every text runs with the sentinel id lists, with real ids, with the
// division condition appended and with each include flag switched off.
TEST_F(HostQueries, Pu2TextsRunWithEveryOptionSet) {
  TOptions sentinels;
  sentinels.from = sentinels.assignmentFrom = QStringLiteral("01.01.2025");
  sentinels.to = QStringLiteral("31.03.2025");
  sentinels.assignmentTo = QStringLiteral("31.12.2024");
  sentinels.generalPlace = sentinels.externalWorker = sentinels.internalWorker = sentinels.workers =
      QStringLiteral("-1");
  TOptions noHire, include2019;
  noHire.hire = noHire.dismiss = 0;
  noHire.positionOutput = 0;
  noHire.divisionOutput = 6;
  include2019.assignmentFrom = include2019.assignmentTo = QStringLiteral("01.07.2019");
  const struct {
    const char* name;
    QString sql;
    const char* alias;
  } texts[] = {{"Main", kMain, "ASSIGNMENT"},
               {"HireDismiss", kHireDismiss, "A"},
               {"PositionIds", PositionIds(), "ASSIGNMENT"},
               {"Position", Position(), "ASSIGNMENT"},
               {"Qualification", kQualification, "A"}};
  for (const TOptions& o : {TOptions(), sentinels, noHire, include2019}) {
    for (const auto& t : texts) {
      const QString sql = Fill(t.sql, o);
      EXPECT_NO_THROW(Run(sql)) << t.name << ": " << sql.toStdString();
      const QString divisions = sql + QStringLiteral(" AND (%1.ID_DIVISION IN (11,12))").arg(t.alias) +
                                QStringLiteral(" AND P.SEX = 'М'");
      EXPECT_NO_THROW(Run(divisions)) << t.name << ": " << divisions.toStdString();
    }
  }
}

TEST_F(HostQueries, Pu2SecondQuarterOnTheDemoData) {
  const TOptions o;
  // Person list: hires, dismissals, transfers and qualifications of Q2; the
  // card with no personal number is left out.
  const TDataPacket main = Run(Fill(kMain, o));
  const auto persons = RowsBy(main, "ID");
  for (const char* id : {"4150385А002РВ1", "3120787K003PB2", "4051170H004PB9", "3061082P009PB8", "4011279X011PB2",
                         "3150490T010PB5"})
    EXPECT_TRUE(persons.contains(QString::fromUtf8(id))) << id;
  EXPECT_FALSE(persons.contains(QString()));
  EXPECT_FALSE(persons.contains(QStringLiteral("3010180A001PB3")));  // nothing happened to card 1 in Q2

  // Hire and dismissal rows.
  const TDataPacket hd = Run(Fill(kHireDismiss, o));
  const auto byId = RowsBy(hd, "ID");
  ASSERT_TRUE(byId.contains(QStringLiteral("4150385А002РВ1")));
  const int hire = byId.value(QStringLiteral("4150385А002РВ1"));
  EXPECT_EQ(Text(hd, hire, "hire_emp_date"), QStringLiteral("14/04/2025"));
  EXPECT_EQ(Text(hd, hire, "hire_order_number"), QStringLiteral("45-к"));
  EXPECT_TRUE(platform::VarIsNull(PacketValue(hd, hire, "dismiss_date")));
  ASSERT_TRUE(byId.contains(QStringLiteral("4051170H004PB9")));
  const int dismiss = byId.value(QStringLiteral("4051170H004PB9"));
  EXPECT_EQ(Text(hd, dismiss, "dismiss_date"), QStringLiteral("20/05/2025"));
  EXPECT_EQ(Text(hd, dismiss, "dismiss_grounds_code"), QStringLiteral("1.40.0"));
  EXPECT_FALSE(byId.contains(QStringLiteral("3150490T010PB5")));  // assignment not included into the DPU

  // Position rows: the transfer on 01.04.2025 brings the assignment that
  // ended on the last day of Q1, with its end as a date and no dismissal
  // texts; CHAR results have no byte padding.
  const TDataPacket pos = Run(Fill(Position(), o));
  const auto byAssignment = RowsBy(pos, "ASSIGNMENT_ID");
  ASSERT_TRUE(byAssignment.contains(QStringLiteral("1005")));
  const int ended = byAssignment.value(QStringLiteral("1005"));
  EXPECT_EQ(PacketValue(pos, ended, "DATA_ASSIGNMENT_TO").toDate(), QDate(2025, 3, 31));
  EXPECT_TRUE(platform::VarIsNull(PacketValue(pos, ended, "DISMISS_DATE")));
  EXPECT_EQ(Text(pos, ended, "categories"), QStringLiteral("01"));
  EXPECT_EQ(Text(pos, ended, "position_code"), QStringLiteral("7223-027-01"));
  EXPECT_EQ(Text(pos, ended, "NAME_POSITION"), QStringLiteral("ТОКАРЬ"));
  EXPECT_EQ(Text(pos, ended, "SUBDIVISION_NAME"), QStringLiteral("ЗАВОД \\ ЦЕХ 1 \\ УЧАСТОК 1"));
  EXPECT_EQ(Text(pos, ended, "ok_qualification"), QStringLiteral("3"));
  EXPECT_EQ(PacketValue(pos, ended, "CURRENT_PERIOD"), QVariant(1));
  ASSERT_TRUE(byAssignment.contains(QStringLiteral("1006")));
  const int next = byAssignment.value(QStringLiteral("1006"));
  EXPECT_EQ(Text(pos, next, "hire_emp_date"), QStringLiteral("01/04/2025"));
  EXPECT_EQ(Text(pos, next, "contract_type"), QStringLiteral("03"));
  EXPECT_EQ(Text(pos, next, "hire_part_time_job_code"), QStringLiteral("03"));
  EXPECT_EQ(Text(pos, next, "categories"), QStringLiteral("02"));
  EXPECT_EQ(Text(pos, next, "CLASS"), QStringLiteral("0"));
  EXPECT_EQ(PacketValue(pos, next, "employment_contract_code"), QVariant(0));
  ASSERT_TRUE(byAssignment.contains(QStringLiteral("1007")));
  const int left = byAssignment.value(QStringLiteral("1007"));
  EXPECT_EQ(Text(pos, left, "DISMISS_DATE"), QStringLiteral("20/05/2025"));
  EXPECT_EQ(Text(pos, left, "dismiss_order_number"), QStringLiteral("88-у"));
  EXPECT_EQ(Text(pos, left, "dismiss_grounds_code"), QStringLiteral("1.40.0"));
  EXPECT_EQ(Text(pos, left, "position_code"), QStringLiteral("3423-001"));
  // The section move on 16.05.2025: the old assignment's dismissal order is
  // the order of the assignment that follows it.
  ASSERT_TRUE(byAssignment.contains(QStringLiteral("1012")));
  EXPECT_EQ(Text(pos, byAssignment.value(QStringLiteral("1012")), "dismiss_order_number"), QStringLiteral("60-п"));

  // Qualifications of Q2: a worker's class, an employee's category.
  const TDataPacket q = Run(Fill(kQualification, o));
  const auto byQ = RowsBy(q, "ID");
  ASSERT_TRUE(byQ.contains(QStringLiteral("3061082P009PB8")));
  EXPECT_EQ(Text(q, byQ.value(QStringLiteral("3061082P009PB8")), "discharge"), QStringLiteral("6"));
  ASSERT_TRUE(byQ.contains(QStringLiteral("4051170H004PB9")));
  EXPECT_EQ(Text(q, byQ.value(QStringLiteral("4051170H004PB9")), "CATEGORY"), QStringLiteral("1"));
}

TEST_F(HostQueries, Pu2FirstQuarterPersonWithTwoSurnamesIsListedTwice) {
  TOptions o;
  o.from = o.assignmentFrom = QStringLiteral("01.01.2025");
  o.to = QStringLiteral("31.03.2025");
  o.assignmentTo = QStringLiteral("31.12.2024");
  const TDataPacket main = Run(Fill(kMain, o));
  QStringList surnames;
  for (int r = 0; r < main.Rows.size(); ++r)
    if (Text(main, r, "ID") == QStringLiteral("4220692E008PB0")) surnames << Text(main, r, "last_name");
  surnames.sort();
  EXPECT_EQ(surnames, QStringList({QStringLiteral("КУЗНЕЦОВА"), QStringLiteral("ЛЕБЕДЕВА")}));
}

TEST_F(HostQueries, Pu1TextsOnTheDemoData) {
  const QString ids = QStringLiteral("1, 2, 6, 7, 10, 11, 13");
  const TDataPacket reg = Run(Pu1Register() + Pu1Where(ids));
  const auto rows = RowsBy(reg, "document_id_number");
  // Cards 6 and 7 have an end-of-work date.
  EXPECT_EQ(reg.Rows.size(), 5);
  ASSERT_TRUE(rows.contains(QStringLiteral("3010180A001PB3")));
  const int ivanov = rows.value(QStringLiteral("3010180A001PB3"));
  EXPECT_EQ(Text(reg, ivanov, "type"), QStringLiteral("Регистрация"));
  EXPECT_EQ(Text(reg, ivanov, "last_name"), QStringLiteral("ИВАНОВ"));
  EXPECT_EQ(Text(reg, ivanov, "sex"), QStringLiteral("М"));
  EXPECT_EQ(Text(reg, ivanov, "citizenship"), QStringLiteral("112"));
  EXPECT_EQ(Text(reg, ivanov, "birthday"), QStringLiteral("01/01/1980"));
  EXPECT_EQ(Text(reg, ivanov, "home_phone"), QStringLiteral("(017)123-45-67дом."));
  EXPECT_EQ(Text(reg, ivanov, "address"), QStringLiteral("МИНСК ОБЛ., МИНСК, УЛ. ПОБЕДИТЕЛЕЙ,Д.10К.2КВ.15"));
  // Personal number with Cyrillic look-alike letters; empty insurance number.
  ASSERT_TRUE(rows.contains(QStringLiteral("4150385А002РВ1")));
  EXPECT_EQ(Text(reg, rows.value(QStringLiteral("4150385А002РВ1")), "home_phone"), QString());
  // No personal number at all.
  ASSERT_TRUE(rows.contains(QString()));

  const TDataPacket change = Run(Pu1Change() + Pu1Where(ids));
  EXPECT_EQ(change.Rows.size(), 5);
  const auto byName = RowsBy(change, "last_name");
  ASSERT_TRUE(byName.contains(QStringLiteral("КУЗНЕЦОВА")));
  EXPECT_EQ(Text(change, byName.value(QStringLiteral("КУЗНЕЦОВА")), "insurance_last_name"), QStringLiteral("ЛЕБЕДЕВА"));
  ASSERT_TRUE(byName.contains(QStringLiteral("ПЕТРОВА")));
  EXPECT_EQ(Text(change, byName.value(QStringLiteral("ПЕТРОВА")), "home_phone"), QStringLiteral("НЕТ"));

  const TDataPacket restore = Run(Pu1Restore() + Pu1Where(ids));
  EXPECT_EQ(restore.Rows.size(), 5);
  EXPECT_EQ(restore.Fields.size(), 8);
}

TEST_F(HostQueries, DialogListsOnTheDemoData) {
  const TDataPacket kinds = Run("SELECT ID, SENSE FROM OK_DIRECTORY WHERE ID_DIRECTORY = 22");
  EXPECT_EQ(kinds.Rows.size(), 3);
  const TDataPacket ops =
      Run("SELECT ID, NAME FROM OK_OPERATION WHERE IS_APPLY = 1 AND APPLY_TO = 0 AND IS_DISABLED = 0 ORDER BY 2");
  QStringList names;
  for (int r = 0; r < ops.Rows.size(); ++r) names << Text(ops, r, "NAME");
  EXPECT_EQ(names, QStringList({"Временный перевод", "Перевод", "Перемещение", "Прием на работу", "Увольнение"}));
  const TDataPacket cats = Run("SELECT ID, NAME FROM COM_KATEGORIES");
  EXPECT_EQ(cats.Rows.size(), 3);
  EXPECT_EQ(cats.Fields[0].Name, QStringLiteral("ID"));
  EXPECT_EQ(cats.Fields[1].Name, QStringLiteral("NAME"));
}

/*
 * Builds the ПУ-1 SQL texts from small helpers: Select assembles each host SELECT from column
 * expressions over OK_PERSONAL, and Insert assembles each DPU INSERT from column names, with
 * parameters of the same names. Each text is built once, on the first call of its function, and is
 * returned by reference. Every INSERT column except package_id has a SELECT column of the same
 * name, and the record generator sets package_id itself.
 */
#include "generator/uPU1Queries.h"

#include <QStringList>

namespace pu1 {
namespace {

// The trimmed, upper-case value of a person column; a null stays null.
QString Upper(const QString& column) { return QStringLiteral("UPPER(TRIM(P.%1))").arg(column); }

QString DateText(const QString& column) {
  // Each '.' in the date text that DATETOSTR returns becomes '/'.
  return QStringLiteral("STRINGREPLACE(DATETOSTR(P.%1), '.', '/')").arg(column);
}

// Like Upper, except that a null becomes empty text.
QString BornPlace(const QString& column) { return QStringLiteral("UPPER(TRIM(COALESCE(P.%1, '')))").arg(column); }

// The insurance number, or the personal number when the insurance number is blank or null; the IS
// NULL test is needed because TRIM of a null compared with '' is not true.
const QString kIdNumber = QStringLiteral(
    "CASE WHEN (TRIM(P.INSURANCE_NUMER) = '') OR (P.INSURANCE_NUMER IS NULL) THEN TRIM(P.PERSONAL_NUMER) "
    "ELSE TRIM(P.INSURANCE_NUMER) END");

// Phone of a column: blanks removed, with removeNo also every "НЕТ"; a phone
// that matches the pattern gives empty text.
QString Phone(const QString& column, bool removeNo) {
  QString cleaned = QStringLiteral("STRINGREPLACE(TRIM(%1), ' ', '')").arg(column);
  if (removeNo) cleaned = QStringLiteral("STRINGREPLACE(%1, 'НЕТ', '')").arg(cleaned);
  // The pattern is tested on the raw column, not on the cleaned text; a null column fails NOT
  // LIKE, so it also gives empty text.
  return QStringLiteral("CASE WHEN (%1 NOT LIKE '%[A-Я!@#$]%') THEN %2 ELSE '' END").arg(column, cleaned);
}

QString Part(const QString& column, const QString& value) {
  // Concatenation with a null would make the whole address null, so a null part becomes empty text
  // instead.
  return QStringLiteral("CASE WHEN (P.%1 IS NULL) THEN '' ELSE %2 END").arg(column, value);
}

// The registration address: area, city, street, house, building, flat. The
// host keeps no region, so the address begins with the area.
QString Address() {
  // Example: area "X", city null, street "S", house 5 and nothing else give "X Р-Н, S,Д.5".
  const QStringList parts = {
      Part(QStringLiteral("ADDRESS_AREA"), QStringLiteral("P.ADDRESS_AREA || ' Р-Н, '")),
      Part(QStringLiteral("ADDRESS_CITY"), QStringLiteral("P.ADDRESS_CITY || ', '")),
      Part(QStringLiteral("ADDRESS_STREET"), QStringLiteral("P.ADDRESS_STREET || ','")),
      Part(QStringLiteral("ADDRESS_HOUSE"), QStringLiteral("'Д.' || P.ADDRESS_HOUSE")),
      Part(QStringLiteral("ADDRESS_BUILDING"), QStringLiteral("'К.' || P.ADDRESS_BUILDING")),
      Part(QStringLiteral("ADDRESS_FLAT"), QStringLiteral("'КВ.' || P.ADDRESS_FLAT")),
  };
  // The parts are joined with || and upper-cased as a whole.
  return QStringLiteral("UPPER(") + parts.join(QStringLiteral(" || ")) + QStringLiteral(")");
}

// One SELECT column: an SQL expression and its alias.
struct TColumn {
  QString expr;
  QString name;
};

QString Select(const QString& typeText, const QList<TColumn>& columns, const QString& from) {
  // typeText becomes a constant text column named type, right after P.ID.
  QString sql = QStringLiteral("SELECT P.ID, '%1' AS  type,").arg(typeText);
  for (const TColumn& c : columns) sql += QStringLiteral(" %1 AS %2,").arg(c.expr, c.name);
  // The closing P.ID takes the comma left by the last column: Select("X", {{"A", "a"}}, "FROM T")
  // gives "SELECT P.ID, 'X' AS  type, A AS a, P.ID FROM T". There is no WHERE here, because the
  // record generator adds it after from.
  sql += QStringLiteral(" P.ID ") + from;
  return sql;
}

QString Insert(const QStringList& columns) {
  QStringList params;
  // Each column gets a parameter of the same name: {"type", "package_id"} gives "INSERT INTO
  // first_pu(type, package_id) values (:type, :package_id)".
  for (const QString& c : columns) params << QStringLiteral(":") + c;
  return QStringLiteral("INSERT INTO first_pu(") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
         params.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The left join keeps a person with no citizenship entry; that person's DC.CODE is then null.
const QString kJoinedFrom = QStringLiteral("FROM OK_PERSONAL P LEFT JOIN OK_DIRECTORY DC ON P.ID_CITIZEN = DC.ID");

// Twenty-one columns, with type first and package_id last.
const QStringList kRegisterColumns = {
    QStringLiteral("type"),          QStringLiteral("first_name"),         QStringLiteral("last_name"),
    QStringLiteral("middle_name"),   QStringLiteral("birthday"),           QStringLiteral("sex"),
    QStringLiteral("citizenship"),   QStringLiteral("document_serial"),    QStringLiteral("document_number"),
    QStringLiteral("document_issue_date"), QStringLiteral("document_id_number"), QStringLiteral("document_authority"),
    QStringLiteral("born_city"),     QStringLiteral("born_district"),      QStringLiteral("born_region"),
    QStringLiteral("born_country"),  QStringLiteral("address"),            QStringLiteral("zip_code"),
    QStringLiteral("home_phone"),    QStringLiteral("work_phone"),         QStringLiteral("package_id"),
};

// The insurance block shared by the change and restore inserts, with type first.
const QStringList kInsuranceColumns = {
    QStringLiteral("type"),
    QStringLiteral("insurance_number"),
    QStringLiteral("insurance_first_name"),
    QStringLiteral("insurance_last_name"),
    QStringLiteral("insurance_middle_name"),
    QStringLiteral("insurance_issue_date"),
};

}  // namespace

const QString& RegisterSourceSQL() {
  // mobile_phone is selected for the record generator, which copies it into an empty home_phone;
  // the insert itself has no such column.
  static const QString sql = Select(QStringLiteral("Регистрация"),
                                    {
                                        {Upper(QStringLiteral("LAST_NAME")), QStringLiteral("last_name")},
                                        {Upper(QStringLiteral("FIRST_NAME")), QStringLiteral("first_name")},
                                        {Upper(QStringLiteral("SECOND_NAME")), QStringLiteral("middle_name")},
                                        {QStringLiteral("RTRIM(P.SEX)"), QStringLiteral("sex")},
                                        {QStringLiteral("DC.CODE"), QStringLiteral("citizenship")},
                                        {DateText(QStringLiteral("BORN_DATA")), QStringLiteral("birthday")},
                                        {BornPlace(QStringLiteral("BORN_CITY")), QStringLiteral("born_city")},
                                        {BornPlace(QStringLiteral("BORN_AREA")), QStringLiteral("born_district")},
                                        {BornPlace(QStringLiteral("BORN_REGION")), QStringLiteral("born_region")},
                                        {BornPlace(QStringLiteral("BORN_COUNTRY")), QStringLiteral("born_country")},
                                        {QStringLiteral("UPPER(TRIM(COALESCE(P.DOCUMENT_NUMER, '')))"),
                                         QStringLiteral("document_number")},
                                        {QStringLiteral("COALESCE(P.DOCUMENT_SERIAL, '')"),
                                         QStringLiteral("document_serial")},
                                        {DateText(QStringLiteral("DOCUMENT_DATA")),
                                         QStringLiteral("document_issue_date")},
                                        {QStringLiteral("UPPER(TRIM(P.DOCUMENT_ISSUE))"),
                                         QStringLiteral("document_authority")},
                                        {kIdNumber, QStringLiteral("document_id_number")},
                                        {Phone(QStringLiteral("HOMEPHONE"), true), QStringLiteral("home_phone")},
                                        {Phone(QStringLiteral("MOBILE_PHONE"), true), QStringLiteral("mobile_phone")},
                                        {Phone(QStringLiteral("WORKPHONE"), false), QStringLiteral("work_phone")},
                                        {QStringLiteral("UPPER(COALESCE(P.ADDRESS_INDEX, ''))"),
                                         QStringLiteral("zip_code")},
                                        {Address(), QStringLiteral("address")},
                                    },
                                    kJoinedFrom);
  return sql;
}

const QString& ChangeSourceSQL() {
  // insurance_last_name takes PREV_LAST_NAME when it is set and LAST_NAME otherwise, and
  // insurance_issue_date is the birth date text; unlike registration, the home phone keeps any
  // НЕТ.
  static const QString sql = Select(
      QStringLiteral("Изменение анкетных данных"),
      {
          {Upper(QStringLiteral("LAST_NAME")), QStringLiteral("last_name")},
          {Upper(QStringLiteral("FIRST_NAME")), QStringLiteral("insurance_first_name")},
          {Upper(QStringLiteral("SECOND_NAME")), QStringLiteral("insurance_middle_name")},
          {DateText(QStringLiteral("BORN_DATA")), QStringLiteral("insurance_issue_date")},
          {QStringLiteral("RTRIM(P.SEX)"), QStringLiteral("sex")},
          {QStringLiteral("COALESCE(P.DOCUMENT_SERIAL, '')"), QStringLiteral("document_serial")},
          {QStringLiteral("UPPER(TRIM(COALESCE(P.DOCUMENT_NUMER, '')))"), QStringLiteral("document_number")},
          {DateText(QStringLiteral("DOCUMENT_DATA")), QStringLiteral("document_issue_date")},
          {QStringLiteral("UPPER(TRIM(COALESCE(P.DOCUMENT_ISSUE, '')))"), QStringLiteral("document_authority")},
          {kIdNumber, QStringLiteral("insurance_number")},
          {kIdNumber, QStringLiteral("document_id_number")},
          {QStringLiteral("CASE WHEN PREV_LAST_NAME IS NULL THEN UPPER(TRIM(P.LAST_NAME)) ELSE "
                          "UPPER(TRIM(P.PREV_LAST_NAME)) END"),
           QStringLiteral("insurance_last_name")},
          {Upper(QStringLiteral("FIRST_NAME")), QStringLiteral("first_name")},
          {Upper(QStringLiteral("SECOND_NAME")), QStringLiteral("middle_name")},
          {BornPlace(QStringLiteral("BORN_CITY")), QStringLiteral("born_city")},
          {BornPlace(QStringLiteral("BORN_AREA")), QStringLiteral("born_district")},
          {BornPlace(QStringLiteral("BORN_REGION")), QStringLiteral("born_region")},
          {BornPlace(QStringLiteral("BORN_COUNTRY")), QStringLiteral("born_country")},
          {QStringLiteral("UPPER(COALESCE(P.ADDRESS_INDEX, ''))"), QStringLiteral("zip_code")},
          {QStringLiteral("DC.CODE"), QStringLiteral("citizenship")},
          {Phone(QStringLiteral("HOMEPHONE"), false), QStringLiteral("home_phone")},
          {Phone(QStringLiteral("MOBILE_PHONE"), true), QStringLiteral("mobile_phone")},
          {Phone(QStringLiteral("WORKPHONE"), false), QStringLiteral("work_phone")},
          {DateText(QStringLiteral("BORN_DATA")), QStringLiteral("birthday")},
          // A change record carries the current address, built as for registration.
          {Address(), QStringLiteral("address")},
      },
      kJoinedFrom);
  return sql;
}

const QString& RestoreSourceSQL() {
  // Only the identity number, the names and the birth date are selected, so no join is needed.
  static const QString sql = Select(QStringLiteral("Восстановление свидетельства"),
                                    {
                                        {kIdNumber, QStringLiteral("insurance_number")},
                                        {Upper(QStringLiteral("LAST_NAME")), QStringLiteral("insurance_last_name")},
                                        {Upper(QStringLiteral("FIRST_NAME")), QStringLiteral("insurance_first_name")},
                                        {Upper(QStringLiteral("SECOND_NAME")), QStringLiteral("insurance_middle_name")},
                                        {DateText(QStringLiteral("BORN_DATA")), QStringLiteral("insurance_issue_date")},
                                    },
                                    QStringLiteral("FROM OK_PERSONAL P"));
  return sql;
}

const QString& RegisterInsertSQL() {
  // Twenty-one columns and parameters, package_id among them.
  static const QString sql = Insert(kRegisterColumns);
  return sql;
}

const QString& ChangeInsertSQL() {
  // mid(1) drops the register list's own type column so that type appears once: 6 + 20 = 26
  // columns.
  static const QString sql = Insert(kInsuranceColumns + kRegisterColumns.mid(1));
  return sql;
}

const QString& RestoreInsertSQL() {
  // The insurance block plus package_id: 7 columns.
  static const QString sql = Insert(kInsuranceColumns + QStringList{QStringLiteral("package_id")});
  return sql;
}

}  // namespace pu1

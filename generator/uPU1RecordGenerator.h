#pragma once
// ПУ-1 record generators: one first_pu row for each selected person whose
// card has no end-of-work date; the kind decides the host SELECT and the
// INSERT.

#include "generator/uRecordsGenerator.h"

// The junk characters removed from a phone (case ignored): the small Russian
// letters other than ё and a set of signs.
extern const QString kPhoneJunkChars;
// Text with every character of kPhoneJunkChars removed, case ignored.
QString CleanPhoneText(const QString& Text);

class TPU1RecordGenerator : public TRecordsGenerator {
 public:
  using TRecordsGenerator::TRecordsGenerator;

 protected:
  void PrepareRecord() override;
  QString BuildSQL(const QString& SQL) override;
  void WriteRecord(platform::TClientDataSet* Source) override;

  // Inserts Source's current row into the package.
  void InsertRow(platform::TClientDataSet* Source);

  // For a field that exists and is not null: removes the junk characters and
  // posts the row.
  void CleanPhoneField(const QString& FieldName);
};

class TRegisterRecordGenerator : public TPU1RecordGenerator {
 public:
  using TPU1RecordGenerator::TPU1RecordGenerator;

 protected:
  QString GetSourceSQL() override;
  QString GetInsertSQL() override;
};

class TChangeRecordGenerator : public TPU1RecordGenerator {
 public:
  using TPU1RecordGenerator::TPU1RecordGenerator;

 protected:
  QString GetSourceSQL() override;
  QString GetInsertSQL() override;
};

class TRestoreRecordGenerator : public TPU1RecordGenerator {
 public:
  using TPU1RecordGenerator::TPU1RecordGenerator;

 protected:
  QString GetSourceSQL() override;
  QString GetInsertSQL() override;
};

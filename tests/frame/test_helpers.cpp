// Small helpers of package generation and the generator interface's setters.

#include "FrameTestDb.h"
#include "FrameTestSupport.h"

#include "generator/uPU1PackageGenerator.h"
#include "generator/uPU1RecordGenerator.h"
#include "generator/uPackageGenerator.h"
#include "generator/uRecordsGenerator.h"
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

using namespace frametest;

TEST(JoinNonEmpty, JoinsWithSeparatorOnlyBetweenTwoNonEmptyTexts) {
  struct TCase {
    const char *a, *sep, *b, *result;
  };
  const TCase cases[] = {
      {"", ", ", "x", "x"},     {"a", ", ", "", "a"},          {"a", ", ", "b", "a, b"},
      {"", ", ", "", ""},       {"a \\", " \\ ", "b", "a \\ \\ b"}, {"12", ",", "15", "12,15"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(JoinNonEmpty(QString::fromUtf8(c.a), QString::fromUtf8(c.sep), QString::fromUtf8(c.b)),
              QString::fromUtf8(c.result))
        << c.a << "|" << c.b;
}

// Null, unassigned and empty-string entries are dropped from a list of keys, and the rest are
// joined by commas: {12, null, 40} gives "12,40". A single value, whether a 64-bit integer or a
// numeric string, becomes its own text. A null or unassigned value gives an empty text.
TEST(VarToIdList, TurnsSelectedKeysIntoAnInList) {
  struct TCase {
    QVariant keys;
    const char* result;
  };
  const TCase cases[] = {
      {QVariantList{12, 15, 40}, "12,15,40"},
      {QVariantList{12, platform::VarNull(), 40}, "12,40"},
      {QVariantList{platform::VarNull(), 12, QVariant(), QString()}, "12"},
      {QVariantList{}, ""},
      {QVariant(7), "7"},
      {QVariant(qint64(1234567890123)), "1234567890123"},
      {QVariant(QStringLiteral("33")), "33"},
      {platform::VarNull(), ""},
      {platform::VarUnassigned(), ""},
  };
  // The expected text is streamed so a failing case can be told apart from the others.
  for (const TCase& c : cases) EXPECT_EQ(VarToIdList(c.keys), QString::fromUtf8(c.result)) << c.result;
}

// Cyrillic letters that look like Latin ones become Latin capitals in either case. A Latin letter
// already in the text keeps its case, as the lone p shows. Cyrillic letters with no look-alike,
// such as Д, Л, Ц and ё, stay untouched.
TEST(LatinizeText, ReplacesLookAlikeCyrillicLettersByLatinCapitals) {
  struct TCase {
    const char *in, *out;
  };
  const TCase cases[] = {
      {"3010180арв001РВ1", "3010180APB001PB1"},
      {"етоpуанкхсвм", "ETOpYAHKXCBM"},  // the Latin p stays as it is
      {"ЕТОРУАНКХСВМ", "ETOPYAHKXCBM"},
      {"ДЛЦ длц ё", "ДЛЦ длц ё"},
      {"AB12", "AB12"},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(LatinizeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Every apostrophe is doubled, so a run of two becomes four. Text without one is returned
// unchanged.
TEST(QuoteFilterValue, DoublesApostrophes) {
  EXPECT_EQ(QuoteFilterValue(QStringLiteral("AB12")), QStringLiteral("AB12"));
  EXPECT_EQ(QuoteFilterValue(QStringLiteral("O'Neil")), QStringLiteral("O''Neil"));
  EXPECT_EQ(QuoteFilterValue(QStringLiteral("'' OR ''='")), QStringLiteral("'''' OR ''''=''"));
}

TEST(CleanPhoneText, RemovesRussianLettersAndSignsOnly) {
  // The junk set's size is pinned, so any change to it fails here. The cases show that Ж, И, К,
  // the letters of "дом" and "НЕТ", the colon and the listed signs are removed. Ё, digits, spaces,
  // brackets, dashes, dots, plus and Latin letters stay.
  EXPECT_EQ(kPhoneJunkChars.size(), 49);
  struct TCase {
    const char *in, *out;
  };
  const TCase cases[] = {
      {"(029)123-45-67 дом.", "(029)123-45-67 ."},
      {"НЕТ", ""},
      {"+375 29 1234567", "+375 29 1234567"},
      {"8017 Tel: 2!%*\"№;?@#$^&=", "8017 Tel 2"},
      {"ЁЖИК 12", "Ё 12"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CleanPhoneText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(CreatePU1Generator, MakesOneGeneratorPerKindAndNothingOutsideThem) {
  TTestDpuDb db;
  TOrganization org{7, QStringLiteral("1"), QStringLiteral("2")};
  // Kinds 0, 1 and 2 each give a generator, and 3 and 255 give none. The same connection, a null
  // third argument and the same organization are passed in each case.
  for (uint8_t kind : {0, 1, 2}) EXPECT_TRUE(CreatePU1Generator(kind, db.Connection(), nullptr, &org)) << int(kind);
  for (uint8_t kind : {3, 255}) EXPECT_FALSE(CreatePU1Generator(kind, db.Connection(), nullptr, &org)) << int(kind);
}

TEST(PackageGeneratorSetters, ReturnTheSameGeneratorAndResetTheSink) {
  TTestDpuDb db;
  TOrganization org{7, QStringLiteral("1"), QStringLiteral("2")};
  TRecordingProgress sink;  // outlives the generator, which holds it to the end
  auto* raw = new TTestPU2Generator(db.Connection(), nullptr, &org);
  platform::TIntfPtr<IPackageGenerator> g(raw);
  // The chain must end on the generator it started from. This shows that no setter returns a
  // different object.
  IPackageGenerator* same = g->SetInternalWorkers(QStringLiteral("1"))
                                ->SetExternalWorkers(QStringLiteral("2"))
                                ->SetGeneralPlace(QStringLiteral("3"))
                                ->SetWorkerCategories(QStringLiteral("4"))
                                ->SetExcludedOperations(QStringLiteral("5"))
                                ->SetPositionOutput(1)
                                ->SetDivisionOutput(2)
                                ->SetExtraFilter(QStringLiteral(" AND 1=1"))
                                ->SetProgress(nullptr)
                                ->SetShowEditor(true)
                                ->SetReportTemplate(QByteArray("x"))
                                ->SetDeleteExisting(true)
                                ->SetInclude2019(true)
                                ->SetDateFrom(1.0)
                                ->SetDateTo(2.0)
                                ->SetIncludeHire(true)
                                ->SetIncludeDismiss(true)
                                ->SetIncludeMovement(true);
  EXPECT_EQ(same, g.get());
  // The chain only ever passed a null progress, so the sink has seen no call yet.
  EXPECT_TRUE(sink.Calls.isEmpty());
  // Attaching the sink makes the generator call Reset on it exactly once, and nothing else.
  g->SetProgress(&sink);
  EXPECT_EQ(sink.Calls, QStringList{QStringLiteral("Reset")});
}

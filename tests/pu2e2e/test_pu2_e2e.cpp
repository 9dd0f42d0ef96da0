// A complete ПУ-2 export of the demo host database (embedded Firebird built
// from host/sql) into a real data.db, checked row by row against rows worked
// out by hand; then a second export on the same day, with and without the
// deletion of earlier packages.

#include "expected_2025q2.h"
#include "generator/uPU2PackageGenerator.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"
#include "platform/dpudb/DpuDatabase.h"
#include "tests/support/DpuDbFixture.h"
#include "tests/support/FbServerFixture.h"
#include "tests/support/HostDbFixture.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using platform::TIntfPtr;

// The rows of a SELECT, each as its values joined by "|" ("~" for null).
QStringList Rows(platform::TDpuConnection& connection, const QString& sql) {
  platform::TDpuQuery q(&connection);
  q.SetSQL(sql);
  q.Open();
  QStringList rows;
  for (; !q.Eof(); q.Next()) {
    QStringList values;
    for (int i = 0; i < q.FieldCount(); ++i) {
      const QVariant v = q.Field(i);
      values << (platform::VarIsClear(v) ? QStringLiteral("~") : v.toString());
    }
    rows << values.join(QLatin1Char('|'));
  }
  return rows;
}

class PU2ExportTest : public ::testing::Test {
 protected:
  PU2ExportTest() : fScope(&fApp) { SetTodayFunc([] { return QDate(2025, 7, 10); }); }
  ~PU2ExportTest() override { SetTodayFunc(nullptr); }

  // One export of quarter 2 of 2025, as the dialog starts it (position names
  // from the classifier unless told otherwise).
  bool Export(bool deleteExisting, int positionOutput = 1) {
    auto* g = new TPU2PackageGenerator(&fDpu.Connection(), fAppServer ? fAppServer : fHost.AppServer(), &fOrg);
    TIntfPtr<IPackageGenerator> intf(g);
    intf->SetGeneralPlace("2201")
        ->SetInternalWorkers("2202")
        ->SetExternalWorkers("2203")
        ->SetWorkerCategories("1")
        ->SetExcludedOperations("-9876543")
        ->SetPositionOutput(positionOutput)
        ->SetDivisionOutput(4)
        ->SetIncludeHire(true)
        ->SetIncludeDismiss(true)
        ->SetIncludeMovement(true)
        ->SetDateFrom(platform::EncodeDate(2025, 4, 1))
        ->SetDateTo(platform::EncodeDate(2025, 6, 30))
        ->SetDeleteExisting(deleteExisting);
    const bool written = intf->Generate(false, QVariant(), 2025, 2);
    fOwn = g->PackageId();
    fPrev = g->PrevPackageId();
    return written;
  }

  QString PackageCase() const {
    return QStringLiteral("CASE sp.package_id WHEN %1 THEN 'own' WHEN %2 THEN 'prev' ELSE 'other' END")
        .arg(fOwn)
        .arg(fPrev);
  }
  QStringList SecondPu() {
    return Rows(fDpu.Connection(), QStringLiteral("SELECT sp.insurance_number, %1, sp.first_name, sp.last_name, "
                                                  "sp.middle_name FROM second_pu sp ORDER BY 1, 2")
                                       .arg(PackageCase()));
  }
  QStringList HireDismiss() {
    return Rows(fDpu.Connection(),
                "SELECT sp.insurance_number, h.hire_emp_date, h.hire_order_date, h.hire_order_number, h.dismiss_date, "
                "h.dismiss_order_date, h.dismiss_order_number, h.dismiss_grounds_code FROM second_pu_hire_dismiss h "
                "JOIN second_pu sp ON sp.id = h.second_pu_id ORDER BY sp.insurance_number, h.id");
  }
  QStringList R2() {
    return Rows(fDpu.Connection(),
                QStringLiteral("SELECT sp.insurance_number, %1, r.position_code, r.name_position, r.subdivision_name, "
                               "r.employment_contract_code FROM second_pu_r2 r JOIN second_pu sp ON sp.id = "
                               "r.second_pu_id ORDER BY sp.insurance_number, 2, r.id")
                    .arg(PackageCase()));
  }
  QStringList R2Position() {
    return Rows(fDpu.Connection(),
                QStringLiteral("SELECT sp.insurance_number, r.position_code, r.subdivision_name, p.hire_emp_date, p.hire_order_date, "
                "p.hire_order_number, p.hire_part_time_job_code, p.dismiss_date, p.dismiss_order_date, "
                "p.dismiss_order_number, p.dismiss_grounds_code FROM second_pu_r2_position p "
                "JOIN second_pu_r2 r ON r.id = p.second_pu_r2_id JOIN second_pu sp ON sp.id = r.second_pu_id "
                "ORDER BY sp.insurance_number, sp.package_id = %1, r.id, p.id").arg(fPrev));
  }
  QStringList R2Qualification() {
    return Rows(fDpu.Connection(),
                QStringLiteral("SELECT sp.insurance_number, r.position_code, r.subdivision_name, q.assignment_date, q.order_date, "
                "q.order_number, q.discharge, q.category, q.work_class FROM second_pu_r2_qualification q "
                "JOIN second_pu_r2 r ON r.id = q.second_pu_r2_id JOIN second_pu sp ON sp.id = r.second_pu_id "
                "ORDER BY sp.insurance_number, sp.package_id = %1, r.id, q.id").arg(fPrev));
  }
  void ExpectExportedRows(const QStringList& r2, const QStringList& r2Position) {
    EXPECT_EQ(SecondPu(), pu2e2e::kExpectedSecondPu);
    EXPECT_EQ(HireDismiss(), pu2e2e::kExpectedHireDismiss);
    EXPECT_EQ(R2(), r2);
    EXPECT_EQ(R2Position(), r2Position);
    EXPECT_EQ(R2Qualification(), pu2e2e::kExpectedR2Qualification);
  }

  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fScope;
  testsupport::THostDbFixture fHost;
  TIntfPtr<platform::IAppServer> fAppServer;  // set: the host is read through it instead of fHost
  testsupport::TDpuDbFixture fDpu;
  TOrganization fOrg{int32_t(fDpu.Organization().Id), fDpu.Organization().UnpTax, fDpu.Organization().UnpFond};
  int32_t fOwn = 0;
  int32_t fPrev = 0;
};

TEST_F(PU2ExportTest, DemoQuarterTwoWritesTheExpectedRows) {
  ASSERT_TRUE(Export(false));
  EXPECT_TRUE(fApp.Messages().isEmpty()) << fApp.Texts().join("\n").toStdString();
  ExpectExportedRows(pu2e2e::kExpectedR2, pu2e2e::kExpectedR2Position);
  EXPECT_EQ(Rows(fDpu.Connection(), QStringLiteral("SELECT year, quarter, status FROM package WHERE id IN (%1, %2) "
                                                   "ORDER BY year, quarter")
                                        .arg(fOwn)
                                        .arg(fPrev)),
            QStringList({"2025|1|DRAFT", "2025|2|DRAFT"}));
  // Ids counted from an empty sequence: second_pu from 2, the others from 1.
  EXPECT_EQ(Rows(fDpu.Connection(), "SELECT min(id), max(id), count(*) FROM second_pu"), QStringList({"2|7|6"}));
  EXPECT_EQ(Rows(fDpu.Connection(), "SELECT min(id), max(id), count(*) FROM second_pu_r2"), QStringList({"1|8|8"}));
  EXPECT_EQ(Rows(fDpu.Connection(), "SELECT min(id), max(id), count(*) FROM second_pu_hire_dismiss"),
            QStringList({"1|2|2"}));
}

// The same export with the host database behind a Firebird server on the
// loopback address, as a real host has it.
TEST_F(PU2ExportTest, DemoQuarterTwoOverAFirebirdServerWritesTheSameRows) {
  testsupport::TFbServerFixture server;
  TIntfPtr<platform::THostServer> remote(new platform::THostServer(
      server.Address(server.CopyIn(testsupport::THostDbFixture::TemplatePath(true)))));
  remote->SetPassword(server.Password());
  ASSERT_TRUE(remote->IsRemote());
  fAppServer = TIntfPtr<platform::IAppServer>(remote);
  ASSERT_TRUE(Export(false));
  EXPECT_TRUE(fApp.Messages().isEmpty()) << fApp.Texts().join("\n").toStdString();
  ExpectExportedRows(pu2e2e::kExpectedR2, pu2e2e::kExpectedR2Position);
  EXPECT_GT(remote->GetRecordsCount(), 0);
  EXPECT_EQ(fHost.Server().GetRecordsCount(), 0) << "nothing read from the embedded copy";
  remote->Close();
}

TEST_F(PU2ExportTest, SecondExportSameDayReusesOrReplacesThePackage) {
  ASSERT_TRUE(Export(false));
  const int32_t firstOwn = fOwn, firstPrev = fPrev;

  // Without deletion: the same two packages and second_pu rows; the detail
  // rows are written a second time under them.
  ASSERT_TRUE(Export(false));
  EXPECT_EQ(fOwn, firstOwn);
  EXPECT_EQ(fPrev, firstPrev);
  EXPECT_EQ(SecondPu(), pu2e2e::kExpectedSecondPu);
  EXPECT_EQ(fDpu.Count("second_pu_r2"), 16);
  EXPECT_EQ(fDpu.Count("second_pu_r2_position"), 16);
  EXPECT_EQ(fDpu.Count("second_pu_hire_dismiss"), 4);

  // With deletion: the quarter's package is replaced by a new one holding the
  // rows once; the previous quarter's package has another alias and stays,
  // so its group is there once per export.
  ASSERT_TRUE(Export(true));
  EXPECT_NE(fOwn, firstOwn);
  EXPECT_EQ(fPrev, firstPrev);
  EXPECT_EQ(fDpu.Count("package"), 2);
  QStringList r2 = pu2e2e::kExpectedR2;
  QStringList positions = pu2e2e::kExpectedR2Position;
  const QString prevGroup = "3120787K003PB2|prev|7223-027-01-3-00|ТОКАРЬ|УЧАСТОК 1, ЦЕХ 1, ЗАВОД|0";
  const QString prevPosition =
      "3120787K003PB2|7223-027-01-3-00|УЧАСТОК 1, ЦЕХ 1, ЗАВОД|~|~|~|~|31/03/2025|28/03/2025|30-п|~";
  r2.insert(r2.indexOf(prevGroup), 2, prevGroup);
  positions.insert(positions.indexOf(prevPosition), 2, prevPosition);
  ExpectExportedRows(r2, positions);
  EXPECT_TRUE(fApp.Messages().isEmpty()) << fApp.Texts().join("\n").toStdString();
}

// Every demo post has its classifier entry, so that the demo's positions are
// named in both name modes: the host's post names and the classifier's.
TEST_F(PU2ExportTest, DemoPositionsAreNamedInBothNameModes) {
  const platform::TDataPacket unmatched = fHost.Select(
      "SELECT PO.CODE FROM COM_POST PO LEFT JOIN OK_GLOBAL_POST GP ON GP.FULL_CODE = SUBSTRING(PO.CODE FROM 1 FOR 11) "
      "WHERE GP.ID IS NULL");
  EXPECT_TRUE(unmatched.Rows.isEmpty()) << "posts without a classifier entry: " << unmatched.Rows.size();
  const struct {
    int positionOutput;
    const char* inspector;  // the name of card 6's post, 3423-001
  } modes[] = {{0, "ИНСПЕКТОР ПО КАДРАМ"}, {1, "СПЕЦИАЛИСТ ПО КАДРАМ"}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.positionOutput == 1 ? "classifier names" : "host names");
    ASSERT_TRUE(Export(false, m.positionOutput));
    EXPECT_EQ(Rows(fDpu.Connection(), "SELECT count(*) FROM second_pu_r2 WHERE coalesce(name_position, '') = ''"),
              QStringList{"0"});
    EXPECT_EQ(Rows(fDpu.Connection(), "SELECT name_position FROM second_pu_r2 WHERE position_code LIKE '3423-001%'"),
              QStringList{QString::fromUtf8(m.inspector)});
    fDpu.Exec("DELETE FROM second_pu_r2");
  }
}

}  // namespace

#pragma once
// DPU databases (data.db) for the stand-in host and the tests: a fresh file
// from the project's schema (host/data/dpu_schema.sql) and the organisations
// the export dialog lists.
//
//   hostdata::CreateDpuDatabase(dir + "/data.db");           // empty tables
//   hostdata::CreateDemoDpuDatabase(dir + "/data.db");       // plus the demo organisation
//
// Errors raise platform::Exception (platform::EDatabaseError for SQLite's own
// errors, with its text).

#include "platform/dpudb/DpuDatabase.h"

#include <QString>

namespace hostdata {

// One row of the DPU table "organization".
struct TDpuOrganizationRow {
  qint64 Id = 0;
  QString Name;
  QString UnpTax;   // "unp_tax"
  QString UnpFond;  // "unp_fond"
};

// The schema file (DPU_HOST_DATA_DIR, the source tree's host/data) and its text.
QString DpuSchemaPath();
QString DpuSchemaSql();

// Makes a fresh database file at path with every table of the schema and no
// rows. Refuses a path that exists (nothing is overwritten) and a missing
// parent folder. The file appears complete or not at all: it is built under
// a temporary name beside it and renamed when done.
void CreateDpuDatabase(const QString& path);

// Adds a row to "organization" and returns its id. An id above 0 is written
// as given; 0 or less lets the database choose it.
qint64 AddOrganization(platform::TDpuConnection& connection, qint64 id, const QString& name,
                       const QString& unpTax, const QString& unpFond);
qint64 AddOrganization(const QString& path, qint64 id, const QString& name, const QString& unpTax,
                       const QString& unpFond);

// The demo organisation (id 1) and a fresh database that holds it.
TDpuOrganizationRow DemoOrganization();
qint64 AddDemoOrganization(platform::TDpuConnection& connection);
void CreateDemoDpuDatabase(const QString& path);

}  // namespace hostdata

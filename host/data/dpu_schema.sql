-- The DPU data-entry program's database (data.db): the tables and columns that
-- the export writes and reads. Dates are texts "dd/mm/yyyy". Ids are
-- AUTOINCREMENT so that SQLITE_SEQUENCE keeps each table's highest id (the
-- writer counts its own "second_pu", "second_pu_hire_dismiss" and
-- "second_pu_r2" ids up from there). Foreign keys are declared for the
-- record, but not enforced: the DPU program writes rows in any order.

CREATE TABLE organization (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR(255),
  unp_tax VARCHAR(20),
  unp_fond VARCHAR(20)
);

CREATE TABLE package (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  type VARCHAR(50),
  package_type VARCHAR(20),
  year INTEGER,
  quarter INTEGER,
  status VARCHAR(20),
  organization_id INTEGER REFERENCES organization(id),
  alias VARCHAR(255),
  unp VARCHAR(20),
  unpf VARCHAR(20),
  user_id INTEGER
);
CREATE INDEX package_organization ON package(organization_id, alias);

CREATE TABLE first_pu (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  type VARCHAR(50),
  insurance_number VARCHAR(20),
  insurance_first_name VARCHAR(100),
  insurance_last_name VARCHAR(100),
  insurance_middle_name VARCHAR(100),
  insurance_issue_date VARCHAR(10),
  first_name VARCHAR(100),
  last_name VARCHAR(100),
  middle_name VARCHAR(100),
  birthday VARCHAR(10),
  sex VARCHAR(10),
  citizenship VARCHAR(10),
  document_serial VARCHAR(20),
  document_number VARCHAR(30),
  document_issue_date VARCHAR(10),
  document_id_number VARCHAR(20),
  document_authority VARCHAR(255),
  born_city VARCHAR(100),
  born_district VARCHAR(100),
  born_region VARCHAR(100),
  born_country VARCHAR(100),
  address VARCHAR(512),
  zip_code VARCHAR(10),
  home_phone VARCHAR(50),
  work_phone VARCHAR(50),
  package_id INTEGER REFERENCES package(id)
);
CREATE INDEX first_pu_package ON first_pu(package_id);

CREATE TABLE second_pu (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  package_id INTEGER REFERENCES package(id),
  insurance_number VARCHAR(20),
  first_name VARCHAR(100),
  last_name VARCHAR(100),
  middle_name VARCHAR(100)
);
CREATE INDEX second_pu_package ON second_pu(package_id);

CREATE TABLE second_pu_hire_dismiss (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  hire_emp_date VARCHAR(10),
  hire_order_date VARCHAR(10),
  hire_order_number VARCHAR(50),
  dismiss_date VARCHAR(10),
  dismiss_order_date VARCHAR(10),
  dismiss_order_number VARCHAR(50),
  dismiss_grounds_code VARCHAR(20),
  second_pu_id INTEGER REFERENCES second_pu(id)
);
CREATE INDEX second_pu_hire_dismiss_owner ON second_pu_hire_dismiss(second_pu_id);

CREATE TABLE second_pu_r2 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  position_code VARCHAR(20),
  name_position VARCHAR(255),
  subdivision_name VARCHAR(512),
  employment_contract_code INTEGER,
  second_pu_id INTEGER REFERENCES second_pu(id)
);
CREATE INDEX second_pu_r2_owner ON second_pu_r2(second_pu_id);

CREATE TABLE second_pu_r2_position (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  hire_emp_date VARCHAR(10),
  hire_order_date VARCHAR(10),
  hire_order_number VARCHAR(50),
  hire_part_time_job_code VARCHAR(10),
  dismiss_date VARCHAR(10),
  dismiss_order_date VARCHAR(10),
  dismiss_order_number VARCHAR(50),
  dismiss_grounds_code VARCHAR(20),
  second_pu_r2_id INTEGER REFERENCES second_pu_r2(id)
);
CREATE INDEX second_pu_r2_position_owner ON second_pu_r2_position(second_pu_r2_id);

CREATE TABLE second_pu_r2_qualification (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  assignment_date VARCHAR(10),
  order_date VARCHAR(10),
  order_number VARCHAR(50),
  discharge VARCHAR(20),
  category VARCHAR(20),
  work_class VARCHAR(20),
  second_pu_r2_id INTEGER REFERENCES second_pu_r2(id)
);
CREATE INDEX second_pu_r2_qualification_owner ON second_pu_r2_qualification(second_pu_r2_id);

-- Part-time work and positions of a ПУ-2 record, entered in the DPU program;
-- the export only deletes them together with their "second_pu" row.
CREATE TABLE second_pu_part_time (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  second_pu_id INTEGER REFERENCES second_pu(id)
);
CREATE INDEX second_pu_part_time_owner ON second_pu_part_time(second_pu_id);

CREATE TABLE second_pu_position (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  second_pu_id INTEGER REFERENCES second_pu(id)
);
CREATE INDEX second_pu_position_owner ON second_pu_position(second_pu_id);

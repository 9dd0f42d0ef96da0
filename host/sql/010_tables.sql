-- Host database: the tables of the personnel records that the export reads.
-- Firebird 3, dialect 3, default character set UTF8.
-- Ids: rows inserted without an ID get one from GEN_HOST_ID (triggers in
-- 030_triggers.sql), counting from 100000 so that fixed ids below stay free.

CREATE SEQUENCE GEN_HOST_ID;
ALTER SEQUENCE GEN_HOST_ID RESTART WITH 100000;

-- Directories (citizenship, work kinds, classes, qualifications, release
-- reasons ...), told apart by ID_DIRECTORY:
--    5 citizenship (CODE: the country code)
--   22 work kinds (main place of work, internal and external part-time)
--   30 classes of workers (ADVANCED_VALUE1: the DPU qualification code)
--   31 qualification categories (ADVANCED_VALUE1: the DPU category code)
--   40 release reasons (ADVANCED_VALUE1: the DPU dismissal grounds code)
CREATE TABLE OK_DIRECTORY (
  ID              INTEGER NOT NULL,
  ID_DIRECTORY    INTEGER NOT NULL,
  SENSE           VARCHAR(250),
  CODE            VARCHAR(20),
  ADVANCED_VALUE1 VARCHAR(50),
  CONSTRAINT PK_OK_DIRECTORY PRIMARY KEY (ID)
);
CREATE INDEX IX_OK_DIRECTORY_DIR ON OK_DIRECTORY (ID_DIRECTORY);

-- Divisions; the row with ID -1 is the enterprise itself.
CREATE TABLE COM_DIVISIONS (
  ID                 INTEGER NOT NULL,
  ID_PARENT          INTEGER,
  NAME               VARCHAR(250),
  FULL_DIVISION_NAME VARCHAR(1000),
  ALT_NAME           VARCHAR(250),
  CONSTRAINT PK_COM_DIVISIONS PRIMARY KEY (ID)
);

-- Post categories (workers, employees ...).
CREATE TABLE COM_KATEGORIES (
  ID   INTEGER NOT NULL,
  NAME VARCHAR(100),
  CONSTRAINT PK_COM_KATEGORIES PRIMARY KEY (ID)
);

-- The organisation's posts with their classifier code.
CREATE TABLE COM_POST (
  ID            INTEGER NOT NULL,
  CODE          VARCHAR(20),
  NAME          VARCHAR(250),
  ID_KATEGORIES INTEGER,
  CONSTRAINT PK_COM_POST PRIMARY KEY (ID)
);

-- The post classifier.
CREATE TABLE OK_GLOBAL_POST (
  ID        INTEGER NOT NULL,
  FULL_CODE VARCHAR(20),
  NAME      VARCHAR(250),
  CONSTRAINT PK_OK_GLOBAL_POST PRIMARY KEY (ID)
);
CREATE INDEX IX_OK_GLOBAL_POST_CODE ON OK_GLOBAL_POST (FULL_CODE);

-- Personnel operations (hire, transfer, dismissal ...).
CREATE TABLE OK_OPERATION (
  ID          INTEGER NOT NULL,
  NAME        VARCHAR(250),
  IS_APPLY    SMALLINT DEFAULT 0 NOT NULL,
  APPLY_TO    SMALLINT DEFAULT 0 NOT NULL,
  IS_DISABLED SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_OK_OPERATION PRIMARY KEY (ID)
);

-- Kinds of personnel documents (orders), each with its operation.
CREATE TABLE OK_DOCUMENT_TIPS (
  ID           INTEGER NOT NULL,
  NAME         VARCHAR(250),
  ID_OPERATION INTEGER,
  CONSTRAINT PK_OK_DOCUMENT_TIPS PRIMARY KEY (ID)
);

-- Personnel cards. A person may have several cards under one personal
-- number; a card may point to its main card.
CREATE TABLE OK_PERSONAL (
  ID                  INTEGER NOT NULL,
  ID_MAIN_CARD        INTEGER,
  PERSONAL_NUMER      VARCHAR(20),
  INSURANCE_NUMER     VARCHAR(20),
  LAST_NAME           VARCHAR(60),
  FIRST_NAME          VARCHAR(60),
  SECOND_NAME         VARCHAR(60),
  PREV_LAST_NAME      VARCHAR(60),
  SEX                 CHAR(1),
  ID_CITIZEN          INTEGER,
  BORN_DATA           DATE,
  BORN_CITY           VARCHAR(100),
  BORN_AREA           VARCHAR(100),
  BORN_REGION         VARCHAR(100),
  BORN_COUNTRY        VARCHAR(100),
  DOCUMENT_NUMER      VARCHAR(20),
  DOCUMENT_SERIAL     VARCHAR(10),
  DOCUMENT_DATA       DATE,
  DOCUMENT_ISSUE      VARCHAR(250),
  HOMEPHONE           VARCHAR(50),
  MOBILE_PHONE        VARCHAR(50),
  WORKPHONE           VARCHAR(50),
  ADDRESS_INDEX       VARCHAR(10),
  ADDRESS_AREA        VARCHAR(100),
  ADDRESS_CITY        VARCHAR(100),
  ADDRESS_STREET      VARCHAR(150),
  ADDRESS_HOUSE       VARCHAR(10),
  ADDRESS_BUILDING    VARCHAR(10),
  ADDRESS_FLAT        VARCHAR(10),
  WORK_FROM           DATE,
  WORK_TO             DATE,
  RECEPT_ORDER_DATA   DATE,
  RECEPT_ORDER_NUMER  VARCHAR(20),
  RELEASE_ORDER_DATA  DATE,
  RELEASE_ORDER_NUMER VARCHAR(20),
  ID_RELEASE_REASON   INTEGER,
  CONSTRAINT PK_OK_PERSONAL PRIMARY KEY (ID)
);
CREATE INDEX IX_OK_PERSONAL_NUMER ON OK_PERSONAL (PERSONAL_NUMER);

-- Assignments of a card to a post in a division, from DATA_ASSIGNMENT to
-- DATA_ASSIGNMENT_TO (null while it lasts). INCLUDE_TO_DPU 1: goes into the
-- DPU; IS_CURRENT 1: the card's current assignment.
CREATE TABLE OK_ASSIGNMENT (
  ID                 INTEGER NOT NULL,
  ID_PERSON          INTEGER NOT NULL,
  ID_POST            INTEGER,
  ID_DIVISION        INTEGER,
  ID_DOCUMENT        INTEGER,
  ID_WORK_KIND       INTEGER,
  ID_CLASS           INTEGER,
  CLASS              VARCHAR(10),
  DATA_ASSIGNMENT    DATE,
  DATA_ASSIGNMENT_TO DATE,
  DOCUMENT_DATA      DATE,
  DOCUMENT_NUMER     VARCHAR(20),
  INCLUDE_TO_DPU     SMALLINT DEFAULT 1 NOT NULL,
  IS_CURRENT         SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_OK_ASSIGNMENT PRIMARY KEY (ID)
);
CREATE INDEX IX_OK_ASSIGNMENT_PERSON ON OK_ASSIGNMENT (ID_PERSON);

-- Qualifications given to a card.
CREATE TABLE OK_QUALIFICATION_ASSIGNMENT (
  ID                        INTEGER NOT NULL,
  ID_PERSON                 INTEGER NOT NULL,
  DATE_QUALIFICATION_ASSIGN DATE,
  ID_QUALIFICATION          INTEGER,
  CLASS                     VARCHAR(10),
  DOCUMENT_NUMER            VARCHAR(20),
  DOCUMENT_DATA             DATE,
  CONSTRAINT PK_OK_QUALIFICATION_ASSIGNMENT PRIMARY KEY (ID)
);
CREATE INDEX IX_OK_QUALIFICATION_PERSON ON OK_QUALIFICATION_ASSIGNMENT (ID_PERSON);

-- Labour contracts of a card: 1 indefinite, 2 fixed-term, 3 contract ...
CREATE TABLE OK_CONTRACTS (
  ID                  INTEGER NOT NULL,
  ID_PERSON           INTEGER NOT NULL,
  CONTRACT_TYPE       SMALLINT,
  CONTRACT_DATA_BEGIN DATE,
  CONTRACT_DATA_END   DATE,
  CONSTRAINT PK_OK_CONTRACTS PRIMARY KEY (ID)
);
CREATE INDEX IX_OK_CONTRACTS_PERSON ON OK_CONTRACTS (ID_PERSON);

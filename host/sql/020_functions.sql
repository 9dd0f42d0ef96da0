-- Host functions that the export's queries call. Their texts are declared
-- with sizes that fit the values they are given (dates, phones, codes, class
-- and reason codes): a VARCHAR(8000) in a UTF8 database moves 32 KB buffers on
-- every call and makes a DISTINCT over their results sort huge records.

SET TERM ^ ;

-- Every occurrence of SEARCH in S replaced by REPLACEMENT.
CREATE OR ALTER FUNCTION STRINGREPLACE(S VARCHAR(250), SEARCH VARCHAR(50), REPLACEMENT VARCHAR(50))
RETURNS VARCHAR(250)
AS
BEGIN
  IF (S IS NULL) THEN RETURN NULL;
  -- CHAR_LENGTH: a comparison with '' would also take a blank for empty.
  IF (SEARCH IS NULL OR CHAR_LENGTH(SEARCH) = 0) THEN RETURN S;
  RETURN REPLACE(S, SEARCH, COALESCE(REPLACEMENT, ''));
END^

-- A date as 'dd.mm.yyyy'; null stays null.
CREATE OR ALTER FUNCTION DATETOSTR(D DATE)
RETURNS VARCHAR(10)
AS
BEGIN
  IF (D IS NULL) THEN RETURN NULL;
  RETURN LPAD(EXTRACT(DAY FROM D), 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM D), 2, '0') || '.' ||
         LPAD(EXTRACT(YEAR FROM D), 4, '0');
END^

-- Length of a text in characters (trailing blanks count); null stays null.
CREATE OR ALTER FUNCTION STRLEN(S VARCHAR(250))
RETURNS INTEGER
AS
BEGIN
  RETURN CHAR_LENGTH(S);
END^

-- A date plus N days (N may be negative); null stays null.
CREATE OR ALTER FUNCTION ADDDAY(D DATE, N INTEGER)
RETURNS DATE
AS
BEGIN
  RETURN DATEADD(DAY, N, D);
END^

-- A text without its trailing blanks; null stays null.
CREATE OR ALTER FUNCTION RTRIM(S VARCHAR(250))
RETURNS VARCHAR(250)
AS
BEGIN
  RETURN TRIM(TRAILING FROM S);
END^

SET TERM ; ^

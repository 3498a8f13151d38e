-- The database installed beside the executable as Corvalo.mdb.
-- Date-times are local time text 'yyyy-MM-dd HH:mm:ss'; an open call ends at
-- '1899-12-30 00:00:00', and a time of day alone stands on that date.

BEGIN;

-- CallStartOffset and CallEndOffset: seconds east of UTC at the start and at the end, which
-- tell apart the two readings of the hour the clocks go back; NULL where not recorded (an
-- open call's end).
CREATE TABLE CallTransactions (
    TransID         INTEGER PRIMARY KEY AUTOINCREMENT,
    CallPointCode   TEXT,
    CallPoint       TEXT,
    CallCode        TEXT,
    CallStart       DATETIME,
    CallEnd         DATETIME,
    CallStartOffset INTEGER,
    CallEndOffset   INTEGER
);
-- Today's counts and the reports select by end and by start time.
CREATE INDEX CallTransactionsByEnd ON CallTransactions (CallEnd, CallCode);
CREATE INDEX CallTransactionsByStart ON CallTransactions (CallStart);
CREATE INDEX CallTransactionsByPoint ON CallTransactions (CallPointCode, CallStart);

CREATE TABLE CallPoints (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    [Value]       TEXT,
    DisplayValue  TEXT,
    CallPointType SMALLINT NOT NULL DEFAULT 1,
    Zone1         BOOLEAN NOT NULL DEFAULT 0,
    Zone2         BOOLEAN NOT NULL DEFAULT 0,
    Zone3         BOOLEAN NOT NULL DEFAULT 0,
    Zone4         BOOLEAN NOT NULL DEFAULT 0,
    Zone5         BOOLEAN NOT NULL DEFAULT 0,
    Zone6         BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX CallPointsByValue ON CallPoints ([Value]);

CREATE TABLE AppActivity (
    [Action]      TEXT,
    TimeDateStamp DATETIME
);
CREATE INDEX AppActivityByTime ON AppActivity (TimeDateStamp);

CREATE TABLE QuickPicks (
    QuickPickID          INTEGER PRIMARY KEY,
    QuickPickValue       INTEGER NOT NULL DEFAULT 0,
    QuickPickCode        INTEGER NOT NULL DEFAULT 0,
    QuickPickTimeFrom    DATETIME,
    QuickPickTimeTo      DATETIME,
    QuickPickDescription TEXT,
    QuickPickEnabled     BOOLEAN NOT NULL DEFAULT 1,
    QuickPickBuiltIn     BOOLEAN NOT NULL DEFAULT 1
);
-- Code 0: this month; 1: Value days back to today; 2: the last Value hours; 3: the one day
-- Value days back; 4: the week (Monday to Sunday) Value weeks back; 5: the month Value months
-- back. Picks added after the first release (8 to 10) reach older databases through the
-- station's schema upgrade, which adds each one a database lacks by description.
INSERT INTO QuickPicks VALUES (1, 0, 1, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Today', 1, 1);
INSERT INTO QuickPicks VALUES (2, 1, 1, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Yesterday and Today', 1, 1);
INSERT INTO QuickPicks VALUES (3, 6, 1, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last 7 Days', 1, 1);
INSERT INTO QuickPicks VALUES (4, 29, 1, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last 30 Days', 1, 1);
INSERT INTO QuickPicks VALUES (5, 0, 0, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'This Month', 1, 1);
INSERT INTO QuickPicks VALUES (6, 8, 2, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last 8 Hours', 1, 1);
INSERT INTO QuickPicks VALUES (7, 24, 2, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last 24 Hours', 1, 1);
INSERT INTO QuickPicks VALUES (8, 1, 3, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Yesterday', 1, 1);
INSERT INTO QuickPicks VALUES (9, 1, 4, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last Week', 1, 1);
INSERT INTO QuickPicks VALUES (10, 1, 5, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last Month', 1, 1);

CREATE TABLE Settings (
    DatabaseVersion INTEGER,
    Zone1 VARCHAR(25),
    Zone2 VARCHAR(25),
    Zone3 VARCHAR(25),
    Zone4 VARCHAR(25),
    Zone5 VARCHAR(25),
    Zone6 VARCHAR(25)
);
INSERT INTO Settings VALUES (2, 'Z1', 'Z2', 'Z3', 'Z4', 'Z5', 'Z6');

COMMIT;

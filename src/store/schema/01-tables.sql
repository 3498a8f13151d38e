-- The tables as the first program kept them.
-- Date-times are local time text 'yyyy-MM-dd HH:mm:ss'; an open call ends at
-- '1899-12-30 00:00:00', and a time of day alone stands on that date.

CREATE TABLE CallTransactions (
    TransID       INTEGER PRIMARY KEY AUTOINCREMENT,
    CallPointCode TEXT,
    CallPoint     TEXT,
    CallCode      TEXT,
    CallStart     DATETIME,
    CallEnd       DATETIME
);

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

CREATE TABLE AppActivity (
    [Action]      TEXT,
    TimeDateStamp DATETIME
);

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
-- Code 0: this month; 1: Value days back to today; 2: the last Value hours.
INSERT INTO QuickPicks VALUES (1, 0, 1, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Today', 1, 1);
INSERT INTO QuickPicks VALUES (2, 1, 1, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Yesterday and Today', 1, 1);
INSERT INTO QuickPicks VALUES (3, 6, 1, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last 7 Days', 1, 1);
INSERT INTO QuickPicks VALUES (4, 29, 1, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last 30 Days', 1, 1);
INSERT INTO QuickPicks VALUES (5, 0, 0, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'This Month', 1, 1);
INSERT INTO QuickPicks VALUES (6, 8, 2, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last 8 Hours', 1, 1);
INSERT INTO QuickPicks VALUES (7, 24, 2, '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'Last 24 Hours', 1, 1);

CREATE TABLE Settings (
    DatabaseVersion INTEGER
);
INSERT INTO Settings VALUES (1);

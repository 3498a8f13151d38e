-- The outbox of the central link: a row of CentralOutbox for every call, call end, audit entry
-- and call point change, written in the same transaction as the change itself while
-- CentralForwarding holds a row (the station forwards). Source: C a call (TransID), A an audit
-- entry (rowid), P a call point (ID). Queued is when the change was made, in seconds since
-- 1970, for the age of what waits. Databases made at the version before may have it already.
CREATE TABLE IF NOT EXISTS CentralOutbox (
    Seq    INTEGER PRIMARY KEY AUTOINCREMENT,
    Source TEXT NOT NULL,
    RowKey INTEGER NOT NULL,
    Queued INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE IF NOT EXISTS CentralForwarding (Since DATETIME);

CREATE TRIGGER IF NOT EXISTS CentralCallAdded AFTER INSERT ON CallTransactions
WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN
    INSERT INTO CentralOutbox (Source, RowKey) VALUES ('C', NEW.TransID);
END;
CREATE TRIGGER IF NOT EXISTS CentralCallChanged AFTER UPDATE ON CallTransactions
WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN
    INSERT INTO CentralOutbox (Source, RowKey) VALUES ('C', NEW.TransID);
END;
CREATE TRIGGER IF NOT EXISTS CentralAuditAdded AFTER INSERT ON AppActivity
WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN
    INSERT INTO CentralOutbox (Source, RowKey) VALUES ('A', NEW.rowid);
END;
CREATE TRIGGER IF NOT EXISTS CentralPointAdded AFTER INSERT ON CallPoints
WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN
    INSERT INTO CentralOutbox (Source, RowKey) VALUES ('P', NEW.ID);
END;
CREATE TRIGGER IF NOT EXISTS CentralPointChanged AFTER UPDATE ON CallPoints
WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN
    INSERT INTO CentralOutbox (Source, RowKey) VALUES ('P', NEW.ID);
END;
CREATE TRIGGER IF NOT EXISTS CentralPointRemoved AFTER DELETE ON CallPoints
WHEN EXISTS (SELECT 1 FROM CentralForwarding) BEGIN
    INSERT INTO CentralOutbox (Source, RowKey) VALUES ('P', OLD.ID);
END;

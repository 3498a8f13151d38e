-- What today's counts and the reports search by. Databases made at the version before had
-- some of them already.
CREATE INDEX IF NOT EXISTS CallTransactionsByEnd ON CallTransactions (CallEnd, CallCode);
CREATE INDEX IF NOT EXISTS CallTransactionsByStart ON CallTransactions (CallStart);
CREATE INDEX IF NOT EXISTS CallTransactionsByPoint ON CallTransactions (CallPointCode, CallStart);
CREATE INDEX IF NOT EXISTS AppActivityByTime ON AppActivity (TimeDateStamp);
CREATE INDEX IF NOT EXISTS CallPointsByValue ON CallPoints ([Value]);

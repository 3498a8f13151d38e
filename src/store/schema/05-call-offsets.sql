-- CallStartOffset and CallEndOffset: seconds east of UTC at the start and at the end, which
-- tell apart the two readings of the hour the clocks go back; NULL where not recorded (an
-- open call's end, a call written before them).
ALTER TABLE CallTransactions ADD CallStartOffset INTEGER;
ALTER TABLE CallTransactions ADD CallEndOffset INTEGER;

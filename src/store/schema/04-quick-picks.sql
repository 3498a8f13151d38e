-- Code 3: the one day Value days back; 4: the week (Monday to Sunday) Value weeks back; 5: the
-- month Value months back. A pick of the same description in any case is the site's and stays
-- as it is; databases made at the version before may have these already.
INSERT INTO QuickPicks (QuickPickValue, QuickPickCode, QuickPickTimeFrom, QuickPickTimeTo,
                        QuickPickDescription, QuickPickEnabled, QuickPickBuiltIn)
SELECT pick.value, pick.code, '1899-12-30 00:00:00', '1899-12-30 23:59:59', pick.description, 1, 1
FROM (SELECT 1 AS ord, 1 AS value, 3 AS code, 'Yesterday' AS description
      UNION ALL SELECT 2, 1, 4, 'Last Week'
      UNION ALL SELECT 3, 1, 5, 'Last Month') AS pick
WHERE NOT EXISTS (SELECT 1 FROM QuickPicks
                  WHERE QuickPickDescription = pick.description COLLATE NOCASE)
ORDER BY pick.ord;

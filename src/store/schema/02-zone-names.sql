-- The six zones' names.
ALTER TABLE Settings ADD Zone1 VARCHAR(25);
ALTER TABLE Settings ADD Zone2 VARCHAR(25);
ALTER TABLE Settings ADD Zone3 VARCHAR(25);
ALTER TABLE Settings ADD Zone4 VARCHAR(25);
ALTER TABLE Settings ADD Zone5 VARCHAR(25);
ALTER TABLE Settings ADD Zone6 VARCHAR(25);
UPDATE Settings SET Zone1 = 'Z1', Zone2 = 'Z2', Zone3 = 'Z3', Zone4 = 'Z4', Zone5 = 'Z5',
    Zone6 = 'Z6';

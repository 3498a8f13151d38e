-- The demonstration ward, added to a fresh database made from the built-in schema: a dozen
-- call points with names, types and zones, and the zones' names.

BEGIN;

UPDATE Settings SET Zone1 = 'East Corridor', Zone2 = 'West Corridor', Zone3 = 'Day Room',
    Zone4 = 'Bathrooms', Zone5 = 'Nurses', Zone6 = 'Night Round';

-- Types: 1 Normal, 2 Assist, 3 Emergency.
INSERT INTO CallPoints ([Value], DisplayValue, CallPointType, Zone1, Zone2, Zone3, Zone4, Zone5, Zone6) VALUES
    ('0001', 'Room 1 Bed A', 1, 1, 0, 0, 0, 1, 1),
    ('0002', 'Room 1 Bed B', 1, 1, 0, 0, 0, 1, 1),
    ('0003', 'Room 2', 1, 1, 0, 0, 0, 1, 1),
    ('0004', 'Room 3', 1, 1, 0, 0, 0, 1, 1),
    ('0005', 'Room 4 Bed A', 1, 0, 1, 0, 0, 1, 1),
    ('0006', 'Room 4 Bed B', 1, 0, 1, 0, 0, 1, 1),
    ('0007', 'Room 5', 1, 0, 1, 0, 0, 1, 1),
    ('0008', 'Room 6', 1, 0, 1, 0, 0, 1, 1),
    ('0009', 'Bathroom East', 2, 1, 0, 0, 1, 1, 1),
    ('0010', 'Bathroom West', 2, 0, 1, 0, 1, 1, 1),
    ('0011', 'Day Room', 1, 0, 0, 1, 0, 1, 0),
    ('0012', 'Day Room Toilet', 3, 0, 0, 1, 1, 1, 0);

COMMIT;

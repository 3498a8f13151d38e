/*
 * Corrects a stored WindowGeometry before use: limited enforces minimum sizes and a state the
 * window can open in, and boundedTo caps sizes at a screen area; both return changed copies and
 * leave the original as it is.
 */
#include "windowgeometry.h"

WindowGeometry WindowGeometry::limited() const
{
    const WindowGeometry defaults;
    WindowGeometry result = *this;
    if (result.Width < 7525)
        result.Width = 7525;
    if (result.Height < 5595)
        result.Height = 5595;
    if (result.State == Minimised)
        result.State = Normal;
    // Unlike the window, a column below its limit takes its default rather than the limit.
    if (result.QueueColumn1 < 2440.06)
        result.QueueColumn1 = defaults.QueueColumn1;
    if (result.QueueColumn2 < 2440.06)
        result.QueueColumn2 = defaults.QueueColumn2;
    if (result.QueueColumn3 < 1440)
        result.QueueColumn3 = defaults.QueueColumn3;
    return result;
}

WindowGeometry WindowGeometry::boundedTo(double areaWidth, double areaHeight) const
{
    WindowGeometry result = *this;
    result.Width = qMin(result.Width, areaWidth);
    result.Height = qMin(result.Height, areaHeight);
    // Each column is capped at the area's width, not at the window's.
    for (double *column : {&result.QueueColumn1, &result.QueueColumn2, &result.QueueColumn3})
        *column = qMin(*column, areaWidth);
    return result;
}

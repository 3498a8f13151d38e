#pragma once

#include <QFont>

// The station's windows are set in Tahoma; where it is missing, Qt picks the nearest face.
inline QFont tahoma(double points = 8.25, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

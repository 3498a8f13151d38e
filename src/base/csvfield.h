#pragma once

#include <QString>

// A field as a CSV file holds it: enclosed in double quotes, its quotes doubled, where a comma,
// a quote or a line break would split it; otherwise as it is, spaces included.
QString csvField(const QString &text);

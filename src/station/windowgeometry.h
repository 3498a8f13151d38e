#pragma once

#include <QtGlobal>

// The main window's stored size and list columns, in twips.
struct WindowGeometry
{
    enum State : qint16 { Normal = 0, Minimised = 1, Maximised = 2 };

    double Width = 9500;
    double Height = 7000;
    qint16 State = Normal;
    double QueueColumn1 = 2800;
    double QueueColumn2 = 3600;
    double QueueColumn3 = 2000;

    // A too small window is raised to the limit; a too small column is reset to its default;
    // a minimised window opens normal.
    WindowGeometry limited() const;
    // No larger than the screen area given (in twips): the window and its columns stay in view.
    WindowGeometry boundedTo(double areaWidth, double areaHeight) const;
};

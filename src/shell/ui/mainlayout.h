#pragma once

#include "intake/callpointcodetype.h"

#include <array>

class Clock;
class DebugConsole;
class MonitorStatusBar;
class NewsTicker;
class NoticeBanner;
class QLabel;
class QLineEdit;
class QMainWindow;
class QWidget;
class QueueListView;
struct WindowGeometry;

// The monitoring window's controls in their designed places (in twips), and how the lists,
// the notices, the assist heading and the ticker follow the window's size.
class MainLayout
{
public:
    MainLayout(QMainWindow &window, const Clock &clock);

    // The lists take the window's width; the assist list, when shown, the upper half.
    void ResizeListviews();
    // The lists, then the heading and the ticker that go with them.
    void layoutControls();
    void applyColumns(const WindowGeometry &geometry);
    void storeColumns(WindowGeometry &geometry) const;

    QLabel *lblTitle = nullptr;
    QLineEdit *txtInfo = nullptr;
    NewsTicker *m_newsTicker = nullptr;
    QLabel *lblAssist = nullptr;
    QLabel *imgAssist = nullptr;
    PerQueue<QueueListView *> lvwQueue;
    DebugConsole *txtDebug = nullptr;
    MonitorStatusBar *StatusBar1 = nullptr;
    NoticeBanner *m_notices = nullptr;

private:
    int px(int twips) const;

    QMainWindow &m_window;
    QWidget *m_area = nullptr;
};

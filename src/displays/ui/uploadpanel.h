#pragma once

#include "displays/displaywriter.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The upload's face on the call point window: it covers the window's inner area while a table
// goes out, shows the records' progress and offers Cancel. It also holds the display port,
// which stays open between uploads for as long as the window lives.
class UploadPanel : public QWidget
{
    Q_OBJECT

public:
    explicit UploadPanel(QWidget *area);

    DisplayWriter &commWriteRodar() { return m_writer; }

    // Shows the panel over the whole area with an empty bar of `maximum` steps.
    void showProgress(int maximum);

Q_SIGNALS:
    // Cancel was pressed, or the window was asked to close while a table goes out.
    void cancelRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutControls();

    DisplayWriter m_writer;
    QLabel *lblProgress = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdCancelUpload = nullptr;
};

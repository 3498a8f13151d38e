#pragma once

#include "callpoints/clscallpoints.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <QTimer>

#include <array>

class Dialogs;
class MediaBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QuilletSearch;
class UploadPanel;

// The window in which a site's call points are listed, searched, named, typed, zoned, added,
// removed, exported and imported. Type and zone changes wait for Save; a rename saves at once.
class frmCallPoints : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int SearchDelayMs = 500;

    frmCallPoints(const QSqlDatabase &conn, Dialogs &dialogs, QWidget *parent = nullptr);
    ~frmCallPoints() override;

    clsCallPoints &directory() { return m_callPoints; }
    // The zone display upload's panel and port.
    UploadPanel &uploadPanel() { return *picUpload; }

    // Adds call points as the "+" button does: with Ctrl or Alt alone a numbered run,
    // otherwise a single one.
    void addCallPoints(Qt::KeyboardModifiers modifiers);
    void removeSelected();
    void save();
    void exportCallPoints();
    void importCallPoints();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void createMenus();
    void layoutControls();

    void RefreshCallPointList(bool keepSelection, const QString &selectNumber);
    void showCurrentCallPoint();
    void showCallPoint(QTreeWidgetItem *row);
    void applyType(int type);
    void applyZone(int zone, bool member);
    void rename(QTreeWidgetItem *row, int column);
    void startRename();
    QString AddCallPoint();
    void AddMultipleCallPoints();
    QList<qint32> selectedIds() const;
    static qint32 idOf(const QTreeWidgetItem *row);
    QTreeWidgetItem *rowOfNumber(const QString &number) const;

    Dialogs &m_dialogs;
    QSqlDatabase m_conn;
    clsCallPoints m_callPoints;
    bool m_filling = false;

    QuilletSearch *txtSearch = nullptr;
    QTreeWidget *lvwItems = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cboCallPointType = nullptr;
    std::array<QCheckBox *, CallPointRecord::ZoneCount> chkZone = {};
    MediaBar *tblActions = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdClose = nullptr;
    QTimer timSearch;
    UploadPanel *picUpload = nullptr;
};

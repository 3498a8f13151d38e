#pragma once

#include "versionhistory.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;

// The version history of the program.
class frmWhatsNew : public QDialog
{
    Q_OBJECT

public:
    explicit frmWhatsNew(QWidget *parent = nullptr);

    // The details of the selected version, lines joined by CR LF.
    QString revisionInfo() const { return m_revisionInfo; }

private:
    void showVersion(int row);

    QList<VersionRecord> m_versions;
    QString m_revisionInfo;
    QListWidget *m_lstVersions = nullptr;
    QPlainTextEdit *m_txtRevisionInfo = nullptr;
};

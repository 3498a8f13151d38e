/*
 * Builds a fixed-size dialog of the program's version history: version numbers in a list on the
 * left, the details of the selected one in a read-only text box on the right. The constructor
 * loads versionHistory() into m_versions, fills the list in that same order and connects the
 * list's current-row signal before selecting row 0. That selection makes showVersion fill the text
 * box and revisionInfo() with the first entry's details.
 */
#include "frmwhatsnew.h"

#include "controls/ui/twips.h"
#include "controls/ui/windowfont.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Each heading is followed by its value and an empty line; the release notes come last with no
// empty line after them, so the text ends with the notes.
QString details(const VersionRecord &version)
{
    return QStringList{QStringLiteral("Release date:"),   version.releaseDate,   QString(),
                       QStringLiteral("Version Number:"), version.versionNumber, QString(),
                       QStringLiteral("File Size:"),      version.fileSize,      QString(),
                       QStringLiteral("Release Info:"),   version.releaseNotes}
        .join(QStringLiteral("\r\n"));
}

} // namespace

frmWhatsNew::frmWhatsNew(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmWhatsNew"));
    setWindowTitle(QStringLiteral("What's New"));
    setFixedSize(Twips::toPixels(6990, this), Twips::toPixels(5010, this));

    auto *label1 = new QLabel(QStringLiteral("What's New in Corvalo?"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(tahoma());
    Twips::place(label1, 120, 120, 4815, 255);

    m_lstVersions = new QListWidget(this);
    m_lstVersions->setObjectName(QStringLiteral("lstVersions"));
    Twips::place(m_lstVersions, 120, 480, 2295, 3960);

    m_txtRevisionInfo = new QPlainTextEdit(this);
    m_txtRevisionInfo->setObjectName(QStringLiteral("txtRevisionInfo"));
    m_txtRevisionInfo->setReadOnly(true);
    m_txtRevisionInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Twips::place(m_txtRevisionInfo, 2520, 480, 4335, 3975);

    auto *cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    Twips::place(cmdClose, 5640, 4560, 1215, 375);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    m_versions = versionHistory();
    for (const VersionRecord &version : std::as_const(m_versions))
        m_lstVersions->addItem(QStringLiteral("Version: ") + version.versionNumber);
    // Connected before row 0 is selected, so that first selection already reaches showVersion.
    connect(m_lstVersions, &QListWidget::currentRowChanged, this, &frmWhatsNew::showVersion);
    m_lstVersions->setCurrentRow(0);
}

void frmWhatsNew::showVersion(int row)
{
    // A row of -1 comes when the list has no current row; any row out of range leaves the text box
    // and revisionInfo() as they were.
    if (row < 0 || row >= m_versions.size())
        return;
    m_revisionInfo = details(m_versions.at(row));
    m_txtRevisionInfo->setPlainText(m_revisionInfo);
}

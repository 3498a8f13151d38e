#include "reportconnection.h"

#include "store/database.h"

#include <QUrl>
#include <QUuid>

ReportConnection::ReportConnection(const QString &path)
    : m_name(QStringLiteral("report-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_conn = QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), m_name);
    Database::OpenDatabaseConnection(m_conn, path);
}

ReportConnection::~ReportConnection()
{
    m_conn.close();
    m_conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString ReportConnection::filePath(const QSqlDatabase &conn)
{
    const QString name = conn.databaseName();
    if (!name.startsWith(QLatin1String("file:")))
        return name;
    QUrl url(name);
    url.setQuery(QString());
    return url.toLocalFile();
}

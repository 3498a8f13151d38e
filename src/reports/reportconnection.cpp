/*
 * Each object registers its own Qt SQL connection, under a name made unique by a fresh UUID.
 */
#include "reportconnection.h"

#include "store/database.h"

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
    // The handle is released first, because Qt's removeDatabase expects no copy of it in use.
    m_conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

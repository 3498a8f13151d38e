#pragma once

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantList>

// A fresh Corvalo.mdb, made from the built-in schema in a temporary folder, and a
// connection to it opened as the station opens its own.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString folder() const { return m_dir.path(); }
    QString path() const;
    QSqlDatabase &connection() { return m_conn; }

    // A second, independent connection to the same file (another program, say).
    QSqlDatabase otherConnection();

    // The rows a query returns, each as its column values.
    QList<QVariantList> rows(const QString &sql);
    QVariant value(const QString &sql);
    // The call point directory as stored, a line a call point in the given order:
    // "number|name|type|zone1|...|zone6".
    QStringList callPointTable(const QString &orderBy = QStringLiteral("[Value]"));

    // What a query finds in the database file at `path`, read as another program would, or
    // nothing while the file or its tables are missing.
    static QList<QVariantList> rowsIn(const QString &path, const QString &sql);

    // The audit log's actions in the database file at `path`, in order.
    static QStringList auditIn(const QString &path);
    // What the held-write journal beside the database file at `path` keeps for the next
    // start: each call's number and each audit entry, in order.
    static QStringList journalBeside(const QString &path);

    // Runs a statement on the database file at `path`, as another program would.
    static void executeIn(const QString &path, const QString &sql);
    // Names a call point in the database file at `path`, as the call point window would.
    static void addCallPoint(const QString &path, const QString &number, const QString &name);

    // Makes an empty database file from the built-in schema at `path`.
    static void createFile(const QString &path);

private:
    QTemporaryDir m_dir;
    QString m_name;
    QStringList m_others;
    QSqlDatabase m_conn;
};

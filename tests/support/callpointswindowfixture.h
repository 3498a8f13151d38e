/*
 * Builds a call point window for tests on a fresh TestDatabase: the constructor inserts the given
 * points, then opens the window with scripted dialogs and waits until it is active. Tests then
 * work the window through select and release and read the result back. rows gives the list as
 * shown and table gives the stored rows. The list pointer is looked up once, after the window
 * exists, so it is valid only while that window lives.
 */
#pragma once

// The call point window on a fresh database holding the given call points, shown and in front.
// For tests that link the windows.
#include "callpoints/ui/frmcallpoints.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <initializer_list>
#include <memory>

struct CallPointsWindowFixture
{
    struct Point
    {
        const char *number;
        const char *name;
        // Unless a point says otherwise, it is stored with CallPointType 1.
        int type = 1;
    };

    explicit CallPointsWindowFixture(std::initializer_list<Point> points = {})
    {
        QSqlQuery query(db.connection());
        for (const Point &point : points) {
            // Each point is prepared and bound afresh, so the bind values of one row never carry
            // over into the next.
            query.prepare(QStringLiteral(
                "INSERT INTO CallPoints ([Value], DisplayValue, CallPointType) VALUES (?, ?, ?)"));
            query.addBindValue(QLatin1String(point.number));
            query.addBindValue(QString::fromUtf8(point.name));
            query.addBindValue(point.type);
            query.exec();
        }
        window = std::make_unique<frmCallPoints>(db.connection(), dialogs);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        list = window->findChild<QTreeWidget *>(QStringLiteral("lvwItems"));
    }

    template <typename T> T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    // The list as shown: "number name" a row.
    QStringList rows() const
    {
        QStringList result;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            result.append(list->topLevelItem(i)->text(1) + u' ' + list->topLevelItem(i)->text(0));
        return result;
    }

    QStringList table() { return db.callPointTable(); }

    void select(const QString &number)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // Matches on the number column only and picks the first such row; when no row matches,
            // the test fails.
            if (list->topLevelItem(i)->text(1) == number) {
                list->setCurrentItem(list->topLevelItem(i));
                return;
            }
        }
        QFAIL("no such row");
    }

    // A button of the window clicked, and what it started handled.
    void release(const char *button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(child<QPushButton>(QLatin1String(button)), Qt::LeftButton, modifiers);
        // Lets the work queued by the click run before the test goes on checking.
        QCoreApplication::processEvents();
    }

    // db and dialogs are declared before window, so the window is destroyed first, while the
    // connection and dialogs it was given still exist.
    TestDatabase db;
    ScriptedDialogs dialogs;
    std::unique_ptr<frmCallPoints> window;
    QTreeWidget *list = nullptr;
};

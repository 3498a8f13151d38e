#pragma once

#include "displays/ui/frmzoneselection.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Calls `act` once, as soon as `ready` holds, while the event loop runs.
inline void once(std::function<bool()> ready, std::function<void()> act)
{
    auto *watch = new QTimer;
    watch->setInterval(2);
    QObject::connect(watch, &QTimer::timeout, [watch, ready, act] {
        if (!ready())
            return;
        watch->stop();
        watch->deleteLater();
        act();
    });
    watch->start();
}

// Acts on the zone dialog as soon as it is shown modally, as a user would.
inline void whenZoneDialogShows(std::function<void(frmZoneSelection &)> act)
{
    const auto shown = [] {
        return qobject_cast<frmZoneSelection *>(QApplication::activeModalWidget());
    };
    once(
        [shown] {
            const frmZoneSelection *dialog = shown();
            return dialog && dialog->isVisible();
        },
        [shown, act] { act(*shown()); });
}

inline QCheckBox *zoneBox(frmZoneSelection &dialog, int zone)
{
    return dialog.findChild<QCheckBox *>(QStringLiteral("chkZone%1").arg(zone));
}

// Ticks exactly `zones` and presses Upload.
inline void uploadWithZones(QList<int> zones)
{
    whenZoneDialogShows([zones](frmZoneSelection &dialog) {
        for (int zone = 1; zone <= 6; ++zone)
            zoneBox(dialog, zone)->setChecked(zones.contains(zone));
        dialog.findChild<QPushButton *>(QStringLiteral("cmdUpload"))->click();
    });
}

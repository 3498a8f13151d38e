#pragma once

#include "displays/frmzoneselection.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Acts on the zone dialog as soon as it is shown modally, as a user would.
inline void whenZoneDialogShows(std::function<void(frmZoneSelection &)> act)
{
    auto *watch = new QTimer;
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, [watch, act] {
        auto *dialog = qobject_cast<frmZoneSelection *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        watch->stop();
        watch->deleteLater();
        act(*dialog);
    });
    watch->start();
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

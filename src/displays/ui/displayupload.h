#pragma once

#include "displays/uploadoutcome.h"

#include <QSqlDatabase>

#include <functional>
#include <optional>

class Clock;
class Dialogs;
class QWidget;
class SettingsStore;
class UploadPanel;
struct RuntimeSettings;

// Writes the saved call point table to the zone display: checks the port, asks about a port
// shared with the receiver, asks for the zones, then sends while an upload panel in a host
// window (the call point window) shows the progress. The station goes on taking calls all the
// while, but for the upload on the receiver's own port: the receiver is closed for it and
// reopened when it ends, however it ends.
class DisplayUpload
{
public:
    struct Context
    {
        // Closes the receiver, when its port is the display's too, and reopens it after.
        std::function<void()> stopReceiver;
        std::function<void()> reopenReceiver;
        const RuntimeSettings &settings;
        const SettingsStore &store; // where the display's COM port number leads
        Dialogs &dialogs;
        QSqlDatabase conn;
        const Clock &clock;
        QWidget *owner; // keeps the zone dialog for the rest of the run
    };

    explicit DisplayUpload(const Context &context) : m_context(context) {}

    // The whole upload of call point numbers 1 to `numberOfCallPoints`, shown by `panel` in
    // `host`; returns when it ended.
    UploadOutcome WriteQM(UploadPanel &panel, QWidget &host, qint16 numberOfCallPoints);
    // The menu command: uploads all 512, hides the host and says how it went.
    void run(UploadPanel &panel, QWidget &host);

private:
    struct StepError
    {
        int number = 0;
        QString description;
    };
    using Step = std::function<std::optional<StepError>()>;

    // From the zone dialog on, with the port free for the display.
    UploadOutcome upload(UploadPanel &panel, QWidget &host, qint16 numberOfCallPoints);
    bool portIsShared() const;
    bool releaseSharedPort();
    // Runs a step until it succeeds or the user ignores its failure; false on Abort.
    bool guarded(const Step &step);
    UploadOutcome send(UploadPanel &panel, const QByteArray &opening, qint16 numberOfCallPoints);

    Context m_context;
};

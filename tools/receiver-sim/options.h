#pragma once

#include "scriptreader.h"
#include "trafficgenerator.h"

#include <QSerialPort>
#include <QStringList>

#include <optional>

enum ExitCode { Done = 0, Failed = 1, BadUsage = 2 };

struct Options
{
    QString device; // empty: a pseudo-terminal of our own
    QSerialPort::Parity parity = QSerialPort::EvenParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    bool random = false;
    QList<ScriptStep> script;
    TrafficGenerator::Settings traffic;
    std::optional<qint64> count;
    bool stay = false;
    bool echo = false;
};

// The options with the script read in, or why they cannot be used and the exit code for it.
// Shows the help and exits for --help.
struct ParsedOptions
{
    Options options;
    QString error;
    ExitCode exitCode = Done;
};

ParsedOptions parseOptions(const QStringList &arguments);

/*
 * Turns the simulator's arguments into Options, or into an error text with an exit code. The
 * checks run in order: parse errors and help, stray arguments, the choice between script and
 * random traffic, options that belong to one mode or to --device, then each value, and last the
 * script file. The first failure returns at once with default Options; command-line mistakes give
 * BadUsage, while an unreadable or malformed script gives Failed.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The result carries default-constructed options together with the reason and the exit code.
ParsedOptions failure(ExitCode exitCode, const QString &reason)
{
    return {{}, reason, exitCode};
}

} // namespace

ParsedOptions parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Sends call-point receiver messages (NN0012, NA0012, NC0012, each ending in a carriage\n"
        "return) from a script or as random ward traffic. Without --device it opens a\n"
        "pseudo-terminal and prints its path first, for the station to open; a pseudo-terminal\n"
        "carries no parity, so set the station's line to no parity for it."_s);
    // Our own rather than addHelpOption(): parse() would leave its --help-all unanswered.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Show this help."_s);
    const QCommandLineOption device(
        u"device"_s, u"Send on the serial device PATH (4800 baud, 8 data bits)."_s, u"PATH"_s);
    const QCommandLineOption parity(u"parity"_s,
                                    u"Parity on --device: none, even or odd (default even)."_s,
                                    u"PARITY"_s, u"even"_s);
    const QCommandLineOption stopBits(
        u"stop-bits"_s, u"Stop bits on --device: 1 or 2 (default 1)."_s, u"N"_s, u"1"_s);
    const QCommandLineOption script(
        u"script"_s,
        u"Send the script FILE: per line a message (NA0012), \"wait MS\" or "
        "nothing; # starts a comment."_s,
        u"FILE"_s);
    const QCommandLineOption random(u"random"_s, u"Send random ward traffic."_s);
    const QCommandLineOption points(u"points"_s,
                                    u"Random calls at call points FIRST-LAST (default 1-40)."_s,
                                    u"FIRST-LAST"_s, u"1-40"_s);
    const QCommandLineOption assistShare(
        u"assist-share"_s, u"Share of random calls that are assist calls (default 0.2)."_s,
        u"SHARE"_s, u"0.2"_s);
    const QCommandLineOption rate(
        u"rate"_s, u"Random messages a second, on average (default 0.5)."_s, u"N"_s, u"0.5"_s);
    const QCommandLineOption count(
        u"count"_s, u"Stop after N random messages (default: run until interrupted)."_s, u"N"_s);
    const QCommandLineOption seed(
        u"seed"_s, u"Seed for repeatable random traffic (default: a fresh one, printed)."_s,
        u"N"_s);
    const QCommandLineOption stay(u"stay"_s, u"Keep the line open when done, until interrupted."_s);
    const QCommandLineOption echo(u"echo"_s, u"Print each message sent, with the time."_s);
    parser.addOptions({help, device, parity, stopBits, script, random, points, assistShare, rate,
                       count, seed, stay, echo});

    // parse() returns the error text rather than exiting, so an unknown option or a missing value
    // comes back as BadUsage.
    if (!parser.parse(arguments))
        return failure(BadUsage, parser.errorText());
    // showHelp prints the help and exits the process with Done.
    if (parser.isSet(help))
        parser.showHelp(Done);
    if (!parser.positionalArguments().isEmpty())
        return failure(BadUsage, u"unexpected argument \"%1\""_s.arg(
                                     parser.positionalArguments().constFirst()));

    ParsedOptions parsed;
    Options &options = parsed.options;
    options.random = parser.isSet(random);
    if (!options.random && !parser.isSet(script))
        return failure(BadUsage, u"nothing to send: give --script FILE or --random (see --help)"_s);
    if (options.random && parser.isSet(script))
        return failure(BadUsage, u"--script and --random do not go together"_s);
    // For example, --rate 2 without --random fails with "--rate goes with --random".
    for (const QCommandLineOption &trafficOnly : {points, assistShare, rate, count, seed}) {
        if (!options.random && parser.isSet(trafficOnly))
            return failure(BadUsage,
                           u"--%1 goes with --random"_s.arg(trafficOnly.names().constFirst()));
    }
    // isSet is true only for options written out; the defaults of parity and stop bits still apply
    // through value().
    if (!parser.isSet(device) && (parser.isSet(parity) || parser.isSet(stopBits)))
        return failure(BadUsage, u"--parity and --stop-bits go with --device"_s);

    options.device = parser.value(device);
    const QString parityText = parser.value(parity);
    // "even" assigns nothing and leaves options.parity as Options sets it.
    if (parityText == u"none")
        options.parity = QSerialPort::NoParity;
    else if (parityText == u"odd")
        options.parity = QSerialPort::OddParity;
    else if (parityText != u"even")
        return failure(BadUsage, u"--parity: expected none, even or odd"_s);
    const QString stopBitsText = parser.value(stopBits);
    if (stopBitsText == u"2")
        options.stopBits = QSerialPort::TwoStop;
    else if (stopBitsText != u"1")
        return failure(BadUsage, u"--stop-bits: expected 1 or 2"_s);

    TrafficGenerator::Settings &traffic = options.traffic;
    // Each bound has one to four digits, so 9999 is the highest; "5-5" gives one point and "40-1"
    // is rejected.
    static const QRegularExpression range(u"^(\\d{1,4})-(\\d{1,4})$"_s);
    const QRegularExpressionMatch pointRange = range.match(parser.value(points));
    if (!pointRange.hasMatch() || pointRange.captured(1).toInt() > pointRange.captured(2).toInt())
        return failure(
            BadUsage,
            u"--points: expected FIRST-LAST, numbers up to 9999, the first not above the last"_s);
    traffic.firstPoint = pointRange.captured(1).toInt();
    traffic.lastPoint = pointRange.captured(2).toInt();
    bool ok = false;
    traffic.assistShare = parser.value(assistShare).toDouble(&ok);
    if (!ok || traffic.assistShare < 0 || traffic.assistShare > 1)
        return failure(BadUsage, u"--assist-share: expected a number from 0 to 1"_s);
    traffic.rate = parser.value(rate).toDouble(&ok);
    // Infinite and not-a-number values are rejected, and so is 0, since the rate must be above 0.
    if (!ok || !std::isfinite(traffic.rate) || traffic.rate <= 0)
        return failure(BadUsage, u"--rate: expected a number above 0"_s);
    // Without --count, options.count stays empty and the traffic runs until interrupted; 0 or a
    // negative number is rejected.
    if (parser.isSet(count)) {
        options.count = parser.value(count).toLongLong(&ok);
        if (!ok || *options.count < 1)
            return failure(BadUsage, u"--count: expected a whole number above 0"_s);
    }
    // A fresh seed is always drawn and then replaced by --seed if one is given; main prints the
    // seed in use so a run can be repeated.
    traffic.seed = QRandomGenerator::global()->generate();
    if (parser.isSet(seed)) {
        // toUInt fails for anything outside 0 to 4294967295, including negative numbers.
        traffic.seed = parser.value(seed).toUInt(&ok);
        if (!ok)
            return failure(BadUsage, u"--seed: expected a whole number from 0 to 4294967295"_s);
    }
    options.stay = parser.isSet(stay);
    options.echo = parser.isSet(echo);

    // The file is read only after every other check has passed, so a command-line mistake is
    // reported without touching the file.
    if (parser.isSet(script)) {
        QFile file(parser.value(script));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return failure(Failed,
                           u"cannot read %1: %2"_s.arg(file.fileName(), file.errorString()));
        ScriptReader::Script read = ScriptReader::parse(QString::fromUtf8(file.readAll()));
        if (!read.error.isEmpty())
            return failure(Failed,
                           u"%1:%2: %3"_s.arg(file.fileName()).arg(read.errorLine).arg(read.error));
        options.script = std::move(read.steps);
    }
    return parsed;
}

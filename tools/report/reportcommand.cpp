/*
 * Implements the command-line report tool. run() checks the arguments and builds ReportParameters.
 * It then fills a ReportDocument from either a station's database file or the site's central
 * PostgreSQL database, and writes the document as PDF and/or CSV. Each failure is printed to
 * standard error through fail(), whose return value is the exit code, so every step hands it
 * straight back up to main. The period is settled before any report query runs, and on the central
 * path before the central connection is made.
 */
#include "reportcommand.h"

#include "base/clock.h"
#include "callpoints/callpointnumber.h"
#include "callpoints/clscallpoints.h"
#include "central/centralconnection.h"
#include "central/centralsettings.h"
#include "reports/centralreports.h"
#include "reports/clsquickpicks.h"
#include "reports/reportconnection.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/responsesettings.h"
#include "store/database.h"
#include "store/datafolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QUuid>

#include <optional>

namespace ReportCommand {

namespace {

// A function-local static, created on first use, so every message goes through the one stream.
QTextStream &errors()
{
    static QTextStream stream(stderr);
    return stream;
}

// Returns the code it is given, so a caller can write return fail(...) in one line.
int fail(ExitCode code, const QString &message)
{
    errors() << "corvalo-report: " << message << Qt::endl;
    return code;
}

// "2026-12-01 00:00:00", or a date alone for the start or the end of that day. Read as the
// wall clock's text, as calls are stored: a time the clocks skip when they go forward is a
// time like any other and compares with the stored times as written.
std::optional<QDateTime> parseDateTime(const QString &text, bool endOfDay)
{
    // The date is the first ten characters. Anything after them must be a space followed by
    // exactly HH:mm:ss, so a date joined to its time by a T, or a time without seconds, gives
    // nothing. Shorter text fails the date parse.
    constexpr int DateLength = 10;
    const QDate day = QDate::fromString(text.left(DateLength), QStringLiteral("yyyy-MM-dd"));
    // Without a time, --from takes the day's first second and --to its last, so a --to date alone
    // includes that whole day.
    QTime time = endOfDay ? QTime(23, 59, 59) : QTime(0, 0);
    if (text.size() > DateLength) {
        if (text[DateLength] != QLatin1Char(' '))
            return std::nullopt;
        time = QTime::fromString(text.mid(DateLength + 1), QStringLiteral("HH:mm:ss"));
    }
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // No zone rules apply to a UTC value, so the date and time stay exactly as typed.
    return QDateTime(day, time, Qt::UTC);
}

QString reportNames()
{
    // The catalogue's command names, in its own order, joined with commas. They are used in the
    // help text, in the positional argument's description and in the errors about the report name.
    QStringList names;
    for (const ReportEntry &entry : ReportCatalogue::entries())
        names.append(entry.commandName);
    return names.join(QStringLiteral(", "));
}

struct Options
{
    QCommandLineOption from{QStringLiteral("from"),
                            QStringLiteral("Start of the range, \"yyyy-MM-dd HH:mm:ss\", as the "
                                           "wall clock reads (a time the clocks skip is taken "
                                           "as written)."),
                            QStringLiteral("date-time")};
    QCommandLineOption to{QStringLiteral("to"),
                          QStringLiteral("End of the range (inclusive), \"yyyy-MM-dd HH:mm:ss\"."),
                          QStringLiteral("date-time")};
    QCommandLineOption period{QStringLiteral("period"),
                              QStringLiteral("A quick pick by its description in any case, "
                                             "\"Last Week\"."),
                              QStringLiteral("description")};
    // The default value makes parser.value return "all" when --calls is absent, so
    // CallTypes::fromText always gets some text.
    QCommandLineOption calls{QStringLiteral("calls"),
                             QStringLiteral("all, normal or assist (default all)."),
                             QStringLiteral("type"), QStringLiteral("all")};
    QCommandLineOption callPoint{QStringLiteral("call-point"),
                                 QStringLiteral("The call point number, for activity."),
                                 QStringLiteral("number")};
    QCommandLineOption database{QStringLiteral("database"),
                                QStringLiteral("The database (default: Corvalo.mdb beside this "
                                               "program)."),
                                QStringLiteral("path")};
    QCommandLineOption pdf{QStringLiteral("pdf"), QStringLiteral("Write the pages to a PDF file."),
                           QStringLiteral("file")};
    QCommandLineOption csv{QStringLiteral("csv"), QStringLiteral("Write the rows to a CSV file."),
                           QStringLiteral("file")};
    QCommandLineOption central{
        QStringLiteral("central"),
        QStringLiteral("Report from the site's central database instead: a PostgreSQL connection "
                       "(\"host=... dbname=... user=...\" or \"service=NAME\"); the password "
                       "comes from ~/.pgpass or the service file. --period still takes its quick "
                       "picks from the database."),
        QStringLiteral("connection")};
    // --station may be repeated, and parser.values collects every occurrence.
    QCommandLineOption station{QStringLiteral("station"),
                               QStringLiteral("With --central: a station to report on; repeat for "
                                              "more (default: every station). The rows of more "
                                              "than one carry a Station column."),
                               QStringLiteral("name")};
    QCommandLineOption target{QStringLiteral("target"),
                              QStringLiteral("For response-times: the target in seconds (default: "
                                             "the setting Reports/ResponseTarget, else 120)."),
                              QStringLiteral("seconds")};
};

// What Response Times measures against: the stored settings, and --target before them. A
// stored value it cannot use is said on standard error, and its default used.
std::optional<ResponseSettings> responseSettings(const QCommandLineParser &parser,
                                                 const Options &options)
{
    // Problems found while reading are collected, so they can be printed after --target has been
    // taken into account.
    QList<UnusableSetting> unusable;
    ResponseSettings settings = ResponseSettings::read(SettingsStore(), &unusable);
    if (parser.isSet(options.target)) {
        const auto target = ResponseSettings::targetFromText(parser.value(options.target));
        // A --target that the text check refuses ends the function with nothing, and run reports
        // that as a usage error.
        if (!target)
            return std::nullopt;
        settings.targetSeconds = *target;
        // Once --target replaces the stored target, a complaint about the stored one no longer
        // applies and is dropped.
        unusable.removeIf([](const UnusableSetting &value) {
            return value.key == ResponseKey::Target; // not used
        });
    }
    // The remaining unusable values only bring a warning, and the run goes on.
    for (const UnusableSetting &value : unusable)
        errors() << "corvalo-report: " << value.text() << Qt::endl;
    return settings;
}

// The range from --from and --to, or from --period.
std::optional<ReportPeriod> period(const QCommandLineParser &parser, const Options &options,
                                   QSqlDatabase &conn, QString *error)
{
    // When --period is given, it wins over --from and --to, which are then not read.
    if (parser.isSet(options.period)) {
        // As the station's upgrade does at its start, for a database it has not opened since.
        Database::BringUpToDate(conn);
        const SystemClock clock;
        clsQuickPicks picks;
        picks.Init(conn, clock);
        if (!picks.Load()) {
            *error = QStringLiteral("cannot read the quick picks: ") + picks.lastError();
            return std::nullopt;
        }
        const QString description = parser.value(options.period);
        // An exact match is tried first, so when two descriptions differ only in case, the one
        // typed exactly wins. Case is ignored only after that.
        qint32 index = picks.IndexOf(description);
        if (index < 0)
            index = picks.IndexOf(description, Qt::CaseInsensitive);
        if (index < 0) {
            // The error lists every description, so the user can pick one that exists.
            QStringList descriptions;
            for (qint32 pick = 0; pick < picks.Count(); ++pick)
                descriptions.append(picks.Items(pick).Description());
            *error = QStringLiteral("no quick pick is called \"%1\"; quick picks: %2")
                         .arg(description, descriptions.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        clsQuickPick &pick = picks.Items(index);
        return ReportPeriod{pick.GenerateDateTimeFrom(), pick.GenerateDateTimeTo()};
    }
    // Both ends are needed, and one alone is a usage error.
    if (!parser.isSet(options.from) || !parser.isSet(options.to)) {
        *error = QStringLiteral("give --from and --to, or --period");
        return std::nullopt;
    }
    const auto from = parseDateTime(parser.value(options.from), false);
    const auto to = parseDateTime(parser.value(options.to), true);
    // The error quotes --from unless --from parsed, in which case --to is the bad one. When both
    // are bad, only --from is named.
    if (!from || !to) {
        *error = QStringLiteral("not a date and time: \"%1\" (use \"yyyy-MM-dd HH:mm:ss\")")
                     .arg(parser.value(from ? options.to : options.from));
        return std::nullopt;
    }
    return ReportPeriod{*from, *to};
}

// The database file named by --database, or the one beside this program.
QString databasePath(const QCommandLineParser &parser, const Options &options)
{
    return parser.isSet(options.database)
               ? parser.value(options.database)
               : Database::filePath(
                     DataFolder::choose({}, {}, QCoreApplication::applicationDirPath()).path);
}

// What the call point list of the window would show for the number.
QString callPointText(QSqlDatabase &conn, const QString &number)
{
    clsCallPoints directory;
    directory.Init(conn);
    directory.Load();
    // A number the directory does not know is shown as typed, and so is a known point whose
    // display name is empty.
    if (directory.IndexOfCallPointNumber(number) < 0)
        return number;
    const QString name = directory.SelectedItem().DisplayName();
    return name.isEmpty() ? number : name;
}

// The report from a station's database file.
int fromDatabase(const QCommandLineParser &parser, const Options &options,
                 ReportParameters &parameters, std::optional<ReportDocument> &document)
{
    const QString path = databasePath(parser, options);
    // The file is checked first, so a missing path is reported as missing rather than as a failure
    // to open.
    if (!QFileInfo(path).isFile())
        return fail(DatabaseError, QStringLiteral("no database at %1").arg(path));
    ReportConnection connection(path);
    if (!connection.isOpen())
        return fail(DatabaseError, QStringLiteral("cannot open the database %1").arg(path));
    // A call point list has no time range, so no period is asked for and --from, --to and --period
    // are not required.
    if (parameters.kind != ReportKind::CallPointList) {
        QString error;
        const auto range = period(parser, options, connection.connection(), &error);
        if (!range)
            return fail(UsageError, error);
        parameters.period = *range;
    }
    ReportResult result = runReportQuery(connection.connection(), parameters);
    // The document is built only when the query worked. Its rows can still carry their own error,
    // which is then reported the same way as a query error.
    if (result.ok())
        document =
            ReportDocument::read(parameters, result,
                                 callPointText(connection.connection(), parameters.callPointNumber),
                                 QDateTime::currentDateTime());
    const QString error = result.ok() ? document->rows->state().error : result.error;
    if (!error.isEmpty())
        return fail(ReportError, QStringLiteral("the report failed: ") + error);
    return Success;
}

// The stations a central report covers: those named, each as the central database knows it,
// or every one there; none, with the failure said, when it cannot be told.
std::optional<QStringList> chosenStations(CentralReports &reports, const QStringList &named,
                                          int *code)
{
    const auto known = reports.stations();
    // An empty optional means the stations could not be read, while an empty list means none has
    // records yet. Each case gets its own message.
    if (!known) {
        *code =
            fail(DatabaseError, QStringLiteral("cannot read the stations: ") + reports.lastError());
        return std::nullopt;
    }
    if (known->isEmpty()) {
        *code = fail(DatabaseError,
                     QStringLiteral("the central database holds no station's records yet"));
        return std::nullopt;
    }
    // Names must match the central database's spelling exactly. The first unknown name stops the
    // run, and the error lists every known station.
    for (const QString &name : named) {
        if (!known->contains(name)) {
            *code = fail(UsageError, QStringLiteral("no station is called \"%1\"; stations: %2")
                                         .arg(name, known->join(QStringLiteral(", "))));
            return std::nullopt;
        }
    }
    // Named stations come back in the order they were given.
    return named.isEmpty() ? *known : named;
}

// The report from the site's central database, over the stations chosen.
int fromCentral(const QCommandLineParser &parser, const Options &options,
                ReportParameters &parameters, std::optional<ReportDocument> &document)
{
    // The period is settled before the central database is connected, so a bad range fails without
    // opening that connection.
    if (parameters.kind != ReportKind::CallPointList) {
        // Only --period reads the station's database, for its quick picks.
        std::optional<ReportConnection> picks;
        if (parser.isSet(options.period)) {
            const QString path = databasePath(parser, options);
            if (!QFileInfo(path).isFile())
                return fail(DatabaseError,
                            QStringLiteral("no database at %1 for the quick picks of --period; "
                                           "give --database, or --from and --to")
                                .arg(path));
            picks.emplace(path);
        }
        QString error;
        // Without --period, period() does not use its connection argument, so an unopened
        // QSqlDatabase is enough.
        QSqlDatabase none;
        const auto range = period(parser, options, picks ? picks->connection() : none, &error);
        if (!range)
            return fail(UsageError, error);
        parameters.period = *range;
    }
    if (!CentralConnection::driverAvailable())
        return fail(DatabaseError, CentralConnection::driverMissingText());
    // A unique name keeps this connection apart from any other connection in the process.
    const QString name = QStringLiteral("central-report-") + QUuid::createUuid().toString();
    int code = Success;
    {
        QSqlDatabase conn = CentralConnection::add(name, parser.value(options.central),
                                                   CentralConnection::LongStatementTimeout);
        CentralReports reports(conn);
        std::optional<QStringList> stations;
        // code stays Success only if the connection opens, the stations are known and the report
        // reads without error.
        if (!reports.open())
            code = fail(DatabaseError, reports.lastError());
        else
            stations = chosenStations(reports, parser.values(options.station), &code);
        if (stations) {
            // The call point's text is looked up across the chosen stations, just as the report
            // is.
            const QString text = reports.callPointText(*stations, parameters.callPointNumber);
            ReportResult result = reports.run(parameters, *stations);
            if (result.ok())
                document =
                    ReportDocument::read(parameters, result, text, QDateTime::currentDateTime());
            const QString error = result.ok() ? document->rows->state().error : result.error;
            if (!error.isEmpty())
                code = fail(ReportError, QStringLiteral("the report failed: ") + error);
        }
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    return code;
}

} // namespace

// Every argument is checked before any database is opened, and files are written only after the
// report has been read.
int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs one Corvalo report and writes it as PDF and/or CSV.\n"
                       "Reports: ") +
        reportNames() +
        QStringLiteral(".\nExit codes: 0 done, 1 wrong arguments, 2 no usable database, 3 the "
                       "report or its file failed."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("report"), reportNames());
    const Options options;
    parser.addOptions({options.from, options.to, options.period, options.calls, options.callPoint,
                       options.database, options.pdf, options.csv, options.target, options.central,
                       options.station});
    // parse is used rather than process, so bad arguments return this tool's usage code instead of
    // Qt ending the program. For the same reason, --help and --version are handled by hand below.
    if (!parser.parse(arguments))
        return fail(UsageError, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return Success;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << Qt::endl;
        return Success;
    }

    // Exactly one positional argument is accepted; none, or two or more, is a usage error.
    if (parser.positionalArguments().size() != 1)
        return fail(UsageError, QStringLiteral("name one report: ") + reportNames());
    const auto kind = ReportCatalogue::fromName(parser.positionalArguments().first());
    if (!kind)
        return fail(UsageError, QStringLiteral("unknown report \"%1\"; reports: %2")
                                    .arg(parser.positionalArguments().first(), reportNames()));
    const auto callType = CallTypes::fromText(parser.value(options.calls));
    if (!callType)
        return fail(UsageError, QStringLiteral("--calls takes all, normal or assist"));
    // The activity report is about one call point and does not run without one.
    if (*kind == ReportKind::CallPointActivity && !parser.isSet(options.callPoint))
        return fail(UsageError, QStringLiteral("activity needs --call-point"));
    if (!parser.isSet(options.pdf) && !parser.isSet(options.csv))
        return fail(UsageError, QStringLiteral("give --pdf FILE and/or --csv FILE"));
    if (*kind != ReportKind::ResponseTimes && parser.isSet(options.target))
        return fail(UsageError, QStringLiteral("--target is for response-times only"));
    // Only response-times reads the stored response settings, and the other kinds carry a
    // default-constructed value.
    ResponseSettings response;
    if (*kind == ReportKind::ResponseTimes) {
        const auto settings = responseSettings(parser, options);
        if (!settings)
            return fail(UsageError, QStringLiteral("--target takes a whole number of seconds "
                                                   "from 1 to %1")
                                        .arg(ResponseSettings::LongestTargetSeconds));
        response = *settings;
    }
    // An absent --call-point gives an empty value. The check below complains only when the option
    // was given, and value_or then supplies an empty number.
    const auto number = CallPointNumber::normalised(parser.value(options.callPoint));
    if (parser.isSet(options.callPoint) && !number)
        return fail(UsageError, QStringLiteral("--call-point: ") + CallPointNumber::rule());
    if (parser.isSet(options.station) && !parser.isSet(options.central))
        return fail(UsageError, QStringLiteral("--station needs --central"));
    // Checked before any connection is made, so a password on the command line is refused before
    // anything is sent with it.
    if (CentralSettings::holdsPassword(parser.value(options.central)))
        return fail(UsageError, QStringLiteral("--central: keep the password in ~/.pgpass or the "
                                               "service file, not on the command line"));

    // The period is left empty here and filled in by whichever reader runs, except for the call
    // point list.
    ReportParameters parameters{*kind, {}, *callType, number.value_or(QString()), response};
    std::optional<ReportDocument> document;
    // The chosen reader prints its own failure and returns the exit code, and anything but Success
    // is passed straight on.
    const int read = parser.isSet(options.central)
                         ? fromCentral(parser, options, parameters, document)
                         : fromDatabase(parser, options, parameters, document);
    if (read != Success)
        return read;
    QString error;
    // The PDF is written before the CSV, and if the PDF fails the CSV is not attempted.
    if (parser.isSet(options.pdf) &&
        !ReportExport::writePdf(*document, parser.value(options.pdf), &error))
        return fail(ReportError,
                    QStringLiteral("cannot write %1: %2").arg(parser.value(options.pdf), error));
    // error is shared by both writes and is set only by a write that fails.
    if (parser.isSet(options.csv) &&
        !ReportExport::writeCsv(*document, parser.value(options.csv), &error))
        return fail(ReportError,
                    QStringLiteral("cannot write %1: %2").arg(parser.value(options.csv), error));
    return Success;
}

} // namespace ReportCommand

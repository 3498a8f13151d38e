/*
 * Sorts the program's arguments into those for Qt's command-line parser and the rest, which are
 * kept as station arguments, then checks which options may go together. `parse` must run before
 * `answersAlone` and `answer`, since both read the recorded error and the options the parser set.
 * When `answersAlone` is true, `answer` prints either the error, to standard error with the usage
 * exit code, or the help or version text, to standard output with 0.
 */
#include "commandline.h"

#include "exitcode.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// The exact spellings the parser is given; "-d" and the rest stay with the old rule.
bool forParser(const QString &argument)
{
    // Only exact spellings match, and "-d" is not listed, so it always joins the station arguments
    // even though `m_debug` is declared as an option.
    static const QStringList names{u"-h"_s,     u"--help"_s,     u"-v"_s,    u"--version"_s,
                                   u"--demo"_s, u"--headless"_s, u"--hub"_s, u"--database"_s};
    // The joined form "--database=PATH" is one argument; the separate form takes its value in
    // `parse`.
    return names.contains(argument) || argument.startsWith(u"--database="_s);
}

} // namespace

CommandLine::CommandLine()
    : m_help({u"h"_s, u"help"_s}, u"Show this help."_s),
      m_version({u"v"_s, u"version"_s}, u"Show the version."_s),
      m_demo(u"demo"_s, u"Run on made-up ward traffic from a simulated receiver, with a demo "
                        "database and demo settings of its own; the station's own settings and "
                        "database are left alone."_s),
      m_headless(u"headless"_s,
                 u"Run the station without a window, for a server or a PC without a desktop: "
                 "it takes and records calls and serves the web view, and writes what a window "
                 "would show to standard error (with syslog priorities, for journald). Runs "
                 "under systemd as a notify service."_s),
      m_hub(u"hub"_s,
            u"Run the site's hub without a window: it shows the live calls of every ward from "
            "the central database on one web page, with the stations that have gone silent "
            "(settings in the section [Hub]). Runs under systemd as a notify service."_s),
      m_database(u"database"_s,
                 u"Keep Corvalo.mdb and its backups in the folder PATH (or give the path of "
                 "Corvalo.mdb itself). A missing database is created there."_s,
                 u"PATH"_s),
      m_debug(u"d"_s, u"Debug mode: the zone display upload writes nothing to the display. Any "
                      "argument containing -d or /d, in any case, does the same."_s)
{
    m_parser.setApplicationDescription(
        u"Corvalo, the monitoring station of a nurse-call system: shows and records the calls "
        "a call-point receiver sends on a serial port."_s);
    m_parser.addOptions({m_help, m_version, m_demo, m_headless, m_hub, m_database, m_debug});
}

bool CommandLine::parse(const QStringList &arguments)
{
    // The parser expects the program's name first; `value(0)` gives an empty string for an empty
    // list.
    QStringList parsed{arguments.value(0)};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (!forParser(argument)) {
            m_stationArguments.append(argument);
            continue;
        }
        parsed.append(argument);
        // The value goes along even if it starts with a dash, and `i` skips it so it does not
        // become a station argument. For example, {"corvalo", "--database", "/srv", "-d"} gives
        // parsed {"corvalo", "--database", "/srv"} and station {"-d"}. A trailing "--database"
        // goes alone, and the parser reports the missing value.
        if (argument == u"--database" && i + 1 < arguments.size())
            parsed.append(arguments[++i]);
    }
    // Only the first failing check is recorded: "--hub --demo --headless" reports the demo and
    // headless conflict.
    if (!m_parser.parse(parsed))
        m_error = m_parser.errorText();
    else if (demo() && headless())
        m_error = u"--demo shows its calls in a window: leave out --headless"_s;
    else if (hub() && (demo() || headless() || m_parser.isSet(m_database)))
        m_error = u"--hub records nothing and runs no station: leave out --demo, --headless and "
                  "--database"_s;
    else if (demo() && m_parser.isSet(m_database))
        m_error = u"--demo keeps a database of its own: leave out --database"_s;
    else if (m_parser.isSet(m_database) && database().isEmpty())
        m_error = u"--database: give a folder"_s;
    return m_error.isEmpty();
}

bool CommandLine::answersAlone() const
{
    // An error counts as something to answer, so `answer` gets to print it.
    return !m_error.isEmpty() || m_parser.isSet(m_help) || m_parser.isSet(m_version);
}

int CommandLine::answer() const
{
    // An error is reported even when help or version was also asked for.
    if (!m_error.isEmpty()) {
        QTextStream(stderr) << QCoreApplication::applicationName().toLower() << ": " << m_error
                            << "\n(see --help)\n";
        return int(ExitCode::Usage);
    }
    QTextStream out(stdout);
    if (m_parser.isSet(m_help))
        out << m_parser.helpText();
    else
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
            << '\n';
    return 0;
}

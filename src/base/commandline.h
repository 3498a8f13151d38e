#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

// The program's command line. The parser takes --help, --version, --demo, --headless, --hub and
// --database PATH;
// every other argument keeps its old meaning for the station: one containing "-d" or "/d", in
// any case, turns the debug mode on, and the rest are ignored.
class CommandLine
{
public:
    CommandLine();

    // `arguments` begins with the program; false when the options cannot be used.
    bool parse(const QStringList &arguments);

    // Help, version or a usage error: print it and end with the returned exit code, without
    // starting the station. Needs the application object for the program's name.
    bool answersAlone() const;
    int answer() const;

    bool demo() const { return m_parser.isSet(m_demo); }
    // A station without a window, for a server or a PC without a desktop.
    bool headless() const { return m_parser.isSet(m_headless); }
    // The site's hub: every ward's calls from the central database, served as a web page.
    bool hub() const { return m_parser.isSet(m_hub); }
    // --database, or empty: the data folder, or the Corvalo.mdb in it.
    QString database() const { return m_parser.value(m_database); }
    // What the station reads by the old rule.
    QStringList stationArguments() const { return m_stationArguments; }

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_demo;
    QCommandLineOption m_headless;
    QCommandLineOption m_hub;
    QCommandLineOption m_database;
    QCommandLineOption m_debug;
    QStringList m_stationArguments;
    QString m_error;
};

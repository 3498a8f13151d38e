/*
 * Tests AutostartEntry, which writes, reads back and removes a freedesktop autostart file for a
 * given program path, and its static execValue, which turns that path into the Exec value. The
 * cases that touch the disk each create a TestConfigFolder, so the entry lands in a folder of
 * their own. The helpers read the written file as plain text, pick one key's value out of it, and
 * run desktop-file-validate on it, so a test checks both the keys and that the desktop would
 * accept the file. setEnabled returns std::nullopt when it succeeds and an error message when it
 * fails, and the last cases check that message's wording.
 */
#include "settings/autostartentry.h"
#include "testconfigfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A missing or unreadable file gives an empty string, so later key lookups find nothing instead of
// failing.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of a key of the file's one group.
QString value(const QString &path, const QString &key)
{
    // Matches only at the start of a line, so group headers are skipped and "Exec" never matches a
    // "TryExec=" line; for the line "Exec=/usr/bin/corvalo", mid(5) returns "/usr/bin/corvalo".
    const QStringList lines = readAll(path).split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    // A key that is not present, or an empty file, gives an empty string.
    return QString();
}

// What desktop-file-validate (desktop-file-utils) says of the file: nothing when it is valid.
QString validation(const QString &path)
{
    // When the tool is not on PATH this returns a message rather than an empty string, so callers
    // that require an empty result fail instead of passing.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        return QStringLiteral("desktop-file-validate is missing: install desktop-file-utils");
    QProcess process;
    // Merging the channels puts the tool's stderr warnings into the text that readAll returns, so
    // they show up in the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {path});
    // Waits at most sixty seconds; a hang is reported as a message instead of blocking the run.
    if (!process.waitForFinished(60000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString said = QString::fromUtf8(process.readAll()).trimmed();
    // A crash or a non-zero exit is reported together with the output; a clean exit still returns
    // whatever the tool printed, so warnings on a valid file also fail the caller's isEmpty check.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("failed: %1").arg(said);
    return said;
}

} // namespace

class tst_AutostartEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The freedesktop rule: $XDG_CONFIG_HOME/autostart, and ~/.config/autostart without it.
    void fileIsInTheUsersAutostartFolder()
    {
        // TestConfigFolder is where the entry is expected, under its autostart subfolder.
        TestConfigFolder config;
        QCOMPARE(AutostartEntry("/usr/bin/corvalo").filePath(),
                 config.path() + "/autostart/corvalo.desktop");

        // HOME is moved to a temporary folder and XDG_CONFIG_HOME is removed, so the path must
        // fall back to HOME/.config/autostart.
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        const QString withoutConfigHome = AutostartEntry("/usr/bin/corvalo").filePath();
        // HOME is restored before the comparison, because a failing QCOMPARE returns from the test
        // and would otherwise leave HOME changed for the later cases.
        qputenv("HOME", savedHome);
        QCOMPARE(withoutConfigHome, home.path() + "/.config/autostart/corvalo.desktop");
    }

    void writtenReadBackAndRemoved()
    {
        TestConfigFolder config;
        const AutostartEntry entry("/usr/bin/corvalo");
        // A fresh config folder holds no entry, so the entry starts out disabled.
        QVERIFY(!entry.isEnabled());
        QCOMPARE(entry.setEnabled(true), std::nullopt);
        QVERIFY(entry.isEnabled());
        QVERIFY(QFile::exists(entry.filePath()));
        // For a plain path, Exec and TryExec carry the same text, because no quoting is needed.
        QCOMPARE(value(entry.filePath(), "Type"), QStringLiteral("Application"));
        QCOMPARE(value(entry.filePath(), "Exec"), QStringLiteral("/usr/bin/corvalo"));
        QCOMPARE(value(entry.filePath(), "TryExec"), QStringLiteral("/usr/bin/corvalo"));
        QCOMPARE(value(entry.filePath(), "Icon"), QStringLiteral("org.corvalo.Corvalo"));
        const QString said = validation(entry.filePath());
        // QVERIFY2 prints the validator's words when it fails.
        QVERIFY2(said.isEmpty(), qPrintable(said));

        // Written again, it stays one entry.
        QCOMPARE(entry.setEnabled(true), std::nullopt);
        // Listing the folder shows that the second write replaced the file rather than adding a
        // second one beside it.
        QCOMPARE(QDir(config.path() + "/autostart").entryList(QDir::Files),
                 QStringList{"corvalo.desktop"});

        QCOMPARE(entry.setEnabled(false), std::nullopt);
        QVERIFY(!entry.isEnabled());
        QVERIFY(!QFile::exists(entry.filePath()));
        // Disabling an entry that is already gone still reports success.
        QCOMPARE(entry.setEnabled(false), std::nullopt);
    }

    // Quoted as a desktop entry's Exec key wants a path with spaces or other reserved
    // characters, then escaped as the file's text values are (a backslash twice over).
    void execValue_data()
    {
        // program is the path passed in and exec is the expected value. For the "dollar" row, the
        // C++ literal "\\\\$" is two backslashes: the Exec escape of $, whose backslash is then
        // doubled by the file's string escaping. A backslash therefore becomes four, a percent
        // becomes "%%" with no quotes, and a space or apostrophe needs only the quotes.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/corvalo"
                               << "/usr/bin/corvalo";
        QTest::newRow("space") << "/opt/Nurse Call/corvalo"
                               << "\"/opt/Nurse Call/corvalo\"";
        QTest::newRow("dollar") << "/opt/a$b/corvalo"
                                << "\"/opt/a\\\\$b/corvalo\"";
        QTest::newRow("quote") << "/opt/a\"b/corvalo"
                               << "\"/opt/a\\\\\"b/corvalo\"";
        QTest::newRow("backslash") << "/opt/a\\b/corvalo"
                                   << "\"/opt/a\\\\\\\\b/corvalo\"";
        QTest::newRow("percent") << "/opt/100%/corvalo"
                                 << "/opt/100%%/corvalo";
        QTest::newRow("apostrophe") << "/home/o'neil/corvalo"
                                    << "\"/home/o'neil/corvalo\"";
    }

    void execValue()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        // execValue is static, so no entry or config folder is involved.
        QCOMPARE(AutostartEntry::execValue(program), exec);
    }

    // A program in a folder with spaces (and worse) gives an entry the desktop accepts.
    void quotedEntryIsValid()
    {
        TestConfigFolder config;
        // A path with a space, a dollar, a percent and parentheses, so the quoting and both
        // escapes apply at once before the validator judges the result.
        const QString program = "/opt/Nurse Call $tation/100% (new)/corvalo";
        const AutostartEntry entry(program);
        QCOMPARE(entry.setEnabled(true), std::nullopt);
        QCOMPARE(value(entry.filePath(), "Exec"), AutostartEntry::execValue(program));
        // TryExec keeps the path as it is, unquoted, while Exec holds the escaped form.
        QCOMPARE(value(entry.filePath(), "TryExec"), program);
        const QString said = validation(entry.filePath());
        QVERIFY2(said.isEmpty(), qPrintable(said));
    }

    // Made so that not even root can write the entry: the folder's place holds a file, or the
    // entry's a folder.
    void unwritableIsSaid_data()
    {
        // file names a plain file to create under the config folder, folder a path to make there,
        // and said the expected start of the error; an empty column skips that step.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("said");
        // A file named autostart stops the folder from being made; a folder with a child in the
        // entry's own place stops the file from being written.
        QTest::newRow("autostart is a file")
            << "autostart" << QString() << "cannot make the folder";
        QTest::newRow("entry is a folder") << QString() << "autostart/corvalo.desktop/keep"
                                           << "cannot write";
    }

    void unwritableIsSaid()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, said);
        TestConfigFolder config;
        if (!file.isEmpty())
            QVERIFY(QFile(config.path() + u'/' + file).open(QIODevice::WriteOnly));
        if (!folder.isEmpty())
            QVERIFY(QDir(config.path()).mkpath(folder));
        // The entry is built only after the blocking file or folder exists.
        const AutostartEntry entry("/usr/bin/corvalo");
        const std::optional<QString> error = entry.setEnabled(true);
        QVERIFY(error);
        // The message has to begin with the expected phrase and name the config folder.
        QVERIFY2(error->startsWith(said), qPrintable(*error));
        QVERIFY2(error->contains(config.path()), qPrintable(*error));
    }

    // An entry that is there but cannot be removed (here a folder with something in it).
    void unremovableIsSaid()
    {
        TestConfigFolder config;
        // A non-empty folder in the entry's place makes isEnabled report true, while removing it
        // fails.
        QVERIFY(QDir(config.path()).mkpath("autostart/corvalo.desktop/keep"));
        const AutostartEntry entry("/usr/bin/corvalo");
        QVERIFY(entry.isEnabled());
        const std::optional<QString> error = entry.setEnabled(false);
        QVERIFY(error);
        // The message begins with "cannot remove" followed by the entry's full path.
        QVERIFY2(error->startsWith("cannot remove " + entry.filePath()), qPrintable(*error));
    }
};

// The GUI-less main is enough, because these tests show no widgets.
QTEST_GUILESS_MAIN(tst_AutostartEntry)
#include "tst_autostartentry.moc"

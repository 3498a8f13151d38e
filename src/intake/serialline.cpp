/*
 * Turns a serial line's settings into text and back: describe writes the short form used in error
 * messages, the two FromText functions read configured values, and defaultDevice maps a COM number
 * to a device. One table of parity names serves both directions.
 */
#include "serialline.h"

namespace {

struct ParityName
{
    QSerialPort::Parity parity;
    QLatin1StringView name;
};

// The names are lower case; parityFromText lowers its input to match them, and describe uses their
// first letter.
constexpr ParityName parityNames[] = {
    {QSerialPort::NoParity, QLatin1StringView("none")},
    {QSerialPort::EvenParity, QLatin1StringView("even")},
    {QSerialPort::OddParity, QLatin1StringView("odd")},
    {QSerialPort::MarkParity, QLatin1StringView("mark")},
    {QSerialPort::SpaceParity, QLatin1StringView("space")},
};

} // namespace

QString SerialLine::describe() const
{
    // Stays "n" for a parity that is not in the table.
    QString parityLetter = QStringLiteral("n");
    for (const auto &entry : parityNames) {
        if (entry.parity == parity)
            parityLetter = entry.name.left(1);
    }
    // One and a half stop bits can be shown here, although stopBitsFromText never yields them.
    const QString stop = stopBits == QSerialPort::TwoStop          ? QStringLiteral("2")
                         : stopBits == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5")
                                                                   : QStringLiteral("1");
    return QStringLiteral("%1,%2,%3,%4")
        .arg(BaudRate)
        .arg(parityLetter)
        .arg(int(DataBits))
        .arg(stop);
}

QString SerialLine::defaultDevice(int comPort)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(comPort);
#else
    // COM numbers count from one and ttyS devices from zero, so COM3 becomes /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
#endif
}

std::optional<QSerialPort::Parity> SerialLine::parityFromText(const QString &text)
{
    // Spaces and case are ignored: " Even " gives EvenParity, and an unknown name gives nothing.
    const QString wanted = text.trimmed().toLower();
    for (const auto &entry : parityNames) {
        if (wanted == entry.name)
            return entry.parity;
    }
    return std::nullopt;
}

std::optional<QSerialPort::StopBits> SerialLine::stopBitsFromText(const QString &text)
{
    // Only "1" and "2" are accepted, after trimming.
    const QString wanted = text.trimmed();
    if (wanted == QLatin1String("1"))
        return QSerialPort::OneStop;
    if (wanted == QLatin1String("2"))
        return QSerialPort::TwoStop;
    return std::nullopt;
}

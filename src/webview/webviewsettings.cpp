/*
 * Reads the web view's address, port, access key and on/off flag from the settings store, writes
 * them back, and judges them: whether the address is loopback, why a server must refuse to start
 * with them, and the link a display opens. read uses readServer for the address, port and key, so
 * another section can serve the page with the same parsing. Only the "Web" section then replaces
 * the enabled flag with a stored one.
 */
#include "webviewsettings.h"

#include "accesskey.h"
#include "station/settingsstore.h"

#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>

WebViewSettings WebViewSettings::read(const SettingsStore &store)
{
    // readServer marks the settings enabled; the Web section overrides that with its own flag,
    // which is off when the key is absent.
    WebViewSettings settings = readServer(store, QStringLiteral("Web"), DefaultPort);
    settings.enabled = store.flag(WebKey::Enabled, false);
    return settings;
}

WebViewSettings WebViewSettings::readServer(const SettingsStore &store, const QString &section,
                                            quint16 defaultPort)
{
    const auto key = [&section](const char *name) { return section + u'/' + QLatin1String(name); };
    WebViewSettings settings;
    settings.enabled = true;
    settings.address = store.text(key("Address"), settings.address).trimmed();
    // The range 1..65535 is passed so the number fits a quint16 port without wrapping.
    settings.port = quint16(store.numberIn(key("Port"), defaultPort, 1, 65535));
    settings.accessKey = store.text(key("AccessKey")).trimmed();
    return settings;
}

void WebViewSettings::write(SettingsStore &store) const
{
    // write always targets the Web keys, even for settings read from another section through
    // readServer.
    store.setText(WebKey::Enabled, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    store.setText(WebKey::Address, address);
    store.setText(WebKey::Port, QString::number(port));
    store.setText(WebKey::AccessKey, accessKey);
}

bool WebViewSettings::isLoopback() const
{
    const QHostAddress host(address);
    // Text that is no IP address gives a null host, which counts as not loopback.
    return !host.isNull() && host.isLoopback();
}

std::optional<QString> WebViewSettings::refusal() const
{
    const QHostAddress host(address);
    // An unparsable address is reported first, because the key checks after it rely on isLoopback,
    // which cannot tell a bad address from a reachable one.
    if (host.isNull())
        return QStringLiteral("The web view's address \"%1\" is not an IP address.").arg(address);
    // A loopback listener may run without a key; any other address, including one that listens on
    // every interface, needs one.
    if (!isLoopback() && accessKey.isEmpty())
        return QStringLiteral("The web view listens on %1, which other machines can reach, "
                              "and has no access key. Generate a key in Settings, Web.")
            .arg(address);
    // An empty key passes this check only because the step above has already refused it off
    // loopback.
    if (!accessKey.isEmpty() && accessKey.size() < AccessKey::MinimumLength)
        return QStringLiteral("The web view's access key is too short: generate a new one in "
                              "Settings, Web.");
    return std::nullopt;
}

QString WebViewSettings::link() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    const QHostAddress host(address);
    // On every address the display needs a name it can reach; the user puts in this machine's.
    url.setHost(host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6 ||
                        host == QHostAddress::Any
                    ? QStringLiteral("station-address")
                    : address);
    url.setPort(port);
    url.setPath(QStringLiteral("/"));
    // The key travels as the "key" query item, so without one the link is only scheme, host, port
    // and "/".
    if (!accessKey.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("key"), accessKey);
        url.setQuery(query);
    }
    return url.toString();
}

#include "frmsplashscreen.h"

#include "base/version.h"
#include "controls/ui/twips.h"
#include "controls/ui/windowfont.h"
#include "splashpicture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel *makeInfoLabel(QWidget *window, const QString &name, const QRect &twips)
{
    auto *label = new QLabel(window);
    label->setObjectName(name);
    label->setFont(tahoma());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // The picture shows through.
    label->setAutoFillBackground(false);
    label->setGeometry(Twips::toPixels(twips, window));
    return label;
}

} // namespace

frmSplashscreen::frmSplashscreen(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplashscreen"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(158, 168, 190));
    setPalette(palette);
    setAutoFillBackground(true);

    auto *imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setPixmap(QPixmap::fromImage(splashPicture()));
    imgSplash->setScaledContents(true);
    // The window decides the size; the picture only follows it.
    imgSplash->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgSplash);

    // Made after the picture so they stay on top of it.
    m_lblVersion = makeInfoLabel(this, QStringLiteral("lblVersion"), QRect(300, 3840, 3375, 255));
    m_lblVersion->setText(versionLine(Version::Major, Version::Minor, Version::Revision));
    m_lblAdditionalInfo =
        makeInfoLabel(this, QStringLiteral("lblAdditionalInfo"), QRect(300, 4680, 4335, 255));

    m_timSplash.setObjectName(QStringLiteral("timSplash"));
    m_timSplash.setSingleShot(true);
    m_timSplash.setInterval(DisposeDelay);
    connect(&m_timSplash, &QTimer::timeout, this, &QDialog::accept);

    resize(Twips::toPixels(8250, this), Twips::toPixels(5040, this));
    move(screen()->geometry().center() - rect().center());
}

void frmSplashscreen::setAutoDispose(bool autoDispose)
{
    m_autoDispose = autoDispose;
    if (autoDispose)
        m_timSplash.start();
    else
        m_timSplash.stop();
}

void frmSplashscreen::setDisposeDelay(std::chrono::milliseconds delay)
{
    m_timSplash.setInterval(delay);
}

QString frmSplashscreen::versionText() const
{
    return m_lblVersion->text();
}

QString frmSplashscreen::additionalInfo() const
{
    return m_lblAdditionalInfo->text();
}

void frmSplashscreen::setAdditionalInfo(const QString &text)
{
    m_lblAdditionalInfo->setText(text);
}

QString frmSplashscreen::versionLine(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

void frmSplashscreen::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own handling is skipped on purpose: it would reject on Escape even while the
    // window is closing itself, and Enter would look for a default button.
    if (event->key() == Qt::Key_Escape && !m_autoDispose) {
        reject();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmSplashscreen::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases over the picture and the labels reach here too: they leave mouse events alone.
    if (!m_autoDispose) {
        accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

#pragma once

#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// Shows the items of a text separated by ";" one after another, pausing on each.
class NewsTicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 3500;
    static constexpr int SlideMs = 350;

    explicit NewsTicker(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The item on show now.
    QString currentItem() const;
    // The item on show, elided to the ticker's width.
    QString displayedText() const;
    // True while an item is still sliding into place.
    bool isSliding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // Moves on to the next item, as the pause timer does.
    void advance();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
    void showItem(qsizetype index);

    // Until the first count arrives, the one item shows at once, with nothing sliding in.
    QString m_text = QStringLiteral("Calculating number of calls");
    QStringList m_items{m_text};
    qsizetype m_index = 0;
    QTimer m_pause;
    QVariantAnimation m_slide;
};

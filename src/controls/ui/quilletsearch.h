#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QWidget>

#include <optional>

class QAction;
class QKeyEvent;

// A one-line search box: magnifier on the left, grey placeholder while empty, a clear button
// while there is search text, and an optional menu of search categories.
class QuilletSearch : public QWidget
{
    Q_OBJECT

public:
    explicit QuilletSearch(QWidget *parent = nullptr);

    // The search text, or "" while the box shows a placeholder.
    QString Text() const;
    // Puts the text into the box as it is, in whatever colour the box has now.
    void setText(const QString &text);

    // Whether the magnifier carries the arrow that opens the category menu.
    bool SearchDropDown() const;
    void setSearchDropDown(bool dropDown);

    // Category entries: entry 0 is "Search" and always exists; removed entries stay hidden in
    // their places so indexes never shift.
    void AddItem(const QString &caption);
    void EditSearchCatagories(int index, const QString &caption);
    void RemoveItem(int index);
    int ListCount() const;
    int ListIndex(const QString &caption) const;
    QString SelectedSearchCatagory() const;

    // Called from a KeyDown or KeyPress handler: the box sees this key instead of the one
    // pressed (an empty text for a key without a character).
    void replaceKey(int key, const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void EndSearchClick();
    // A handler that calls event->ignore() keeps the key out of the box.
    void KeyDown(QKeyEvent *event);
    // A handler that calls event->ignore() keeps the character out of the box.
    void KeyPress(QKeyEvent *event);
    void KeyUp(QKeyEvent *event);
    void SearchFieldClick(const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool hasSearchText() const;
    void showPlaceholder(const QString &caption);
    void setTextColour(const QColor &colour);
    void layoutParts();
    bool keyPressed(QKeyEvent *event);
    void keyReleased(QKeyEvent *event);
    void focusEntered();
    void focusLeft();
    void endSearchClicked();
    void dropIconClicked();
    void entryChosen(QAction *entry);

    QFrame *m_txtOutline = new QFrame(this);
    QWidget *m_picHolder = new QWidget(this);
    QLineEdit *m_txtSearch = new QLineEdit(m_picHolder);
    QLabel *m_imgSearchDrop = new QLabel(m_picHolder);
    QLabel *m_imgSearch = new QLabel(m_picHolder);
    QLabel *m_imgEndSearch = new QLabel(m_picHolder);
    QMenu *m_mnuSearch = new QMenu(tr("Search"), this);
    QList<QAction *> m_mnuSearchList;
    struct Replacement
    {
        int key;
        QString text;
    };
    std::optional<Replacement> m_replacement;
    bool m_forwarding = false;
};

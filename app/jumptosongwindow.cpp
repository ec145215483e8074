// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/jumptosongwindow.h"

#include "app/matchlistmodel.h"


#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

// Typed text goes through search() into the model, while eventFilter() turns the moving keys and
// Enter into a choice. The list and the "nothing" label take turns: search() shows one and hides
// the other.
JumpToSongWindow::JumpToSongWindow(QWidget *parent)
    : QDialog(parent), m_search(new QLineEdit(this)), m_matchView(new QListView(this)),
      m_matchModel(new MatchListModel(this)), m_nothing(new QLabel(this))
{
    setObjectName(QStringLiteral("jumpToSongWindow"));
    setWindowTitle(tr("Jump to Song"));
    m_search->setObjectName(QStringLiteral("jumpSearch"));
    m_search->setAccessibleName(tr("Search"));
    m_search->setPlaceholderText(tr("Words of the song"));
    m_search->setClearButtonEnabled(true);
    m_matchView->setObjectName(QStringLiteral("jumpMatches"));
    m_matchView->setAccessibleName(tr("Matching songs"));
    m_matchView->setModel(m_matchModel);
    m_matchView->setUniformItemSizes(true);
    m_matchView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_matchView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_matchView->setFocusPolicy(Qt::NoFocus); // the keys stay with the search field
    m_nothing->setObjectName(QStringLiteral("jumpNothing"));
    m_nothing->setText(tr("No song matches."));
    m_nothing->setAccessibleName(tr("No song matches."));
    m_nothing->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_matchView);
    layout->addWidget(m_nothing);
    resize(420, 360);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &JumpToSongWindow::search);
    connect(m_matchView, &QListView::doubleClicked, this, [this] { choose(true); });
}

// Both vectors are indexed by the entry's row and must match in length and order. The current
// query is run again at once, as the old matches point at rows of the old list.
void JumpToSongWindow::setEntries(const std::vector<QString> &lines, const std::vector<QStringList> &texts)
{
    m_lines = lines;
    m_searcher.setEntries(texts);
    search(m_search->text());
}

void JumpToSongWindow::search(const QString &query)
{
    m_matchModel->show(&m_lines, m_searcher.find(query));
    const bool none = matches().empty();
    m_nothing->setVisible(none);
    m_matchView->setVisible(!none);
    // The best match becomes current, so Enter works without an arrow key first.
    if (!none)
        m_matchView->setCurrentIndex(m_matchModel->index(0));
}

const std::vector<int> &JumpToSongWindow::matches() const
{
    return m_matchModel->rows();
}

// Turns the view's position into the entry's row: with matches 7, 2, 9 and the second line
// current, the result is 2. An invalid index has row -1 and fails the range check.
int JumpToSongWindow::chosenRow() const
{
    const int at = m_matchView->currentIndex().row();
    return at >= 0 && at < int(matches().size()) ? matches()[size_t(at)] : -1;
}

// The row is read before accept() hides the dialog and the signal follows it, so receivers run
// with the dialog closed. With no match the dialog stays open.
void JumpToSongWindow::choose(bool start)
{
    const int row = chosenRow();
    if (row < 0)
        return;
    accept();
    if (start)
        emit startChosen(row);
    else
        emit selectChosen(row);
}

// Returning true keeps a key from the search field. Other keys, Esc among them, pass on as usual.
bool JumpToSongWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int count = int(matches().size());
    const int at = m_matchView->currentIndex().row();
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (count == 0)
            return true;
        // The rows that fit: 300 pixels at 20 a row make a page of 15. The inner qMax prevents a
        // division by zero, the outer one keeps a page from being no step at all.
        const int page = qMax(1, m_matchView->viewport()->height() / qMax(1, m_matchView->sizeHintForRow(0)));
        const int step = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1
                         : key->key() == Qt::Key_PageUp ? -page : page;
        // Stops at the ends without wrapping: of 10 matches, Page Down from 8 lands on 9.
        const int next = qBound(0, at + step, count - 1);
        m_matchView->setCurrentIndex(m_matchModel->index(next));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(!(key->modifiers() & Qt::AltModifier));
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

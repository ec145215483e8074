// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/songsearch.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class MatchListModel;

// "Jump to Song": a search field over the list's entries that match what
// is typed (SongSearch). Up and Down choose among the matches; Enter asks
// for the chosen entry to be started, Alt+Enter for it to be selected
// only; Esc closes with nothing changed.
class JumpToSongWindow : public QDialog
{
    Q_OBJECT
public:
    explicit JumpToSongWindow(QWidget *parent = nullptr);

    // lines[row] is what the list shows of each entry, texts[row] all that
    // a word may be found in.
    void setEntries(const std::vector<QString> &lines, const std::vector<QStringList> &texts);
    // The entries' rows that match, best first, as shown.
    const std::vector<int> &matches() const;
    // The row of the match chosen; -1 when none is.
    int chosenRow() const;
    QLineEdit *searchField() const { return m_search; }

signals:
    void startChosen(int row);
    void selectChosen(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(const QString &query);
    void choose(bool start);

    SongSearch m_searcher;
    std::vector<QString> m_lines;
    QLineEdit *m_search;
    QListView *m_matchView;
    MatchListModel *m_matchModel;
    QLabel *m_nothing;
};

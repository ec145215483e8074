// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/folderlist.h"

#include "playlist/rawpath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Shows a folder below its parents and above its sub-folders, indented by depth, and moves to
// another when a row is activated. Paths are kept as raw bytes in m_path and under this role in
// each item, because a file name need not survive being decoded to text; a row's text serves only
// for showing and for the keyboard search. Every move goes through setPath(), which checks the
// folder, rebuilds all rows and then emits changed().
constexpr int RawPathRole = Qt::UserRole;

bool isFolder(const QByteArray &path)
{
    // stat() follows links, so a link to a folder counts as one.
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/./b/../c/" as "/a/c", on bytes.
QByteArray cleanPath(const QByteArray &path)
{
    QList<QByteArray> parts;
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // At the root there is nothing to remove: "/../a" gives "/a".
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return '/' + parts.join('/');
}

QByteArray absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return cleanPath(path);
    return cleanPath(QFile::encodeName(QDir::currentPath()) + '/' + path);
}

// Sub-folders of folder, hidden ones left out, by name ignoring case.
QList<QByteArray> subfolders(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    // A folder that cannot be opened looks like one without sub-folders.
    if (!dir)
        return names;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    while (dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // The entry's type spares plain files a stat(); links and unknown types need it to be
        // told.
        const bool maybeFolder = entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        if (maybeFolder && isFolder(prefix + entry->d_name))
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QByteArray &a, const QByteArray &b) {
        const int c = QFile::decodeName(a).compare(QFile::decodeName(b), Qt::CaseInsensitive);
        // Names that differ only in case are put in byte order, "Music" before "music", so the
        // order is always the same.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

FolderList::FolderList(QWidget *parent) : QListWidget(parent)
{
    setAccessibleName(tr("Folders"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { setPath(item->data(RawPathRole).toByteArray()); });
}

void FolderList::keyboardSearch(const QString &search)
{
    if (search.isEmpty())
        return;
    // Letters typed close together make one name; a pause starts a new one.
    const bool goingOn = m_sinceTyped.isValid() && m_sinceTyped.elapsed() < QApplication::keyboardInputInterval();
    m_sinceTyped.start();
    m_typed = goingOn ? m_typed + search : search;
    const int from = qMax(0, currentRow());
    // The same letter again moves on to the next match, as lists do.
    const bool repeat = m_typed.size() > 1 && m_typed.count(m_typed.at(0)) == m_typed.size();
    const QString wanted = repeat ? m_typed.left(1) : m_typed;
    // A new search starts below the current row. A longer name starts at that row, which may still
    // match: after "m" has found "music", "mu" stays there.
    const int start = repeat || !goingOn ? from + 1 : from;
    for (int i = 0; i < count(); ++i) {
        // Wraps around at the end, so each row is tried once.
        QListWidgetItem *candidate = item((start + i) % count());
        if (candidate->text().trimmed().startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentItem(candidate); // highlights it; opening it is another thing
            scrollToItem(candidate);
            return;
        }
    }
}

QString FolderList::path() const
{
    return QFile::decodeName(m_path);
}

bool FolderList::setPath(const QString &path)
{
    return setPath(fileSystemPath(path));
}

bool FolderList::setPath(const QByteArray &path)
{
    // Checked before anything changes, so a refused path leaves the list as it was.
    if (path.isEmpty() || !isFolder(path))
        return false;
    m_path = absolute(path);
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The folder and its parents, root first.
    QList<QByteArray> chain{QByteArray("/")};
    // "/a/b" gives "/", "/a" and "/a/b"; finding no further slash adds the whole path and ends the
    // loop. For "/" itself the loop does not run.
    for (qsizetype slash = m_path.indexOf('/', 1); m_path.size() > 1; slash = m_path.indexOf('/', slash + 1)) {
        chain.append(slash < 0 ? m_path : m_path.left(slash));
        if (slash < 0)
            break;
    }
    int depth = 0;
    QListWidgetItem *current = nullptr;
    for (const QByteArray &folder : chain) {
        const QByteArray name = folder == "/" ? folder : folder.mid(folder.lastIndexOf('/') + 1);
        auto *item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + QFile::decodeName(name), this);
        item->setData(RawPathRole, folder);
        current = item;
        ++depth;
    }
    // The root already ends in a slash, and a second one would give "//usr".
    const QByteArray prefix = m_path.endsWith('/') ? m_path : m_path + '/';
    for (const QByteArray &name : subfolders(m_path)) {
        auto *item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + QFile::decodeName(name), this);
        item->setData(RawPathRole, prefix + name);
    }
    // The last of the chain, which is the folder shown.
    setCurrentItem(current);
    emit changed();
    return true;
}

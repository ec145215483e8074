/*
 * Runs the open, delete and clear actions of a player window against a fake open dialog and a fake
 * media component. A test builds its window with makeWindow(), triggers an action or sends its
 * key, and then compares the playlist file's bytes, the rows shown, the selection, the logged
 * component calls and the state in Module1. init() supplies a new folder and Module1 before each
 * test, and cleanup() destroys the window before they are replaced. The dialog is given pointers
 * to m_answer and m_filterSeen, so the answer can be set after the window is built.
 */
#include "app/module1.h"
#include "app/player.h"
#include "fakemediacomponent.h"
#include "fakeopendialog.h"
#include "playback/playbackcontrol.h"
#include "playlist/opendialog.h"
#include "playlist/playlistcommands.h"
#include "playlist/playlistedit.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistmodel.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

class TestPlaylistCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filterString();
    void openWithoutPlaylist();
    void openAppendsRepeatedPath();
    void openTakesTitleFromComponent();
    void openCancelled();
    void openRefusesLineBreak();
    void deleteSelection_data();
    void deleteSelection();
    void deleteReachedByShortcutAndKey();
    void deleteWithNothingSelected();
    void deleteLeavesPlaybackAlone();
    void deleteOnlyEntry();
    void clearList();
    void clearListShortcutOnlyWhileEntries();
    void failedWriteIsReported();
    void failedOpenLeavesPlaybackAlone();
    void openKeepsTheNamesBytes();

private:
    void makeWindow(const QByteArray &songsIni, bool create = true);
    QStringList listLines() const { return ::listLines(*m_window->slistModel); }
    QString playlist() const { return PlaylistFile::path(m_dir->path()); }
    PlaylistCommands *commands() const { return m_window->commands(); }
    // Members are destroyed in reverse order, so the window goes before the module and the folder
    // it was built with.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Module1> m_module;
    std::unique_ptr<player> m_window;
    // Points to the fake of the current window. It is not deleted here and is for use only while
    // that window exists.
    FakeMediaComponent *m_mp = nullptr;
    // What the fake dialog returns. Left empty, as init() sets it, it stands for a cancelled
    // dialog.
    QString m_answer;
    QString m_filterSeen;
};

// Runs before each test and each data row. It builds no window, since the playlist has to be in
// the folder before the window is created.
void TestPlaylistCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_module = std::make_unique<Module1>();
    m_answer.clear();
    m_filterSeen.clear();
}

// The window was given a reference to the module, so it has to go before the next init() replaces
// that module.
void TestPlaylistCommands::cleanup()
{
    m_window.reset();
}

// With create set to false no playlist file is written, which is a different start from an empty
// file: the first open then has to create it.
void TestPlaylistCommands::makeWindow(const QByteArray &songsIni, bool create)
{
    if (create)
        QVERIFY(writeBytes(playlist(), songsIni));
    m_mp = new FakeMediaComponent;
    m_window = std::make_unique<player>(*m_module, m_mp, m_dir->path());
    commands()->setDialog(std::make_unique<FakeOpenDialog>(&m_answer, &m_filterSeen));
}

// Checks the filter string and its split into four entries, then that the dialog receives the
// unsplit string. The answer is empty here, so triggering open only records the filter.
void TestPlaylistCommands::filterString()
{
    QCOMPARE(OpenFilter.size(), 127);
    const QStringList filters = qtFilters(OpenFilter);
    QCOMPARE(filters, (QStringList{"All Supported Types  (*.wav *.mp1 *.mp2 *.mp3 *.voc *.cda *.wma *.mid *.m3u)",
                                   "Wave Files  (*.wav)", "SND Files (*.snd)", "MPEG Audio  (*.mp3)"}));
    // Only the SND entry names this type. The list of all supported types leaves it out.
    QCOMPARE(filters.filter(QStringLiteral("*.snd")).size(), 1);
    makeWindow(QByteArray(), false);
    m_window->open->trigger();
    QCOMPARE(m_filterSeen, OpenFilter);
}

// The first song opened creates the playlist with one CRLF line, plays, and fills caption and
// title with the name after the last slash. It leaves nothing selected and enables the clear
// action.
void TestPlaylistCommands::openWithoutPlaylist()
{
    makeWindow(QByteArray(), false);
    m_answer = QStringLiteral("/music/Song One.mp3");
    m_window->open->trigger();
    QCOMPARE(readBytes(playlist()), QByteArray("/music/Song One.mp3\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   Song One.mp3"});
    QCOMPARE(m_window->selectedPosition(), -1);
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/music/Song One.mp3)", "play"}));
    QCOMPARE(m_module->curfile, QByteArray("/music/Song One.mp3"));
    QCOMPARE(m_window->capt->text(), QStringLiteral("Song One.mp3"));
    QCOMPARE(m_module->titletext, QStringLiteral("Playing Song Title:Song One.mp3"));
    QVERIFY(m_window->clrlist->isEnabled());
}

// Opening a path that is already listed adds a third row instead of going to the first. The
// selection made before is dropped, not moved to the new row.
void TestPlaylistCommands::openAppendsRepeatedPath()
{
    makeWindow("/m/a.mp3\r\n/m/b.mp3\r\n");
    m_window->selectPosition(0);
    m_answer = QStringLiteral("/m/a.mp3");
    m_window->open->trigger();
    QCOMPARE(listLines(), (QStringList{"1:   a.mp3", "2:   b.mp3", "3:   a.mp3"}));
    QCOMPARE(m_module->songs.at(2), QByteArray("/m/a.mp3"));
    QCOMPARE(m_window->selectedPosition(), -1);
}

// The playlist keeps the path that was picked, while the current file and the caption follow the
// name the component reports back.
void TestPlaylistCommands::openTakesTitleFromComponent()
{
    makeWindow(QByteArray());
    m_mp->reportAs = "/resolved/Real Name.wav";
    m_answer = QStringLiteral("/m/link.wav");
    m_window->open->trigger();
    QCOMPARE(readBytes(playlist()), QByteArray("/m/link.wav\r\n"));
    QCOMPARE(m_module->curfile, QByteArray("/resolved/Real Name.wav"));
    QCOMPARE(m_window->capt->text(), QStringLiteral("Real Name.wav"));
}

void TestPlaylistCommands::openCancelled()
{
    // Titles and selection are given known values first, so that a cancelled dialog which changed
    // or cleared one of them would be noticed.
    makeWindow("/m/a.mp3\r\n");
    m_module->titletext = QStringLiteral("Playing Song Title:a.mp3");
    m_window->capt->setText(QStringLiteral("Playing"));
    m_window->selectPosition(0);
    m_window->open->trigger();
    // The empty answer is still passed to the component, but no play follows and the list is not
    // written.
    QCOMPARE(m_mp->calls, QStringList{"setFileName()"});
    QVERIFY(m_module->curfile.isEmpty());
    QCOMPARE(readBytes(playlist()), QByteArray("/m/a.mp3\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   a.mp3"});
    QCOMPARE(m_window->selectedPosition(), 0);
    QCOMPARE(m_window->capt->text(), QStringLiteral("Playing"));
    QCOMPARE(m_module->titletext, QStringLiteral("Playing Song Title:a.mp3"));
}

// The playlist holds one path per line, so a name with a line break would come back as two
// entries. It is refused with one message, before the file or playback is touched.
void TestPlaylistCommands::openRefusesLineBreak()
{
    makeWindow("/m/a.mp3\r\n");
    QSignalSpy messages(commands(), &PlaylistCommands::message);
    m_answer = QStringLiteral("/m/two\nlines.mp3");
    m_window->open->trigger();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(readBytes(playlist()), QByteArray("/m/a.mp3\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   a.mp3"});
    QVERIFY(!m_mp->calls.contains(QStringLiteral("play")));
}

void TestPlaylistCommands::deleteSelection_data()
{
    // n is the number of entries, d the row deleted and selected the row expected afterwards. The
    // rows follow min(d + 1, n - 2): for n=5, d=0 that is 1, for n=5, d=4 it is 3, and for n=1 it
    // is -1, no selection.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("selected");
    QTest::newRow("N=1 only") << 1 << 0 << -1;
    QTest::newRow("N=2 first") << 2 << 0 << 0;
    QTest::newRow("N=2 last") << 2 << 1 << 0;
    QTest::newRow("N=5 first") << 5 << 0 << 1;
    QTest::newRow("N=5 middle") << 5 << 2 << 3;
    QTest::newRow("N=5 next-to-last") << 5 << 3 << 3;
    QTest::newRow("N=5 last") << 5 << 4 << 3;
}

// Builds a playlist of n lines named A, B, C and so on, and the same text without line d as the
// expected result.
void TestPlaylistCommands::deleteSelection()
{
    QFETCH(int, n);
    QFETCH(int, d);
    QFETCH(int, selected);
    QByteArray file;
    QByteArray expected;
    for (int i = 0; i < n; ++i) {
        const QByteArray line = "/m/" + QByteArray(1, char('A' + i)) + ".mp3\r\n";
        file += line;
        if (i != d)
            expected += line;
    }
    makeWindow(file);
    m_window->selectPosition(d);
    m_window->del->trigger();
    // The cast is needed because QCOMPARE takes two values of the same type.
    QCOMPARE(commands()->delindex, qint16(d));
    QCOMPARE(readBytes(playlist()), expected);
    QCOMPARE(m_window->slistModel->rowCount(), n - 1);
    QCOMPARE(m_window->selectedPosition(), selected);
    if (selected >= 0) {
        // The entry selected afterwards, by its old position.
        const int old = selected >= d ? selected + 1 : selected;
        // With n=5 and d=2 the list is A, B, D, E afterwards. Row 3 was row 4 before, so E is
        // expected there.
        QCOMPARE(m_module->songs.at(selected), "/m/" + QByteArray(1, char('A' + old)) + ".mp3");
    }
}

void TestPlaylistCommands::deleteReachedByShortcutAndKey()
{
    makeWindow("/m/A\r\n/m/B\r\n/m/C\r\n");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    m_window->slist->setFocus();
    m_window->selectPosition(0);
    QTest::keyClick(m_window->slist, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(readBytes(playlist()), QByteArray("/m/B\r\n/m/C\r\n"));
    // The deleted row was 0 of three, so the selection lands on row 1, which is C. The Delete key
    // then removes C and leaves B at row 0.
    QCOMPARE(m_window->selectedPosition(), 1);
    QTest::keyClick(m_window->slist, Qt::Key_Delete);
    QCOMPARE(readBytes(playlist()), QByteArray("/m/B\r\n"));
    QCOMPARE(m_window->selectedPosition(), 0);
}

// Without a selection the command has to stop before it opens the temporary file. The stale bytes
// put there would be overwritten or removed if it went on to rewrite the playlist.
void TestPlaylistCommands::deleteWithNothingSelected()
{
    makeWindow("/m/A\r\n/m/B\r\n");
    QVERIFY(writeBytes(PlaylistEdit::tempPath(m_dir->path()), "stale"));
    m_window->del->trigger();
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n/m/B\r\n"));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   B"}));
    QCOMPARE(readBytes(PlaylistEdit::tempPath(m_dir->path())), QByteArray("stale")); // not even touched
    // Second round with an empty playlist. The old window is destroyed first so that two windows
    // never share the folder.
    m_window.reset();
    makeWindow(QByteArray());
    m_window->del->trigger();
    QCOMPARE(readBytes(playlist()), QByteArray());
}

// The deleted entry is the one playing. Only its line goes: the component gets no call, and
// current file and title stay as they were.
void TestPlaylistCommands::deleteLeavesPlaybackAlone()
{
    makeWindow("/m/A\r\n/m/B\r\n");
    m_window->selectPosition(0);
    m_window->playback()->StartSong(PlaybackControl::Caller::DoubleClick);
    m_mp->calls.clear();
    m_window->del->trigger();
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(m_module->curfile, QByteArray("/m/A"));
    QCOMPARE(m_module->titletext, QStringLiteral("Playing Song Title:A"));
}

// Deleting the last entry leaves an empty file behind, whereas the clear action removes the file.
// The line has no line end here, which must not keep it from being found.
void TestPlaylistCommands::deleteOnlyEntry()
{
    makeWindow("/m/only.mp3");
    m_window->selectPosition(0);
    m_window->del->trigger();
    QVERIFY(QFile::exists(playlist()));
    QCOMPARE(readBytes(playlist()), QByteArray());
    QCOMPARE(m_window->slistModel->rowCount(), 0);
    QCOMPARE(m_window->selectedPosition(), -1);
    QVERIFY(!m_window->clrlist->isEnabled());
}

// Clears while row 1 is playing: file and rows are gone, the song goes on.
void TestPlaylistCommands::clearList()
{
    makeWindow("/m/A\r\n/m/B\r\n");
    m_window->selectPosition(1);
    m_window->playback()->StartSong(PlaybackControl::Caller::DoubleClick);
    m_mp->calls.clear();
    m_window->clrlist->trigger();
    QVERIFY(!QFile::exists(playlist()));
    QCOMPARE(m_window->slistModel->rowCount(), 0);
    QVERIFY(!m_window->clrlist->isEnabled());
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(m_module->curfile, QByteArray("/m/B"));
}

// The clear action is disabled while the list is empty, and its shortcut with it. The first half
// shows that Ctrl+C is ignored then, the second that it works once rows are loaded.
void TestPlaylistCommands::clearListShortcutOnlyWhileEntries()
{
    makeWindow(QByteArray());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    m_window->slist->setFocus();
    // A file written behind the empty list's back: Ctrl+C must not touch it.
    QVERIFY(writeBytes(playlist(), "/m/A\r\n"));
    QTest::keyClick(m_window->slist, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QFile::exists(playlist()));

    // Empties the rows before the reload. Unlike the clear action this leaves the file in place,
    // as Form_Load() finds its entry right after.
    m_window->clearList();
    m_window->Form_Load();
    QVERIFY(m_window->clrlist->isEnabled());
    m_window->selectPosition(0);
    QTest::keyClick(m_window->slist, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!QFile::exists(playlist()));
    QCOMPARE(m_window->slistModel->rowCount(), 0);
}

void TestPlaylistCommands::failedWriteIsReported()
{
    makeWindow("/m/A\r\n/m/B\r\n");
    QSignalSpy messages(commands(), &PlaylistCommands::message);
    // A folder with the temporary file's name makes every rewrite fail. Delete and open each have
    // to report it once and leave both file and rows alone.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songstemp.ini")));
    m_window->selectPosition(0);
    m_window->del->trigger();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   B"}));
    m_answer = QStringLiteral("/m/C");
    m_window->open->trigger();
    QCOMPARE(messages.count(), 2);
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n/m/B\r\n"));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   B"}));
    QVERIFY(!m_mp->calls.contains(QStringLiteral("play")));
}

// The new song must be written to the playlist before the component hears of it. If setFileName
// came first, a failed write would already have replaced the song that is playing.
void TestPlaylistCommands::failedOpenLeavesPlaybackAlone()
{
    makeWindow("/m/A\r\n");
    m_window->selectPosition(0);
    m_window->playback()->StartSong(PlaybackControl::Caller::DoubleClick);
    m_window->playback()->Timer1_Timer();
    // Taken after the timer handler has run, so it is the caption of a song under way.
    const QString caption = m_window->capt->text();
    m_mp->calls.clear();
    QSignalSpy messages(commands(), &PlaylistCommands::message);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songstemp.ini")));
    m_answer = QStringLiteral("/m/New.mp3");
    m_window->open->trigger();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(m_mp->calls.isEmpty(), qPrintable(m_mp->calls.join(QLatin1Char(','))));
    QCOMPARE(m_mp->fileName(), QByteArray("/m/A"));
    QCOMPARE(m_module->curfile, QByteArray("/m/A"));
    QCOMPARE(m_window->capt->text(), caption);
    QCOMPARE(m_module->titletext, QStringLiteral("Playing Song Title:A"));
}

void TestPlaylistCommands::openKeepsTheNamesBytes()
{
    // Latin-1 bytes in a folder and a file name: not UTF-8, so Qt shows
    // them (and the dialog returns them) with U+FFFD in their place.
    const QByteArray folder = QFile::encodeName(m_dir->path()) + "/Caf\xe9";
    // A hex escape takes in every hex digit that follows. The o after \xf1 is not one, so the
    // escape ends there.
    const QByteArray song = folder + "/Ni\xf1o.mp3";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    // The guard also runs when a check below fails and returns early. The file goes first because
    // rmdir() removes only an empty folder.
    const auto cleanup = qScopeGuard([&] {
        ::unlink(song.constData()); // QTemporaryDir cannot remove names Qt cannot decode
        ::rmdir(folder.constData());
    });
    // The file has to exist: U+FFFD no longer tells which byte it replaced, so the real name can
    // only be found again on disk.
    FILE *f = std::fopen(song.constData(), "w");
    QVERIFY(f);
    std::fclose(f);
    const QString shown = QFile::decodeName(song);
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    makeWindow(QByteArray(), false);
    m_answer = shown;
    m_window->open->trigger();
    QCOMPARE(readBytes(playlist()), song + "\r\n");
    QCOMPARE(m_module->songs.at(0), song);
    // The log holds decoded text, in which different bytes can look alike. The comparison of
    // fileName() below is the one that proves the bytes.
    QCOMPARE(m_mp->calls.first(), QStringLiteral("setFileName(%1)").arg(QString::fromUtf8(song)));
    QCOMPARE(m_mp->fileName(), song);
}

// A QApplication is needed, since the tests build real widgets.
QTEST_MAIN(TestPlaylistCommands)
#include "tst_playlistcommands.moc"

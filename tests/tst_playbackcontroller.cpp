// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakemediacomponent.h"
#include "fakerandom.h"
#include "playback/nowplayingmarquee.h"
#include "playback/playbackcontroller.h"
#include "playlist/playlistsession.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Caller = PlaybackController::Caller;
// Both types are columns in the tables below, and QTest carries such values in QVariant.
Q_DECLARE_METATYPE(PlaybackController::Caller)
Q_DECLARE_METATYPE(SongOrder)

// The controller on its own: a real playlist session with no window, a fake
// component, and the marquee that shows its titles.
class TestPlaybackController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startSequences_data();
    void startSequences();
    void endOfMediaTakesNameReadBack();
    void enterOnEmptyEntryDoesNotPlay();
    void nothingSelectedStartsNothing_data();
    void nothingSelectedStartsNothing();
    void stopOnlyStops();
    void marqueeRunsOnItsTick();
    void toggles_data();
    void toggles();
    void endOfMedia_data();
    void endOfMedia();
    void endOfMediaCountsFromSelection();
    void introJump_data();
    void introJump();
    void introJumpOnEmptyList();
    void failuresGoOnThenStop();
    void playingResetsFailures();
    void endsWithNothingHeardAreFailures();
    void openedSong();
    void upcomingIsWhatTheEndWouldStart_data();
    void upcomingIsWhatTheEndWouldStart();
    void gaplessChangesFollowTheSameSequence_data();
    void gaplessChangesFollowTheSameSequence();
    void changesRenameTheUpcoming_data();
    void changesRenameTheUpcoming();
    void serialsStayWhileWhatFollowsStays();
    void unheardSongsBeforeGaplessChangesStop();
    void aGaplessChangeSelectsTheRowThatPlays_data();
    void aGaplessChangeSelectsTheRowThatPlays();
    void aGaplessChangeTellsWhatFollowsOnce_data();
    void aGaplessChangeTellsWhatFollowsOnce();
    void songsFollowInTheOrderOfTheModes_data();
    void songsFollowInTheOrderOfTheModes();

private:
    // Builds everything but the random source, so it can run again after cleanup() within one
    // test.
    void make(const QByteArray &songsIni);
    void click(const QString &mode);
    PlaybackController *control() const { return m_control.get(); }
    std::unique_ptr<QTemporaryDir> m_dir;
    // The list and its selection. The controller works on this object by reference, so it has to
    // outlive m_control.
    std::unique_ptr<PlaylistSession> m_session;
    // Given to the controller by reference and owned here. Its calls log and its sequence are what
    // most checks read.
    std::unique_ptr<FakeMediaComponent> m_mp;
    // Made in init() and left alone by cleanup(), so a test that rebuilds the rest keeps this one
    // and has to reset its draws and count itself.
    std::unique_ptr<FakeRandom> m_random;
    // Holds references to the session, the component and the random source, so it is destroyed
    // before the first two.
    std::unique_ptr<PlaybackController> m_control;
    std::unique_ptr<NowPlayingMarquee> m_marquee;
    QString m_caption; // what the window's label would show
};

void TestPlaybackController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_random = std::make_unique<FakeRandom>();
    // One test object serves all the tests, so the last caption of the one before would otherwise
    // still be here.
    m_caption.clear();
}

// Takes things down in the reverse order of their use. The marquee goes first because the lambda
// on its signal reads m_mp; once the sender is gone, that lambda cannot run on a component that no
// longer exists.
void TestPlaybackController::cleanup()
{
    m_marquee.reset();
    m_control.reset();
    m_mp.reset();
    m_session.reset();
}

void TestPlaybackController::make(const QByteArray &songsIni)
{
    // The session comes first because its store knows where the song list belongs. The file is
    // then written and read in with reload(), since the session already exists by that time.
    m_session = std::make_unique<PlaylistSession>(m_dir->path());
    QVERIFY(writeBytes(m_session->store().filePath(), songsIni));
    m_session->reload(false);
    m_mp = std::make_unique<FakeMediaComponent>();
    m_control = std::make_unique<PlaybackController>(*m_session, *m_mp, *m_random);
    m_marquee = std::make_unique<NowPlayingMarquee>();
    // Connected before a test can start a song, so the first title reaches the marquee too.
    connect(m_control.get(), &PlaybackController::titleShown, m_marquee.get(), &NowPlayingMarquee::showSong);
    connect(m_control.get(), &PlaybackController::titleCleared, m_marquee.get(), &NowPlayingMarquee::clear);
    connect(m_marquee.get(), &NowPlayingMarquee::captionChanged, this, [this](const QString &caption) {
        m_caption = caption;
        // Captions go into the same log as the component's calls, so startSequences() can check
        // the order between the two. Without logReads they stay out, and the log holds just what
        // the component was told.
        if (m_mp->logReads)
            m_mp->calls << QStringLiteral("caption(%1)").arg(caption);
    });
}

// Stands in for the menu: a click is one toggle. The mode names are those used in the tables, and
// an unknown one fails the test.
void TestPlaybackController::click(const QString &mode)
{
    if (mode == QLatin1String("repeat"))
        control()->toggleRepeat();
    else if (mode == QLatin1String("intro"))
        control()->toggleIntroPlay();
    else if (mode == QLatin1String("random"))
        control()->toggleRandomPlay();
    else
        QFAIL("no such mode");
}

// The paths all have the form /m/ plus a letter, so mid(3) of a path is the caption expected for
// it, as for "/m/e.mp3" and "e.mp3".
const QByteArray FiveSongs = "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n/m/d.mp3\r\n/m/e.mp3\r\n";

namespace {

// The songs of FiveSongs by their letters: "ca" is /m/c.mp3, /m/a.mp3.
QByteArrayList songs(const char *letters)
{
    QByteArrayList paths;
    // Runs to the closing zero of the string. Letters may repeat, as in "bbbbbbbb" for Repeat.
    for (const char *l = letters; *l; ++l)
        paths << QByteArray("/m/") + *l + ".mp3";
    return paths;
}

// Takes out the serials alone, in place order, so that two sequences can be compared for what is
// still the same announcement even if their songs look alike.
QList<quint64> serials(const SongSequence &sequence)
{
    QList<quint64> all;
    for (const UpcomingSong &song : sequence)
        all << song.serial;
    return all;
}

} // namespace

void TestPlaybackController::startSequences_data()
{
    QTest::addColumn<Caller>("caller");
    QTest::addColumn<QStringList>("calls");
    // Each caller's own order of naming the file, reading the name back,
    // showing the title and playing.
    const QString name = QStringLiteral("setFileName(/m/Song One.mp3)");
    const QString title = QStringLiteral("caption(Song One.mp3)");
    // No read back here: the title is taken from the list entry.
    QTest::newRow("double-click") << Caller::DoubleClick << QStringList{name, title, "play"};
    // Enter reads the name back between title and play, and plays just if it is not empty. That is
    // why an empty entry still gets its title.
    QTest::newRow("enter") << Caller::Enter << QStringList{name, title, "fileName", "play"};
    // The read comes before the caption because the title is made from the name the component
    // reports.
    QTest::newRow("end of media") << Caller::EndOfMedia << QStringList{name, "fileName", title, "play"};
    // The title is shown before the component is given the name, the one caller with that order.
    QTest::newRow("intro") << Caller::Intro << QStringList{title, name, "play"};
}

void TestPlaybackController::startSequences()
{
    QFETCH(Caller, caller);
    QFETCH(QStringList, calls);
    make("/m/x.mp3\r\n/m/Song One.mp3\r\n");
    m_session->selectRow(1);
    // Adds reads of the name and captions to the log. It is set before the start, so the whole
    // sequence is in it.
    m_mp->logReads = true;
    control()->startSong(caller);
    QCOMPARE(m_mp->calls, calls);
    QCOMPARE(control()->currentFile(), QByteArray("/m/Song One.mp3"));
    QCOMPARE(m_caption, QStringLiteral("Song One.mp3"));
    QCOMPARE(m_marquee->text(), QStringLiteral("Playing Song Title:Song One.mp3"));
    QCOMPARE(m_session->selectedRow(), 1);
}

void TestPlaybackController::endOfMediaTakesNameReadBack()
{
    make("/m/x.mp3\r\n");
    // The list says x.mp3 and the component says Reported.wav, so the result tells which source a
    // caller uses.
    m_mp->reportAs = "/other/Reported.wav";
    m_session->selectRow(0);
    control()->startSong(Caller::EndOfMedia);
    QCOMPARE(control()->currentFile(), QByteArray("/other/Reported.wav"));
    QCOMPARE(m_caption, QStringLiteral("Reported.wav"));

    // The other callers take the current file from the table, not from the component.
    control()->startSong(Caller::DoubleClick);
    QCOMPARE(control()->currentFile(), QByteArray("/m/x.mp3"));
    QCOMPARE(m_caption, QStringLiteral("x.mp3"));
}

void TestPlaybackController::enterOnEmptyEntryDoesNotPlay()
{
    make("\r\n/m/dir/\r\n");
    m_session->selectRow(0);
    control()->startSong(Caller::Enter);
    // Enter does read the name back here, but with logReads off that read is not in the log. What
    // counts is that no play follows.
    QCOMPARE(m_mp->calls, QStringList{"setFileName()"});
    QCOMPARE(m_marquee->text(), QStringLiteral("Playing Song Title:"));
    QVERIFY(m_caption.isEmpty());
    m_mp->calls.clear();
    m_session->selectRow(1); // a name that ends in a separator is still a name
    control()->startSong(Caller::Enter);
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/dir/)", "play"}));
    // Nothing stands after the last separator, so the caption is empty although the song was
    // started.
    QVERIFY(m_caption.isEmpty());
}

void TestPlaybackController::nothingSelectedStartsNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty list") << QByteArray();
    QTest::newRow("no selection") << FiveSongs;
}

void TestPlaybackController::nothingSelectedStartsNothing()
{
    QFETCH(QByteArray, file);
    make(file);
    // Gives currentFile() a known value by a way that needs no selected row. The two calls it
    // makes on the component are cleared from the log next.
    control()->playOpenedSong("/kept.mp3");
    m_mp->calls.clear();
    // Both rows of the table reach the loop with no selection, the second despite its five songs.
    m_session->selectRow(-1);
    for (Caller c : {Caller::DoubleClick, Caller::Enter, Caller::EndOfMedia, Caller::Intro})
        control()->startSong(c);
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(control()->currentFile(), QByteArray("/kept.mp3"));
}

void TestPlaybackController::openedSong()
{
    // Open's own order: the name goes to the component, the title comes
    // from the name it reports back, then play.
    make("/m/a.mp3\r\n");
    m_mp->logReads = true;
    // The name given and the name reported differ, as for a link that leads elsewhere. Title and
    // current file must both follow the reported one.
    m_mp->reportAs = "/resolved/Real Name.wav";
    control()->playOpenedSong("/m/link.wav");
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/link.wav)", "fileName", "caption(Real Name.wav)", "play"}));
    QCOMPARE(control()->currentFile(), QByteArray("/resolved/Real Name.wav"));
    QCOMPARE(m_marquee->text(), QStringLiteral("Playing Song Title:Real Name.wav"));
    // An opened song need not be in the list, so opening it selects no row.
    QCOMPARE(m_session->selectedRow(), -1);

    // None chosen: the component is told so, and nothing else changes.
    m_mp->calls.clear();
    // Without this the fake would go on reporting the earlier name, and the empty one would not be
    // seen.
    m_mp->reportAs.clear();
    control()->playOpenedSong(QByteArray());
    QCOMPARE(m_mp->calls, QStringList{"setFileName()"});
    // The current file becomes empty while caption and title keep the earlier song, as an empty
    // name stops the sequence before the title is shown and before play.
    QVERIFY(control()->currentFile().isEmpty());
    QCOMPARE(m_caption, QStringLiteral("Real Name.wav"));
    QCOMPARE(m_marquee->text(), QStringLiteral("Playing Song Title:Real Name.wav"));
}

void TestPlaybackController::stopOnlyStops()
{
    make(FiveSongs);
    m_session->selectRow(0);
    control()->startSong(Caller::DoubleClick);
    // One tick brings the caption to "P", so the test can see whether Stop disturbs a marquee in
    // mid-run.
    m_marquee->tick();
    const QString caption = m_caption;
    const QString title = m_marquee->text();
    m_mp->calls.clear();
    control()->stop();
    QCOMPARE(m_mp->calls, QStringList{"stop"});
    QCOMPARE(control()->currentFile(), QByteArray("/m/a.mp3"));
    QCOMPARE(m_marquee->text(), title);
    QCOMPARE(m_caption, caption);
    QCOMPARE(m_session->selectedRow(), 0);
    // The marquee goes on after Stop with one more letter: title.left(2), "Pl".
    m_marquee->tick();
    QCOMPARE(m_caption, title.left(caption.size() + 1));
}

void TestPlaybackController::marqueeRunsOnItsTick()
{
    make("/m/Song One.mp3\r\n/m/b.mp3\r\n");
    m_marquee->tick(); // idle before any song: the caption stays empty
    QVERIFY(m_caption.isEmpty());
    // The idle tick must leave the position at 0, or the first song would start further into its
    // title.
    QCOMPARE(m_marquee->position(), 0);
    m_session->selectRow(0);
    control()->startSong(Caller::DoubleClick);
    QCOMPARE(m_caption, QStringLiteral("Song One.mp3"));
    const QString text = QStringLiteral("Playing Song Title:Song One.mp3");
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        m_marquee->tick();
        shown << m_caption;
    }
    // Each tick shows one more letter of the title, starting from one. The position is then 3.
    QCOMPARE(shown, (QStringList{"P", "Pl", "Pla"}));
    // The position carries over to the next song.
    m_session->selectRow(1);
    control()->startSong(Caller::DoubleClick);
    // Starting a song puts the bare name up but does not set the position back, so the tick after
    // it shows four letters and not one.
    QCOMPARE(m_caption, QStringLiteral("b.mp3"));
    m_marquee->tick();
    QCOMPARE(m_caption, QStringLiteral("Play"));
}

// Tells the marks from the modes in force. A click turns its own mark over and sets its mode to
// the new mark. Switching Intro or Random on also clears the other's mark, yet leaves the other's
// mode running.
void TestPlaybackController::toggles_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QList<bool>>("checks"); // the marks of Repeat, Intro Play, Random Play
    QTest::addColumn<QList<bool>>("flags");  // the modes in force
    QTest::newRow("none") << QStringList{} << QList<bool>{false, false, false} << QList<bool>{false, false, false};
    QTest::newRow("repeat on") << QStringList{"repeat"} << QList<bool>{true, false, false} << QList<bool>{true, false, false};
    QTest::newRow("repeat off") << QStringList{"repeat", "repeat"} << QList<bool>{false, false, false}
                                << QList<bool>{false, false, false};
    QTest::newRow("intro on") << QStringList{"intro"} << QList<bool>{false, true, false} << QList<bool>{false, true, false};
    QTest::newRow("random then intro") << QStringList{"random", "intro"} << QList<bool>{false, true, false}
                                       << QList<bool>{false, true, true};
    QTest::newRow("intro then random") << QStringList{"intro", "random"} << QList<bool>{false, false, true}
                                       << QList<bool>{false, true, true};
    // Random's mark was cleared by Intro, so this click turns it on again.
    QTest::newRow("random, intro, random") << QStringList{"random", "intro", "random"}
                                           << QList<bool>{false, false, true} << QList<bool>{false, true, true};
    // Random on, then Intro on, which clears Random's mark, then Intro off. No mark is left, but
    // Random is still in force because no click of its own has ended it.
    QTest::newRow("random, intro, intro") << QStringList{"random", "intro", "intro"}
                                          << QList<bool>{false, false, false} << QList<bool>{false, false, true};
    // Repeat stands apart from the exclusion and keeps its mark through the other two clicks.
    QTest::newRow("all three") << QStringList{"repeat", "intro", "random"} << QList<bool>{true, false, true}
                               << QList<bool>{true, true, true};
}

void TestPlaybackController::toggles()
{
    QFETCH(QStringList, clicks);
    QFETCH(QList<bool>, checks);
    QFETCH(QList<bool>, flags);
    make(FiveSongs);
    for (const QString &name : clicks)
        click(name);
    const PlayModes marks = control()->checkMarks();
    const PlayModes modes = control()->modes();
    QCOMPARE((QList<bool>{marks.repeat, marks.intro, marks.random}), checks);
    QCOMPARE((QList<bool>{modes.repeat, modes.intro, modes.random}), flags);
    // Holds for the marks alone. In "random then intro" both modes are in force while one mark
    // shows.
    QVERIFY(!(marks.intro && marks.random));
    // The component plays each track at its own loudness while either is in force.
    const SongOrder order = flags[1] || flags[2] ? SongOrder::Shuffled : SongOrder::InOrder;
    m_session->selectRow(0);
    control()->startSong(Caller::DoubleClick);
    QCOMPARE(m_mp->order, order);
    // In Intro Play the sequence is empty, so the loop checks nothing there and the order given to
    // the component is the whole check.
    for (const UpcomingSong &song : std::as_const(m_mp->sequence))
        QCOMPARE(song.order, order);
}

// The rows show how the modes rank at the end of a song. Random decides first, with floor(count *
// draw). Without it Intro starts nothing, even with Repeat on. Repeat alone takes the selected row
// again, and with no mode the next row follows, wrapping after the last.
void TestPlaybackController::endOfMedia_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("next"); // -1: nothing starts
    const QByteArray one = "/m/a.mp3\r\n";
    QTest::newRow("order, one entry") << QStringList{} << one << 0 << 0;
    QTest::newRow("order, middle") << QStringList{} << FiveSongs << 2 << 3;
    QTest::newRow("order, last wraps") << QStringList{} << FiveSongs << 4 << 0;
    // With no row selected the index is -1, so the next one is row 0.
    QTest::newRow("order, nothing selected") << QStringList{} << FiveSongs << -1 << 0;
    QTest::newRow("order, empty list") << QStringList{} << QByteArray() << -1 << -1;
    QTest::newRow("intro only") << QStringList{"intro"} << FiveSongs << 2 << -1;
    QTest::newRow("repeat") << QStringList{"repeat"} << FiveSongs << 3 << 3;
    // Repeat needs a selected row and starts nothing without one, unlike plain order in the row
    // above it.
    QTest::newRow("repeat, nothing selected") << QStringList{"repeat"} << FiveSongs << -1 << -1;
    QTest::newRow("repeat and intro") << QStringList{"repeat", "intro"} << FiveSongs << 3 << -1;
    QTest::newRow("random") << QStringList{"random"} << FiveSongs << 1 << 2;           // floor(5 * 0.5)
    QTest::newRow("random beats repeat") << QStringList{"repeat", "random"} << FiveSongs << 4 << 2;
    // Intro took Random's mark but not its mode, so the draw still decides: floor(5 * 0.5) = 2.
    QTest::newRow("random, then intro") << QStringList{"random", "intro"} << FiveSongs << 0 << 2;
    QTest::newRow("random, one entry") << QStringList{"random"} << one << 0 << 0;
    QTest::newRow("random, empty list") << QStringList{"random"} << QByteArray() << -1 << -1;
}

void TestPlaybackController::endOfMedia()
{
    QFETCH(QStringList, modes);
    QFETCH(QByteArray, file);
    QFETCH(int, selected);
    QFETCH(int, next);
    make(file);
    for (const QString &name : modes)
        click(name);
    m_session->selectRow(selected);
    // One value is enough, as an end of media takes at most one draw.
    m_random->draws = {0.5f};
    m_mp->finish();
    // Records the row selected when the song ended. It is set before the choice of what follows,
    // so it holds in the cases where nothing starts as well.
    QCOMPARE(control()->lastIndex(), selected);
    // No start also means no change of selection, so the list does not point at a song that was
    // not begun.
    if (next < 0) {
        QVERIFY(m_mp->calls.isEmpty());
        QCOMPARE(m_session->selectedRow(), selected);
        return;
    }
    QCOMPARE(m_session->selectedRow(), next);
    QCOMPARE(m_mp->calls, (QStringList{QStringLiteral("setFileName(%1)").arg(QString::fromUtf8(m_session->songs().at(next))), "play"}));
}

void TestPlaybackController::endOfMediaCountsFromSelection()
{
    make(FiveSongs);
    m_session->selectRow(0);
    control()->startSong(Caller::DoubleClick);
    // The end now leads to 3 + 1 = 4. If the controller counted from the playing row 0, row 1
    // would start.
    m_session->selectRow(3); // the user clicks another entry while a song plays
    m_mp->calls.clear();
    m_mp->finish();
    QCOMPARE(m_session->selectedRow(), 4);
    QCOMPARE(control()->currentFile(), QByteArray("/m/e.mp3"));
    control()->toggleRepeat();
    // Repeat follows the selection too: e was playing, b is selected, and b starts.
    m_session->selectRow(1);
    m_mp->finish();
    QCOMPARE(control()->currentFile(), QByteArray("/m/b.mp3"));
}

void TestPlaybackController::introJump_data()
{
    QTest::addColumn<qint64>("position"); // ms
    QTest::addColumn<float>("limitDraw");
    QTest::addColumn<bool>("jumps");
    // limit = floor(61 r + 30): r = 0 gives 30, r = 0.99 gives 90.
    QTest::newRow("before 30 s never") << qint64(29900) << 0.0f << false;
    // The comparison is strict, so 30000 ms against a limit of 30 s does not jump.
    QTest::newRow("limit equal to position") << qint64(30000) << 0.0f << false;
    // One millisecond more is enough: the position is not cut down to whole seconds before it is
    // compared.
    QTest::newRow("a millisecond past the lowest limit") << qint64(30001) << 0.0f << true;
    QTest::newRow("just past the lowest limit") << qint64(30500) << 0.0f << true;
    // 61 * (14/61 + 0.001) + 30 is 44.061, and floor makes it 44. The small addition keeps the
    // result clear of 44 itself, where float rounding could tip it down to 43.
    QTest::newRow("45 s against 44") << qint64(45000) << 14.0f / 61.0f + 0.001f << true;
    QTest::newRow("45 s against 45") << qint64(45000) << 15.0f / 61.0f + 0.001f << false;
    // 61 * 0.999 + 30 is 90.939, giving 90, the top of the range for draws below 1.
    QTest::newRow("past 90 s always") << qint64(90500) << 0.999f << true;
}

void TestPlaybackController::introJump()
{
    QFETCH(qint64, position);
    QFETCH(float, limitDraw);
    QFETCH(bool, jumps);
    make(FiveSongs);
    control()->onIntroTick(); // intro off: nothing, no draw
    QCOMPARE(m_random->taken, 0);
    control()->toggleIntroPlay();
    m_session->selectRow(0);
    m_mp->position = position;
    // Used in this order: the limit first, then the row to jump to.
    m_random->draws = {limitDraw, 0.9f};
    control()->onIntroTick();
    // A tick that does not jump has still drawn its limit, and it must not draw a row, or later
    // values would be shifted.
    if (!jumps) {
        QCOMPARE(m_random->taken, 1);
        QVERIFY(m_mp->calls.isEmpty());
        return;
    }
    QCOMPARE(m_random->taken, 2);
    QCOMPARE(m_session->selectedRow(), 4); // floor(5 * 0.9)
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/e.mp3)", "play"}));
    QCOMPARE(control()->currentFile(), QByteArray("/m/e.mp3"));
    QCOMPARE(m_caption, QStringLiteral("e.mp3"));
}

void TestPlaybackController::introJumpOnEmptyList()
{
    make(QByteArray());
    control()->toggleIntroPlay();
    // 200 s is beyond any limit, so the tick wants to jump and finds no song to go to.
    m_mp->position = 200000;
    control()->onIntroTick();
    QVERIFY(m_mp->calls.isEmpty());
    // The one draw is the limit. No row is drawn from an empty list.
    QCOMPARE(m_random->taken, 1);
}

void TestPlaybackController::failuresGoOnThenStop()
{
    // Three entries set the limit to three failures, since by then each song has had its turn.
    make("/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n");
    QSignalSpy messages(control(), &PlaybackController::message);
    m_session->selectRow(0);
    control()->startSong(Caller::DoubleClick);
    m_mp->calls.clear();
    m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(m_session->selectedRow(), 1); // goes on as after an end
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/b.mp3)", "play"}));
    m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(m_session->selectedRow(), 2);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_caption, QStringLiteral("c.mp3"));
    // After this an entry in the log could come just from the third failure, which has to stop the
    // round.
    m_mp->calls.clear();
    m_mp->fail(QStringLiteral("bad")); // the third of three in a row
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().contains(QStringLiteral("3 songs")));
    // Nothing plays now, and the caption and marquee no longer say otherwise.
    QVERIFY(m_caption.isEmpty());
    QVERIFY(m_marquee->text().isEmpty());
    // The cleared title leaves the marquee nothing to show, so a tick must not bring the old text
    // back.
    m_marquee->tick();
    QVERIFY(m_caption.isEmpty());
}

void TestPlaybackController::playingResetsFailures()
{
    make(FiveSongs);
    QSignalSpy messages(control(), &PlaybackController::message);
    m_session->selectRow(0);
    // Four failures with five songs: one more and the controller would give up.
    for (int i = 0; i < 4; ++i)
        m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(control()->failuresInARow(), 4);
    m_mp->startPlaying();
    QCOMPARE(control()->failuresInARow(), 0);
    // Without the reset, the first of these would be the fifth in a row and bring the message.
    // Counted from 0 it takes one more after the loop.
    for (int i = 0; i < 4; ++i)
        m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(messages.count(), 0);
    m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(messages.count(), 1);
    // An end of media is a song that played.
    for (int i = 0; i < 3; ++i)
        m_mp->fail(QStringLiteral("bad"));
    // finish() counts as a song that was heard even though startPlaying() was not called before
    // it.
    m_mp->finish();
    QCOMPARE(control()->failuresInARow(), 0);
}

// An end of media without a sound goes on like any end but is counted like an error. Otherwise a
// list of silent files would go round without a stop.
void TestPlaybackController::endsWithNothingHeardAreFailures()
{
    make("/m/a.wav\r\n/m/b.wav\r\n/m/c.wav\r\n");
    QSignalSpy messages(control(), &PlaybackController::message);
    m_session->selectRow(0);
    control()->startSong(Caller::DoubleClick);
    m_mp->finishUnheard(); // goes on, as after any end
    QCOMPARE(m_session->selectedRow(), 1);
    QCOMPARE(control()->failuresInARow(), 1);
    // Errors and silent ends share one count. With one of the first and two of the second the
    // limit of three is reached.
    m_mp->fail(QStringLiteral("bad")); // counted with the broken ones
    QCOMPARE(control()->failuresInARow(), 2);
    m_mp->calls.clear();
    m_mp->finishUnheard(); // a whole round and nothing heard: stop
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(messages.count(), 1);
    QVERIFY(m_caption.isEmpty());

    // A song heard resets the count, even one that ends at once after.
    control()->startSong(Caller::DoubleClick);
    m_mp->finishUnheard();
    // Sets the count to 0 after the silent end just before it.
    m_mp->startPlaying();
    QCOMPARE(control()->failuresInARow(), 0);
    m_mp->finish();
    QCOMPARE(control()->failuresInARow(), 0);
}

// What the component is told to expect must be what a real end would start. Eight places are
// filled: from row 2 in plain order that is d, e, a, b, c, d, e, a.
void TestPlaybackController::upcomingIsWhatTheEndWouldStart_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<int>("selected");
    // Values waiting in the random source. With five songs 0.5, 0.1 and 0.9 give rows 2, 0 and 4,
    // so c, a and e.
    QTest::addColumn<QList<float>>("draws");
    QTest::addColumn<QByteArrayList>("upcoming");
    QTest::newRow("order") << QStringList{} << 2 << QList<float>{} << songs("deabcdea");
    QTest::newRow("order, wraps") << QStringList{} << 4 << QList<float>{} << songs("abcdeabc");
    QTest::newRow("repeat") << QStringList{"repeat"} << 1 << QList<float>{} << songs("bbbbbbbb");
    // The draws run out after three: then 0, the first entry.
    QTest::newRow("random") << QStringList{"random"} << 0 << QList<float>{0.5f, 0.1f, 0.9f} << songs("caeaaaaa");
    // Intro Play draws at its ticks: what follows is not known in advance.
    QTest::newRow("intro") << QStringList{"intro"} << 0 << QList<float>{0.5f} << QByteArrayList{};
}

void TestPlaybackController::upcomingIsWhatTheEndWouldStart()
{
    QFETCH(QStringList, modes);
    QFETCH(int, selected);
    QFETCH(QList<float>, draws);
    QFETCH(QByteArrayList, upcoming);
    make(FiveSongs);
    for (const QString &name : modes)
        click(name);
    m_random->draws = draws;
    m_session->selectRow(selected);
    control()->startSong(Caller::DoubleClick);
    QCOMPARE(m_mp->upcoming, upcoming);
    // The sequence is built by looking ahead at the draws. Taking them would make the end that
    // follows use later values than the ones announced.
    QCOMPARE(m_random->taken, 0); // looked at, not drawn
    // The first of them is what an end starts.
    m_mp->finish();
    // In Intro Play nothing was announced, so there is no first song to compare with.
    if (!upcoming.isEmpty())
        QCOMPARE(control()->currentFile(), upcoming.first());
}

void TestPlaybackController::gaplessChangesFollowTheSameSequence_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::newRow("order") << QStringList{};
    QTest::newRow("repeat") << QStringList{"repeat"};
    QTest::newRow("random") << QStringList{"random"};
    QTest::newRow("random and repeat") << QStringList{"random", "repeat"};
}

// Plays the same six changes twice, once through finish(), where the controller starts the next
// song, and once through goOnToNext(), where the component has gone on by itself. Selection, songs
// and draws must come out the same both ways.
void TestPlaybackController::gaplessChangesFollowTheSameSequence()
{
    QFETCH(QStringList, modes);
    // In Random Play the first six give rows 3, 0, 4, 1, 2 and 0. The seventh may be looked at for
    // the sequence but is not taken.
    const QList<float> draws{0.7f, 0.1f, 0.95f, 0.3f, 0.5f, 0.0f, 0.62f};
    // Six songs through ends that restart the component, then the same
    // through changes with no gap, from the same draws.
    QList<int> rows[2];
    // Index 0 holds the pass with restarts, index 1 the pass without gaps.
    QList<QByteArray> started[2];
    for (int gapless = 0; gapless < 2; ++gapless) {
        // Called by hand for a fresh controller in each pass. init() need not run again, as the
        // folder and the random source stay.
        cleanup();
        make(FiveSongs);
        for (const QString &name : modes)
            click(name);
        m_random->draws = draws;
        // The random source is shared by both passes, so the count of the first would otherwise
        // run into the second.
        m_random->taken = 0;
        // Inside this loop the name songs means the spy and hides the helper function of that
        // name.
        QSignalSpy songs(control(), &PlaybackController::songStarted);
        m_session->selectRow(1);
        control()->startSong(Caller::DoubleClick);
        // Drops the calls of the first start. In the pass without gaps the log must then stay
        // empty, since a call to the component would be a restart.
        m_mp->calls.clear();
        for (int i = 0; i < 6; ++i) {
            if (gapless)
                m_mp->goOnToNext();
            else
                m_mp->finish();
            rows[gapless] << m_session->selectedRow();
            // Cutting the leading "/m/" leaves the file name. The check runs after each change, so
            // the title may not lag behind the song.
            QCOMPARE(m_caption, QString::fromUtf8(control()->currentFile().mid(3)));
        }
        for (const QList<QVariant> &song : std::as_const(songs))
            started[gapless] << song.first().toByteArray();
        if (gapless) // nothing was restarted
            QVERIFY2(m_mp->calls.isEmpty(), qPrintable(m_mp->calls.join(QLatin1Char(' '))));
        // One draw for each of the six changes, and none for songs that are merely announced. With
        // Random and Repeat both on, Random decides and draws as well.
        QCOMPARE(m_random->taken, modes.contains(QLatin1String("random")) ? 6 : 0);
    }
    QCOMPARE(rows[1], rows[0]);
    QCOMPARE(started[1], started[0]);
    // The first start and six changes, each reported once.
    QCOMPARE(started[1].size(), 7);
}

// Each change is made while b plays from row 1, with "cdeabcde" announced. The expected letters
// are what the component must be told after it.
void TestPlaybackController::changesRenameTheUpcoming_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArrayList>("upcoming");
    // Row 3 is d, so e follows and the list wraps from there.
    QTest::newRow("another entry selected") << "select" << songs("eabcdeab");
    QTest::newRow("repeat on") << "repeat" << songs("bbbbbbbb");
    // The draws 0.5 and 0.1 give c and a. After them the source gives 0, which is a again.
    QTest::newRow("random on") << "random" << songs("caaaaaaa");
    QTest::newRow("intro on") << "intro" << QByteArrayList{};
    // b and c are taken out, which leaves a, d, e with a selected. So d, e, a follow over and
    // over.
    QTest::newRow("entry deleted") << "delete" << songs("deadeade");
    QTest::newRow("list cleared") << "clear" << QByteArrayList{};
    // The opened song is not a row of the list and b stays selected, so what follows does not
    // change.
    QTest::newRow("song opened") << "open" << songs("cdeabcde");
}

void TestPlaybackController::changesRenameTheUpcoming()
{
    QFETCH(QString, change);
    QFETCH(QByteArrayList, upcoming);
    make(FiveSongs);
    m_session->selectRow(1);
    control()->startSong(Caller::DoubleClick);
    QCOMPARE(m_mp->upcoming, songs("cdeabcde"));
    // Set after the start, so it matters just for the change to Random Play.
    m_random->draws = {0.5f, 0.1f};
    if (change == QLatin1String("select")) {
        m_session->selectRow(3);
    } else if (change == QLatin1String("delete") || change == QLatin1String("clear")) {
        // As the editor does: the file first, then the list read back.
        QVERIFY(writeBytes(m_session->store().filePath(),
                           change == QLatin1String("clear") ? QByteArray() : QByteArray("/m/a.mp3\r\n/m/d.mp3\r\n/m/e.mp3\r\n")));
        // The session does not watch the file. Until this call it would go on announcing the old
        // songs.
        m_session->reload(true);
        m_session->selectRow(change == QLatin1String("clear") ? -1 : 0);
    } else if (change == QLatin1String("open")) {
        control()->playOpenedSong("/m/new.mp3");
    } else {
        click(change);
    }
    QCOMPARE(m_mp->upcoming, upcoming);
}

void TestPlaybackController::serialsStayWhileWhatFollowsStays()
{
    // A song read ahead is still wanted while its serial stands at its
    // place: each change takes a new one, and only a change.
    make(FiveSongs);
    m_session->selectRow(0);
    control()->startSong(Caller::DoubleClick);
    // A copy, as the fake's sequence is replaced with each new announcement.
    const SongSequence first = m_mp->sequence;
    QCOMPARE(first.size(), PlaybackController::UpcomingSongs);
    // Selecting the same row again must not bring new serials, or a song already read ahead would
    // be thrown away for nothing.
    m_session->selectRow(0); // selected again: nothing follows otherwise
    QCOMPARE(serials(m_mp->sequence), serials(first));

    // b follows with no gap: what followed it still follows, one more after.
    m_mp->goOnToNext();
    // Songs, rows and serials all move up one place unchanged, and a single new song joins at the
    // end.
    QCOMPARE(m_mp->sequence.mid(0, first.size() - 1), first.mid(1));
    QCOMPARE(m_mp->sequence.first().row, 2);

    // Another entry selected: from the first song that differs, one new serial.
    const SongSequence before = m_mp->sequence;
    // Before this c came first, and now e does. The sequences differ from the first place on, so
    // the whole of the new one is renamed.
    m_session->selectRow(3);
    const SongSequence after = m_mp->sequence;
    QCOMPARE(after.first().path, QByteArray("/m/e.mp3"));
    for (const UpcomingSong &song : after) {
        // The songs renamed by one change share one serial, and it has not been used before, so
        // none of them can be taken for an earlier announcement.
        QCOMPARE(song.serial, after.first().serial);
        QVERIFY(!serials(before).contains(song.serial));
    }

    // A fresh start names everything anew, even the same songs.
    control()->startSong(Caller::DoubleClick);
    QCOMPARE(sequencePaths(m_mp->sequence), sequencePaths(after));
    // The paths are the same as before, so the serial is the one thing that tells the component
    // that this belongs to a new start.
    QVERIFY(m_mp->sequence.first().serial != after.first().serial);
}

// When the component goes on by itself, songs that made no sound still have to be counted, as
// there is no end of media at which to do it.
void TestPlaybackController::unheardSongsBeforeGaplessChangesStop()
{
    make("/m/a.wav\r\n/m/b.wav\r\n/m/c.wav\r\n");
    QSignalSpy messages(control(), &PlaybackController::message);
    m_session->selectRow(0);
    control()->startSong(Caller::DoubleClick);
    // false says that the song just left was not heard.
    m_mp->goOnToNext(false);
    m_mp->goOnToNext(false);
    QCOMPARE(control()->failuresInARow(), 2);
    QCOMPARE(m_session->selectedRow(), 2);
    QVERIFY(!m_mp->calls.contains(QStringLiteral("stop")));
    m_mp->goOnToNext(false); // a whole round with nothing heard
    // The component is already in the next song, so the controller has to tell it to stop.
    // Starting nothing, as after a failure, would not be enough here.
    QVERIFY(m_mp->calls.contains(QStringLiteral("stop")));
    QCOMPARE(messages.count(), 1);
    QVERIFY(m_caption.isEmpty());
}

void TestPlaybackController::aGaplessChangeSelectsTheRowThatPlays_data()
{
    QTest::addColumn<QStringList>("modes");
    // In the rows with -1 the sequence stays as announced. In the others its first song is
    // replaced, so the component goes on to a row the controller did not expect.
    QTest::addColumn<int>("playing"); // the row the component goes on to; -1: the first it was told of
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("warned");
    QTest::newRow("order, as told") << QStringList{} << -1 << 2 << false;
    QTest::newRow("random, as told") << QStringList{"random"} << -1 << 2 << false;
    // The draw and the row part: the row that plays is the one selected.
    QTest::newRow("order, another row") << QStringList{} << 4 << 4 << true;
    QTest::newRow("random, another row") << QStringList{"random"} << 0 << 0 << true;
    QTest::newRow("repeat, another row") << QStringList{"repeat"} << 3 << 3 << true;
}

// If the component's song and the controller's own count disagree, the row that is heard wins. The
// selection, current file, caption and the songs announced next go by it. In "order, another row"
// the component goes to 4 instead of 2, so row 4 is selected and (4 + 1) % 5 = 0 follows.
void TestPlaybackController::aGaplessChangeSelectsTheRowThatPlays()
{
    QFETCH(QStringList, modes);
    QFETCH(int, playing);
    QFETCH(int, selected);
    QFETCH(bool, warned);
    make(FiveSongs);
    for (const QString &name : modes)
        click(name);
    m_random->draws = {0.5f, 0.9f}; // floor(5 * 0.5): c follows in Random Play
    // Repeat starts from row 2, so the replaced row 3 differs from the one it would repeat.
    m_session->selectRow(modes.contains(QLatin1String("repeat")) ? 2 : 1);
    control()->startSong(Caller::DoubleClick);
    // The serial is kept, so the song still counts as the one announced and just its row differs.
    if (playing >= 0)
        m_mp->sequence.first() = {m_session->songs().at(playing), playing, -1, m_mp->sequence.first().serial};
    // Has to be set before the change that warns. QTest fails the test if the expected warning
    // does not come, so this also checks that it is given.
    if (warned)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the song that follows is row")));
    QSignalSpy started(control(), &PlaybackController::songStarted);
    m_mp->goOnToNext();
    QCOMPARE(m_session->selectedRow(), selected);
    // One report for one change, even where the row had to be corrected.
    QCOMPARE(started.count(), 1);
    QCOMPARE(control()->currentFile(), m_session->songs().at(selected));
    QCOMPARE(m_caption, QString::fromUtf8(m_session->songs().at(selected).mid(3)));
    // The draw the end would have taken is taken all the same.
    QCOMPARE(m_random->taken, modes.contains(QLatin1String("random")) ? 1 : 0);
    // What follows is counted from the row that plays.
    QCOMPARE(m_mp->sequence.first().row,
             modes.contains(QLatin1String("repeat")) ? selected
             : modes.contains(QLatin1String("random")) ? 4 // floor(5 * 0.9)
                                                        : (selected + 1) % 5);
}

void TestPlaybackController::aGaplessChangeTellsWhatFollowsOnce_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::newRow("order") << QStringList{};
    QTest::newRow("repeat") << QStringList{"repeat"};
    QTest::newRow("random") << QStringList{"random"};
    QTest::newRow("intro") << QStringList{"intro"};
}

// A change without a gap moves the selection and the song, and a change of selection alone already
// renews the announcement. The component must still be told once, with the final state.
void TestPlaybackController::aGaplessChangeTellsWhatFollowsOnce()
{
    QFETCH(QStringList, modes);
    make(FiveSongs);
    for (const QString &name : modes)
        click(name);
    m_random->draws = {0.3f, 0.7f, 0.1f, 0.9f};
    m_session->selectRow(1);
    control()->startSong(Caller::DoubleClick);
    if (modes.contains(QLatin1String("intro"))) // nothing is told to follow: as told by a component going on regardless
        m_mp->sequence = {{"/m/d.mp3", 3, -1, nextSequenceSerial(), SongOrder::Shuffled}};
    for (int i = 0; i < 3; ++i) {
        // Counts the writes of this change alone, without those of the start or the round before.
        m_mp->upcomingWrites = 0;
        if (modes.contains(QLatin1String("intro")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the song that follows is row")));
        // Copied before the change, which replaces the sequence with the songs that come after.
        const SongSequence told = m_mp->sequence;
        m_mp->goOnToNext();
        QCOMPARE(m_mp->upcomingWrites, 1);
        QCOMPARE(m_session->selectedRow(), told.first().row);
        // In Intro Play the controller has just announced an empty list, so the next round needs
        // its song put in again.
        if (modes.contains(QLatin1String("intro")))
            m_mp->sequence = {{"/m/d.mp3", 3, -1, nextSequenceSerial(), SongOrder::Shuffled}};
    }
}

void TestPlaybackController::songsFollowInTheOrderOfTheModes_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<SongOrder>("order");
    QTest::newRow("order") << QStringList{} << SongOrder::InOrder;
    QTest::newRow("repeat") << QStringList{"repeat"} << SongOrder::InOrder;
    QTest::newRow("random") << QStringList{"random"} << SongOrder::Shuffled;
    QTest::newRow("random and repeat") << QStringList{"random", "repeat"} << SongOrder::Shuffled;
    QTest::newRow("intro") << QStringList{"intro"} << SongOrder::Shuffled;
    // Intro Play cleared Random's mark, not its flag; then Intro goes off too.
    QTest::newRow("random, intro, intro") << QStringList{"random", "intro", "intro"} << SongOrder::Shuffled;
    // Both the mark and the mode are off again, so nothing is left in force and the order goes
    // back to InOrder.
    QTest::newRow("intro, intro") << QStringList{"intro", "intro"} << SongOrder::InOrder;
}

void TestPlaybackController::songsFollowInTheOrderOfTheModes()
{
    QFETCH(QStringList, modes);
    QFETCH(SongOrder, order);
    make(FiveSongs);
    m_session->selectRow(1);
    control()->startSong(Caller::DoubleClick);
    // Taken with no mode on, as the state to compare with after the clicks.
    const SongSequence inOrder = m_mp->sequence;
    for (const QString &name : modes)
        click(name);
    // Each song told to follow carries the order in force, and so does the
    // next song started; a change of order is a change of what follows.
    for (const UpcomingSong &song : std::as_const(m_mp->sequence))
        QCOMPARE(song.order, order);
    // A changed order needs a new serial even if the songs themselves are the same. In Intro Play
    // there is no first song to look at, hence the check for empty.
    if (order == SongOrder::Shuffled && !m_mp->sequence.isEmpty())
        QVERIFY(m_mp->sequence.first().serial != inOrder.first().serial);
    m_random->draws = {0.5f};
    m_mp->finish();
    // The exception applies to the "intro" row alone: the end starts nothing there, so the
    // component still has the order of the first start, made before the click.
    QCOMPARE(m_mp->order, modes.contains(QLatin1String("intro")) && !modes.contains(QLatin1String("random"))
                                  && order == SongOrder::Shuffled
                              ? SongOrder::InOrder // Intro Play alone starts nothing at an end
                              : order);
    // A start by hand works in each mode, so here the order must match without an exception.
    m_session->selectRow(2);
    control()->startSong(Caller::DoubleClick);
    QCOMPARE(m_mp->order, order);
    // A song opened from outside the list gets the order in force as well.
    control()->playOpenedSong("/m/opened.mp3");
    QCOMPARE(m_mp->order, order);
}

QTEST_MAIN(TestPlaybackController)
#include "tst_playbackcontroller.moc"

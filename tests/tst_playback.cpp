/*
 * Builds the real player window over a fake media component and a fake random source, then acts as
 * user, timers and component and checks the component calls, current file, caption, title and
 * selection that result. init() makes a new folder, module and random source, and the test then
 * calls makeWindow() with the text of its song list before it uses m_window or m_mp. Ticks are
 * called by hand, finish() and fail() stand for the component's reports, and random values are
 * queued in draws. The fake logs what it is told in calls, which tests clear where an earlier
 * start would blur the next check.
 */
#include "app/module1.h"
#include "app/player.h"
#include "fakemediacomponent.h"
#include "fakerandom.h"
#include "playback/playbackcontrol.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistmodel.h"
#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using Caller = PlaybackControl::Caller;
// QTest keeps table values in QVariant, so Caller must be a known metatype before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(PlaybackControl::Caller)

class TestPlayback : public QObject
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
    void keysActOnRelease();
    void strayReleasesDoNothing_data();
    void strayReleasesDoNothing();
    void onlyLeftDoubleClickPlays();
    void stopOnlyStops();
    void marqueeRunsOnTimer1();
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

private:
    // Must run before a test uses m_window or m_mp: init() leaves both unset, as the song list
    // differs from test to test.
    void makeWindow(const QByteArray &songsIni);
    PlaybackControl *control() const { return m_window->playback(); }
    // Holds the song list file. init() assigns a new one per test, and that assignment removes the
    // folder of the test before.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the random source and holds the state the tests read back: curfile, titletext, the mode
    // flags and the songs.
    std::unique_ptr<Module1> m_module;
    std::unique_ptr<player> m_window;
    // Handed to the window when it is built and not deleted by this class. Use it just while
    // m_window exists.
    FakeMediaComponent *m_mp = nullptr;
    // Looks into the object that m_module->random owns, so it dangles once cleanup() has reset the
    // module.
    FakeRandom *m_random = nullptr;
};

void TestPlayback::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_module = std::make_unique<Module1>();
    auto random = std::make_unique<FakeRandom>();
    // The plain pointer has to be taken before the move, since the local unique_ptr is null
    // afterwards.
    m_random = random.get();
    m_module->random = std::move(random);
}

void TestPlayback::cleanup()
{
    // The window was built on *m_module, so it goes first. The other order would leave it with a
    // reference to a destroyed module while its destructor runs.
    m_window.reset();
    m_module.reset();
}

void TestPlayback::makeWindow(const QByteArray &songsIni)
{
    // No test asks for a reload later, so the list must be on disk before the window's constructor
    // runs.
    QVERIFY(writeBytes(PlaylistFile::path(m_dir->path()), songsIni));
    m_mp = new FakeMediaComponent;
    m_window = std::make_unique<player>(*m_module, m_mp, m_dir->path());
    m_window->Timer1->stop(); // ticks are driven by the test
    // A real tick of this timer in Intro Play would take a draw and upset the exact counts in
    // m_random->taken.
    m_window->Timer2->stop();
}

// Rows 0 to 4 are a to e, so an expected row can be read off the letter in the path: /m/d.mp3 is
// row 3.
const QByteArray FiveSongs = "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n/m/d.mp3\r\n/m/e.mp3\r\n";

void TestPlayback::startSequences_data()
{
    QTest::addColumn<Caller>("caller");
    QTest::addColumn<QStringList>("calls");
    // The four callers expect the same two calls here. Reading the name back leaves no entry in
    // this log, though EndOfMedia does it, as endOfMediaTakesNameReadBack() shows.
    QTest::newRow("double-click") << Caller::DoubleClick << QStringList{"setFileName(/m/Song One.mp3)", "play"};
    QTest::newRow("enter") << Caller::Enter << QStringList{"setFileName(/m/Song One.mp3)", "play"};
    QTest::newRow("end of media") << Caller::EndOfMedia << QStringList{"setFileName(/m/Song One.mp3)", "play"};
    QTest::newRow("intro") << Caller::Intro << QStringList{"setFileName(/m/Song One.mp3)", "play"};
}

void TestPlayback::startSequences()
{
    QFETCH(Caller, caller);
    QFETCH(QStringList, calls);
    // The song under test is in row 1 behind another entry, so code that started the first row
    // instead of the selected one would fail.
    makeWindow("/m/x.mp3\r\n/m/Song One.mp3\r\n");
    m_window->selectPosition(1);
    control()->StartSong(caller);
    QCOMPARE(m_mp->calls, calls);
    QCOMPARE(m_module->curfile, QByteArray("/m/Song One.mp3"));
    // The caption starts as the bare file name with the folder cut off, while titletext has the
    // prefix in front of it. The marquee later spells out titletext in the caption.
    QCOMPARE(m_window->capt->text(), QStringLiteral("Song One.mp3"));
    QCOMPARE(m_module->titletext, QStringLiteral("Playing Song Title:Song One.mp3"));
    QCOMPARE(m_window->selectedPosition(), 1);
}

void TestPlayback::endOfMediaTakesNameReadBack()
{
    makeWindow("/m/x.mp3\r\n");
    // Makes the component report a different name from the one it was given, so the test can tell
    // which of the two was used.
    m_mp->reportAs = "/other/Reported.wav";
    m_window->selectPosition(0);
    control()->StartSong(Caller::EndOfMedia);
    QCOMPARE(m_module->curfile, QByteArray("/other/Reported.wav"));
    QCOMPARE(m_window->capt->text(), QStringLiteral("Reported.wav"));

    // The other callers take curfile from the table, not from the component.
    control()->StartSong(Caller::DoubleClick);
    QCOMPARE(m_module->curfile, QByteArray("/m/x.mp3"));
    QCOMPARE(m_window->capt->text(), QStringLiteral("x.mp3"));
}

void TestPlayback::enterOnEmptyEntryDoesNotPlay()
{
    // The first line is empty but still makes an entry, row 0 with an empty name. Row 1 is a path
    // with nothing after its last separator.
    makeWindow("\r\n/m/dir/\r\n");
    m_window->selectPosition(0);
    control()->StartSong(Caller::Enter);
    // The empty name still reaches the component and the title is still set to its bare prefix.
    // What Enter holds back is play.
    QCOMPARE(m_mp->calls, QStringList{"setFileName()"});
    QCOMPARE(m_module->titletext, QStringLiteral("Playing Song Title:"));
    QVERIFY(m_window->capt->text().isEmpty());
    m_mp->calls.clear();
    m_window->selectPosition(1); // a name that ends in a separator is still a name
    control()->StartSong(Caller::Enter);
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/dir/)", "play"}));
    // The caption is what follows the last separator, here nothing. An empty caption therefore
    // does not mean that nothing was started.
    QVERIFY(m_window->capt->text().isEmpty());
}

void TestPlayback::nothingSelectedStartsNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty list") << QByteArray();
    // Shows too that a freshly loaded list has no row selected, as the test itself selects none.
    QTest::newRow("no selection") << FiveSongs;
}

void TestPlayback::nothingSelectedStartsNothing()
{
    QFETCH(QByteArray, file);
    makeWindow(file);
    // A marker value: if a caller wrote curfile before finding that no row is selected, the
    // comparison at the end would show it.
    m_module->curfile = "/kept.mp3";
    for (Caller c : {Caller::DoubleClick, Caller::Enter, Caller::EndOfMedia, Caller::Intro})
        control()->StartSong(c);
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(m_module->curfile, QByteArray("/kept.mp3"));
}

void TestPlayback::keysActOnRelease()
{
    makeWindow(FiveSongs);
    m_window->selectPosition(2);
    // Delete in the list removes nothing by itself in PlaybackControl. It emits this signal, so
    // the requests are counted here.
    QSignalSpy deletes(control(), &PlaybackControl::deleteRequested);
    QTest::keyPress(m_window->slist, Qt::Key_Return);
    QVERIFY(m_mp->calls.isEmpty());
    // The Shift held at the release makes no difference, as the key alone decides.
    QTest::keyRelease(m_window->slist, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/c.mp3)", "play"}));
    m_mp->calls.clear();

    // A key held down sends releases marked as auto-repeat, and those must not start the song. The
    // event is built by hand because QTest::keyRelease has no argument for that mark, which is the
    // last one here.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(m_window->slist, &repeat);
    QTest::keyRelease(m_window->slist, Qt::Key_A);
    QTest::keyRelease(m_window->slist, Qt::Key_Space);
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(deletes.count(), 0);

    // Delete follows the same rule as Enter: the press does nothing, the release asks once, and
    // Ctrl changes nothing.
    QTest::keyPress(m_window->slist, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(deletes.count(), 0);
    QTest::keyRelease(m_window->slist, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(deletes.count(), 1);
    QTest::keyPress(m_window->slist, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyRelease(m_window->slist, Qt::Key_Enter, Qt::KeypadModifier);
    // The log was last cleared after the first Enter, so this one play comes from the keypad
    // Enter.
    QCOMPARE(m_mp->calls.count(QStringLiteral("play")), 1);
}

void TestPlayback::strayReleasesDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    QTest::newRow("delete") << int(Qt::Key_Delete);
}

void TestPlayback::strayReleasesDoNothing()
{
    // The press closed a message box (or chose a menu item); the release
    // then lands in the list, which has the focus again.
    QFETCH(int, key);
    makeWindow(FiveSongs);
    m_window->selectPosition(2);
    QSignalSpy deletes(control(), &PlaybackControl::deleteRequested);
    // The window is the box's parent but does not get to delete it: the box is a local, destroyed
    // when the test returns, before cleanup() resets m_window.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, m_window.get());
    // show() and not exec(), which would run its own event loop and not return until the box is
    // closed.
    box.show();
    // This press goes to the box, so the list sees a release whose press it never had.
    QTest::keyPress(&box, Qt::Key(key));
    QTest::keyRelease(m_window->slist, Qt::Key(key));
    QTest::keyRelease(m_window->slist, Qt::Key(key)); // no press in between either
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(deletes.count(), 0);

    // A press of another key in the list does not make the release count.
    QTest::keyPress(m_window->slist, Qt::Key_Down);
    QTest::keyRelease(m_window->slist, Qt::Key(key));
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(deletes.count(), 0);

    // The list still answers a key pressed and let go in it.
    QTest::keyClick(m_window->slist, Qt::Key(key));
    // One check serves all three keys. For Delete the log stays empty and one request is counted;
    // for both Enter keys the log has entries and no request is counted.
    QCOMPARE(m_mp->calls.isEmpty() ? 0 : 1, key == Qt::Key_Delete ? 0 : 1);
    QCOMPARE(deletes.count(), key == Qt::Key_Delete ? 1 : 0);
}

void TestPlayback::onlyLeftDoubleClickPlays()
{
    makeWindow(FiveSongs);
    // The row's rectangle depends on the size of the list, so the window gets its preferred size
    // before visualRect() is asked.
    m_window->resize(m_window->sizeHint());
    QWidget *viewport = m_window->slist->viewport();
    // visualRect() answers in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the list itself.
    const QPoint row0 = m_window->slist->visualRect(m_window->slistModel->index(0, 0)).center();
    // A single click selects row 0, so the right and middle double clicks that follow have a song
    // they could start, and must not.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row0);
    QTest::mouseDClick(viewport, Qt::RightButton, {}, row0);
    QTest::mouseDClick(viewport, Qt::MiddleButton, {}, row0);
    QVERIFY2(m_mp->calls.isEmpty(), qPrintable(m_mp->calls.join(QLatin1Char(','))));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row0);
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/a.mp3)", "play"}));
}

void TestPlayback::stopOnlyStops()
{
    makeWindow(FiveSongs);
    m_window->selectPosition(0);
    control()->StartSong(Caller::DoubleClick);
    // One tick puts the marquee in mid-run: the caption is now "P", the first letter of titletext.
    control()->Timer1_Timer();
    const QString caption = m_window->capt->text();
    const QString title = m_module->titletext;
    m_mp->calls.clear();
    m_window->stop->trigger();
    QCOMPARE(m_mp->calls, QStringList{"stop"});
    QCOMPARE(m_module->curfile, QByteArray("/m/a.mp3"));
    QCOMPARE(m_module->titletext, title);
    QCOMPARE(m_window->capt->text(), caption);
    QCOMPARE(m_window->selectedPosition(), 0);
    control()->Timer1_Timer();
    // The marquee runs on after Stop from where it was: a caption of one letter becomes
    // title.left(2), "Pl".
    QCOMPARE(m_window->capt->text(), title.left(caption.size() + 1));
}

void TestPlayback::marqueeRunsOnTimer1()
{
    makeWindow("/m/Song One.mp3\r\n/m/b.mp3\r\n");
    control()->Timer1_Timer(); // idle before any song: the caption stays empty
    QVERIFY(m_window->capt->text().isEmpty());
    // An idle tick must not advance the position, or the first song's marquee would not begin with
    // its first letter. The cast is there because QCOMPARE wants both sides of one type.
    QCOMPARE(control()->scrollpos, qint16(0));
    m_window->selectPosition(0);
    control()->StartSong(Caller::DoubleClick);
    QCOMPARE(m_window->capt->text(), QStringLiteral("Song One.mp3"));
    const QString text = QStringLiteral("Playing Song Title:Song One.mp3");
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        control()->Timer1_Timer();
        shown << m_window->capt->text();
    }
    // The first tick replaces the file name by one letter of the title, and further ticks add one
    // letter each. scrollpos is 3 after this.
    QCOMPARE(shown, (QStringList{"P", "Pl", "Pla"}));
    // The position carries over to the next song.
    m_window->selectPosition(1);
    control()->StartSong(Caller::DoubleClick);
    // A start shows the bare name but leaves scrollpos at 3, so the next tick shows four letters
    // of the new title, "Play".
    QCOMPARE(m_window->capt->text(), QStringLiteral("b.mp3"));
    control()->Timer1_Timer();
    QCOMPARE(m_window->capt->text(), QStringLiteral("Play"));
}

void TestPlayback::toggles_data()
{
    QTest::addColumn<QStringList>("clicks");
    // The marks and the flags are checked apart because they can differ. A click turns its own
    // mark over and sets its own flag to match. If Intro or Random goes on, the other's mark is
    // cleared but its flag stays as it was.
    QTest::addColumn<QList<bool>>("checks"); // rep, ipay, rplay
    // -1 is on and 0 is off.
    QTest::addColumn<QList<int>>("flags");   // repeatmode, intromode, randommode
    QTest::newRow("none") << QStringList{} << QList<bool>{false, false, false} << QList<int>{0, 0, 0};
    QTest::newRow("repeat on") << QStringList{"rep"} << QList<bool>{true, false, false} << QList<int>{-1, 0, 0};
    QTest::newRow("repeat off") << QStringList{"rep", "rep"} << QList<bool>{false, false, false}
                                << QList<int>{0, 0, 0};
    QTest::newRow("intro on") << QStringList{"ipay"} << QList<bool>{false, true, false} << QList<int>{0, -1, 0};
    QTest::newRow("random then intro") << QStringList{"rplay", "ipay"} << QList<bool>{false, true, false}
                                       << QList<int>{0, -1, -1};
    QTest::newRow("intro then random") << QStringList{"ipay", "rplay"} << QList<bool>{false, false, true}
                                       << QList<int>{0, -1, -1};
    // Random's mark was cleared by Intro, so this click turns it on again.
    QTest::newRow("random, intro, random") << QStringList{"rplay", "ipay", "rplay"}
                                           << QList<bool>{false, false, true} << QList<int>{0, -1, -1};
    // Random sets its mark and flag, Intro takes the mark away, and the second Intro click clears
    // Intro's own mark and flag. Random stays in force with no mark showing.
    QTest::newRow("random, intro, intro") << QStringList{"rplay", "ipay", "ipay"}
                                          << QList<bool>{false, false, false} << QList<int>{0, 0, -1};
    // Repeat takes no part in the exclusion between Intro and Random, so its mark survives both
    // clicks.
    QTest::newRow("all three") << QStringList{"rep", "ipay", "rplay"} << QList<bool>{true, false, true}
                               << QList<int>{-1, -1, -1};
}

void TestPlayback::toggles()
{
    QFETCH(QStringList, clicks);
    QFETCH(QList<bool>, checks);
    QFETCH(QList<int>, flags);
    makeWindow(FiveSongs);
    // The names in the table are the object names of the window's actions. findChild() gives null
    // for a name that no action has, so a new row must use an existing one.
    for (const QString &name : clicks)
        m_window->findChild<QAction *>(name)->trigger();
    QCOMPARE((QList<bool>{m_window->rep->isChecked(), m_window->ipay->isChecked(), m_window->rplay->isChecked()}),
             checks);
    QCOMPARE((QList<int>{m_module->repeatmode, m_module->intromode, m_module->randommode}), flags);
    // The two marks exclude each other, the two flags do not: after rplay and ipay both flags are
    // -1.
    QVERIFY(!(m_window->ipay->isChecked() && m_window->rplay->isChecked()));
}

void TestPlayback::endOfMedia_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("next"); // -1: nothing starts
    const QByteArray one = "/m/a.mp3\r\n";
    // The rows follow the order in which the modes decide. Random wins over the rest; without it,
    // Intro starts nothing; then Repeat takes the selected row again; with no mode on, the row
    // after the selection follows.
    QTest::newRow("order, one entry") << QStringList{} << one << 0 << 0;
    QTest::newRow("order, middle") << QStringList{} << FiveSongs << 2 << 3;
    QTest::newRow("order, last wraps") << QStringList{} << FiveSongs << 4 << 0;
    // No selection is -1, and -1 + 1 gives row 0.
    QTest::newRow("order, nothing selected") << QStringList{} << FiveSongs << -1 << 0;
    QTest::newRow("order, empty list") << QStringList{} << QByteArray() << -1 << -1;
    QTest::newRow("intro only") << QStringList{"ipay"} << FiveSongs << 2 << -1;
    QTest::newRow("repeat") << QStringList{"rep"} << FiveSongs << 3 << 3;
    // Repeat has nothing to repeat without a selected row, while plain order would begin at row 0.
    QTest::newRow("repeat, nothing selected") << QStringList{"rep"} << FiveSongs << -1 << -1;
    QTest::newRow("repeat and intro") << QStringList{"rep", "ipay"} << FiveSongs << 3 << -1;
    QTest::newRow("random") << QStringList{"rplay"} << FiveSongs << 1 << 2;           // floor(5 * 0.5)
    QTest::newRow("random beats repeat") << QStringList{"rep", "rplay"} << FiveSongs << 4 << 2;
    // The click on Intro cleared Random's mark and left its flag, and the flag is what an end
    // looks at, so row 2 follows.
    QTest::newRow("random, then intro") << QStringList{"rplay", "ipay"} << FiveSongs << 0 << 2;
    QTest::newRow("random, one entry") << QStringList{"rplay"} << one << 0 << 0;
    QTest::newRow("random, empty list") << QStringList{"rplay"} << QByteArray() << -1 << -1;
}

void TestPlayback::endOfMedia()
{
    QFETCH(QStringList, modes);
    QFETCH(QByteArray, file);
    QFETCH(int, selected);
    QFETCH(int, next);
    makeWindow(file);
    for (const QString &name : modes)
        m_window->findChild<QAction *>(name)->trigger();
    m_window->selectPosition(selected);
    m_random->draws = {0.5f};
    // Nothing was started before, so the log holds just what the end of media causes.
    m_mp->finish();
    // lastindex takes the selection as it was when the song ended, -1 included, even if nothing
    // starts after it.
    QCOMPARE(control()->lastindex, qint16(selected));
    if (next < 0) {
        QVERIFY(m_mp->calls.isEmpty());
        QCOMPARE(m_window->selectedPosition(), selected);
        return;
    }
    QCOMPARE(m_window->selectedPosition(), next);
    QCOMPARE(m_mp->calls, (QStringList{QStringLiteral("setFileName(%1)").arg(QString::fromUtf8(m_module->songs.at(next))), "play"}));
}

void TestPlayback::endOfMediaCountsFromSelection()
{
    makeWindow(FiveSongs);
    m_window->selectPosition(0);
    control()->StartSong(Caller::DoubleClick);
    // From here the end of the song leads to 3 + 1 = 4. Counted from the song that plays, row 0,
    // it would be row 1.
    m_window->selectPosition(3); // the user clicks another entry while a song plays
    m_mp->calls.clear();
    m_mp->finish();
    QCOMPARE(m_window->selectedPosition(), 4);
    QCOMPARE(m_module->curfile, QByteArray("/m/e.mp3"));
    // Repeat also goes by the selection: e played last, but b is selected and so b starts.
    m_window->rep->trigger();
    m_window->selectPosition(1);
    m_mp->finish();
    QCOMPARE(m_module->curfile, QByteArray("/m/b.mp3"));
}

void TestPlayback::introJump_data()
{
    QTest::addColumn<float>("position");
    QTest::addColumn<float>("limitDraw");
    QTest::addColumn<bool>("jumps");
    // limit = floor(61 r + 30): r = 0 gives 30, r = 0.99 gives 90.
    QTest::newRow("before 30 s never") << 29.9f << 0.0f << false;
    // The position must be greater than the limit. 30 against 30 is not enough.
    QTest::newRow("limit equal to position") << 30.0f << 0.0f << false;
    QTest::newRow("just past the lowest limit") << 30.5f << 0.0f << true;
    // 61 * (14/61 + 0.001) + 30 is 44.061, so the limit is 44. The added 0.001 keeps float
    // rounding from dropping the value just below 44, where floor would give 43.
    QTest::newRow("45 s against 44") << 45.0f << 14.0f / 61.0f + 0.001f << true;
    QTest::newRow("45 s against 45") << 45.0f << 15.0f / 61.0f + 0.001f << false;
    // 61 * 0.999 + 30 is 90.939, so the limit is 90, the highest a draw below 1 can give.
    QTest::newRow("past 90 s always") << 90.5f << 0.999f << true;
}

void TestPlayback::introJump()
{
    QFETCH(float, position);
    QFETCH(float, limitDraw);
    QFETCH(bool, jumps);
    makeWindow(FiveSongs);
    control()->Timer2_Timer(); // intro off: nothing, no draw
    QCOMPARE(m_random->taken, 0);
    m_window->ipay->trigger();
    m_window->selectPosition(0);
    m_mp->position = position;
    // The first draw sets the limit and the second picks the row, in that order.
    m_random->draws = {limitDraw, 0.9f};
    control()->Timer2_Timer();
    if (!jumps) {
        // The limit is drawn at each tick in Intro Play, so a tick without a jump still uses up
        // one value.
        QCOMPARE(m_random->taken, 1);
        QVERIFY(m_mp->calls.isEmpty());
        return;
    }
    QCOMPARE(m_random->taken, 2);
    QCOMPARE(m_window->selectedPosition(), 4); // floor(5 * 0.9)
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/e.mp3)", "play"}));
    QCOMPARE(m_module->curfile, QByteArray("/m/e.mp3"));
    QCOMPARE(m_window->capt->text(), QStringLiteral("e.mp3"));
}

void TestPlayback::introJumpOnEmptyList()
{
    makeWindow(QByteArray());
    m_window->ipay->trigger();
    // Past the highest possible limit of 90, so the empty list is the reason that nothing starts.
    m_mp->position = 200.0f;
    control()->Timer2_Timer();
    QVERIFY(m_mp->calls.isEmpty());
    // The limit was drawn, but no second value was taken to pick a row from an empty list.
    QCOMPARE(m_random->taken, 1);
}

void TestPlayback::failuresGoOnThenStop()
{
    // With three entries, three failures in a row mean that a whole round has failed.
    makeWindow("/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n");
    QSignalSpy messages(control(), &PlaybackControl::message);
    m_window->selectPosition(0);
    control()->StartSong(Caller::DoubleClick);
    m_mp->calls.clear();
    m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(m_window->selectedPosition(), 1); // goes on as after an end
    QCOMPARE(m_mp->calls, (QStringList{"setFileName(/m/b.mp3)", "play"}));
    m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(m_window->selectedPosition(), 2);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_window->capt->text(), QStringLiteral("c.mp3"));
    // Cleared so that a start after the third failure would stand alone in the log.
    m_mp->calls.clear();
    m_mp->fail(QStringLiteral("bad")); // the third of three in a row
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().contains(QStringLiteral("3 songs")));
    // Nothing plays now, and the caption and marquee no longer say otherwise.
    QVERIFY(m_window->capt->text().isEmpty());
    QVERIFY(m_module->titletext.isEmpty());
    // With the title empty a tick has nothing to spell out, so the caption must stay empty.
    control()->Timer1_Timer();
    QVERIFY(m_window->capt->text().isEmpty());
}

void TestPlayback::playingResetsFailures()
{
    makeWindow(FiveSongs);
    QSignalSpy messages(control(), &PlaybackControl::message);
    m_window->selectPosition(0);
    // Four is one short of the limit for five entries.
    for (int i = 0; i < 4; ++i)
        m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(control()->failuresInARow(), 4);
    m_mp->startPlaying();
    QCOMPARE(control()->failuresInARow(), 0);
    // Eight failures so far, but four since the reset, so no message yet. The next one is the
    // fifth in a row and brings it.
    for (int i = 0; i < 4; ++i)
        m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(messages.count(), 0);
    m_mp->fail(QStringLiteral("bad"));
    QCOMPARE(messages.count(), 1);
    // An end of media is a song that played.
    for (int i = 0; i < 3; ++i)
        m_mp->fail(QStringLiteral("bad"));
    m_mp->finish();
    QCOMPARE(control()->failuresInARow(), 0);
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// after it because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player.h"
#include "app/sessionend.h"
#include "fakemediacomponent.h"
#include "playback/playbackclock.h"
#include "playback/resumerecorder.h"
#include "playback/resumerules.h"
#include "playback/resumestarter.h"
#include "playback/resumestatefile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <utime.h>

// Follows a resume point from one run to the next. RecordedRun drives a fake media component so
// that ResumeRecorder writes points through ResumeStateFile; ResumeRules::decide turns a point
// read back into a ResumeAction; ResumeStarter turns that action into calls on the player. The
// tests take these stages singly or in pairs, each in a fresh temporary folder that init makes,
// and time passes for the recorder only when a test moves FakeClock. The metatypes declared here
// let enums and actions travel through the columns of the data tables.
Q_DECLARE_METATYPE(ResumeMode)
Q_DECLARE_METATYPE(ResumeAction::Kind)
Q_DECLARE_METATYPE(ResumeAction)

namespace {

// Stands still until a test adds to now, so a limit can be met to the millisecond without waiting.
// The tests declare it before the run that uses it, so it outlives the recorder.
class FakeClock : public PlaybackClock
{
public:
    qint64 nowMs() const override { return now; }
    qint64 now = 1000;
};

// What the songs of a table row are made of: a, b and c, 3 s apart in time.
const QList<QByteArray> SongNames = {"a.wav", "b.wav", "c.wav"};

} // namespace

// Where the player was, kept in its state file and acted on at the next
// start: the rules on the real file in a state folder of the test's own,
// the recorder on a fake clock, and the start that carries them out.
class TestResume : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rules_data();
    void rules();
    void hostileStateFileIsLeftAlone_data();
    void hostileStateFileIsLeftAlone();
    void stateFileRoundTrips();
    void recordsEachChange();
    void writesOnTheClock();
    void crashGuardFollowsTheMarks_data();
    void crashGuardFollowsTheMarks();
    void theStopOfClosingIsNoStop();
    void nothingStartedKeepsTheLastPoint();
    void starterCarriesOut_data();
    void starterCarriesOut();
    void killedWriterLeavesWholeFile();
    void sigtermIsAnEvent();

private:
    // Usable only between init and cleanup, while m_dir is set; the data functions run before init
    // and so cannot call it.
    QString songPath(const QByteArray &name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    QByteArray songBytes(const QByteArray &name) const { return QFile::encodeName(songPath(name)); }
    // Asks the code under test for its folder instead of spelling it out; init points
    // XDG_STATE_HOME into the temporary folder beforehand, to keep the user's own state out of
    // reach.
    QString stateFolder() const { return ResumeStateFile::defaultFolder(); }
    QString statePath() const { return stateFolder() + QStringLiteral("/resume.state"); }
    // The point a run leaves after playing c (row 2) for a while.
    ResumePoint playedPoint() const;

    // Held by pointer because each test and each table row gets a new folder; resetting it deletes
    // the folder with all that the test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedStateHome;
};

// Runs before every test function and every table row, so a row may move, delete or rewrite its
// songs without spoiling the next.
void TestResume::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedStateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("state"))));
    for (qsizetype i = 0; i < SongNames.size(); ++i) {
        // Lengths of 0.2, 0.3 and 0.4 s give each song a size of its own, so one put in the place
        // of another is told by its size.
        QVERIFY(writeWav(songPath(SongNames[i]), 0.2 + 0.1 * double(i)));
        // Fixed times in the past: a file written anew during a test gets the present time and so
        // differs from what was noted.
        const struct utimbuf times{1700000000 + 3 * i, 1700000000 + 3 * i};
        QCOMPARE(::utime(songBytes(SongNames[i]).constData(), &times), 0);
    }
}

void TestResume::cleanup()
{
    qputenv("XDG_STATE_HOME", m_savedStateHome);
    m_dir.reset();
}

// Takes size and time from c.wav as it is on disk at the call, so a test that changes the file
// must call this first. The position and length are made up, as the file lasts 0.4 s; the rules go
// by the length in the point. The field ended keeps its default, which the edits of the table
// expect to find written as ended=0.
ResumePoint TestResume::playedPoint() const
{
    ResumePoint point;
    point.path = songBytes("c.wav");
    point.row = 2;
    point.positionMs = 20000;
    point.durationMs = 60000;
    point.state = Playback::State::Playing;
    const FileFacts facts = FileFacts::of(point.path);
    point.fileSize = facts.size;
    point.fileMtimeNs = facts.mtimeNs;
    point.openedAtMs = 1766700000000;
    point.settled = true;
    return point;
}

// Rows come in three groups: where the song is found again and from which position, what the marks
// settled and ended do to it, and files that must be refused whole. A refused file gives Nothing,
// row -1 and position 0, the same as no file.
void TestResume::rules_data()
{
    QTest::addColumn<ResumeMode>("mode");
    // The state file: null for none, "point" for the one a run leaves after
    // playing c (row 2) to 0:20 of its 1:00, edited as edits say (pairs of
    // what and with what; an empty what appends); else its bytes.
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QByteArrayList>("edits");
    QTest::addColumn<QByteArrayList>("list"); // the playlist's entries, by song name
    QTest::addColumn<QString>("change");     // what became of c.wav since
    QTest::addColumn<QString>("warning");    // what the log says; empty: nothing
    QTest::addColumn<ResumeAction::Kind>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("play");

    using K = ResumeAction::Kind;
    const QByteArrayList abc = {"a.wav", "b.wav", "c.wav"};
    const QByteArray point = "point";
    const QByteArrayList none;
    // One pair of edits: it turns the settled point into one whose song had been open only
    // briefly.
    const QByteArrayList unsettled = {"settled=1", "settled=0"};

    QTest::newRow("path found, paused") << ResumeMode::Paused << point << none << abc << "" << "" << K::Resume << 2
                                        << qint64(20000) << false;
    QTest::newRow("path found, playing") << ResumeMode::Playing << point << none << abc << "" << "" << K::Resume << 2
                                         << qint64(20000) << true;
    QTest::newRow("paused then: as the mode says")
        << ResumeMode::Playing << point << QByteArrayList{"state=playing", "state=paused"} << abc << "" << ""
        << K::Resume << 2 << qint64(20000) << true;
    // The path outranks the row: c was noted at row 2 and is now at 0, so row 0 is resumed.
    QTest::newRow("path found at another row")
        << ResumeMode::Paused << point << none << QByteArrayList{"c.wav", "a.wav", "b.wav"} << "" << "" << K::Resume
        << 0 << qint64(20000) << false;
    // With c at rows 0 and 2, the noted row 2 breaks the tie; taking the first match would give 0.
    QTest::newRow("path twice: the one at its row")
        << ResumeMode::Paused << point << none << QByteArrayList{"c.wav", "b.wav", "c.wav"} << "" << "" << K::Resume
        << 2 << qint64(20000) << false;
    // The path is not in the list, so row 2 is tried. Renaming keeps size and time, so the file
    // there matches the noted one and the position holds.
    QTest::newRow("row found when the path moved")
        << ResumeMode::Paused << point << none << QByteArrayList{"a.wav", "b.wav", "moved.wav"} << "move" << ""
        << K::Resume << 2 << qint64(20000) << false;
    // Row 2 now holds a.wav, whose size and time differ from the noted ones: 0:20 of another song
    // means nothing, so it starts at 0.
    QTest::newRow("row found, another song there: from 0:00")
        << ResumeMode::Paused << point << none << QByteArrayList{"a.wav", "b.wav", "a.wav"} << "delete" << ""
        << K::Resume << 2 << qint64(0) << false;
    // Row 2 lies outside a list of one entry, and must not be used as an index.
    QTest::newRow("neither path nor row") << ResumeMode::Paused << point << none << QByteArrayList{"a.wav"} << ""
                                          << "" << K::Nothing << -1 << qint64(0) << false;
    QTest::newRow("file rewritten: from 0:00") << ResumeMode::Paused << point << none << abc << "rewrite" << ""
                                               << K::Resume << 2 << qint64(0) << false;
    // The bytes are unchanged and only the time differs, yet that is enough to drop the position.
    QTest::newRow("file touched: from 0:00") << ResumeMode::Playing << point << none << abc << "touch" << ""
                                             << K::Resume << 2 << qint64(0) << true;
    // The entry is still in the list, so its row is reported although the file cannot be played.
    QTest::newRow("file gone") << ResumeMode::Paused << point << none << abc << "delete" << "" << K::FileGone << 2
                               << qint64(0) << false;
    // A position equal to the length already counts as past the end: 60000 of 60000 starts again
    // at 0.
    QTest::newRow("position past the end")
        << ResumeMode::Paused << point << QByteArrayList{"position=20000", "position=60000"} << abc << "" << ""
        << K::Resume << 2 << qint64(0) << false;
    // A length of 0 stands for unknown and must not be taken as a bound, or 20000 would count as
    // past the end.
    QTest::newRow("length unknown: the position holds")
        << ResumeMode::Paused << point << QByteArrayList{"duration=60000", "duration=0"} << abc << "" << ""
        << K::Resume << 2 << qint64(20000) << false;
    // With settled=0 and ended=0 the song may have brought the run down, so it is selected but not
    // played, even in the mode that plays.
    QTest::newRow("crash guard: ended within 5 s of opening")
        << ResumeMode::Playing << point << unsettled << abc << "" << "" << K::Select << 2 << qint64(0) << false;
    // Both conditions hold here, and the missing file is the one reported.
    QTest::newRow("crash guard: a file gone is said all the same")
        << ResumeMode::Playing << point << unsettled << abc << "delete" << "" << K::FileGone << 2 << qint64(0)
        << false;
    // An ending that was written down lifts the guard: ended=1 outweighs settled=0.
    QTest::newRow("quit within 5 s of opening: resumed")
        << ResumeMode::Playing << point << (unsettled + QByteArrayList{"ended=0", "ended=1"}) << abc << "" << ""
        << K::Resume << 2 << qint64(20000) << true;
    // A stop is kept as a stop: the mode Playing does not turn it into playback.
    QTest::newRow("stopped: only selected")
        << ResumeMode::Playing << point
        << QByteArrayList{"state=playing", "state=stopped", "position=20000", "position=0", "ended=0", "ended=1"}
        << abc << "" << "" << K::Select << 2 << qint64(0) << false;
    QTest::newRow("Resume off does nothing") << ResumeMode::Off << point << none << abc << "" << "" << K::Nothing << -1
                                             << qint64(0) << false;
    QTest::newRow("Resume off, crash guard: nothing")
        << ResumeMode::Off << point << unsettled << abc << "" << "" << K::Nothing << -1 << qint64(0) << false;
    // A null array, for which no file is written; the next row's array is empty but not null and
    // gives a file of 0 bytes, which is warned about.
    QTest::newRow("no state file") << ResumeMode::Playing << QByteArray() << none << abc << "" << "" << K::Nothing
                                   << -1 << qint64(0) << false;
    QTest::newRow("empty state file") << ResumeMode::Playing << QByteArray("") << none << abc << "" << "garbled"
                                      << K::Nothing << -1 << qint64(0) << false;
    // The length is given because the first byte is zero and would otherwise end the array at
    // once.
    QTest::newRow("garbled bytes") << ResumeMode::Playing << QByteArray("\x00\xff\x01row=2\n\x7f", 10) << none << abc
                                   << "" << "garbled" << K::Nothing << -1 << qint64(0) << false;
    // Leaves the key with neither its value nor its line end, as a write broken off would.
    QTest::newRow("cut short") << ResumeMode::Playing << point << QByteArrayList{"ended=0\n", "ended"} << abc << ""
                               << "garbled" << K::Nothing << -1 << qint64(0) << false;
    QTest::newRow("a line missing") << ResumeMode::Playing << point << QByteArrayList{"ended=0\n", ""} << abc << ""
                                    << "garbled" << K::Nothing << -1 << qint64(0) << false;
    // The added line has a valid value, so it is the repetition that is refused; neither the first
    // nor the last of the two wins.
    QTest::newRow("a key twice") << ResumeMode::Playing << point << QByteArrayList{"", "row=0\n"} << abc << ""
                                 << "garbled" << K::Nothing << -1 << qint64(0) << false;
    QTest::newRow("an unknown key") << ResumeMode::Playing << point << QByteArrayList{"", "volume=3\n"} << abc << ""
                                    << "garbled" << K::Nothing << -1 << qint64(0) << false;
    // The reader is not given the playlist, so this is a bound of the file format and not the
    // length of the list.
    QTest::newRow("a row past the table") << ResumeMode::Playing << point << QByteArrayList{"row=2", "row=99999"}
                                          << abc << "" << "garbled" << K::Nothing << -1 << qint64(0) << false;
    QTest::newRow("a negative position")
        << ResumeMode::Playing << point << QByteArrayList{"position=20000", "position=-5"} << abc << "" << "garbled"
        << K::Nothing << -1 << qint64(0) << false;
    // Twenty digits, more than a qint64 can hold (9223372036854775807); it must be refused, not
    // wrapped or cut.
    QTest::newRow("a number that overflows")
        << ResumeMode::Playing << point << QByteArrayList{"position=20000", "position=99999999999999999999"} << abc
        << "" << "garbled" << K::Nothing << -1 << qint64(0) << false;
    QTest::newRow("a state that is none")
        << ResumeMode::Playing << point << QByteArrayList{"state=playing", "state=dancing"} << abc << "" << "garbled"
        << K::Nothing << -1 << qint64(0) << false;
    // The added bytes are garbled as well; that the log speaks of the size shows that the bound is
    // checked before the content.
    QTest::newRow("larger than the bound") << ResumeMode::Playing << point << QByteArrayList{"", QByteArray(70000, '#')}
                                           << abc << "" << "larger than" << K::Nothing << -1 << qint64(0) << false;
}

// Builds the state file first and changes c.wav after it, so the point holds the facts of the file
// as it was. Then it goes the way of a start: read the file, decide, compare.
void TestResume::rules()
{
    QFETCH(ResumeMode, mode);
    QFETCH(QByteArray, state);
    QFETCH(QByteArrayList, edits);
    QFETCH(QByteArrayList, list);
    QFETCH(QString, change);
    QFETCH(QString, warning);
    QFETCH(ResumeAction::Kind, kind);
    QFETCH(int, row);
    QFETCH(qint64, position);
    QFETCH(bool, play);

    // The word is replaced here and not in the table, since the songs whose facts go into the
    // point exist only once init has run.
    if (state == "point") {
        state = playedPoint().toText();
        // Takes the edits two at a time, in order, each on the result of the one before; a
        // replacement changes all occurrences.
        for (qsizetype i = 0; i + 1 < edits.size(); i += 2) {
            if (edits[i].isEmpty()) {
                state += edits[i + 1];
                continue;
            }
            // An edit that matches nothing would leave a good point in place, and the row would no
            // longer test what its name says.
            QVERIFY2(state.contains(edits[i]), edits[i].constData());
            state.replace(edits[i], edits[i + 1]);
        }
    }
    // Tests for null, not for empty: an empty state still has to be written.
    if (!state.isNull()) {
        QVERIFY(QDir().mkpath(stateFolder()));
        QVERIFY(writeBytes(statePath(), state));
    }
    const QString c = songPath("c.wav");
    if (change == QLatin1String("move")) {
        QVERIFY(QFile::rename(c, songPath("moved.wav")));
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(c));
    } else if (change == QLatin1String("rewrite")) {
        QVERIFY(writeWav(c, 0.4, 880)); // the same size, other sound
    } else if (change == QLatin1String("touch")) {
        const struct utimbuf times{1800000000, 1800000000};
        QCOMPARE(::utime(QFile::encodeName(c).constData(), &times), 0);
    }
    std::vector<QByteArray> entries;
    for (const QByteArray &name : list)
        entries.push_back(songBytes(name));

    // An announced message that does not come fails the test, so none is announced for Off, where
    // the file is not read.
    if (!warning.isEmpty() && mode != ResumeMode::Off)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    const std::optional<ResumePoint> point =
        mode == ResumeMode::Off ? std::nullopt : ResumeStateFile(stateFolder()).read();
    // The facts are passed in as a function, so the rules look up the files as they are now and
    // compare them with those in the point.
    const ResumeAction action = ResumeRules::decide(mode, point, entries, &FileFacts::of);
    QCOMPARE(action.kind, kind);
    QCOMPARE(action.row, row);
    QCOMPARE(action.positionMs, position);
    QCOMPARE(action.play, play);
    // The row is -1 for Nothing and would index out of range. For the others the path is the
    // list's entry, not the noted one: after a move it is that of moved.wav.
    if (kind != ResumeAction::Kind::Nothing)
        QCOMPARE(action.path, entries[size_t(row)]);
    // Reading never changes it.
    if (!state.isNull())
        QCOMPARE(readBytes(statePath()), state);
}

void TestResume::hostileStateFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : PlantedFile::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// The file in the folder users holds a point that would read well on its own. Both reading and
// writing have to refuse the planted one, and each says so in the log.
void TestResume::hostileStateFileIsLeftAlone()
{
    QFETCH(QString, kind);
    const QString user = m_dir->filePath(QStringLiteral("users"));
    QVERIFY(QDir().mkpath(user));
    QVERIFY(writeBytes(user + QStringLiteral("/resume.state"), playedPoint().toText()));
    QVERIFY(QDir().mkpath(stateFolder()));
    const PlantedFile planted(kind, statePath(), user);
    QVERIFY(planted.made);
    ResumeStateFile file(stateFolder());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left alone; nothing is resumed")));
    QVERIFY(!file.read());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be written")));
    QVERIFY(!file.write(playedPoint()));
    // Asked last, so it covers the failed write as well as the read; an empty string means nothing
    // was changed.
    QCOMPARE(planted.changed(), QString());
}

// The path is chosen to break a careless escape: a space, a bare %, an equals sign, the byte 0xff,
// which is not valid UTF-8, and a literal %41, which would come back as A if it were decoded
// without having been encoded.
void TestResume::stateFileRoundTrips()
{
    ResumePoint point = playedPoint();
    point.path = "/m/a song of 100% \xff bytes=%41.wav";
    point.state = Playback::State::Paused;
    // A time before 1970 is negative and must come back with its sign.
    point.fileMtimeNs = -12;
    point.ended = true;
    ResumeStateFile file(stateFolder());
    QVERIFY(file.write(point));
    QCOMPARE(file.read(), std::optional<ResumePoint>(point));
    // The player's own: only its user reads it.
    QCOMPARE(QFile::permissions(statePath()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // Hidden files are listed too, so a temporary file left over from the write would show.
    QCOMPARE(QDir(stateFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("resume.state")});
}

namespace {

// A player with a fake component over a playlist of a, b and c, and its recorder.
struct RecordedRun
{
    // The members depend on their order: media is made first, player takes ownership of it, and
    // recorder is built on both. Destruction runs the other way, so the recorder goes before what
    // it watches. The playlist is loaded here, so songs.ini must be written beforehand. The lambda
    // gives a fixed time of day, apart from the clock that measures how long a song has played.
    RecordedRun(const QString &folder, ResumeStateFile &file, FakeClock &clock)
        : media(new FakeMediaComponent), player(std::unique_ptr<MediaComponent>(media), folder),
          recorder(file, player.session(), player.playback(), *media, clock, [] { return qint64(1766700000000); })
    {
        player.session().reload(false);
    }
    // The row is selected first because startSong is given none and plays the selected one.
    void start(int row)
    {
        player.session().selectRow(row);
        player.playback().startSong(PlaybackController::Caller::DoubleClick);
    }
    // Not owned: it is the component inside player, kept so that a test can set its position and
    // call it directly.
    FakeMediaComponent *media;
    Player player;
    ResumeRecorder recorder;
};

QByteArray playlistOf(const QList<QByteArray> &paths)
{
    QByteArray text;
    for (const QByteArray &path : paths)
        text += path + "\r\n";
    return text;
}

} // namespace

// Counts the writes after each step, so that both a missed change and a needless second write
// fail.
void TestResume::recordsEachChange()
{
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("songs.ini")),
                       playlistOf({songBytes("a.wav"), songBytes("b.wav"), songBytes("c.wav")})));
    ResumeStateFile file(stateFolder());
    FakeClock clock;
    RecordedRun run(m_dir->path(), file, clock);
    // A length of one minute, as the file itself lasts 0.4 s and the test goes on to 20 s.
    run.media->length = 60000;
    run.start(2);
    // Written by the start itself, before the event loop lets the engine open the file.
    QCOMPARE(run.recorder.writes(), 1);
    std::optional<ResumePoint> read = file.read();
    QVERIFY(read);
    QCOMPARE(read->path, songBytes("c.wav"));
    QCOMPARE(read->row, 2);
    QCOMPARE(read->state, Playback::State::Playing);
    QCOMPARE(read->fileSize, FileFacts::of(songBytes("c.wav")).size);
    QCOMPARE(read->fileMtimeNs, FileFacts::of(songBytes("c.wav")).mtimeNs);
    QCOMPARE(read->openedAtMs, qint64(1766700000000));
    QVERIFY(!read->settled);
    QVERIFY(!read->ended);

    run.media->seek(20000);
    // The write follows once the event loop runs, so this waits for it where the start above did
    // not have to.
    QTRY_COMPARE(run.recorder.writes(), 2);
    QCOMPARE(file.read()->positionMs, qint64(20000));

    // Moved on without a seek: the 23000 expected below can only come from asking for the position
    // at the pause, not from the last one written.
    run.media->position = 23000;
    run.media->pause();
    QTRY_COMPARE(run.recorder.writes(), 3);
    QCOMPARE(file.read()->state, Playback::State::Paused);
    QCOMPARE(file.read()->positionMs, qint64(23000));

    run.player.playback().stop();
    QTRY_COMPARE(run.recorder.writes(), 4);
    QCOMPARE(file.read()->state, Playback::State::Stopped);
    QVERIFY(file.read()->ended);

    // Played again from the stop: an opening of its own.
    run.media->play();
    QTRY_COMPARE(run.recorder.writes(), 5);
    QCOMPARE(file.read()->state, Playback::State::Playing);
    // Both marks are cleared again, so the guard covers this opening as it did the first.
    QVERIFY(!file.read()->ended);
    QVERIFY(!file.read()->settled);
}

// Steps to one millisecond before each limit and then onto it, to show that the limit itself
// counts as reached.
void TestResume::writesOnTheClock()
{
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("songs.ini")),
                       playlistOf({songBytes("a.wav"), songBytes("b.wav"), songBytes("c.wav")})));
    ResumeStateFile file(stateFolder());
    FakeClock clock;
    RecordedRun run(m_dir->path(), file, clock);
    run.start(0);
    QCOMPARE(run.recorder.writes(), 1);
    clock.now += ResumeRecorder::SettledMs - 1;
    run.recorder.tick();
    QCOMPARE(run.recorder.writes(), 1);
    clock.now += 1;
    run.recorder.tick();
    QCOMPARE(run.recorder.writes(), 2);
    QVERIFY(file.read()->settled);
    // Every 10 s from the last write while it plays.
    run.media->position = 9000;
    // Counted from the write that settled the song, not from its start. With limits of 5 and 10 s
    // and the clock starting at 1000, the writes fall at 1000, 6000 and 16000, and a tick at 15999
    // adds none.
    clock.now += ResumeRecorder::PeriodMs - 1;
    run.recorder.tick();
    QCOMPARE(run.recorder.writes(), 2);
    clock.now += 1;
    run.recorder.tick();
    QCOMPARE(run.recorder.writes(), 3);
    QCOMPARE(file.read()->positionMs, qint64(9000));
    // Paused: nothing changes, nothing is written.
    run.media->pause();
    QTRY_COMPARE(run.recorder.writes(), 4);
    // Three periods go by in pause; the fourth write was that of the pause itself.
    clock.now += 3 * ResumeRecorder::PeriodMs;
    run.recorder.tick();
    QCOMPARE(run.recorder.writes(), 4);
}

// The expected limit is spelled out as 4999 and 5000 instead of taken from SettledMs, so changing
// that constant shows up here.
void TestResume::crashGuardFollowsTheMarks_data()
{
    QTest::addColumn<qint64>("openMs");    // how long the song stood open before the run ended
    QTest::addColumn<QString>("end");      // how it ended: "killed", "stop", "quit", "logout"
    QTest::addColumn<ResumeAction::Kind>("kind");
    using K = ResumeAction::Kind;
    QTest::newRow("killed at once") << qint64(0) << "killed" << K::Select;
    QTest::newRow("killed before 5 s") << qint64(4999) << "killed" << K::Select;
    QTest::newRow("killed at 5 s") << qint64(5000) << "killed" << K::Resume;
    QTest::newRow("quit at once") << qint64(0) << "quit" << K::Resume;
    QTest::newRow("logout at once") << qint64(0) << "logout" << K::Resume;
    QTest::newRow("stopped at once: stays stopped") << qint64(0) << "stop" << K::Select;
}

// Plays one run to its end and lets the rules judge the file it left, so recorder and rules have
// to agree on the marks. The inner block destroys the run before the file is judged, as at a real
// next start.
void TestResume::crashGuardFollowsTheMarks()
{
    QFETCH(qint64, openMs);
    QFETCH(QString, end);
    QFETCH(ResumeAction::Kind, kind);
    const std::vector<QByteArray> entries = {songBytes("a.wav"), songBytes("b.wav"), songBytes("c.wav")};
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("songs.ini")), playlistOf({entries.begin(), entries.end()})));
    ResumeStateFile file(stateFolder());
    FakeClock clock;
    {
        RecordedRun run(m_dir->path(), file, clock);
        run.start(1);
        clock.now += openMs;
        // Lets the recorder notice the time gone by; only at 5000 does this mark the song as
        // settled.
        run.recorder.tick();
        if (end == QLatin1String("stop")) {
            run.player.playback().stop();
            QTRY_VERIFY(file.read()->ended);
        } else if (end == QLatin1String("quit")) {
            run.recorder.finish();
        } else if (end == QLatin1String("logout")) {
            // A save with no closing after it has to lift the guard too: the row expects Resume
            // after 0 ms.
            run.recorder.writeNow();
        }
        // Killed (and after a logout's save): the run is gone with nothing more written.
    }
    const ResumeAction action = ResumeRules::decide(ResumeMode::Playing, file.read(), entries, &FileFacts::of);
    QCOMPARE(action.kind, kind);
    QCOMPARE(action.row, 1);
    // A stop also gives Select, but only the killed run may be reported as a crash; the starter
    // chooses its message by this flag.
    QCOMPARE(action.mayHaveCrashed, end == QLatin1String("killed") && kind == ResumeAction::Kind::Select);
}

// Closing stops the player as well. finish has to come before that stop, or the point would say
// Stopped and the next start would not play.
void TestResume::theStopOfClosingIsNoStop()
{
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("songs.ini")),
                       playlistOf({songBytes("a.wav"), songBytes("b.wav"), songBytes("c.wav")})));
    ResumeStateFile file(stateFolder());
    FakeClock clock;
    RecordedRun run(m_dir->path(), file, clock);
    run.start(2);
    run.media->position = 30000;
    run.recorder.finish();
    const int writes = run.recorder.writes();
    run.media->stop();
    // Delivers whatever the stop has queued; without it the unchanged count would say nothing
    // about late events.
    QCoreApplication::processEvents();
    QCOMPARE(run.recorder.writes(), writes);
    const std::optional<ResumePoint> read = file.read();
    QCOMPARE(read->state, Playback::State::Playing);
    QCOMPARE(read->positionMs, qint64(30000));
    QVERIFY(read->ended);
}

void TestResume::nothingStartedKeepsTheLastPoint()
{
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("songs.ini")), playlistOf({songBytes("c.wav")})));
    ResumeStateFile file(stateFolder());
    QVERIFY(file.write(playedPoint()));
    const QByteArray before = readBytes(statePath());
    FakeClock clock;
    {
        RecordedRun run(m_dir->path(), file, clock);
        // Selecting a song is not playing it, so there is no point to write yet.
        run.player.session().selectRow(0);
        // A minute, well beyond both limits of the clock, so a tick that ignored the missing song
        // would write.
        clock.now += 60000;
        run.recorder.tick();
        run.recorder.writeNow();
        run.recorder.finish();
    }
    QCOMPARE(readBytes(statePath()), before);
}

// The fields of an action are kind, row, position, play, mayHaveCrashed and path. The path is left
// out where a song is resumed: the file name in the expected calls comes from the row in the
// playlist.
void TestResume::starterCarriesOut_data()
{
    QTest::addColumn<ResumeAction>("action");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("message");
    ResumeAction paused{ResumeAction::Kind::Resume, 2, 20000, false, false, {}};
    ResumeAction playing{ResumeAction::Kind::Resume, 1, 20000, true, false, {}};
    ResumeAction fromStart{ResumeAction::Kind::Resume, 1, 0, true, false, {}};
    ResumeAction gone{ResumeAction::Kind::FileGone, 2, 0, false, false, "/m/c.wav"};
    ResumeAction guarded{ResumeAction::Kind::Select, 2, 0, false, true, "/m/c.wav"};
    ResumeAction stopped{ResumeAction::Kind::Select, 2, 0, false, false, "/m/c.wav"};
    const QString c = QStringLiteral("setFileName(/m/c.wav)");
    const QString b = QStringLiteral("setFileName(/m/b.wav)");
    // Even a song that is to wait in pause is played first, then paused, and only then moved to
    // its position.
    QTest::newRow("paused") << paused << QStringList{c, QStringLiteral("play"), QStringLiteral("pause"),
                                                     QStringLiteral("seek(20000)")}
                            << 2 << "";
    QTest::newRow("playing") << playing << QStringList{b, QStringLiteral("play"), QStringLiteral("seek(20000)")} << 1
                             << "";
    // A position of 0 needs no seek, so none may be called.
    QTest::newRow("from its start") << fromStart << QStringList{b, QStringLiteral("play")} << 1 << "";
    // Nothing is selected, hence -1, and the message names the file without its folder.
    QTest::newRow("file gone") << gone << QStringList() << -1 << "c.wav is gone, so nothing is resumed.";
    // Differs from the stopped row only in mayHaveCrashed: same selection, but a message.
    QTest::newRow("crash guard") << guarded << QStringList() << 2
                                 << "Not played: the last run ended as c.wav began.";
    QTest::newRow("stopped") << stopped << QStringList() << 2 << "";
    QTest::newRow("nothing") << ResumeAction() << QStringList() << -1 << "";
}

void TestResume::starterCarriesOut()
{
    QFETCH(ResumeAction, action);
    QFETCH(QStringList, calls);
    QFETCH(int, selected);
    QFETCH(QString, message);
    // Paths that are only names here: whether a file exists was settled by the rules, and the fake
    // component notes the call.
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("songs.ini")), "/m/a.wav\r\n/m/b.wav\r\n/m/c.wav\r\n"));
    auto *media = new FakeMediaComponent;
    Player player(std::unique_ptr<MediaComponent>(media), m_dir->path());
    player.session().reload(false);
    ResumeStarter starter(player.session(), player.playback(), *media);
    // Set up before start, since a spy misses what was emitted earlier.
    QSignalSpy said(&starter, &ResumeStarter::message);
    starter.start(action);
    QCOMPARE(media->calls, calls);
    QCOMPARE(player.session().selectedRow(), selected);
    QCOMPARE(media->state(), action.kind != ResumeAction::Kind::Resume ? Playback::State::Stopped
                             : action.play                             ? Playback::State::Playing
                                                                       : Playback::State::Paused);
    QCOMPARE(said.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(said.first().first().toString(), message);
}

// Runs a helper program that keeps writing points, kills it 30 times and reads what it left. The
// helper's points tie their fields together, so a mixture of two would be noticed.
void TestResume::killedWriterLeavesWholeFile()
{
    // Killed at any moment while it writes, the writer leaves the old point
    // or the new one whole, and no file of its own beside it grows in number.
    const QString folder = stateFolder();
    // A fixed seed repeats the same numbers of reports; where in a write the kill falls still
    // depends on timing.
    QRandomGenerator random(20261226);
    int midWrite = 0;
    qint64 last = -1;
    const int kills = 30;
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        child.start(QStringLiteral(RESUMECHURN_PATH), {folder});
        QVERIFY(child.waitForStarted());
        // A few reports of writes in, at a moment its writes do not know of.
        const int reports = int(random.bounded(1, 4));
        QByteArray said;
        // Counts line ends, so a report that has arrived only in part does not count.
        while (said.count('\n') < reports) {
            QVERIFY(child.waitForReadyRead(10000));
            said += child.readAllStandardOutput();
        }
        // Had the helper ended by itself, the kill would prove nothing.
        QCOMPARE(child.state(), QProcess::Running);
        // More than one file means that something lies beside resume.state. This is a glance just
        // before the kill, so it only feeds the count logged at the end and decides nothing.
        const bool tempPresent = QDir(folder).entryList(QDir::Files | QDir::Hidden).size() > 1;
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        midWrite += tempPresent;

        const std::optional<ResumePoint> point = ResumeStateFile(folder).read();
        QVERIFY2(point, "the state file is not whole");
        QVERIFY(point->path.startsWith("/m/song") && point->path.endsWith(".wav"));
        // The length follows from the position: /m/song and .wav make 11 bytes, and position 8
        // adds 8 % 7 = 1 times 300, 311 in all. Lengths that vary this much would expose the rest
        // of a longer point under a shorter one.
        QCOMPARE(point->path.size(), qsizetype(11 + (point->positionMs % 7) * 300));
        QCOMPARE(point->fileSize, point->positionMs * 3);
        // A reported write must have survived the kill; the file may be newer, as the helper went
        // on writing. A number cut off at the end of the output is only smaller, so the check
        // still holds.
        QVERIFY(point->positionMs >= said.trimmed().split('\n').last().toLongLong());
        last = point->positionMs;
    }
    QVERIFY(last >= 0);
    // What a killed writer left half-written was never read, and the next run's first write sweeps it.
    QVERIFY(ResumeStateFile(folder).write(*ResumeStateFile(folder).read()));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("resume.state")});
    qInfo("%d of %d kills came while a new point was being written", midWrite, kills);
}

void TestResume::sigtermIsAnEvent()
{
    // Has to exist before the signal is raised: by default SIGTERM ends the process, and the test
    // with it.
    SessionEnd end;
    QSignalSpy terminated(&end, &SessionEnd::terminated);
    QCOMPARE(::raise(SIGTERM), 0);
    // Waits for an emission that comes while the event loop runs; one made inside raise would
    // already be over and the wait would fail.
    QVERIFY(terminated.wait(10000));
    QCOMPARE(terminated.size(), 1);
}

QTEST_GUILESS_MAIN(TestResume)
#include "tst_resume.moc"

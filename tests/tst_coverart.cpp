// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/coverart.h"
#include "playback/coverkeeper.h"
#include "testsupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The pictures named to the desktop: those beside a song and those taken
// from its tags pass one rule, and the folder they are kept in stays the
// player's own and within its bound.
class TestCoverArt : public QObject
{
    Q_OBJECT
private slots:
    void coversBesideASong_data();
    void coversBesideASong();
    void keptFolderLeftAlone_data();
    void keptFolderLeftAlone();
    void keptFolderIsBounded_data();
    void keptFolderIsBounded();
    void keptOffTheCallersThread();
    void refusedPictureSaidOncePerSong();

private:
    // One temporary directory serves the whole run. Each test works below its own name in it, and
    // the data-driven ones below the row's tag as well, so nothing a row leaves behind can reach
    // another.
    QTemporaryDir m_dir;
};

namespace {

// Encodes a small one-coloured picture in memory, so the tests need no image files beside them.
// The buffer writes straight into bytes, which is complete once save() returns. The format is a Qt
// format name such as "JPEG" or "PNG".
QByteArray picture(const char *format, const QColor &colour = Qt::darkCyan)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Works out by itself the name a kept JPEG must get, so a change of the naming rule shows up as a
// failure. The SHA-256 gives 64 hex digits, of which the first 32 are used, with ".jpg" after
// them. The name hangs on the bytes alone: the same picture from two songs has one name.
QByteArray keptName(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32) + ".jpg";
}

// Sets both the access and the modification time, in seconds since 1970, so a smaller number means
// an older file. A link gets the times itself instead of its target, which keptFolderIsBounded()
// needs to make its planted link look old without touching the file behind it.
bool setAge(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

void TestCoverArt::coversBesideASong_data()
{
    QTest::addColumn<QString>("cover");    // what cover.jpg is
    QTest::addColumn<QString>("expected"); // the name found; empty: none
    QTest::newRow("a JPEG") << "jpeg" << "cover.jpg";
    QTest::newRow("a PNG named .jpg: by its content") << "png" << "cover.jpg";
    QTest::newRow("a link to a JPEG") << "link to a jpeg" << "cover.jpg";
    QTest::newRow("a link to a device") << "link to /dev/zero" << "";
    QTest::newRow("a FIFO") << "fifo" << "";
    QTest::newRow("a folder") << "folder" << "";
    // The start is a true JPEG, so a check of the first bytes would let it pass; the size is what
    // must refuse it.
    QTest::newRow("a JPEG's first bytes, then 17 MB (sparse)") << "large" << "";
    QTest::newRow("bytes that are no picture") << "text" << "";
    QTest::newRow("empty") << "empty" << "";
    QTest::newRow("none, front.png after it is") << "none, front" << "front.png";
    QTest::newRow("no picture, front.png after it is") << "text, front" << "front.png";
}

void TestCoverArt::coversBesideASong()
{
    QFETCH(QString, cover);
    QFETCH(QString, expected);
    const QString folder = m_dir.filePath(QStringLiteral("beside/") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/cover.jpg");
    // The POSIX calls below take the name as bytes in the file system's encoding.
    const QByteArray at = QFile::encodeName(path);
    if (cover == QLatin1String("jpeg")) {
        QVERIFY(writeBytes(path, picture("JPEG")));
    } else if (cover == QLatin1String("png")) {
        QVERIFY(writeBytes(path, picture("PNG")));
    } else if (cover == QLatin1String("link to a jpeg")) {
        QVERIFY(writeBytes(folder + QStringLiteral("/elsewhere.dat"), picture("JPEG")));
        // The target is relative, so it is looked up from the link's own folder.
        QVERIFY(::symlink("elsewhere.dat", at.constData()) == 0);
    } else if (cover == QLatin1String("link to /dev/zero")) {
        QVERIFY(::symlink("/dev/zero", at.constData()) == 0);
    } else if (cover == QLatin1String("fifo")) {
        // Opening a FIFO for reading waits for a writer, and none ever comes here: a search that
        // simply opened it would hang the test.
        QVERIFY(::mkfifo(at.constData(), 0600) == 0);
    } else if (cover == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (cover == QLatin1String("large")) {
        QVERIFY(writeBytes(path, picture("JPEG")));
        // Growing a file with truncate() fills it with zeros that take no room on the disk. The
        // result is 1 MB above MaxCoverBytes.
        QVERIFY(::truncate(at.constData(), MaxCoverBytes + (1 << 20)) == 0);
    } else if (cover.startsWith(QLatin1String("text"))) {
        // Reached for both "text" and "text, front". The cover "none, front" matches no branch, so
        // that folder has no cover.jpg at all.
        QVERIFY(writeBytes(path, "these bytes are named cover.jpg"));
    } else if (cover == QLatin1String("empty")) {
        QVERIFY(writeBytes(path, {}));
    }
    // This is apart from the chain above because front.png comes in addition to whatever cover.jpg
    // is, and must be found once cover.jpg is missing or refused.
    if (cover.endsWith(QLatin1String("front")))
        QVERIFY(writeBytes(folder + QStringLiteral("/front.png"), picture("PNG")));
    // A cover passed over is said, once for the folder; a folder is no file to pass over.
    if (cover != QLatin1String("none, front") && cover != QLatin1String("folder") && expected != QLatin1String("cover.jpg"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not shown as the song's picture")));
    // Any warning not announced above fails the row. An announced message is used up by its first
    // arrival and fails the row if it never comes, so together the two demand exactly one warning
    // over both calls of find(), and none where a cover is found at once.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    FolderCovers covers;
    const QByteArray song = QFile::encodeName(folder + QStringLiteral("/song.ogg"));
    const QString found = covers.find(song);
    // An empty expectation stands for no path at all, not for the folder's own path.
    QCOMPARE(found, expected.isEmpty() ? QString() : folder + QLatin1Char('/') + expected);
    // Remembered for the folder: not looked at again, nor said again.
    QCOMPARE(covers.find(song), found);
}

void TestCoverArt::keptFolderLeftAlone_data()
{
    QTest::addColumn<QString>("where"); // planted under the cache: the covers folder, or the picture's own name
    QTest::addColumn<QString>("kind");
    // Crosses both places with the kinds of planted file, giving rows named like "covers link to a
    // file". A plain folder in place of the covers folder is left out, since that is just what the
    // player may use.
    for (const char *where : {"covers", "picture"})
        for (const QString &kind : PlantedFile::kinds())
            if (kind != QLatin1String("folder") || QByteArray(where) != "covers")
                QTest::addRow("%s %s", where, qPrintable(kind)) << QString::fromLatin1(where) << kind;
}

void TestCoverArt::keptFolderLeftAlone()
{
    QFETCH(QString, where);
    QFETCH(QString, kind);
    const QString base = m_dir.filePath(QStringLiteral("alone/") + QString::fromLatin1(QTest::currentDataTag()));
    const QString covers = base + QStringLiteral("/cache/covers");
    QVERIFY(QDir().mkpath(base + QStringLiteral("/cache")));
    const QByteArray bytes = picture("JPEG");
    // For "covers" the planted thing stands where the folder belongs; for "picture" it stands
    // inside a proper folder, under the exact name this picture would be kept by. The name must
    // come from the same bytes that are handed over below, or the two would never meet.
    const QString at = where == QLatin1String("covers") ? covers : covers + QLatin1Char('/') + QString::fromLatin1(keptName(bytes));
    if (where != QLatin1String("covers"))
        QVERIFY(QDir().mkpath(covers));
    const PlantedFile planted(kind, at, base + QStringLiteral("/user"));
    QVERIFY(planted.made);
    QString problem;
    // Refusal shows in two ways: no path comes back, and the reason is put into problem.
    QCOMPARE(keepEmbeddedCover(bytes, covers, &problem), QString());
    QVERIFY(problem.contains(QLatin1String("left alone")));
    QVERIFY2(planted.changed().isEmpty(), qPrintable(planted.changed()));
}

void TestCoverArt::keptFolderIsBounded_data()
{
    QTest::addColumn<int>("pictures");  // planted before, oldest first
    QTest::addColumn<qint64>("bytes");  // each
    QTest::addColumn<int>("left");      // of those planted, after one more is kept
    // One more picture makes 501 files where 500 may stay, so one of the planted goes and 499 are
    // left.
    QTest::newRow("500 files: the oldest goes") << MaxKeptCovers << qint64(1000) << MaxKeptCovers - 1;
    // With the new one there are exactly 500, which is still within the bound.
    QTest::newRow("499 files: none goes") << MaxKeptCovers - 1 << qint64(1000) << MaxKeptCovers - 1;
    // Six make 90 MB. The row expects two to go, leaving 60 MB and the small new picture; five
    // would still be 75 MB. Here the count is far from its bound, so the total size alone decides.
    QTest::newRow("6 of 15 MB: the oldest two go") << 6 << qint64(15) * 1024 * 1024 << 4;
}

void TestCoverArt::keptFolderIsBounded()
{
    QFETCH(int, pictures);
    QFETCH(qint64, bytes);
    QFETCH(int, left);
    const QString covers = m_dir.filePath(QStringLiteral("bound/") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(covers));
    QStringList planted;
    for (int i = 0; i < pictures; ++i) {
        // The number is written as 32 hex digits padded with zeros, so 10 ends in "0a". That is
        // the shape of a kept picture's name, which makes these files count as the player's own.
        const QString path = covers + QStringLiteral("/%1.jpg").arg(i, 32, 16, QLatin1Char('0'));
        QVERIFY(writeBytes(path, {}));
        // The files are sparse: they have their full size for the bound but take next to no room
        // on the disk.
        QVERIFY(::truncate(QFile::encodeName(path).constData(), bytes) == 0);
        // A higher number is a younger file, and all of them are far older than the picture kept
        // below, whose time is the present.
        QVERIFY(setAge(path, 1000000 + i));
        planted << path;
    }
    // What is not the player's own picture is neither counted, followed nor removed.
    const PlantedFile link(QStringLiteral("link to a file"), covers + QStringLiteral("/%1.jpg").arg(0, 32, 10, QLatin1Char('a')),
                           m_dir.filePath(QStringLiteral("bound-user")));
    QVERIFY(link.made);
    // The name is 31 times "a" and then "0", again the shape of a kept picture. With time 1 the
    // link is older than the planted pictures, so it would be the first to go if names and ages
    // alone decided.
    QVERIFY(setAge(covers + QStringLiteral("/%1.jpg").arg(0, 32, 10, QLatin1Char('a')), 1));
    QVERIFY(writeBytes(covers + QStringLiteral("/notes.txt"), "the user's"));
    // Just as old, but with a name no kept picture has.
    QVERIFY(setAge(covers + QStringLiteral("/notes.txt"), 1));
    const QString kept = keepEmbeddedCover(picture("JPEG"), covers);
    // The new picture must itself survive the clearing that its arrival causes.
    QVERIFY(QFileInfo::exists(kept));
    int remaining = 0;
    for (int i = 0; i < pictures; ++i) {
        // The first survivor has the number pictures - left. With 6 planted and 4 left, 0 and 1
        // must be gone and 2 to 5 still there.
        const bool there = QFileInfo::exists(planted[i]);
        remaining += there;
        // The oldest go first.
        QCOMPARE(there, i >= pictures - left);
    }
    QCOMPARE(remaining, left);
    QVERIFY2(link.changed().isEmpty(), qPrintable(link.changed()));
    QVERIFY(QFileInfo::exists(covers + QStringLiteral("/notes.txt")));
}

void TestCoverArt::keptOffTheCallersThread()
{
    // The folder is not made beforehand; the keeper has to do it when it keeps its first picture.
    const QString covers = m_dir.filePath(QStringLiteral("keeper/covers"));
    CoverKeeper keeper;
    keeper.setFolder(covers);
    // The spy is set up before keep(), so the signal cannot come unseen.
    QSignalSpy settled(&keeper, &CoverKeeper::settled);
    const QByteArray bytes = picture("JPEG");
    keeper.keep("/music/a.mp3", bytes);
    // Nothing is kept before the caller goes back to its loop.
    QCOMPARE(keeper.url(), QString());
    // Waiting runs the event loop, which is what lets the keeper's result reach this thread.
    QVERIFY(settled.wait(10000));
    // The keeper gives a URL, so it is turned back into a path before it is compared with a file
    // name.
    const QString path = QUrl(keeper.url()).toLocalFile();
    QCOMPARE(path, covers + QLatin1Char('/') + QString::fromLatin1(keptName(bytes)));
    QCOMPARE(readBytes(path), bytes);
    // The same picture again: known at once.
    keeper.keep("/music/a.mp3", {});
    // Tags without a picture empty the URL at once. This also makes sure the next comparison is
    // not met by a value left from before.
    QCOMPARE(keeper.url(), QString());
    keeper.keep("/music/a.mp3", bytes);
    QCOMPARE(QUrl(keeper.url()).toLocalFile(), path);
}

void TestCoverArt::refusedPictureSaidOncePerSong()
{
    CoverKeeper keeper;
    keeper.setFolder(m_dir.filePath(QStringLiteral("refused/covers")));
    QSignalSpy settled(&keeper, &CoverKeeper::settled);
    // A true JPEG with MaxCoverBytes zeros after it is over the limit by the length of the JPEG.
    // Its beginning is in order, so the size is the one reason to refuse it.
    const QByteArray large = picture("JPEG") + QByteArray(MaxCoverBytes, 0);
    // Each of these takes a single message. With failOnWarning() after them, a second warning for
    // the same song fails the test, and so does a missing one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^/music/a.mp3 - .*larger than 16 MB")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^/music/b.mp3 - .*not a JPEG or PNG")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The song's tags come again and again, with the picture and without.
    for (int i = 0; i < 5; ++i) {
        keeper.keep("/music/a.mp3", large);
        // The keeper settles for a refused picture too, in each round, though it warns in the
        // first alone. Without the wait the rounds could run into each other.
        QVERIFY(settled.wait(10000));
        keeper.keep("/music/a.mp3", {});
    }
    QCOMPARE(keeper.url(), QString());
    for (int i = 0; i < 3; ++i) {
        // The second song gets its own warning even though another song was refused before it:
        // what was said is remembered by song.
        keeper.keep("/music/b.mp3", "no picture at all");
        QVERIFY(settled.wait(10000));
        keeper.keep("/music/b.mp3", {});
    }
    // This holds whether the folder was never made or was made and left empty.
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("refused/covers"))).isEmpty());
}

QTEST_MAIN(TestCoverArt)
#include "tst_coverart.moc"

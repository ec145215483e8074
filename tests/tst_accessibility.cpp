// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/aboutwindow.h"
#include "app/mainwindow.h"
#include "app/player.h"
#include "fakeregistry.h"
#include "playback/mediaplayer.h"
#include "playback/mediapanel.h"
#include "playlist/folderlist.h"
#include "playlist/addlocationcommand.h"
#include "playlist/folderwindow.h"
#include "testsupport.h"
#include "ui/clickablelabel.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

// What a screen reader and a keyboard user meet: the accessibility tree of
// each window, the labels' press action, the panel's keys, type-ahead.
class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyControlOfEveryWindowIsNamed();
    void labelsArePressable();
    void slidersAndButtonsTellTheirState();
    void panelKeys();
    void folderTypeAheadFindsNames();

private:
    void walk(QAccessibleInterface *node, const std::function<void(QAccessibleInterface *)> &visit);
    QStringList unnamedControls(QWidget *window);
    WindowFixture m_fixture;
    QTemporaryDir m_dir;
};

void TestAccessibility::initTestCase()
{
    installAccessibleFactories();
}

void TestAccessibility::cleanup()
{
    m_fixture.reset();
}

void TestAccessibility::walk(QAccessibleInterface *node, const std::function<void(QAccessibleInterface *)> &visit)
{
    if (!node)
        return;
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit);
}

// Controls a user can reach or press that tell no name.
QStringList TestAccessibility::unnamedControls(QWidget *window)
{
    QStringList unnamed;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *node) {
        auto *widget = qobject_cast<QWidget *>(node->object());
        if (!widget || !widget->isVisibleTo(window))
            return;
        const bool reachable = widget->focusPolicy() & Qt::TabFocus;
        const bool pressable = qobject_cast<QAbstractButton *>(widget) || qobject_cast<ClickableLabel *>(widget);
        if ((reachable || pressable) && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(widget->metaObject()->className()));
    });
    return unnamed;
}

void TestAccessibility::everyControlOfEveryWindowIsNamed()
{
    auto *media = new MediaPlayer(GstEngine::Output::Silent);
    Player player(std::unique_ptr<MediaComponent>(media), m_dir.path());
    MainWindow window(player);
    window.show();
    QVERIFY2(unnamedControls(&window).isEmpty(), qPrintable(unnamedControls(&window).join(QLatin1String(", "))));
    // The list's rows read as the list shows them.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("songs.ini")), "/m/Song One.mp3\r\n"));
    window.session()->reload(true);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(child<QListView>(&window, "playlistView"));
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Playlist"));
    QStringList rows;
    walk(list, [&](QAccessibleInterface *node) {
        if (node->role() == QAccessible::ListItem)
            rows << node->text(QAccessible::Name);
    });
    QCOMPARE(rows, QStringList{"1:   Song One.mp3"});

    window.onAddFolder();
    QVERIFY(window.folderWindow());
    QVERIFY2(unnamedControls(window.folderWindow()).isEmpty(),
             qPrintable(unnamedControls(window.folderWindow()).join(QLatin1String(", "))));

    window.addLocation()->open();
    LocationWindow *location = window.addLocation()->locationWindow();
    QVERIFY2(unnamedControls(location).isEmpty(), qPrintable(unnamedControls(location).join(QLatin1String(", "))));
    QCOMPARE(QAccessible::queryAccessibleInterface(location->field())->text(QAccessible::Name),
             QStringLiteral("Station address"));
    location->showRefusal(QStringLiteral("ftp://a.example/ cannot be added"));
    QCOMPARE(QAccessible::queryAccessibleInterface(location->findChild<QLabel *>(QStringLiteral("locationRefusal")))
                 ->text(QAccessible::Name),
             QStringLiteral("ftp://a.example/ cannot be added"));
    location->reject();

    AboutOpener about(std::make_unique<FakeRegistry>());
    about.open();
    QVERIFY2(unnamedControls(about.window()).isEmpty(),
             qPrintable(unnamedControls(about.window()).join(QLatin1String(", "))));
    QStringList texts; // the About window's texts are there to be read
    walk(QAccessible::queryAccessibleInterface(about.window()), [&](QAccessibleInterface *node) {
        if (node->role() == QAccessible::StaticText)
            texts << node->text(QAccessible::Name);
    });
    QVERIFY(texts.contains(QStringLiteral("Version 1.5 Reg.")));
    QVERIFY(texts.filter(QStringLiteral("This is the music player")).size() == 1);
}

void TestAccessibility::labelsArePressable()
{
    m_fixture.make("/m/a.mp3\r\n");
    MainWindow *window = m_fixture.window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *close = child<ClickableLabel>(window, "closePlaylistLabel");
    auto *show = child<ClickableLabel>(window, "showPlaylistLabel");
    QAccessibleInterface *closeNode = QAccessible::queryAccessibleInterface(close);
    QAccessibleInterface *showNode = QAccessible::queryAccessibleInterface(show);
    QAccessibleInterface *addNode = QAccessible::queryAccessibleInterface(child<ClickableLabel>(window, "addFolderLabel"));
    for (QAccessibleInterface *node : {closeNode, showNode, addNode}) {
        QCOMPARE(node->role(), QAccessible::Button);
        QCOMPARE(node->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    }
    QCOMPARE(closeNode->text(QAccessible::Name), QStringLiteral("Close Playlist"));
    QCOMPARE(addNode->text(QAccessible::Name), QStringLiteral("Add"));
    QVERIFY(!closeNode->state().invisible);
    QVERIFY(showNode->state().invisible);

    const int unfolded = window->height();
    closeNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); // as a click: folds
    QVERIFY(window->height() < unfolded);
    QVERIFY(!showNode->state().invisible);
    QVERIFY(closeNode->state().invisible);
    const int folded = window->height();
    showNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(window->height() > folded);
    QVERIFY(window->height() >= unfolded);
    // Both shown now, Show Playlist behind: only the one in front is there.
    QVERIFY(!show->isHidden());
    QVERIFY(showNode->state().invisible);
    QVERIFY(!closeNode->state().invisible);

    addNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(window->folderWindow());
    QVERIFY(window->folderWindow()->isVisible());
}

void TestAccessibility::slidersAndButtonsTellTheirState()
{
    auto *media = new MediaPlayer(GstEngine::Output::Silent);
    Player player(std::unique_ptr<MediaComponent>(media), m_dir.path());
    MainWindow window(player);
    MediaPanel *panel = window.mediaPanel();
    window.show();
    auto *volume = QAccessible::queryAccessibleInterface(panel->findChildren<QSlider *>().last());
    auto *seek = QAccessible::queryAccessibleInterface(child<QSlider>(panel, "seek"));
    auto *playPause = QAccessible::queryAccessibleInterface(child<QToolButton>(panel, "playPause"));
    QCOMPARE(volume->role(), QAccessible::Slider);
    QCOMPARE(volume->text(QAccessible::Name), QStringLiteral("Volume"));
    QCOMPARE(volume->valueInterface()->currentValue().toInt(), 100);
    media->setVolume(40);
    QCOMPARE(volume->valueInterface()->currentValue().toInt(), 40);
    QCOMPARE(seek->role(), QAccessible::Slider);
    QCOMPARE(seek->text(QAccessible::Name), QStringLiteral("Position"));
    QCOMPARE(playPause->text(QAccessible::Name), QStringLiteral("Play"));

    const QString song = m_dir.filePath(QStringLiteral("ten.wav"));
    QVERIFY(writeWav(song, 10.0));
    media->setFileName(QFile::encodeName(song));
    media->play();
    QTRY_COMPARE(playPause->text(QAccessible::Name), QStringLiteral("Pause"));
    QTRY_COMPARE_WITH_TIMEOUT(seek->text(QAccessible::Description), QStringLiteral("0:01 of 0:10"), 5000);
    QVERIFY(seek->valueInterface()->currentValue().toInt() >= 10); // tenths of a second
    media->stop();
    QTRY_COMPARE(playPause->text(QAccessible::Name), QStringLiteral("Play"));
}

void TestAccessibility::panelKeys()
{
    auto *media = new MediaPlayer(GstEngine::Output::Silent);
    Player player(std::unique_ptr<MediaComponent>(media), m_dir.path());
    MainWindow window(player);
    MediaPanel *panel = window.mediaPanel();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString song = m_dir.filePath(QStringLiteral("twenty.wav"));
    QVERIFY(writeWav(song, 20.0));
    media->setFileName(QFile::encodeName(song));
    media->play();
    QTRY_VERIFY_WITH_TIMEOUT(media->currentPosition() > 200, 5000);
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(media->currentPosition() >= 5000, 3000);
    QVERIFY(media->currentPosition() < 8000);
    QTest::keyClick(panel, Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(media->currentPosition() < 3000, 3000);
    QTest::keyClick(panel, Qt::Key_Down);
    QCOMPARE(media->volume(), 95);
    QTest::keyClick(panel, Qt::Key_Minus);
    QCOMPARE(media->volume(), 90);
    QTest::keyClick(panel, Qt::Key_Up);
    QTest::keyClick(panel, Qt::Key_Plus);
    QTest::keyClick(panel, Qt::Key_Plus);
    QCOMPARE(media->volume(), 100); // no further than full
    QTest::keyClick(panel, Qt::Key_Space);
    QCOMPARE(media->state(), MediaComponent::State::Paused);
    QTest::keyClick(panel, Qt::Key_Space);
    QCOMPARE(media->state(), MediaComponent::State::Playing);
    // The same keys work on the panel's buttons, where Tab puts the focus.
    auto *stop = child<QToolButton>(panel, "stopButton");
    stop->setFocus();
    QTest::keyClick(stop, Qt::Key_Down);
    QCOMPARE(media->volume(), 95);
    media->stop();
}

void TestAccessibility::folderTypeAheadFindsNames()
{
    for (const char *name : {"alpha", "beta", "bravo", "charlie"})
        QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(name)));
    FolderList list;
    QVERIFY(list.setPath(m_dir.path()));
    list.show();
    const QString before = list.path();
    QTest::keyClicks(&list, QStringLiteral("br"));
    QVERIFY(list.currentItem());
    QCOMPARE(list.currentItem()->text().trimmed(), QStringLiteral("bravo"));
    QCOMPARE(list.path(), before); // found and highlighted, not opened
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(&list, QStringLiteral("c"));
    QCOMPARE(list.currentItem()->text().trimmed(), QStringLiteral("charlie"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

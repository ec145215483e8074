// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/aboutwindow.h"
#include "about/credits.h"
#include "app/mainwindow.h"
#include "app/translations.h"
#include "fakeregistry.h"
#include "playback/marquee.h"
#include "playlist/folderwindow.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <map>
#include <memory>

namespace {

// TRANSLATIONS_DIR is a string the build defines; the tests load the .qm files from there.
const QString BuiltTranslations = QStringLiteral(TRANSLATIONS_DIR);
const QStringList ShippedLanguages = {QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr")};

// Gives the text as it is drawn. Each "&&" is parked as \x01 first, or removing the single markers
// would eat it too: "&Cut && Paste" becomes "Cut & Paste".
QString withoutMarker(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&')).replace(
        QLatin1Char('\x01'), QLatin1Char('&'));
}

// Finds the letter after the first lone '&', in lower case so that "&Open" and "&open" count as
// the same key. A text without one gives a null QChar, and a trailing '&' is ignored.
QChar accessKey(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) != QLatin1Char('&'))
                return text.at(i + 1).toLower();
            // Steps over the second half of an "&&" pair; otherwise "R&&D" would seem to have the
            // key d.
            ++i;
        }
    }
    return {};
}

QString tooSmall(const QWidget *w, const QString &text, int needed, int has)
{
    return QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(w->objectName(), text).arg(needed).arg(has);
}

// What does not fit its place, one line each: a label's text wider than the
// label (or, wrapped, taller), a button's caption wider than its frame.
QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        // A wrapped label is judged by height at its present width, any other by the width of its
        // text in one line. An exact fit passes: 100 px of text in 100 px is not cut.
        const int needed = label->wordWrap() ? label->heightForWidth(room.width())
                                             : label->fontMetrics().horizontalAdvance(withoutMarker(label->text()));
        const int has = label->wordWrap() ? room.height() : room.width();
        if (needed > has)
            cut << tooSmall(label, label->text(), needed, has);
    }
    for (const QPushButton *b : root->findChildren<QPushButton *>()) {
        // Inside the frame the style draws, with no minimum width of its own.
        QStyleOptionButton option;
        // Takes the button's rectangle and state, which the style needs to work out the contents
        // area.
        option.initFrom(b);
        option.text = b->text();
        const int has = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
        // With TextShowMnemonic the '&' marker adds no width.
        const int needed = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
        if (needed > has)
            cut << tooSmall(b, b->text(), needed, has);
    }
    for (const QGroupBox *box : root->findChildren<QGroupBox *>()) {
        // The title sits on the frame, inset from both ends.
        const int needed = box->fontMetrics().horizontalAdvance(box->title()) + 2 * box->fontMetrics().height();
        if (needed > box->width())
            cut << tooSmall(box, box->title(), needed, box->width());
    }
    return cut;
}

} // namespace

// Qt Test runs each slot once per row of its _data function, and cleanup() after every row. A row
// installs its translator before it makes the window whose texts it checks, so the order is
// speak(), then m_fixture.make().
class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void loadsTheFirstGoodFile_data();
    void loadsTheFirstGoodFile();
    void languageFromTheEnvironment_data();
    void languageFromTheEnvironment();
    void language_data();
    void menusKeepTheirKeys();
    void menusKeepTheirKeys_data() { language_data(); }
    void nothingIsCut();
    void nothingIsCut_data();
    void accessibleNamesTranslated();
    void accessibleNamesTranslated_data() { language_data(); }

private:
    bool speak(const QString &language);
    WindowFixture m_fixture;
    // Has to stay alive while it is installed, since the application keeps only a pointer to it.
    std::unique_ptr<QTranslator> m_translator;
};

void TestTranslations::cleanup()
{
    // The window goes before the translator, so it is no longer there to get the LanguageChange
    // event that removing a translator sends.
    m_fixture.reset();
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

// Loads and installs one shipped language. English is the language of the source texts, so it
// needs no translator and m_translator stays null. After a failed load nothing is installed, and
// cleanup() drops the translator.
bool TestTranslations::speak(const QString &language)
{
    if (language == QLatin1String("en"))
        return true;
    m_translator = std::make_unique<QTranslator>();
    if (!loadTranslation(*m_translator, QLocale(language), QStringLiteral("musicplayer"), {BuiltTranslations}))
        return false;
    return QCoreApplication::installTranslator(m_translator.get());
}

void TestTranslations::loadsTheFirstGoodFile_data()
{
    QTest::addColumn<QByteArrayList>("folders"); // "good", "broken", "empty", "none": what each holds for German
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");

    const QString german = QStringLiteral("&Datei");
    const QString english = QStringLiteral("&File");
    QTest::newRow("a good file") << QByteArrayList{"good"} << "de_DE" << german;
    // The folder holds only musicplayer_de.qm, so de_AT has to fall back from the country to the
    // bare language.
    QTest::newRow("the language of a country's locale") << QByteArrayList{"good"} << "de_AT" << german;
    QTest::newRow("no file") << QByteArrayList{"none"} << "de_DE" << english;
    QTest::newRow("a broken file") << QByteArrayList{"broken"} << "de_DE" << english;
    QTest::newRow("an empty file") << QByteArrayList{"empty"} << "de_DE" << english;
    // A file that fails to load must not end the search: folder 0 is passed over and folder 1
    // gives the German text.
    QTest::newRow("a broken file, then a good one") << QByteArrayList{"broken", "good"} << "de_DE" << german;
    QTest::newRow("no file, then a good one") << QByteArrayList{"none", "good"} << "de_DE" << german;
    QTest::newRow("a language with no translation") << QByteArrayList{"good"} << "ja_JP" << english;
}

void TestTranslations::loadsTheFirstGoodFile()
{
    QFETCH(QByteArrayList, folders);
    QFETCH(QString, locale);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    QStringList paths;
    // The folders are named "0", "1" and so on, in search order. The file is named for German
    // whatever the locale, which is why ja_JP finds nothing even in a good folder. For "none" the
    // folder exists but stays empty.
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString path = dir.filePath(QString::number(i));
        QVERIFY(QDir().mkpath(path));
        const QString file = path + QLatin1String("/musicplayer_de.qm");
        if (folders[i] == "good")
            QVERIFY(QFile::copy(BuiltTranslations + QLatin1String("/musicplayer_de.qm"), file));
        // Closed at the end of each round, so what was written is on disk before the load below.
        QFile out(file);
        if (folders[i] == "broken") {
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("<TS version=\"2.1\">this is not a compiled translation</TS>\n");
        } else if (folders[i] == "empty") {
            // Opening for writing is enough to create a file of zero bytes.
            QVERIFY(out.open(QIODevice::WriteOnly));
        }
        paths << path;
    }
    m_translator = std::make_unique<QTranslator>();
    const bool loaded = loadTranslation(*m_translator, QLocale(locale), QStringLiteral("musicplayer"), paths);
    // The expected menu title also tells whether the load should succeed: English shows only where
    // no file was usable.
    QCOMPARE(loaded, shown != QLatin1String("&File"));
    if (loaded)
        QCoreApplication::installTranslator(m_translator.get());
    m_fixture.make();
    QCOMPARE(m_fixture.window()->findChild<QMenu *>(QStringLiteral("fileMenu"))->title(), shown);
}

void TestTranslations::languageFromTheEnvironment_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("description"); // the first line of --help after the usage

    const QString german = QStringLiteral("Ein Musikplayer mit einer Wiedergabeliste, gespeichert in songs.ini.");
    const QString french =
        QStringLiteral("Un lecteur de musique avec une liste de lecture, conservée dans songs.ini.");
    const QString spanish =
        QStringLiteral("Un reproductor de música con una lista de reproducción, guardada en songs.ini.");
    const QString english = QStringLiteral("A music player with one playlist, kept in songs.ini.");
    QTest::newRow("LANG") << QStringList{"LANG=de_DE.UTF-8"} << german;
    QTest::newRow("LC_MESSAGES over LANG") << QStringList{"LANG=de_DE.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"} << french;
    QTest::newRow("LC_ALL over LC_MESSAGES") << QStringList{"LC_MESSAGES=de_DE.UTF-8", "LC_ALL=es_ES.UTF-8"} << spanish;
    // LANGUAGE is a list in order of preference, split by colons, and outranks LANG: "fr:de" gives
    // French although LANG says German.
    QTest::newRow("LANGUAGE first") << QStringList{"LANG=de_DE.UTF-8", "LANGUAGE=fr:de"} << french;
    // There is no Japanese file, so the search moves on to es and doesn't drop to LANG's German.
    QTest::newRow("LANGUAGE, then the next") << QStringList{"LANG=de_DE.UTF-8", "LANGUAGE=ja:es"} << spanish;
    QTest::newRow("C") << QStringList{"LANG=C"} << english;
    QTest::newRow("English") << QStringList{"LANG=en_GB.UTF-8"} << english;
    QTest::newRow("no translation") << QStringList{"LANG=ja_JP.UTF-8"} << english;
}

// Runs the real program in a process of its own, because the language has to come from the
// environment it starts with.
void TestTranslations::languageFromTheEnvironment()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, description);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The language settings of whoever runs the tests must not leak into a row; the rest of the
    // environment stays as it is.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QLatin1String(name));
    // Splits at the first '=' only: "LANGUAGE=ja:es" sets LANGUAGE to "ja:es".
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    // Without an X display to name, --help still has to print its text and exit with 0.
    env.remove(QStringLiteral("DISPLAY"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(MUSICPLAYER_PATH), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'));
    // value(1) gives an empty string when the output is too short, so the comparison fails instead
    // of the test crashing.
    QCOMPARE(lines.value(1), description);
    QVERIFY2(program.readAllStandardError().isEmpty(), "a language with no file is no error");
}

void TestTranslations::language_data()
{
    QTest::addColumn<QString>("language");
    for (const QString &language : ShippedLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

// Makes the window twice, in English and then translated. Access keys may change with the language
// but must not clash within a menu, while shortcuts must stay the same.
void TestTranslations::menusKeepTheirKeys()
{
    QFETCH(QString, language);
    // The shortcuts of the English window, by action.
    m_fixture.make();
    std::map<QString, QKeySequence> english;
    // Object names are what match an action to its counterpart in the second window, so actions
    // without one are left out.
    for (const QAction *a : m_fixture.window()->findChildren<QAction *>())
        if (!a->objectName().isEmpty())
            english[a->objectName()] = a->shortcut();
    m_fixture.reset();

    QVERIFY(speak(language));
    m_fixture.make();
    QMenuBar *bar = m_fixture.window()->menuBar();
    QList<QList<QAction *>> menus{bar->actions()};
    for (QAction *top : bar->actions())
        if (top->menu())
            menus << top->menu()->actions();
    QCOMPARE(menus.size(), 4); // the bar and its three menus
    for (const QList<QAction *> &menu : menus) {
        // Starts afresh for each menu, since a key needs to be unique only among the entries shown
        // together. Two entries "&Datei" and "&Drucken" in one menu would clash on d.
        std::map<QChar, QString> taken;
        for (const QAction *a : menu) {
            const QChar key = accessKey(a->text());
            if (key.isNull())
                continue;
            QVERIFY2(!taken.count(key), qPrintable(QStringLiteral("%1 and %2 share the key %3")
                                                        .arg(taken[key], a->text(), QString(key))));
            taken[key] = a->text();
        }
    }
    QCOMPARE(bar->actions().at(0)->text(), QCoreApplication::translate("MainWindow", "&File"));
    // translate() returns the source text when it finds no translation, so the comparison above
    // would pass in English too; this line rules that out.
    QVERIFY(bar->actions().at(0)->text() != QLatin1String("&File"));
    for (const QAction *a : m_fixture.window()->findChildren<QAction *>())
        if (english.count(a->objectName()))
            QCOMPARE(a->shortcut(), english[a->objectName()]);
}

void TestTranslations::nothingIsCut_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en"); // the layout itself
    for (const QString &language : ShippedLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

// Collects every text that doesn't fit in the main, folder and about windows and fails once at the
// end, so a single run lists them all.
void TestTranslations::nothingIsCut()
{
    QFETCH(QString, language);
    QVERIFY(speak(language));
    m_fixture.make();
    MainWindow *window = m_fixture.window();
    // Shown first, so that the layouts have given the widgets their real sizes before they are
    // measured.
    window->show();
    QStringList cut = cutTexts(window);

    // The panel's other states, in the status label's place.
    const QLabel *status = child<QLabel>(window, "status");
    // The label holds one state at a time, so the texts are measured against its width without
    // being set.
    for (const char *state : {"Stopped", "Playing", "Paused", "No sound", "Error"}) {
        const QString text = QCoreApplication::translate("MediaPanel", state);
        if (status->fontMetrics().horizontalAdvance(text) > status->contentsRect().width())
            cut << QStringLiteral("status \"%1\" is wider than %2 px").arg(text).arg(status->contentsRect().width());
    }

    // The folder window, as Add opens it.
    auto *add = child<QLabel>(window, "addFolderLabel");
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    QVERIFY(window->folderWindow());
    cut << cutTexts(window->folderWindow());
    window->folderWindow()->close();

    AboutOpener about(std::make_unique<FakeRegistry>());
    about.open();
    AboutWindow *aboutWindow = about.window();
    // Keeps the credits from moving on while the window is measured.
    child<QTimer>(aboutWindow, "creditTimer")->stop();
    cut << cutTexts(aboutWindow);
    // Each credit, in the strip it scrolls up.
    const QWidget *strip = child<QWidget>(aboutWindow, "creditStrip");
    const QLabel *credit = child<QLabel>(aboutWindow, "creditLabel");
    // The label shows only part of the credits at any moment, so each row is measured in the
    // label's font against the strip's width.
    for (const QString &row : creditRows())
        if (QFontMetrics(credit->font()).horizontalAdvance(row) > strip->width())
            cut << QStringLiteral("credit \"%1\" is wider than %2 px").arg(row).arg(strip->width());
    aboutWindow->close();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTranslations::accessibleNamesTranslated()
{
    QFETCH(QString, language);
    QVERIFY(speak(language));
    m_fixture.make();
    const MainWindow *window = m_fixture.window();
    const struct
    {
        const QWidget *widget;
        const char *context;
        const char *english;
    } named[] = {
        {child<QWidget>(window, "media"), "MediaPanel", "Media player"},
        {child<QWidget>(window, "playPause"), "MediaPanel", "Play"},
        {child<QWidget>(window, "playlistView"), "MainWindow", "Playlist"},
    };
    // As the desktop's accessibility bridge reads them.
    for (const auto &n : named) {
        // queryAccessibleInterface() takes a non-const object, hence the cast; the widget is only
        // read.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(n.widget));
        const QString name = node->text(QAccessible::Name);
        QCOMPARE(name, QCoreApplication::translate(n.context, n.english));
        // An untranslated name would equal translate()'s fallback and pass the line above, so it
        // must also differ from the English.
        QVERIFY2(name != QLatin1String(n.english), n.english);
    }
    QVERIFY(nowPlayingText(QStringLiteral("a.mp3")) != QLatin1String("Playing Song Title:a.mp3"));
    // The wording around it may change, but the file name has to come through whole and last.
    QVERIFY(nowPlayingText(QStringLiteral("a.mp3")).endsWith(QLatin1String("a.mp3")));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/playersettings.h"
#include "app/translations.h"
#include "app/settingswindow.h"
#include "playback/soundoutputchoice.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <memory>

// The settings window over a settings file and a device list of the test's own.
class TestSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheFile();
    void controlsChangeTheFile_data();
    void controlsChangeTheFile();
    void everyControlIsNamedAndHasItsOwnMnemonic_data();
    void everyControlIsNamedAndHasItsOwnMnemonic();
    void theOutputsAreTheServers();
    void anOutputChosenAndGoneStaysChosen();

private:
    QString m_file;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlayerSettings> m_settings;
    std::unique_ptr<SoundOutputChoice> m_outputs;
    std::unique_ptr<SettingsWindow> m_window;
    void make(const QByteArray &text = {});
};

const QList<SoundOutputDevice> TwoOutputs{{QStringLiteral("First"), "one"}, {QStringLiteral("Second"), "two"}};

void TestSettingsWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("musicplayer.conf"));
}

void TestSettingsWindow::cleanup()
{
    m_window.reset();
    m_outputs.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestSettingsWindow::make(const QByteArray &text)
{
    if (!text.isEmpty())
        QVERIFY(writeBytes(m_file, text));
    m_settings = std::make_unique<PlayerSettings>(m_file);
    m_outputs = std::make_unique<SoundOutputChoice>();
    m_outputs->choose(m_settings->output());
    m_window = std::make_unique<SettingsWindow>(*m_settings, *m_outputs);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSettingsWindow::showsTheFile()
{
    make("[Loudness]\nMode=off\nPreampDb=2.5\nMeasureUntagged=false\n[Playback]\nResume=playing\n"
         "[Desktop]\nTrayIcon=false\nCloseToTray=true\nNotify=true\n");
    QCOMPARE(child<QComboBox>(m_window.get(), "modeBox")->currentText(), QStringLiteral("Off"));
    QCOMPARE(child<QDoubleSpinBox>(m_window.get(), "preampBox")->value(), 2.5);
    QVERIFY(!child<QCheckBox>(m_window.get(), "measureBox")->isChecked());
    QCOMPARE(child<QComboBox>(m_window.get(), "resumeBox")->currentText(), QStringLiteral("Playing"));
    QVERIFY(!child<QCheckBox>(m_window.get(), "trayBox")->isChecked());
    // Closing to a tray that is not shown means nothing.
    QVERIFY(child<QCheckBox>(m_window.get(), "closeToTrayBox")->isChecked());
    QVERIFY(!child<QCheckBox>(m_window.get(), "closeToTrayBox")->isEnabled());
    QVERIFY(child<QCheckBox>(m_window.get(), "notifyBox")->isChecked());
    QCOMPARE(child<QComboBox>(m_window.get(), "outputBox")->currentText(), SettingsWindow::defaultOutputText());
}

using Change = std::function<void(SettingsWindow *)>;

void TestSettingsWindow::controlsChangeTheFile_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("signal"); // the one said, empty for none
    const auto keyDown = [](const char *name, int times) {
        return Change([name, times](SettingsWindow *w) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(child<QComboBox>(w, name), Qt::Key_Down);
        });
    };
    const auto click = [](const char *name) {
        return Change([name](SettingsWindow *w) { QTest::keyClick(child<QCheckBox>(w, name), Qt::Key_Space); });
    };
    QTest::newRow("resume paused") << keyDown("resumeBox", 1) << QByteArray("Resume=paused") << QByteArray();
    QTest::newRow("resume playing") << keyDown("resumeBox", 2) << QByteArray("Resume=playing") << QByteArray();
    QTest::newRow("mode") << keyDown("modeBox", 2) << QByteArray("Mode=album") << QByteArray("loudness");
    QTest::newRow("preamp") << Change([](SettingsWindow *w) {
        auto *box = child<QDoubleSpinBox>(w, "preampBox");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Up);
    }) << QByteArray("PreampDb=1") << QByteArray("loudness");
    QTest::newRow("measure") << click("measureBox") << QByteArray("MeasureUntagged=false") << QByteArray("loudness");
    QTest::newRow("tray") << click("trayBox") << QByteArray("TrayIcon=false") << QByteArray("tray");
    QTest::newRow("close to tray") << click("closeToTrayBox") << QByteArray("CloseToTray=true") << QByteArray();
    QTest::newRow("notify") << click("notifyBox") << QByteArray("Notify=true") << QByteArray();
    QTest::newRow("output") << keyDown("outputBox", 2) << QByteArray("Output=Second") << QByteArray("output");
}

void TestSettingsWindow::controlsChangeTheFile()
{
    QFETCH(Change, change);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, signal);
    make("[Playback]\nVolume=20\n");
    m_outputs->setDevices(TwoOutputs);
    QSignalSpy loudness(m_window.get(), &SettingsWindow::loudnessChanged);
    QSignalSpy tray(m_window.get(), &SettingsWindow::trayIconChanged);
    QSignalSpy output(m_window.get(), &SettingsWindow::outputChanged);
    change(m_window.get());
    // In the file at once, with what it held.
    QVERIFY2(readBytes(m_file).contains(line), readBytes(m_file).constData());
    QVERIFY(readBytes(m_file).contains("Volume=20"));
    QCOMPARE(loudness.count() > 0, signal == "loudness");
    QCOMPARE(tray.count() > 0, signal == "tray");
    QCOMPARE(output.count() > 0, signal == "output");
}

void TestSettingsWindow::everyControlIsNamedAndHasItsOwnMnemonic_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("en") << QString() << QStringLiteral("Settings");
    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Einstellungen");
    QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("Paramètres");
    QTest::newRow("es") << QStringLiteral("es") << QStringLiteral("Preferencias");
}

void TestSettingsWindow::everyControlIsNamedAndHasItsOwnMnemonic()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(loadTranslation(translator, QLocale(language), QStringLiteral("musicplayer"),
                                {QStringLiteral(TRANSLATIONS_DIR)}));
        QCoreApplication::installTranslator(&translator);
    }
    const auto untranslate = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    make();
    QCOMPARE(m_window->windowTitle(), title);
    QString letters;
    const auto mnemonic = [&letters](const QString &text) {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size())
            return false;
        letters += text.at(at + 1).toLower();
        return true;
    };
    const QList<QWidget *> controls = m_window->findChildren<QWidget *>();
    int checked = 0;
    for (QWidget *control : controls) {
        if (!(qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractButton *>(control)
              || qobject_cast<QAbstractSpinBox *>(control))
            || control->focusPolicy() == Qt::NoFocus)
            continue;
        ++checked;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            QVERIFY2(mnemonic(button->text()), qPrintable(button->text()));
            continue;
        }
        // A field takes its letter from the label that names it.
        bool labelled = false;
        for (QLabel *label : m_window->findChildren<QLabel *>())
            if (label->buddy() == control)
                labelled = mnemonic(label->text());
        QVERIFY2(labelled, qPrintable(control->objectName()));
    }
    QCOMPARE(checked, 9);
    for (QChar letter : letters)
        QVERIFY2(letters.count(letter) == 1, qPrintable(letters));
}

void TestSettingsWindow::theOutputsAreTheServers()
{
    make();
    auto *box = child<QComboBox>(m_window.get(), "outputBox");
    QCOMPARE(box->count(), 1);
    m_outputs->setDevices(TwoOutputs);
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(1), QStringLiteral("First"));
    QCOMPARE(box->itemText(2), QStringLiteral("Second"));
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(m_settings->output(), QStringLiteral("First"));
    // The default again: the key holds nothing.
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(m_settings->output(), QString());
    QVERIFY(readBytes(m_file).contains("Output=\n"));
}

void TestSettingsWindow::anOutputChosenAndGoneStaysChosen()
{
    make("[Playback]\nOutput=Second\n");
    m_outputs->setDevices(TwoOutputs);
    auto *box = child<QComboBox>(m_window.get(), "outputBox");
    QCOMPARE(box->currentText(), QStringLiteral("Second"));
    m_outputs->setDevices({TwoOutputs.at(0)});
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->currentIndex(), 2);
    QVERIFY(box->currentText().startsWith(QStringLiteral("Second (")));
    QCOMPARE(m_settings->output(), QStringLiteral("Second"));
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"

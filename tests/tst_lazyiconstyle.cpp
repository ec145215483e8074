// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport.h"
#include "ui/lazyiconstyle.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

namespace {

// Qt keeps its picture-reading plugins in a folder named imageformats. A loaded library appears
// with its path in the process's memory map, so a search of that text tells whether one was
// loaded.
bool imagePluginsLoaded()
{
    return readBytes(QStringLiteral("/proc/self/maps")).contains("/imageformats/");
}

// The image starts transparent, because a new QImage holds undefined pixels and two renderings
// could then differ where the icon draws nothing.
QImage rendered(const QIcon &icon, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

} // namespace

class TestLazyIconStyle : public QObject
{
    Q_OBJECT

private slots:
    // Runs first, while nothing in this process has read a picture yet.
    void buildingAWindowLoadsNoImagePlugin()
    {
        QVERIFY(!imagePluginsLoaded());
        // The application takes ownership of the style.
        QApplication::setStyle(new LazyIconStyle(QStringLiteral("Fusion")));
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
        window.show();
        // Waits until the window is really on screen, so the check below covers showing it, not
        // only building it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!imagePluginsLoaded());
    }

    void iconsLookAsTheWrappedStyleDrawsThem_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("side");
        QTest::newRow("menu bar extension") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 16;
        QTest::newRow("open folder") << int(QStyle::SP_DirOpenIcon) << 16;
        QTest::newRow("closed folder, large") << int(QStyle::SP_DirClosedIcon) << 32;
        QTest::newRow("warning") << int(QStyle::SP_MessageBoxWarning) << 32;
        QTest::newRow("arrow") << int(QStyle::SP_ArrowLeft) << 24;
    }
    void iconsLookAsTheWrappedStyleDrawsThem()
    {
        QFETCH(int, which);
        QFETCH(int, side);
        const auto pixmap = QStyle::StandardPixmap(which);
        // The factory hands its style over to the caller, hence the unique_ptr. It is the
        // reference the lazy style is held against.
        std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
        LazyIconStyle lazy(QStringLiteral("Fusion"));

        const QIcon expected = plain->standardIcon(pixmap);
        const QIcon deferred = lazy.standardIcon(pixmap);
        QVERIFY(!expected.isNull());
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.availableSizes(), expected.availableSizes());
        QCOMPARE(deferred.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)));
        QCOMPARE(rendered(deferred, side), rendered(expected, side));
        QCOMPARE(deferred.pixmap(side, QIcon::Disabled).toImage(), expected.pixmap(side, QIcon::Disabled).toImage());
        // A copy that detaches still draws the same picture.
        QIcon copy = deferred;
        // Icons share their data until one is changed. Adding a pixmap forces a copy of the icon
        // engine, so the deferred engine has to survive being cloned.
        copy.addPixmap(QPixmap(1, 1));
        QCOMPARE(rendered(copy, side), rendered(expected, side));
    }

    void anIconOutlivingItsStyleDrawsNothing()
    {
        auto *lazy = new LazyIconStyle(QStringLiteral("Fusion"));
        const QIcon icon = lazy->standardIcon(QStyle::SP_DirIcon);
        // The icon was made but not yet drawn, so its picture would have to come from a style that
        // is gone. It must turn null and leave the image untouched.
        delete lazy;
        QVERIFY(icon.isNull());
        QImage blank(16, 16, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        QCOMPARE(rendered(icon, 16), blank);
    }
};

// Styles, widgets and windows need a full QApplication.
QTEST_MAIN(TestLazyIconStyle)
#include "tst_lazyiconstyle.moc"

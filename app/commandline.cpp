// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include "playlist/streamurl.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstring>
#include <set>

namespace {

// The context of the command line's own texts.
struct CommandLineText
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

struct QtOption
{
    const char *context; // where Qt's own translations (qtbase_*.qm) keep its description
    const char *name;
    const char *valueName; // nullptr for a switch
    const char *description;
};

// What QApplication takes from the command line itself (Qt's own
// documentation of QApplication and QGuiApplication), listed by --help-all
// in Qt's own words and translations.
const QtOption QtOptions[] = {
    {"QGuiApplication", "platform", "platformName[:options]",
     "QPA plugin. See QGuiApplication documentation for available options."},
    {"QGuiApplication", "platformpluginpath", "path", "Path to the platform plugins."},
    {"QGuiApplication", "platformtheme", "theme", "Platform theme."},
    {"QGuiApplication", "plugin", "plugin", "Additional plugins to load, can be specified multiple times."},
    {"QGuiApplication", "qwindowgeometry", "geometry",
     "Window geometry for the main window, using the X11-syntax, like 100x100+50+50."},
    {"QGuiApplication", "qwindowicon", "icon", "Default window icon."},
    {"QGuiApplication", "qwindowtitle", "title", "Title of the first window."},
    {"QGuiApplication", "reverse", nullptr,
     "Sets the application's layout direction to Qt::RightToLeft (debugging helper)."},
    {"QGuiApplication", "session", "session", "Restores the application from an earlier session."},
    {"QGuiApplication", "display", "display", "Display name, overrides $DISPLAY."},
    {"QGuiApplication", "name", "name", "Instance name according to ICCCM 4.1.2.5."},
    {"QGuiApplication", "nograb", nullptr, "Disable mouse grabbing (useful in debuggers)."},
    {"QGuiApplication", "dograb", nullptr, "Force mouse grabbing (even when running in a debugger)."},
    {"QGuiApplication", "visual", "id", "ID of the X11 Visual to use."},
    {"QGuiApplication", "geometry", "geometry", "Alias for --qwindowgeometry."},
    {"QGuiApplication", "icon", "icon", "Alias for --qwindowicon."},
    {"QGuiApplication", "title", "title", "Alias for --qwindowtitle."},
    {"QApplication", "style", "style",
     "Sets the application GUI style. Possible values depend on the system configuration."},
    {"QApplication", "stylesheet", "stylesheet", "Sets the application style sheet."},
    {"QApplication", "widgetcount", nullptr,
     "Prints debug message at the end about number of widgets left undestroyed."},
    {"QApplication", "qmljsdebugger", "value", "Activates the QML/JS debugger with a specified port."},
};

// The player's options, and Qt's only when showQtOptions (--help-all).
void addOptions(QCommandLineParser &parser, bool showQtOptions)
{
    parser.setApplicationDescription(CommandLineText::tr("A music player with one playlist, kept in songs.ini."));
    // Qt's options are single-dash words (-style fusion), as in any Qt program.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                        CommandLineText::tr("Displays help on commandline options.")));
    parser.addOption(QCommandLineOption(QStringLiteral("help-all"),
                                        CommandLineText::tr("Displays help including Qt specific options.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        CommandLineText::tr("Displays version information.")));
    for (const QtOption &o : QtOptions) {
        QCommandLineOption option(QLatin1String(o.name), QCoreApplication::translate(o.context, o.description),
                                  o.valueName ? QLatin1String(o.valueName) : QString());
        if (!showQtOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("files"),
        CommandLineText::tr("Songs and stations (http, https, icy) to add and play (the first), and folders whose "
                            "songs to add."),
        CommandLineText::tr("[file, folder or URL...]"));
}

QString helpText(bool showQtOptions)
{
    QCommandLineParser parser;
    addOptions(parser, showQtOptions);
    // The program by its name, as before the application object exists,
    // when the parser cannot name it, rather than by the path it was run by.
    QString text = parser.helpText();
    const QString shown = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                       : QStringLiteral("<executable_name>");
    if (const qsizetype at = text.indexOf(shown); at >= 0 && !shown.isEmpty())
        text.replace(at, shown.size(), QCoreApplication::applicationName());
    return text;
}

// The paths as argv holds them, past the options and their values: text
// would lose a name that is not UTF-8.
std::vector<QByteArray> pathArguments(int argc, const char *const *argv, const QByteArray &currentFolder)
{
    std::set<std::string> takeValue;
    for (const QtOption &o : QtOptions)
        if (o.valueName)
            takeValue.insert(o.name);
    std::vector<QByteArray> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!optionsEnded && std::strcmp(a, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a[0] == '-' && a[1] != '\0') {
            const std::string word(a + (a[1] == '-' ? 2 : 1));
            if (word.find('=') == std::string::npos && takeValue.count(word))
                ++i; // its value
            continue;
        }
        QByteArray path(a);
        // A station's URL ("http://...") goes on as given, for the playlist
        // to check; a file named "http:a.mp3" is a file.
        const bool url = hasStreamScheme(path) && path.indexOf("://") == path.indexOf(':');
        if (!path.startsWith('/') && !url)
            path = currentFolder + '/' + path;
        paths.push_back(path);
    }
    return paths;
}

} // namespace

CommandLine parseCommandLine(int argc, const char *const *argv, const QByteArray &currentFolder)
{
    CommandLine result;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    addOptions(parser, false);
    if (!parser.parse(arguments)) {
        result.exitNow = true;
        result.exitCode = 2;
        result.error = CommandLineText::tr("%1: %2\nTry '%1 --help'.\n")
                           .arg(QCoreApplication::applicationName(), parser.errorText());
        return result;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        result.exitNow = true;
        result.output = helpText(parser.isSet(QStringLiteral("help-all")));
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.exitNow = true;
        result.output = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                     QCoreApplication::applicationVersion());
        return result;
    }
    result.paths = pathArguments(argc, argv, currentFolder);
    return result;
}

#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstring>

CommandLine parseCommandLine(int argc, const char *const *argv, const QByteArray &currentFolder)
{
    CommandLine result;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A music player with one playlist, kept in songs.ini."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Songs to add and play (the first), and folders whose songs to add."),
                                 QStringLiteral("[file or folder...]"));
    if (!parser.parse(arguments)) {
        result.exitNow = true;
        result.exitCode = 2;
        result.error = QStringLiteral("%1: %2\nTry '%1 --help'.\n")
                           .arg(QCoreApplication::applicationName(), parser.errorText());
        return result;
    }
    if (parser.isSet(help)) {
        result.exitNow = true;
        // Before the application object exists the parser cannot name the program.
        result.output = parser.helpText().replace(QLatin1String("<executable_name>"),
                                                  QCoreApplication::applicationName());
        return result;
    }
    if (parser.isSet(version)) {
        result.exitNow = true;
        result.output = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                     QCoreApplication::applicationVersion());
        return result;
    }
    // The paths as argv holds them: text would lose a name that is not UTF-8.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!optionsEnded && std::strcmp(a, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a[0] == '-' && a[1] != '\0')
            continue; // an option the parser took
        QByteArray path(a);
        if (!path.startsWith('/'))
            path = currentFolder + '/' + path;
        result.paths.push_back(path);
    }
    return result;
}

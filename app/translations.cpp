// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace {

// The default level is warning, so the info messages below stay silent until a logging rule turns
// this category on.
Q_LOGGING_CATEGORY(lcTranslations, "musicplayer.translations", QtWarningMsg)

void install(const QLocale &locale, const QString &name, const QStringList &folders)
{
    // An installed translator must live as long as it is used, so the application owns it; one
    // that loaded nothing is deleted at once.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (loadTranslation(*translator, locale, name, folders))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

QStringList translationFolders()
{
    // From /usr/bin the second folder becomes /usr/share/musicplayer/translations.
    const QString exe = QCoreApplication::applicationDirPath();
    return {exe + QLatin1String("/translations"),
            QDir::cleanPath(exe + QLatin1String("/../share/musicplayer/translations")),
            QStringLiteral(MUSICPLAYER_INSTALL_DATADIR "/musicplayer/translations")};
}

bool loadTranslation(QTranslator &translator, const QLocale &locale, const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        // Within a folder Qt goes from the exact locale to the general one, so de_AT can end at
        // name_de.qm. A folder earlier in the list wins even with the more general file.
        if (translator.load(locale, name, QStringLiteral("_"), folder)) {
            qCInfo(lcTranslations) << "loaded" << translator.filePath();
            return true;
        }
    }
    qCInfo(lcTranslations) << "no" << name << "translation for" << locale.uiLanguages() << "in" << folders;
    return false;
}

void installTranslations(const QLocale &locale)
{
    // English is the source: nothing to load, and no file to find.
    if (locale.language() == QLocale::C || locale.uiLanguages().value(0).startsWith(QLatin1String("en")))
        return;
    // Qt searches the translator installed last first, so the player's own texts win over Qt's
    // where both have one.
    install(locale, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    install(locale, QStringLiteral("musicplayer"), translationFolders());
}

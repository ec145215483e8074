// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/playersettings.h"

#include <QStandardPaths>

#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcSettings, "musicplayer.settings", QtWarningMsg)

namespace {

// A slider dragged is written once it rests.
constexpr int WriteAfterMs = 500;

const char *const ModeKey = "Loudness/Mode";
const char *const PreampKey = "Loudness/PreampDb";
const char *const MeasureKey = "Loudness/MeasureUntagged";
const char *const VolumeKey = "Playback/Volume";

void unreadable(const QSettings &settings, const char *key, const QString &value)
{
    qCWarning(lcSettings).noquote() << settings.fileName() << "-" << key << "=" << value
                                    << "cannot be read; the default holds";
}

std::optional<double> number(const QSettings &settings, const char *key)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double n = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n)) {
        unreadable(settings, key, value.toString());
        return std::nullopt;
    }
    return n;
}

double clamped(const QSettings &settings, const char *key, double value, double low, double high)
{
    const double bounded = qBound(low, value, high);
    if (bounded != value)
        qCWarning(lcSettings).noquote() << settings.fileName() << "-" << key << "=" << value
                                        << "is out of range, taken as" << bounded;
    return bounded;
}

} // namespace

PlayerSettings::PlayerSettings()
    : PlayerSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                 QStringLiteral("musicplayer"), QStringLiteral("musicplayer")))
{
}

PlayerSettings::PlayerSettings(const QString &file)
    : PlayerSettings(std::make_unique<QSettings>(file, QSettings::IniFormat))
{
}

PlayerSettings::PlayerSettings(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings))
{
    m_write.setSingleShot(true);
    m_write.setInterval(WriteAfterMs);
    QObject::connect(&m_write, &QTimer::timeout, [this] { flush(); });
    read();
}

PlayerSettings::~PlayerSettings()
{
    flush();
}

void PlayerSettings::read()
{
    m_loudness.cacheFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/musicplayer");
    const QSettings &s = *m_settings;
    if (s.status() != QSettings::NoError) {
        qCWarning(lcSettings).noquote() << s.fileName() << "cannot be read; the defaults hold";
        return;
    }
    if (const QVariant mode = s.value(QLatin1String(ModeKey)); mode.isValid()) {
        if (const std::optional<LoudnessMode> known = loudnessModeFromName(mode.toString()))
            m_loudness.mode = *known;
        else
            unreadable(s, ModeKey, mode.toString());
    }
    if (const std::optional<double> preamp = number(s, PreampKey))
        m_loudness.preampDb =
            clamped(s, PreampKey, *preamp, -LoudnessSettings::MaxPreampDb, LoudnessSettings::MaxPreampDb);
    if (const QVariant measure = s.value(QLatin1String(MeasureKey)); measure.isValid()) {
        const QString text = measure.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            m_loudness.measureUntagged = true;
        else if (text == QLatin1String("false") || text == QLatin1String("0"))
            m_loudness.measureUntagged = false;
        else
            unreadable(s, MeasureKey, measure.toString());
    }
    if (const std::optional<double> volume = number(s, VolumeKey))
        m_volume = int(std::lround(clamped(s, VolumeKey, *volume, 0, 100)));
}

void PlayerSettings::setVolume(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == m_volume)
        return;
    m_volume = percent;
    m_unwritten = true;
    m_write.start();
}

void PlayerSettings::flush()
{
    m_write.stop();
    if (!std::exchange(m_unwritten, false))
        return;
    m_settings->setValue(QLatin1String(VolumeKey), m_volume);
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError)
        qCWarning(lcSettings).noquote() << m_settings->fileName() << "cannot be written";
}

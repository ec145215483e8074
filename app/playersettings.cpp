// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/playersettings.h"

#include "playback/ownfile.h"

#include <QFile>
#include <QStandardPaths>
#include <QUtf8StringView>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <utility>

// Keeps the player's settings in an INI file through QSettings, with further files of defaults
// behind it that are only read. The constructor checks each file before QSettings gets it, then
// read() takes each key from the first file that has it. Setters change the field first and note
// just the key's name in m_unwritten; flush() asks currentValue() for the value when it writes.
// Without a usable file m_settings is null: settings still change in memory, but nothing is saved.
Q_LOGGING_CATEGORY(lcSettings, "musicplayer.settings", QtWarningMsg)

namespace {

// A slider dragged is written once it rests.
constexpr int WriteAfterMs = 500;

// QSettings makes the part before the slash the section, so Loudness/Mode is Mode under
// [Loudness]. A key added here needs its line in read() and in currentValue().
const char *const ModeKey = "Loudness/Mode";
const char *const PreampKey = "Loudness/PreampDb";
const char *const MeasureKey = "Loudness/MeasureUntagged";
const char *const VolumeKey = "Playback/Volume";
const char *const ResumeKey = "Playback/Resume";
const char *const OutputKey = "Playback/Output";
const char *const TrayIconKey = "Desktop/TrayIcon";
const char *const CloseToTrayKey = "Desktop/CloseToTray";
const char *const NotifyKey = "Desktop/Notify";

constexpr qint64 MaxSettingsBytes = 1 << 20;

void unreadable(const QString &file, const char *key, const QString &value)
{
    qCWarning(lcSettings).noquote() << file << "-" << key << "=" << value << "cannot be read; the default holds";
}

// Lines that are neither blank, a comment, a [section] nor key=value, or
// bytes that are no text.
bool garbled(const QByteArray &bytes)
{
    // A zero byte is valid UTF-8, so it has to be looked for separately.
    if (bytes.contains('\0') || !QUtf8StringView(bytes).isValidUtf8())
        return true;
    for (const QByteArray &raw : bytes.split('\n')) {
        // Trimming also takes the carriage return off lines that end in CR LF.
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || line.contains('='))
            continue;
        if (line.startsWith('[') && line.endsWith(']'))
            continue;
        return true;
    }
    return false;
}

// The file at path for QSettings to read, once it is known to be a regular
// file that opens without waiting; none (and said) when it is something
// else. A missing file is made when written (writable) or skipped.
std::unique_ptr<QSettings> checkedSettings(const QString &path, bool writable, bool *refused)
{
    *refused = false;
    // Opened here for the checks and for garbled() only; QSettings opens the path again by itself.
    const OwnFile file = OwnFile::open(path, O_RDONLY, MaxSettingsBytes);
    switch (file.found()) {
    case OwnFile::Found::Missing:
        return writable ? std::make_unique<QSettings>(path, QSettings::IniFormat) : nullptr;
    case OwnFile::Found::Refused:
        *refused = true;
        qCWarning(lcSettings).noquote() << path << "is" << file.problem()
                                        << "- left alone; the defaults hold and nothing is written to it";
        return nullptr;
    case OwnFile::Found::Opened:
        break;
    }
    QByteArray bytes;
    // Null for a file that opened but could not be read keeps flush() from writing over contents
    // nobody has seen.
    if (!file.readAll(&bytes)) {
        qCWarning(lcSettings).noquote() << path << "cannot be read; the defaults hold";
        return nullptr;
    }
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Neither finding turns the file down: the object is returned all the same, and value() uses
    // the keys QSettings got out of it.
    if (garbled(bytes))
        qCWarning(lcSettings).noquote() << path << "is garbled; what cannot be read of it takes the default";
    else if (settings->status() != QSettings::NoError)
        qCWarning(lcSettings).noquote() << path << "cannot be read; the defaults hold";
    return settings;
}

// Gives nothing both for a missing key and for text that is no number, but warns only about the
// latter.
std::optional<double> number(const QVariant &value, const QString &file, const char *key)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double n = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n)) {
        unreadable(file, key, value.toString());
        return std::nullopt;
    }
    return n;
}

// An out-of-range value is moved to the nearest limit and not dropped: a volume of 140 is reported
// and becomes 100.
double clamped(const QString &file, const char *key, double value, double low, double high)
{
    const double bounded = qBound(low, value, high);
    if (bounded != value)
        qCWarning(lcSettings).noquote() << file << "-" << key << "=" << value << "is out of range, taken as"
                                        << bounded;
    return bounded;
}

QString fileIn(const QString &folder)
{
    return folder + QStringLiteral("/musicplayer/musicplayer.conf");
}

} // namespace

PlayerSettings::PlayerSettings()
    : PlayerSettings(fileIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)), [] {
          // standardLocations() lists the writable folder first and the rest by falling priority.
          // The first is dropped so that the user's file is not read twice, and the order is kept
          // because value() takes the first hit.
          QStringList defaults = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
          if (!defaults.isEmpty())
              defaults.removeFirst(); // the user's own
          for (QString &folder : defaults)
              folder = fileIn(folder);
          return defaults;
      }())
{
}

PlayerSettings::PlayerSettings(const QString &file) : PlayerSettings(file, {}) {}

PlayerSettings::PlayerSettings(const QString &file, const QStringList &defaults) : m_file(file)
{
    m_write.setSingleShot(true);
    m_write.setInterval(WriteAfterMs);
    // No context object is needed: the timer is a member, so the connection ends before the object
    // it calls is gone.
    QObject::connect(&m_write, &QTimer::timeout, [this] { flush(); });
    bool refused = false;
    m_settings = checkedSettings(file, true, &refused);
    for (const QString &path : defaults)
        if (std::unique_ptr<QSettings> settings = checkedSettings(path, false, &refused))
            m_defaults.push_back(std::move(settings));
    read();
}

PlayerSettings::~PlayerSettings()
{
    // Saves a volume change whose timer has not run out yet.
    flush();
}

// The user's file wins whenever it has the key, even with a value that proves unreadable; the
// default files are not asked then. from is set only on a hit, and an invalid QVariant means that
// no file has the key.
QVariant PlayerSettings::value(const char *key, QString *from) const
{
    const QString name = QLatin1String(key);
    if (m_settings && m_settings->contains(name)) {
        *from = m_file;
        return m_settings->value(name);
    }
    for (const std::unique_ptr<QSettings> &settings : m_defaults)
        if (settings->contains(name)) {
            *from = settings->fileName();
            return settings->value(name);
        }
    return {};
}

// Sets the fields directly and not through the setters, so that loading writes nothing back. A key
// that is missing or unreadable leaves its field at the value it had.
void PlayerSettings::read()
{
    m_loudness.cacheFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/musicplayer");
    QString from;
    if (const QVariant mode = value(ModeKey, &from); mode.isValid()) {
        if (const std::optional<LoudnessMode> known = loudnessModeFromName(mode.toString()))
            m_loudness.mode = *known;
        else
            unreadable(from, ModeKey, mode.toString());
    }
    // number() takes from by reference, so it sees the file name value() stores there, whichever
    // argument is evaluated first. Passed by value it could be the name from an earlier key.
    if (const std::optional<double> preamp = number(value(PreampKey, &from), from, PreampKey))
        m_loudness.preampDb =
            clamped(from, PreampKey, *preamp, -LoudnessSettings::MaxPreampDb, LoudnessSettings::MaxPreampDb);
    readFlag(MeasureKey, &m_loudness.measureUntagged);
    // Bounded before rounding, as lround() has no defined result for something like 1e30; 55.5
    // becomes 56.
    if (const std::optional<double> volume = number(value(VolumeKey, &from), from, VolumeKey))
        m_volume = int(std::lround(clamped(from, VolumeKey, *volume, 0, 100)));
    if (const QVariant resume = value(ResumeKey, &from); resume.isValid()) {
        if (const std::optional<ResumeMode> known = resumeModeFromName(resume.toString()))
            m_resume = *known;
        else
            unreadable(from, ResumeKey, resume.toString());
    }
    if (const QVariant output = value(OutputKey, &from); output.isValid()) {
        // One line of text, as a sound server describes its outputs; a comma
        // written by hand makes it a list to QSettings.
        const bool text = output.typeId() == QMetaType::QString || output.typeId() == QMetaType::QStringList;
        // "Speakers, Left" without quotes arrives as a list of two and is joined to the same text
        // again.
        const QString description =
            output.typeId() == QMetaType::QStringList ? output.toStringList().join(QStringLiteral(", ")) : output.toString();
        // Tabs and line breaks are control characters too. This test and the one for length look
        // at the text before it is trimmed.
        const bool oneLine = std::none_of(description.cbegin(), description.cend(),
                                          [](QChar c) { return c.category() == QChar::Other_Control; });
        if (text && oneLine && description.size() <= MaxOutputLength)
            m_output = description.trimmed();
        else
            unreadable(from, OutputKey, description.left(MaxOutputLength));
    }
    readFlag(TrayIconKey, &m_trayIcon);
    readFlag(CloseToTrayKey, &m_closeToTray);
    readFlag(NotifyKey, &m_notify);
}

// Case and outer blanks do not matter: " TRUE" sets the flag, while "yes" is reported and leaves
// it alone.
void PlayerSettings::readFlag(const char *key, bool *flag) const
{
    QString from;
    const QVariant found = value(key, &from);
    if (!found.isValid())
        return;
    const QString text = found.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        *flag = true;
    else if (text == QLatin1String("false") || text == QLatin1String("0"))
        *flag = false;
    else
        unreadable(from, key, found.toString());
}

// Takes over mode, preamp and measuring, each written only if it changed; the cacheFolder passed
// in is ignored.
void PlayerSettings::setLoudness(const LoudnessSettings &settings)
{
    // Bounded before the comparison, so asking for more than the maximum when already there writes
    // nothing.
    const double preamp = qBound(-LoudnessSettings::MaxPreampDb, settings.preampDb, LoudnessSettings::MaxPreampDb);
    if (settings.mode != m_loudness.mode) {
        m_loudness.mode = settings.mode;
        write(ModeKey);
    }
    if (preamp != m_loudness.preampDb) {
        m_loudness.preampDb = preamp;
        write(PreampKey);
    }
    if (settings.measureUntagged != m_loudness.measureUntagged) {
        m_loudness.measureUntagged = settings.measureUntagged;
        write(MeasureKey);
    }
}

void PlayerSettings::setResume(ResumeMode mode)
{
    // exchange() stores the new mode and returns the old, so the field is already right when
    // write() leads to currentValue(). The setters below rely on the same order.
    if (std::exchange(m_resume, mode) != mode)
        write(ResumeKey);
}

void PlayerSettings::setTrayIcon(bool on)
{
    if (std::exchange(m_trayIcon, on) != on)
        write(TrayIconKey);
}

void PlayerSettings::setCloseToTray(bool on)
{
    if (std::exchange(m_closeToTray, on) != on)
        write(CloseToTrayKey);
}

void PlayerSettings::setNotify(bool on)
{
    if (std::exchange(m_notify, on) != on)
        write(NotifyKey);
}

void PlayerSettings::setOutput(const QString &description)
{
    // Cut before the comparison, so that the same overlong text given twice is written once.
    const QString text = description.trimmed().left(MaxOutputLength);
    if (std::exchange(m_output, text) != text)
        write(OutputKey);
}

// Writes at once, and since flush() takes the whole list, a volume still waiting for its timer
// goes out with this key.
void PlayerSettings::write(const char *key)
{
    const QString name = QLatin1String(key);
    if (!m_unwritten.contains(name))
        m_unwritten.append(name);
    flush();
}

// The values must be ones read() understands: modes go out by name, and QSettings stores a bool as
// the text true or false, which readFlag() accepts.
QVariant PlayerSettings::currentValue(const QString &key) const
{
    if (key == QLatin1String(ModeKey))
        return loudnessModeName(m_loudness.mode);
    if (key == QLatin1String(PreampKey))
        return m_loudness.preampDb;
    if (key == QLatin1String(MeasureKey))
        return m_loudness.measureUntagged;
    if (key == QLatin1String(VolumeKey))
        return m_volume;
    if (key == QLatin1String(ResumeKey))
        return resumeModeName(m_resume);
    if (key == QLatin1String(OutputKey))
        return m_output;
    if (key == QLatin1String(TrayIconKey))
        return m_trayIcon;
    if (key == QLatin1String(CloseToTrayKey))
        return m_closeToTray;
    if (key == QLatin1String(NotifyKey))
        return m_notify;
    return {};
}

void PlayerSettings::setVolume(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == m_volume)
        return;
    m_volume = percent;
    if (!m_unwritten.contains(QLatin1String(VolumeKey)))
        m_unwritten.append(QLatin1String(VolumeKey));
    // Starting a running timer begins its 500 ms anew: changes at 0, 200 and 400 ms give one write
    // at 900 ms.
    m_write.start();
}

void PlayerSettings::flush()
{
    m_write.stop();
    // The list is emptied before the test for a file, so without one the noted names are simply
    // dropped.
    const QStringList keys = std::exchange(m_unwritten, {});
    if (keys.isEmpty() || !m_settings)
        return;
    // QSettings writes through a link to its target: what is there now is looked at first.
    QString problem;
    if (!OwnFile::mayWrite(AT_FDCWD, QFile::encodeName(m_file), &problem)) {
        qCWarning(lcSettings).noquote() << m_file << "is" << problem << "now - left alone; the settings are not kept";
        // Done before any setValue() below, because QSettings writes unsaved changes when it is
        // destroyed. With the pointer null, later flushes return early for as long as this object
        // lives.
        m_settings.reset();
        return;
    }
    // QSettings writes the whole file to a temporary one, flushes it to disk
    // and renames it over the old (it is made atomic-only by default).
    for (const QString &key : keys)
        m_settings->setValue(key, currentValue(key));
    // Writes now instead of on a later turn of the event loop, so that status() tells of this
    // write. Only noted keys were set, so other entries in the file stay as they are.
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError)
        qCWarning(lcSettings).noquote() << m_settings->fileName() << "cannot be written";
}

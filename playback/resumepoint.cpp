// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/resumepoint.h"

#include "playlist/pathtable.h"

#include <QList>
#include <QSet>

#include <limits>

namespace {

// Writes a resume point as key=value lines under a fixed first line, and reads it back strictly.
// toText() ends each line with a break, which fromText() relies on to notice a text cut short. The
// keys may come in any order, but each must be there exactly once. Whatever does not fit gives no
// point and a reason, so a caller gets a complete point or none. The names of the resume modes are
// separate and read more leniently.
const QByteArray FirstLine = "musicplayer resume 1";

QByteArray stateName(Playback::State state)
{
    switch (state) {
    case Playback::State::Playing: return "playing";
    case Playback::State::Paused: return "paused";
    case Playback::State::Stopped: break;
    }
    // Outside the switch, so that a value beyond the three still gets a name that stateFromName()
    // accepts.
    return "stopped";
}

std::optional<Playback::State> stateFromName(const QByteArray &name)
{
    if (name == "playing")
        return Playback::State::Playing;
    if (name == "paused")
        return Playback::State::Paused;
    if (name == "stopped")
        return Playback::State::Stopped;
    return std::nullopt;
}

std::optional<qint64> wholeNumber(const QByteArray &text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // The conversion alone would let spaces around the number or a plus sign through: " 5" and
    // "+5" are refused here, "5" passes.
    if (!ok || n < low || n > high || text.trimmed() != text || text.startsWith('+'))
        return std::nullopt;
    return n;
}

std::optional<bool> flag(const QByteArray &text)
{
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

} // namespace

QString resumeModeName(ResumeMode mode)
{
    switch (mode) {
    case ResumeMode::Paused:
        return QStringLiteral("paused");
    case ResumeMode::Playing:
        return QStringLiteral("playing");
    case ResumeMode::Off:
        break;
    }
    return QStringLiteral("off");
}

std::optional<ResumeMode> resumeModeFromName(const QString &name)
{
    const QString text = name.trimmed().toLower();
    // Goes through the names resumeModeName() gives, so the two directions cannot drift apart. "
    // Paused " matches; an unknown name gives nothing rather than Off.
    for (const ResumeMode mode : {ResumeMode::Off, ResumeMode::Paused, ResumeMode::Playing})
        if (text == resumeModeName(mode))
            return mode;
    return std::nullopt;
}

QByteArray ResumePoint::toText() const
{
    QByteArray text = FirstLine + '\n';
    // Percent-encoded: any bytes of a name, line breaks included, stay on one line.
    text += "path=" + path.toPercentEncoding("/") + '\n';
    text += "row=" + QByteArray::number(row) + '\n';
    text += "position=" + QByteArray::number(positionMs) + '\n';
    text += "duration=" + QByteArray::number(durationMs) + '\n';
    text += "state=" + stateName(state) + '\n';
    text += "size=" + QByteArray::number(fileSize) + '\n';
    text += "mtime=" + QByteArray::number(fileMtimeNs) + '\n';
    text += "opened=" + QByteArray::number(openedAtMs) + '\n';
    text += "settled=" + QByteArray(settled ? "1" : "0") + '\n';
    text += "ended=" + QByteArray(ended ? "1" : "0") + '\n';
    return text;
}

std::optional<ResumePoint> ResumePoint::fromText(const QByteArray &text, QString *problem)
{
    // Writes through problem without a check, so the caller must pass a valid pointer. On success
    // the string is left as it was.
    auto fail = [problem](const QString &why) {
        *problem = why;
        return std::nullopt;
    };
    if (!text.endsWith('\n'))
        return fail(QStringLiteral("it is cut short"));
    QList<QByteArray> lines = text.split('\n');
    // The split leaves an empty piece after the last break, which would otherwise fail below as a
    // line with no key.
    lines.removeLast();
    if (lines.isEmpty() || lines.first() != FirstLine)
        return fail(QStringLiteral("its first line is not the player's"));
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    ResumePoint point;
    QSet<QByteArray> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype eq = line.indexOf('=');
        // Refuses an empty key as well as a missing sign. Only the first sign splits the line, so
        // a value may hold more of them.
        if (eq <= 0)
            return fail(QStringLiteral("line %1 is no key=value").arg(i + 1));
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (seen.contains(key))
            return fail(QStringLiteral("%1 is there twice").arg(QString::fromLatin1(key)));
        seen.insert(key);
        std::optional<qint64> n;
        std::optional<bool> b;
        if (key == "path") {
            point.path = QByteArray::fromPercentEncoding(value);
            // Checks the decoded bytes: "%0A" sits on one line in the text but decodes to a line
            // break. A path with one can thus be written but not read back.
            if (point.path.isEmpty() || point.path.contains('\n') || point.path.contains('\r'))
                return fail(QStringLiteral("its path cannot be an entry"));
        } else if (key == "row") {
            // A row outside the path table fails the whole text; it is not clamped.
            if (!(n = wholeNumber(value, -1, PathTable::Capacity - 1)))
                return fail(QStringLiteral("its row cannot be read"));
            point.row = int(*n);
        } else if (key == "position" || key == "duration" || key == "opened") {
            if (!(n = wholeNumber(value, 0, Max)))
                return fail(QStringLiteral("its %1 cannot be read").arg(QString::fromLatin1(key)));
            (key == "position" ? point.positionMs : key == "duration" ? point.durationMs : point.openedAtMs) = *n;
        } else if (key == "size") {
            if (!(n = wholeNumber(value, -1, Max)))
                return fail(QStringLiteral("its size cannot be read"));
            point.fileSize = *n;
        } else if (key == "mtime") {
            // Takes the full range, negative values included, so only malformed or overflowing
            // numbers fail.
            if (!(n = wholeNumber(value, std::numeric_limits<qint64>::min(), Max)))
                return fail(QStringLiteral("its mtime cannot be read"));
            point.fileMtimeNs = *n;
        } else if (key == "state") {
            const std::optional<Playback::State> state = stateFromName(value);
            if (!state)
                return fail(QStringLiteral("its state cannot be read"));
            point.state = *state;
        } else if (key == "settled" || key == "ended") {
            if (!(b = flag(value)))
                return fail(QStringLiteral("its %1 mark cannot be read").arg(QString::fromLatin1(key)));
            (key == "settled" ? point.settled : point.ended) = *b;
        } else {
            // A key added to toText() needs a branch above, or its own output is refused here; to
            // be required, it must join the list below too.
            return fail(QStringLiteral("it holds an unknown key"));
        }
    }
    // Without this a missing key would silently leave its field at the default. A text of the
    // first line alone passes the loop and fails here on "path".
    for (const char *key : {"path", "row", "position", "duration", "state", "size", "mtime", "opened", "settled",
                            "ended"})
        if (!seen.contains(key))
            return fail(QStringLiteral("%1 is missing").arg(QLatin1String(key)));
    return point;
}

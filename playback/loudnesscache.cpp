// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/loudnesscache.h"

#include "playback/ownfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Answers find() from a hash in memory and backs that hash with a text log on disk. insert()
// changes the hash first, then appends a line; load() reads the log once and merges it beneath
// what this run has measured. Either may go on to rewrite the log through compactLocked(). m_lock
// guards the hash and is held briefly, while m_fileLock covers a whole disk change, waits
// included. Where both are held, m_fileLock is taken first. Other processes are kept in step by a
// flock on a separate lock file.
Q_LOGGING_CATEGORY(lcLoudness, "musicplayer.loudness", QtWarningMsg)

namespace {

const QByteArray Header = "# musicplayer loudness 1: size, modified (ns), gain (dB), peak, path (percent-encoded)";

// Another player's rewrite is short; one that holds the lock longer is not waited for.
constexpr int LockTries = 200;
constexpr auto LockRetry = std::chrono::milliseconds(10);
// A small log is not worth a rewrite, however many of its lines are dead.
constexpr qint64 CompactAfterLines = 64;
// The entries read are handed to find() in parts, so it never waits long.
constexpr int MergeStep = 4096;

// Percent-encoding turns a tab or newline in a path into %09 or %0A, so a path can never split a
// field or a line. A gain of -3.456 is written as -3.46.
QByteArray line(const QByteArray &path, qint64 size, qint64 modifiedNs, const MeasuredGain &gain)
{
    return QByteArray::number(size) + '\t' + QByteArray::number(modifiedNs) + '\t'
        + QByteArray::number(gain.gainDb, 'f', 2) + '\t' + QByteArray::number(gain.peak, 'f', 6) + '\t'
        + path.toPercentEncoding("/") + '\n';
}

// The lock beside the log, held as operation says (LOCK_SH, LOCK_EX) while it lives.
struct LogLock
{
    OwnFile file;
    bool held = false;
};

LogLock lockLog(const OwnFile &folder, const QByteArray &name, int operation)
{
    // Not the log itself: a rewrite puts a new file under the log's name, and a lock on the old
    // one would not hold back those who open the new.
    LogLock lock{OwnFile::open(folder.fd(), name + ".lock", O_RDWR | O_CREAT, 4096)};
    if (!lock.file.isOpen())
        return lock;
    // 200 tries, 10 ms apart, give up after about two seconds; the caller must look at held.
    for (int i = 0; i < LockTries && !lock.held; ++i) {
        lock.held = ::flock(lock.file.fd(), operation | LOCK_NB) == 0;
        if (!lock.held)
            std::this_thread::sleep_for(LockRetry);
    }
    return lock;
}


} // namespace

FileKey fileKey(int fd, const QByteArray &path)
{
    struct stat st{};
    // The key then keeps its size of -1, so isValid() is false.
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {path};
    // One number in nanoseconds: 5 s and 7 ns give 5000000007.
    return {path, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

LoudnessCache::LoudnessCache(const QString &file) : m_file(file)
{
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        // Made absolute here, so a later change of working directory does not move the cache.
        m_folder = info.absolutePath();
        m_name = QFile::encodeName(info.fileName());
    }
}

std::optional<MeasuredGain> LoudnessCache::find(const FileKey &key) const
{
    std::lock_guard locked(m_lock);
    const auto it = m_entries.constFind(key.path);
    if (it == m_entries.cend())
        return std::nullopt;
    // The old entry stays in place until insert() replaces it.
    if (it->size != key.size || it->modifiedNs != key.modifiedNs) {
        // The first look at a path adds false and swaps in true, so the warning comes once per
        // path until insert() removes the mark.
        if (!std::exchange(m_changedTold[key.path], true))
            qCWarning(lcLoudness) << "measured before it changed, measured again:" << key.path;
        return std::nullopt;
    }
    return it->gain;
}

void LoudnessCache::tell(const QString &what) const
{
    // One flag for all problems: after the first is said, a different one stays silent too.
    if (!m_told.exchange(true))
        qCWarning(lcLoudness).noquote() << what << "- left alone; measures are kept for this run only";
}

bool LoudnessCache::insert(const FileKey &key, const MeasuredGain &gain)
{
    bool replaced = false;
    {
        std::lock_guard locked(m_lock);
        // Asked before the insert, which would make it true for every path; it decides below
        // whether the live count grows.
        replaced = m_entries.contains(key.path);
        m_entries.insert(key.path, {key.size, key.modifiedNs, gain});
        m_changedTold.remove(key.path);
    }
    if (m_file.isEmpty())
        return true;
    std::lock_guard changing(m_fileLock);
    const OwnFile folder = OwnFile::folder(m_folder, true);
    if (!folder.isOpen()) {
        tell(m_folder + QStringLiteral(" is ") + folder.problem());
        return false;
    }
    // Shared: other players append beside this one, and none rewrites the log meanwhile.
    LogLock lock = lockLog(folder, m_name, LOCK_SH);
    if (!lock.held) {
        tell(m_file + QStringLiteral(".lock ")
             + (lock.file.isOpen() ? QStringLiteral("is held too long") : QStringLiteral("is ") + lock.file.problem()));
        return false;
    }
    const OwnFile log = OwnFile::open(folder.fd(), m_name, O_WRONLY | O_APPEND | O_CREAT, -1);
    if (!log.isOpen()) {
        tell(m_file + QStringLiteral(" is ") + log.problem());
        return false;
    }
    // One write, so that lines of two players never mix.
    const QByteArray text = (log.size() == 0 ? Header + '\n' : QByteArray())
        + line(key.path, key.size, key.modifiedNs, gain);
    if (!OwnFile::writeAll(log.fd(), text)) {
        qCWarning(lcLoudness) << "cannot write" << m_file << ::strerror(errno);
        return false;
    }
    // A replaced path adds a dead line: 10 lines with 8 live become 11 with 8. A new path makes
    // them 11 and 9.
    ++m_fileLines;
    if (!replaced)
        ++m_fileLive;
    if (compactionDue()) {
        // The exclusive lock is taken anew: a shared one is never raised in place.
        lock.file = OwnFile();
        // The result is not needed: the measure is already in the log, so a rewrite that fails
        // does not make the insert fail.
        compactLocked(folder);
    }
    return true;
}

bool LoudnessCache::compactionDue() const
{
    // More dead lines than live ones: 100 lines with 49 live have 51 dead and are due, with 50
    // live they are not. At 64 lines or fewer it is never due.
    return m_fileLines > CompactAfterLines && m_fileLines - m_fileLive > m_fileLive;
}

void LoudnessCache::load()
{
    std::call_once(m_loadOnce, [this] {
        read();
        // Set even when the log could not be read: it says that loading is over, not that it found
        // something.
        m_loaded = true;
    });
}

// A missing log is an empty one; nullopt means a log that must be left alone, and callers then
// write nothing over it.
std::optional<LoudnessCache::Log> LoudnessCache::readLog(const OwnFile &folder) const
{
    const OwnFile file = OwnFile::open(folder.fd(), m_name, O_RDONLY, -1);
    if (file.found() == OwnFile::Found::Missing)
        return Log{};
    if (!file.isOpen()) {
        tell(m_file + QStringLiteral(" is ") + file.problem());
        return std::nullopt;
    }
    // The newest lines are last: past the bound, the oldest are not read.
    Log log;
    // A log of 10 MiB is read from 2 MiB on.
    const qint64 from = std::max<qint64>(0, file.size() - MaxReadBytes);
    log.cut = from > 0;
    QByteArray bytes(qsizetype(file.size() - from), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(file.fd(), bytes.data() + done, size_t(bytes.size() - done), off_t(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        // The end came sooner than the size said; only the bytes that arrived are used.
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(qsizetype(done));
    qsizetype at = 0;
    if (log.cut) {
        // The first line read is cut short.
        const qsizetype first = bytes.indexOf('\n');
        at = first < 0 ? bytes.size() : first + 1;
    }
    int bad = 0;
    qint64 order = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size(); // a last line being written: read as it is, left out if cut
        const QByteArrayView text = QByteArrayView(bytes).sliced(at, end - at).trimmed();
        at = end + 1;
        // Skipped before the count, so the header never counts as a dead line.
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        // Bad lines count here but add no entry, so they are dead lines and bring a rewrite
        // nearer.
        ++log.lines;
        const QList<QByteArray> fields =
            text.size() <= MaxLineBytes ? text.toByteArray().split('\t') : QList<QByteArray>();
        bool ok[4] = {};
        Entry e;
        if (fields.size() == 5) {
            e.size = fields[0].toLongLong(&ok[0]);
            e.modifiedNs = fields[1].toLongLong(&ok[1]);
            e.gain.gainDb = fields[2].toDouble(&ok[2]);
            e.gain.peak = fields[3].toDouble(&ok[3]);
        }
        const QByteArray path = fields.size() == 5 ? QByteArray::fromPercentEncoding(fields[4]) : QByteArray();
        // The finite checks are needed beside the ranges, as NaN passes both comparisons. The 51
        // dB bound matches the largest gain measureLoudness() gives.
        if (!(ok[0] && ok[1] && ok[2] && ok[3]) || path.isEmpty() || !std::isfinite(e.gain.gainDb)
            || std::abs(e.gain.gainDb) > 51 || !std::isfinite(e.gain.peak) || e.gain.peak < 0) {
            ++bad;
            continue;
        }
        e.order = ++order;
        // Replaces an earlier line for the same path, so the last one wins, with the higher order.
        log.entries.insert(path, e);
    }
    if (bad > 0)
        qCWarning(lcLoudness) << bad << "unreadable lines left out of" << m_file;
    return log;
}

void LoudnessCache::merge(QHash<QByteArray, Entry> &&read)
{
    {
        std::lock_guard locked(m_lock);
        if (m_entries.isEmpty()) {
            // With nothing measured yet the whole hash is swapped in at once, with no copying
            // under the lock.
            m_entries.swap(read);
            return;
        }
    }
    // What this run measured already is newer than what the file says.
    auto it = read.cbegin();
    while (it != read.cend()) {
        // Let go after each part, so that find() gets its turn: 10000 entries take three.
        std::lock_guard locked(m_lock);
        for (int i = 0; i < MergeStep && it != read.cend(); ++i, ++it)
            if (!m_entries.contains(it.key()))
                m_entries.insert(it.key(), it.value());
    }
}

void LoudnessCache::read()
{
    if (m_file.isEmpty())
        return;
    std::lock_guard changing(m_fileLock);
    const OwnFile folder = OwnFile::folder(m_folder, false);
    if (folder.found() == OwnFile::Found::Missing)
        return; // none yet
    if (!folder.isOpen()) {
        tell(m_folder + QStringLiteral(" is ") + folder.problem());
        return;
    }
    std::optional<Log> log = readLog(folder);
    if (!log)
        return;
    m_fileLines = log->lines;
    m_fileLive = log->entries.size();
    const bool cut = log->cut;
    if (cut)
        qCWarning(lcLoudness).noquote() << m_file << "is larger than" << MaxReadBytes
                                        << "bytes: only its newest measures are read, and it is written anew";
    // Merged before any rewrite, so the gains can be found while the rewrite waits for the lock.
    merge(std::move(log->entries));
    // A cut log is rewritten whatever its counts, since they cover only the part that was read.
    if (cut || compactionDue())
        compactLocked(folder);
}

bool LoudnessCache::compact()
{
    if (m_file.isEmpty())
        return true;
    std::lock_guard changing(m_fileLock);
    const OwnFile folder = OwnFile::folder(m_folder, false);
    return folder.isOpen() && compactLocked(folder);
}

// The caller holds m_fileLock and must have let go of its own shared flock, which would block the
// exclusive one asked for here.
bool LoudnessCache::compactLocked(const OwnFile &folder)
{
    const LogLock lock = lockLog(folder, m_name, LOCK_EX);
    if (!lock.held) {
        if (!lock.file.isOpen())
            tell(m_file + QStringLiteral(".lock is ") + lock.file.problem());
        return false;
    }
    // Read again under the lock: what another player appended since is kept.
    std::optional<Log> log = readLog(folder);
    if (!log)
        return false;
    std::vector<std::pair<QByteArray, Entry>> live;
    live.reserve(size_t(log->entries.size()));
    for (auto it = log->entries.cbegin(); it != log->entries.cend(); ++it)
        live.emplace_back(it.key(), it.value());
    // Newest first, so that the size bound below leaves out the oldest.
    std::sort(live.begin(), live.end(), [](const auto &a, const auto &b) { return a.second.order > b.second.order; });
    QList<QByteArray> lines;
    // The header and its newline count towards the bound.
    qint64 bytes = Header.size() + 1;
    for (const auto &[path, e] : live) {
        QByteArray text = line(path, e.size, e.modifiedNs, e.gain);
        if (bytes + text.size() > MaxKeptBytes)
            break;
        bytes += text.size();
        lines.append(std::move(text));
    }
    QByteArray text = Header + '\n';
    text.reserve(qsizetype(bytes));
    // Back to oldest first: the next reader takes later lines as newer.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        text += *it;
    QString problem;
    if (!OwnFile::replace(folder.fd(), m_name, text, &problem)) {
        tell(m_file + QStringLiteral(" cannot be written anew: ") + problem);
        return false;
    }
    qCDebug(lcLoudness) << m_file << "written anew:" << log->lines << "lines," << lines.size() << "kept";
    // Each path now has one line, so none is dead.
    m_fileLines = lines.size();
    m_fileLive = lines.size();
    // Brings in what other players appended, so this run need not measure it again.
    merge(std::move(log->entries));
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Which songs of a list are gone from the disk: a stat each, on a thread
// for each drive (mount point), so that a drive that does not answer never
// holds the window nor the other drives. An entry is missing only when the
// system says there is no such file; one it cannot tell of (no answer
// within AnswerBound, no access, a drive's error) is kept, and so is every
// entry of a drive after one of its entries that hangs.
class MissingFileCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int AnswerBoundMs = 3000;
    // Whether a path is gone; may block, on the check's own thread.
    using Probe = std::function<bool(const QByteArray &path)>;

    // probe: isMissing() when none is given.
    explicit MissingFileCheck(QObject *parent = nullptr, Probe probe = {});
    // How long the check waits for the next answers before it gives up on the rest.
    void setAnswerBound(int ms) { m_bound.setInterval(ms); }
    // The mount points to group paths by; none set: the system's, at each check.
    void setMountPoints(const QList<QByteArray> &points) { m_mountPoints = points; }

    // For each path, which of points (by index) holds it: the longest that
    // is a folder of it; -1 for none.
    static std::vector<int> driveOf(const std::vector<QByteArray> &paths, const QList<QByteArray> &points);
    // The system's mount points (/proc/self/mounts, which never blocks).
    static QList<QByteArray> systemMountPoints();
    ~MissingFileCheck() override;

    // Starts a check of paths; one underway is given up.
    void check(const std::vector<QByteArray> &paths);
    bool isChecking() const { return bool(m_state); }

    // Whether the system says path is not there.
    static bool isMissing(const QByteArray &path);

signals:
    void progress(int checked, int total);
    // missing[i] for paths[i]; those not answered in time are not missing.
    void checked(const std::vector<bool> &missing);

private:
    struct State;
    void onAnswer();
    void finish();

    Probe m_probe;
    QList<QByteArray> m_mountPoints;
    std::shared_ptr<State> m_state;
    QTimer m_bound;
};

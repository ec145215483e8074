// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when the desktop session ends the program: SIGTERM (turned into an
// event of the main thread through a pipe, as a signal handler may do no
// more than write to one), and a logout's request to save (which the
// session may still cancel). One per run.
class SessionEnd : public QObject
{
    Q_OBJECT
public:
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;

signals:
    // SIGTERM came: what is to be kept is kept now; the program then ends.
    void terminated();
    // The session is about to end: keep what is to be kept, and go on.
    void saveRequested();

private:
    void onSignalled();

    QSocketNotifier *m_notifier = nullptr;
};

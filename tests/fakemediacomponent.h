#pragma once

#include "playback/mediacomponent.h"

#include <QStringList>

// Records every call in order; the test fires the notifications itself.
class FakeMediaComponent : public MediaComponent
{
    Q_OBJECT
public:
    using MediaComponent::MediaComponent;

    void setFileName(const QByteArray &path) override
    {
        m_fileName = reportAs.isEmpty() ? path : reportAs;
        calls << QStringLiteral("setFileName(%1)").arg(QString::fromUtf8(path));
    }
    QByteArray fileName() const override
    {
        if (logReads)
            calls << QStringLiteral("fileName");
        return m_fileName;
    }
    void play() override { calls << QStringLiteral("play"); }
    void stop() override { calls << QStringLiteral("stop"); }
    float currentPosition() const override { return position; }

    // A song heard and played to its end.
    void finish()
    {
        emit playing();
        emit endOfStream(0);
    }
    // A song that ends with nothing heard of it.
    void finishUnheard() { emit endOfStream(0); }
    void startPlaying() { emit playing(); }
    void fail(const QString &message) { emit error(message); }

    mutable QStringList calls;
    // When set, reading the name back is a call of its own in calls.
    bool logReads = false;
    float position = 0.0f;
    // When set, the name the component reports back instead of the one given.
    QByteArray reportAs;

private:
    QByteArray m_fileName;
};

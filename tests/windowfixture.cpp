// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowfixture.h"

#include "playlist/playliststore.h"
#include "testsupport.h"

// Can be called again within a test: the folder stays until reset(), so files in it carry over.
// The old window goes before the player it refers to, and the songs file is written before the new
// ones are built.
void WindowFixture::make(const QByteArray &songsIni, bool create)
{
    m_window.reset();
    m_player.reset();
    if (create && !writeBytes(playlistPath(), songsIni))
        qFatal("cannot write %s", qPrintable(playlistPath()));
    // The player takes ownership below; media and random are only borrowed, valid as long as it
    // lives.
    media = new FakeMediaComponent;
    auto fakeRandom = std::make_unique<FakeRandom>();
    random = fakeRandom.get();
    m_player = std::make_unique<Player>(std::unique_ptr<MediaComponent>(media), folder(), std::move(fakeRandom));
    m_window = std::make_unique<MainWindow>(*m_player);
}

void WindowFixture::reset()
{
    m_window.reset();
    m_player.reset();
    m_dir.reset();
    media = nullptr;
    random = nullptr;
}

QString WindowFixture::folder() const
{
    if (!m_dir)
        m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->path();
}

QString WindowFixture::playlistPath() const
{
    return PlaylistStore(folder()).filePath();
}

QStringList WindowFixture::listLines() const
{
    return ::listLines(m_window->session()->playlist().rows());
}

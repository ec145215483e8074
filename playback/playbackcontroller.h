#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class MediaComponent;
class PathTable;
class PlaylistView;
class RandomSource;

// What plays: starting the chosen entry, the now-playing marquee, the play
// modes and what follows the end of a song. Says what changed in signals;
// the window shows it.
class PlaybackController : public QObject
{
    Q_OBJECT
public:
    // How a start was asked for; each runs the start steps in its own order.
    enum class Caller { DoubleClick, Enter, EndOfMedia, Intro };

    // A mode's check mark and its flag: Intro Play and Random Play clear each
    // other's mark but not each other's flag, and every toggle goes by the mark.
    struct Modes
    {
        bool repeat = false;
        bool intro = false;
        bool random = false;
        bool operator==(const Modes &) const = default;
    };

    PlaybackController(PlaylistView &view, const PathTable &songs, MediaComponent &media, RandomSource &random,
                       QObject *parent = nullptr);

    // Starts the entry selected in the list; nothing when none is.
    void startSong(Caller caller);
    // A song chosen in Open, already the playlist's last entry; empty for none.
    void playOpenedSong(const QByteArray &path);

    // A key pressed and let go in the list: Enter plays, Delete asks for a delete.
    void onListKeyReleased(int key);
    void stop();
    void toggleRepeat();
    void toggleIntroPlay();
    void toggleRandomPlay();
    void onMarqueeTick();
    void onIntroTick();
    void onEndOfMedia();
    void onMediaError();

    // The desktop's media keys: Next starts what the end of the song would
    // start under the play modes; Previous the entry before the selected one
    // (the last from the first). Both start as a double-click does.
    void next();
    void previous();
    // Play: resumes, plays what is named, or starts the selected entry (the
    // first when none is).
    void playOrResume();

    QByteArray currentFile() const { return m_currentFile; }
    QString nowPlayingText() const { return m_nowPlayingText; }
    QString caption() const { return m_caption; }
    Modes checkMarks() const { return m_marks; }
    Modes modes() const { return m_modes; }
    int lastIndex() const { return m_lastIndex; }
    int marqueePosition() const { return m_scrollPos; }
    int failuresInARow() const { return m_failures; }

signals:
    void captionChanged(const QString &caption);
    // A song was handed to the component and told to play.
    void songStarted(const QByteArray &path);
    void checkMarksChanged(const PlaybackController::Modes &marks);
    void deleteRequested();
    void message(const QString &text);

private:
    void showTitle();
    void setCaption(const QString &caption);
    void setMarks(const Modes &marks);
    void toggleExclusive(bool Modes::*mode, bool Modes::*other);

    PlaylistView &m_view;
    const PathTable &m_songs;
    MediaComponent &m_media;
    RandomSource &m_random;
    QByteArray m_currentFile;  // the song last started
    QString m_nowPlayingText;  // "Playing Song Title:" and the title, for the marquee
    QString m_caption;         // what the now-playing label shows
    int m_scrollPos = 0;       // one less than the characters the marquee shows
    int m_lastIndex = 0;
    Modes m_marks;
    Modes m_modes;
    int m_failures = 0;
    bool m_heard = false; // the song last started has played for a real stretch
};

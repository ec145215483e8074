<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutWindow</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>This is the music player that can be used to run mp3 or wav files. This is an demonstration software and if any problem  occurs it does not  matter and we are not resposponsible for any thing .</source>
        <translation>Dieser Musikplayer spielt MP3- und WAV-Dateien ab. Er ist eine Demo-Software: Treten Probleme auf, ist das ohne Belang, und wir übernehmen für nichts Verantwortung.</translation>
    </message>
    <message>
        <source>Warning: Music Player is made by Tidewater Audio and comes as it is, without any warranty. You may use and share it for personal, non-commercial purposes only.</source>
        <translation>Warnung: Musikplayer stammt von Tidewater Audio und kommt, wie er ist, ohne jede Gewährleistung. Nutzen und weitergeben nur privat und nicht kommerziell.</translation>
    </message>
    <message>
        <source>Music Player 1.5 by Tidewater Audio</source>
        <translation>Musikplayer 1.5 von Tidewater Audio</translation>
    </message>
    <message>
        <source>Version 1.5 Reg.</source>
        <translation>Version 1.5 reg.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>&amp;Systeminfo...</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Mitwirkende</translation>
    </message>
</context>
<context>
    <name>AddLocationCommand</name>
    <message>
        <source>Add &amp;Location…</source>
        <translation>&amp;Adresse hinzufügen…</translation>
    </message>
</context>
<context>
    <name>AppTitle</name>
    <message>
        <source>Music Player</source>
        <translation>Musikplayer</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>A music player with one playlist, kept in songs.ini.</source>
        <translation>Ein Musikplayer mit einer Wiedergabeliste, gespeichert in songs.ini.</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt Hilfe zu den Kommandozeilenoptionen an.</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Zeigt Hilfe einschließlich der Qt-spezifischen Optionen an.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zeigt Versionsinformationen an.</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2
»%1 --help« zeigt die Hilfe.
</translation>
    </message>
    <message>
        <source>Songs and stations (http, https, icy) to add and play (the first), and folders whose songs to add.</source>
        <translation>Lieder und Sender (http, https, icy), die hinzugefügt werden (das erste wird gespielt), und Ordner, deren Lieder hinzugefügt werden.</translation>
    </message>
    <message>
        <source>[file, folder or URL...]</source>
        <translation>[Datei, Ordner oder URL...]</translation>
    </message>
</context>
<context>
    <name>Credits</name>
    <message>
        <source>...[ Software Eng ]</source>
        <translation>...[ Softwareentw. ]</translation>
    </message>
    <message>
        <source>Developed By</source>
        <translation>Entwickelt von</translation>
    </message>
</context>
<context>
    <name>DesktopIntegration</name>
    <message>
        <source>%1 is gone: playing on the desktop&apos;s default</source>
        <translation>%1 ist nicht mehr da: Wiedergabe über die Standardausgabe des Desktops</translation>
    </message>
</context>
<context>
    <name>FolderList</name>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
</context>
<context>
    <name>FolderScan</name>
    <message>
        <source>The folder %1 cannot be read: %2</source>
        <translation>Der Ordner %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>FolderWindow</name>
    <message>
        <source>Select folder to add all songs in that folder</source>
        <translation>Ordner wählen, um alle seine Lieder hinzuzufügen</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Select Drive</source>
        <translation>Laufwerk wählen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Folder path</source>
        <translation>Ordnerpfad</translation>
    </message>
    <message>
        <source>The drive %1 cannot be read.</source>
        <translation>Das Laufwerk %1 kann nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>ForeignList</name>
    <message>
        <source>The playlist %1 cannot be read.</source>
        <translation>Die Wiedergabeliste %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The playlist %1 lists no songs.</source>
        <translation>Die Wiedergabeliste %1 enthält keine Lieder.</translation>
    </message>
</context>
<context>
    <name>GstEngine</name>
    <message>
        <source>The audio system (GStreamer playbin) is not available.</source>
        <translation>Das Audiosystem (GStreamer playbin) ist nicht verfügbar.</translation>
    </message>
</context>
<context>
    <name>JumpToSongWindow</name>
    <message>
        <source>Jump to Song</source>
        <translation>Zu Lied springen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Words of the song</source>
        <translation>Wörter des Liedes</translation>
    </message>
    <message>
        <source>Matching songs</source>
        <translation>Passende Lieder</translation>
    </message>
    <message>
        <source>No song matches.</source>
        <translation>Kein Lied passt.</translation>
    </message>
</context>
<context>
    <name>ListPlayer</name>
    <message>
        <source>Cannot play %1: %2</source>
        <translation>%1 kann nicht gespielt werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n songs in a row of %1 could not be played.</source>
        <translation>
            <numerusform>%n Lied von %1 konnte nicht gespielt werden.</numerusform>
            <numerusform>%n Lieder von %1 in Folge konnten nicht gespielt werden.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LocationWindow</name>
    <message>
        <source>Add Location</source>
        <translation>Adresse hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Address of the station (http, https, icy):</source>
        <translation>&amp;Adresse des Senders (http, https, icy):</translation>
    </message>
    <message>
        <source>Station address</source>
        <translation>Senderadresse</translation>
    </message>
</context>
<context>
    <name>M3u</name>
    <message>
        <source>The playlist %1 lists itself.</source>
        <translation>Die Wiedergabeliste %1 enthält sich selbst.</translation>
    </message>
    <message>
        <source>The playlist %1 forms a loop with %2.</source>
        <translation>Die Wiedergabeliste %1 bildet mit %2 eine Schleife.</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read.</source>
        <translation>Die Wiedergabeliste %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The playlist %1 lists no songs.</source>
        <translation>Die Wiedergabeliste %1 enthält keine Lieder.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Show Playlist</source>
        <translation>Liste zeigen</translation>
    </message>
    <message>
        <source>Close Playlist</source>
        <translation>Liste schließen</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message>
        <source>Now playing</source>
        <translation>Es läuft</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <source>&amp;Repeat</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Intro Play</source>
        <translation>&amp;Anspielen</translation>
    </message>
    <message>
        <source>&amp;Random Play</source>
        <translation>&amp;Zufallswiedergabe</translation>
    </message>
    <message>
        <source>About&amp;Us</source>
        <translation>Über &amp;uns</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About Player</source>
        <translation>Über den Player</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>Die Wiedergabeliste %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen…</translation>
    </message>
</context>
<context>
    <name>Marquee</name>
    <message>
        <source>Playing Song Title:</source>
        <translation>Titel wird gespielt:</translation>
    </message>
</context>
<context>
    <name>MediaPanel</name>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Media player</source>
        <translation>Medienwiedergabe</translation>
    </message>
    <message>
        <source>Space plays or pauses, Left and Right seek, Up and Down set the volume</source>
        <translation>Leertaste spielt oder pausiert, Links und Rechts spulen, Auf und Ab regeln die Lautstärke</translation>
    </message>
    <message>
        <source>in percent</source>
        <translation>in Prozent</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Gestoppt</translation>
    </message>
    <message>
        <source>No sound output: playing silently</source>
        <translation>Keine Tonausgabe: Wiedergabe ohne Ton</translation>
    </message>
    <message>
        <source>%1 (%2 of %3 in %4)</source>
        <translation>%1 (%2 von %3 in %4)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>No sound</source>
        <translation>Kein Ton</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Verbindung wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>Buffering %1 %</source>
        <translation>Puffern %1 %</translation>
    </message>
</context>
<context>
    <name>OpenDialog</name>
    <message>
        <source>All Supported Types</source>
        <translation>Alle unterstützten Typen</translation>
    </message>
    <message>
        <source>Wave Files</source>
        <translation>Wave-Dateien</translation>
    </message>
    <message>
        <source>SND Files</source>
        <translation>SND-Dateien</translation>
    </message>
    <message>
        <source>MPEG Audio</source>
        <translation>MPEG-Audio</translation>
    </message>
</context>
<context>
    <name>PlaybackController</name>
    <message>
        <source>The song could not be played, so playback has stopped.</source>
        <translation>Das Lied konnte nicht gespielt werden, daher wurde die Wiedergabe beendet.</translation>
    </message>
    <message numerus="yes">
        <source>%n songs in a row could not be played, so playback has stopped.</source>
        <translation>
            <numerusform>%n Lied konnte nicht gespielt werden, daher wurde die Wiedergabe beendet.</numerusform>
            <numerusform>%n Lieder in Folge konnten nicht gespielt werden, daher wurde die Wiedergabe beendet.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlaylistActions</name>
    <message>
        <source>Move Up</source>
        <translation>Nach oben verschieben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten verschieben</translation>
    </message>
    <message>
        <source>Move to Top</source>
        <translation>An den Anfang verschieben</translation>
    </message>
    <message>
        <source>Move to End</source>
        <translation>Ans Ende verschieben</translation>
    </message>
    <message>
        <source>Playlist menu</source>
        <translation>Menü der Wiedergabeliste</translation>
    </message>
    <message>
        <source>Files %1%</source>
        <translation>Dateien %1 %</translation>
    </message>
</context>
<context>
    <name>PlaylistArranger</name>
    <message>
        <source>another program changed the playlist since it was read. It is shown as it is now; nothing was changed.</source>
        <translation>ein anderes Programm hat die Wiedergabeliste geändert, seit sie gelesen wurde. Sie wird nun so gezeigt, wie sie ist; nichts wurde geändert.</translation>
    </message>
</context>
<context>
    <name>PlaylistContextMenu</name>
    <message>
        <source>Playlist menu</source>
        <translation>Menü der Wiedergabeliste</translation>
    </message>
    <message>
        <source>Jump to Song…</source>
        <translation>Zu Lied springen…</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Track Number</source>
        <translation>Titelnummer</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Reverse Order</source>
        <translation>Reihenfolge umkehren</translation>
    </message>
    <message>
        <source>Shuffle List</source>
        <translation>Liste mischen</translation>
    </message>
    <message>
        <source>Remove Duplicates</source>
        <translation>Doppelte entfernen</translation>
    </message>
    <message>
        <source>Remove Missing Files</source>
        <translation>Fehlende Dateien entfernen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
</context>
<context>
    <name>PlaylistEditor</name>
    <message>
        <source>The song was not added to the playlist. %1</source>
        <translation>Das Lied wurde nicht zur Wiedergabeliste hinzugefügt. %1</translation>
    </message>
    <message>
        <source>The entry was not deleted. %1</source>
        <translation>Der Eintrag wurde nicht gelöscht. %1</translation>
    </message>
    <message>
        <source>The playlist was not cleared. %1</source>
        <translation>Die Wiedergabeliste wurde nicht geleert. %1</translation>
    </message>
    <message>
        <source>%1: the name is too long for a file, so it was not added.</source>
        <translation>%1: Der Name ist für eine Datei zu lang, daher wurde sie nicht hinzugefügt.</translation>
    </message>
    <message>
        <source>%1 was not found, so it was not added.</source>
        <translation>%1 wurde nicht gefunden und daher nicht hinzugefügt.</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n song file(s) were not added: their names hold a line break.</source>
        <translation>
            <numerusform>%1: %n Liederdatei wurde nicht hinzugefügt: Ihr Name enthält einen Zeilenumbruch.</numerusform>
            <numerusform>%1: %n Liederdateien wurden nicht hinzugefügt: Ihre Namen enthalten einen Zeilenumbruch.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is not a song file, so it was not added.</source>
        <translation>%1 ist keine Liederdatei und wurde daher nicht hinzugefügt.</translation>
    </message>
    <message numerus="yes">
        <source>(and %n more that could not be added)</source>
        <translation>
            <numerusform>(und %n weitere, die nicht hinzugefügt werden konnte)</numerusform>
            <numerusform>(und %n weitere, die nicht hinzugefügt werden konnten)</numerusform>
        </translation>
    </message>
    <message>
        <source>1 song file in the folder was not added: its name holds a line break, which the playlist cannot keep.</source>
        <translation>1 Liederdatei im Ordner wurde nicht hinzugefügt: Ihr Name enthält einen Zeilenumbruch, den die Wiedergabeliste nicht speichern kann.</translation>
    </message>
    <message numerus="yes">
        <source>%n song files in the folder were not added: their names hold a line break, which the playlist cannot keep.</source>
        <translation>
            <numerusform>%n Liederdatei im Ordner wurde nicht hinzugefügt: Ihr Name enthält einen Zeilenumbruch, den die Wiedergabeliste nicht speichern kann.</numerusform>
            <numerusform>%n Liederdateien im Ordner wurden nicht hinzugefügt: Ihre Namen enthalten einen Zeilenumbruch, den die Wiedergabeliste nicht speichern kann.</numerusform>
        </translation>
    </message>
    <message>
        <source>The station was not added to the playlist. %1</source>
        <translation>Der Sender wurde nicht zur Wiedergabeliste hinzugefügt. %1</translation>
    </message>
    <message>
        <source>%1 in %2 is neither a song file nor a station, so it was not added.</source>
        <translation>%1 in %2 ist weder eine Liederdatei noch ein Sender und wurde daher nicht hinzugefügt.</translation>
    </message>
    <message>
        <source>%1 lists more than the playlist can hold; the rest was not added.</source>
        <translation>%1 enthält mehr, als die Wiedergabeliste fassen kann; der Rest wurde nicht hinzugefügt.</translation>
    </message>
</context>
<context>
    <name>PlaylistHistory</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Ablegen</translation>
    </message>
    <message>
        <source>Add Songs</source>
        <translation>Lieder hinzufügen</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Sort by Title</source>
        <translation>Nach Titel sortieren</translation>
    </message>
    <message>
        <source>Sort by Artist</source>
        <translation>Nach Interpret sortieren</translation>
    </message>
    <message>
        <source>Sort by Album</source>
        <translation>Nach Album sortieren</translation>
    </message>
    <message>
        <source>Sort by Track Number</source>
        <translation>Nach Titelnummer sortieren</translation>
    </message>
    <message>
        <source>Sort by File Name</source>
        <translation>Nach Dateiname sortieren</translation>
    </message>
    <message>
        <source>Sort by Path</source>
        <translation>Nach Pfad sortieren</translation>
    </message>
    <message>
        <source>Reverse Order</source>
        <translation>Reihenfolge umkehren</translation>
    </message>
    <message>
        <source>Shuffle List</source>
        <translation>Liste mischen</translation>
    </message>
    <message>
        <source>Remove Duplicates</source>
        <translation>Doppelte entfernen</translation>
    </message>
    <message>
        <source>Remove Missing Files</source>
        <translation>Fehlende Dateien entfernen</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>%1 rückgängig machen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>%1 wiederholen</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>another program changed the playlist since, so &quot;%1&quot; would undo its change too. Nothing was changed.</source>
        <translation>ein anderes Programm hat die Wiedergabeliste seither geändert, „%1“ würde also auch dessen Änderung rückgängig machen. Nichts wurde geändert.</translation>
    </message>
</context>
<context>
    <name>PlaylistSorter</name>
    <message>
        <source>Tags %1%</source>
        <translation>Tags %1 %</translation>
    </message>
</context>
<context>
    <name>PlaylistStore</name>
    <message>
        <source>is not a plain file.</source>
        <translation>keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>another program is changing this playlist.</source>
        <translation>Ein anderes Programm ändert gerade diese Wiedergabeliste.</translation>
    </message>
    <message>
        <source>is too large to be a playlist.</source>
        <translation>zu groß für eine Wiedergabeliste.</translation>
    </message>
    <message>
        <source>line %1 is longer than any file name.</source>
        <translation>Zeile %1 ist länger als jeder Dateiname.</translation>
    </message>
    <message>
        <source>cannot be replaced: %1</source>
        <translation>kann nicht ersetzt werden: %1</translation>
    </message>
    <message>
        <source>The file name holds a line break and cannot be kept in the playlist.</source>
        <translation>Der Dateiname enthält einen Zeilenumbruch und kann nicht in der Wiedergabeliste gespeichert werden.</translation>
    </message>
    <message>
        <source>the playlist file is gone.</source>
        <translation>Die Datei der Wiedergabeliste ist nicht mehr da.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message numerus="yes">
        <source>

(and %n more)</source>
        <translation>
            <numerusform>

(und %n weitere)</numerusform>
            <numerusform>

(und %n weitere)</numerusform>
        </translation>
    </message>
    <message>
        <source>There is no folder this user can write the playlist to.</source>
        <translation>Es gibt keinen Ordner, in den dieser Benutzer die Wiedergabeliste schreiben kann.</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>The desktop&apos;s default</source>
        <translation>Standard des Desktops</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Lautheit</translation>
    </message>
    <message>
        <source>Album in order, track at random</source>
        <translation>Album in Reihenfolge, Titel bei Zufall</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>&amp;Mode:</source>
        <translation>&amp;Modus:</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>&amp;Preamp:</source>
        <translation>&amp;Vorverstärkung:</translation>
    </message>
    <message>
        <source>Measure songs &amp;without gain tags</source>
        <translation>Songs &amp;ohne Gain-Tags messen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>&amp;Resume at start:</source>
        <translation>&amp;Fortsetzen beim Start:</translation>
    </message>
    <message>
        <source>Sound &amp;output:</source>
        <translation>&amp;Tonausgabe:</translation>
    </message>
    <message>
        <source>Show an icon in the &amp;tray</source>
        <translation>Symbol im &amp;Infobereich zeigen</translation>
    </message>
    <message>
        <source>&amp;Hide in the tray when the window is closed</source>
        <translation>Beim Schließen des Fensters im Infobereich &amp;ausblenden</translation>
    </message>
    <message>
        <source>&amp;Notify when a song starts</source>
        <translation>&amp;Benachrichtigen, wenn ein Song beginnt</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>%1 (not there now)</source>
        <translation>%1 (derzeit nicht da)</translation>
    </message>
</context>
<context>
    <name>SongFile</name>
    <message>
        <source>The file cannot be played.</source>
        <translation>Die Datei kann nicht gespielt werden.</translation>
    </message>
    <message>
        <source>This is not an audio file.</source>
        <translation>Dies ist keine Audiodatei.</translation>
    </message>
    <message>
        <source>The file was not found.</source>
        <translation>Die Datei wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>No General MIDI sound bank is installed (for example the package timgm6mb-soundfont).</source>
        <translation>Es ist keine General-MIDI-Klangbank installiert (zum Beispiel das Paket timgm6mb-soundfont).</translation>
    </message>
    <message>
        <source>No sound output is available.</source>
        <translation>Es ist keine Tonausgabe verfügbar.</translation>
    </message>
    <message>
        <source>No decoder for this audio format is installed.</source>
        <translation>Für dieses Audioformat ist kein Decoder installiert.</translation>
    </message>
    <message>
        <source>The file is damaged or not an audio file.</source>
        <translation>Die Datei ist beschädigt oder keine Audiodatei.</translation>
    </message>
</context>
<context>
    <name>StreamUrl</name>
    <message>
        <source>Type or paste the address of a station, such as http://radio.example:8000/live.</source>
        <translation>Geben Sie die Adresse eines Senders ein oder fügen Sie sie ein, etwa http://radio.example:8000/live.</translation>
    </message>
    <message>
        <source>The address is too long to be a station&apos;s.</source>
        <translation>Die Adresse ist zu lang für einen Sender.</translation>
    </message>
    <message>
        <source>%1 cannot be added: only http, https, icy and icyx addresses can be.</source>
        <translation>%1 kann nicht hinzugefügt werden: Nur http-, https-, icy- und icyx-Adressen sind möglich.</translation>
    </message>
    <message>
        <source>%1 cannot be added: an address holds no blank or control character.</source>
        <translation>%1 kann nicht hinzugefügt werden: Eine Adresse enthält weder Leer- noch Steuerzeichen.</translation>
    </message>
    <message>
        <source>%1 is not a valid address.</source>
        <translation>%1 ist keine gültige Adresse.</translation>
    </message>
    <message>
        <source>%1 names no station: it has no host.</source>
        <translation>%1 nennt keinen Sender: Es fehlt der Host.</translation>
    </message>
    <message>
        <source>%1 is a playlist on the network, which is not fetched: save it and add the file.</source>
        <translation>%1 ist eine Wiedergabeliste im Netz, die nicht abgerufen wird: Speichern Sie sie und fügen Sie die Datei hinzu.</translation>
    </message>
</context>
<context>
    <name>SystemInfoLauncher</name>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Die Systeminformation ist zurzeit nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Abspielen</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Nächster</translation>
    </message>
    <message>
        <source>&amp;Hide the window</source>
        <translation>Fenster &amp;verbergen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>%1 – %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>S&amp;how the window</source>
        <translation>Fenster &amp;zeigen</translation>
    </message>
</context>
<context>
    <name>ResumeStarter</name>
    <message>
        <source>%1 is gone, so nothing is resumed.</source>
        <translation>%1 ist nicht mehr da, daher wird nichts fortgesetzt.</translation>
    </message>
    <message>
        <source>Not played: the last run ended as %1 began.</source>
        <translation>Nicht gespielt: Der letzte Lauf endete, als %1 begann.</translation>
    </message>
</context>
<context>
    <name>StreamFailure</name>
    <message>
        <source>the station does not answer</source>
        <translation>der Sender antwortet nicht</translation>
    </message>
    <message>
        <source>no server of that name is known</source>
        <translation>kein Server dieses Namens ist bekannt</translation>
    </message>
    <message>
        <source>the station refuses the connection</source>
        <translation>der Sender lehnt die Verbindung ab</translation>
    </message>
    <message>
        <source>the station is not there (HTTP %1)</source>
        <translation>den Sender gibt es dort nicht (HTTP %1)</translation>
    </message>
    <message>
        <source>the station refuses access (HTTP %1)</source>
        <translation>der Sender verweigert den Zugang (HTTP %1)</translation>
    </message>
    <message>
        <source>the station answers with an error (HTTP %1)</source>
        <translation>der Sender antwortet mit einem Fehler (HTTP %1)</translation>
    </message>
    <message>
        <source>the station redirects more than %1 times</source>
        <translation>der Sender leitet mehr als %1-mal weiter</translation>
    </message>
    <message>
        <source>the station redirects to an address that is not http or https</source>
        <translation>der Sender leitet an eine Adresse weiter, die nicht http oder https ist</translation>
    </message>
    <message>
        <source>the station&apos;s certificate is not valid</source>
        <translation>das Zertifikat des Senders ist nicht gültig</translation>
    </message>
    <message>
        <source>the station sends nothing the player can play</source>
        <translation>der Sender schickt nichts, was der Player abspielen kann</translation>
    </message>
    <message>
        <source>the station did not come back</source>
        <translation>der Sender ist nicht zurückgekommen</translation>
    </message>
    <message>
        <source>the secure connection to the station fails (its certificate may not be valid)</source>
        <translation>die sichere Verbindung zum Sender scheitert (sein Zertifikat ist womöglich ungültig)</translation>
    </message>
    <message>
        <source>the station&apos;s answer cannot be read</source>
        <translation>die Antwort des Senders ist nicht lesbar</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AboutWindow</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>This is the music player that can be used to run mp3 or wav files. This is an demonstration software and if any problem  occurs it does not  matter and we are not resposponsible for any thing .</source>
        <translation>Ce lecteur de musique lit les fichiers mp3 et wav. C&apos;est un logiciel de démonstration : si un problème survient, cela n&apos;a pas d&apos;importance et nous ne sommes responsables de rien.</translation>
    </message>
    <message>
        <source>Warning: Music Player is made by Tidewater Audio and comes as it is, without any warranty. You may use and share it for personal, non-commercial purposes only.</source>
        <translation>Avertissement : Lecteur de musique, de Tidewater Audio, est fourni tel quel, sans aucune garantie. Usage et partage à titre personnel et non commercial seulement.</translation>
    </message>
    <message>
        <source>Music Player 1.5 by Tidewater Audio</source>
        <translation>Lecteur de musique 1.5, Tidewater Audio</translation>
    </message>
    <message>
        <source>Version 1.5 Reg.</source>
        <translation>Version 1.5 enr.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>Infos &amp;système...</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Générique</translation>
    </message>
</context>
<context>
    <name>AddLocationCommand</name>
    <message>
        <source>Add &amp;Location…</source>
        <translation>Ajouter une &amp;adresse…</translation>
    </message>
</context>
<context>
    <name>AppTitle</name>
    <message>
        <source>Music Player</source>
        <translation>Lecteur de musique</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>A music player with one playlist, kept in songs.ini.</source>
        <translation>Un lecteur de musique avec une liste de lecture, conservée dans songs.ini.</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Affiche l&apos;aide sur les options de la ligne de commande.</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Affiche l&apos;aide, y compris les options propres à Qt.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Affiche la version.</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos;.
</source>
        <translation>%1 : %2
Essayez « %1 --help ».
</translation>
    </message>
    <message>
        <source>Songs and stations (http, https, icy) to add and play (the first), and folders whose songs to add.</source>
        <translation>Morceaux et stations (http, https, icy) à ajouter (le premier est lu) et dossiers dont ajouter les morceaux.</translation>
    </message>
    <message>
        <source>[file, folder or URL...]</source>
        <translation>[fichier, dossier ou URL...]</translation>
    </message>
</context>
<context>
    <name>Credits</name>
    <message>
        <source>...[ Software Eng ]</source>
        <translation>...[ Ing. logiciel ]</translation>
    </message>
    <message>
        <source>Developed By</source>
        <translation>Développé par</translation>
    </message>
</context>
<context>
    <name>DesktopIntegration</name>
    <message>
        <source>%1 is gone: playing on the desktop&apos;s default</source>
        <translation>%1 a disparu : lecture sur la sortie par défaut du bureau</translation>
    </message>
</context>
<context>
    <name>FolderList</name>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
</context>
<context>
    <name>FolderScan</name>
    <message>
        <source>The folder %1 cannot be read: %2</source>
        <translation>Le dossier %1 ne peut pas être lu : %2</translation>
    </message>
</context>
<context>
    <name>FolderWindow</name>
    <message>
        <source>Select folder to add all songs in that folder</source>
        <translation>Choisissez un dossier pour en ajouter tous les morceaux</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Choisir le dossier</translation>
    </message>
    <message>
        <source>Select Drive</source>
        <translation>Choisir le lecteur</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>Folder path</source>
        <translation>Chemin du dossier</translation>
    </message>
    <message>
        <source>The drive %1 cannot be read.</source>
        <translation>Le lecteur %1 ne peut pas être lu.</translation>
    </message>
</context>
<context>
    <name>ForeignList</name>
    <message>
        <source>The playlist %1 cannot be read.</source>
        <translation>La liste de lecture %1 ne peut pas être lue.</translation>
    </message>
    <message>
        <source>The playlist %1 lists no songs.</source>
        <translation>La liste de lecture %1 ne contient aucun morceau.</translation>
    </message>
</context>
<context>
    <name>GstEngine</name>
    <message>
        <source>The audio system (GStreamer playbin) is not available.</source>
        <translation>Le système audio (GStreamer playbin) n&apos;est pas disponible.</translation>
    </message>
</context>
<context>
    <name>JumpToSongWindow</name>
    <message>
        <source>Jump to Song</source>
        <translation>Aller au morceau</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Recherche</translation>
    </message>
    <message>
        <source>Words of the song</source>
        <translation>Mots du morceau</translation>
    </message>
    <message>
        <source>Matching songs</source>
        <translation>Morceaux trouvés</translation>
    </message>
    <message>
        <source>No song matches.</source>
        <translation>Aucun morceau ne correspond.</translation>
    </message>
</context>
<context>
    <name>ListPlayer</name>
    <message>
        <source>Cannot play %1: %2</source>
        <translation>Impossible de lire %1 : %2</translation>
    </message>
    <message numerus="yes">
        <source>%n songs in a row of %1 could not be played.</source>
        <translation>
            <numerusform>%n morceau de %1 n&apos;a pas pu être lu.</numerusform>
            <numerusform>%n morceaux de suite de %1 n&apos;ont pas pu être lus.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LocationWindow</name>
    <message>
        <source>Add Location</source>
        <translation>Ajouter une adresse</translation>
    </message>
    <message>
        <source>&amp;Address of the station (http, https, icy):</source>
        <translation>&amp;Adresse de la station (http, https, icy) :</translation>
    </message>
    <message>
        <source>Station address</source>
        <translation>Adresse de la station</translation>
    </message>
</context>
<context>
    <name>M3u</name>
    <message>
        <source>The playlist %1 lists itself.</source>
        <translation>La liste de lecture %1 se contient elle-même.</translation>
    </message>
    <message>
        <source>The playlist %1 forms a loop with %2.</source>
        <translation>La liste de lecture %1 forme une boucle avec %2.</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read.</source>
        <translation>La liste de lecture %1 ne peut pas être lue.</translation>
    </message>
    <message>
        <source>The playlist %1 lists no songs.</source>
        <translation>La liste de lecture %1 ne contient aucun morceau.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Show Playlist</source>
        <translation>Voir la liste</translation>
    </message>
    <message>
        <source>Close Playlist</source>
        <translation>Fermer la liste</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ins.</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Liste de lecture</translation>
    </message>
    <message>
        <source>Now playing</source>
        <translation>En cours de lecture</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêter</translation>
    </message>
    <message>
        <source>&amp;Repeat</source>
        <translation>&amp;Répéter</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Intro Play</source>
        <translation>&amp;Extraits</translation>
    </message>
    <message>
        <source>&amp;Random Play</source>
        <translation>Lecture &amp;aléatoire</translation>
    </message>
    <message>
        <source>About&amp;Us</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>About Player</source>
        <translation>À propos du lecteur</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>La liste de lecture %1 ne peut pas être lue : %2</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Paramètres…</translation>
    </message>
</context>
<context>
    <name>Marquee</name>
    <message>
        <source>Playing Song Title:</source>
        <translation>Titre en cours de lecture :</translation>
    </message>
</context>
<context>
    <name>MediaPanel</name>
    <message>
        <source>Play</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Media player</source>
        <translation>Lecteur multimédia</translation>
    </message>
    <message>
        <source>Space plays or pauses, Left and Right seek, Up and Down set the volume</source>
        <translation>Espace lit ou met en pause, Gauche et Droite se déplacent, Haut et Bas règlent le volume</translation>
    </message>
    <message>
        <source>in percent</source>
        <translation>en pour cent</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Temps</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>No sound output: playing silently</source>
        <translation>Pas de sortie son : lecture en silence</translation>
    </message>
    <message>
        <source>%1 (%2 of %3 in %4)</source>
        <translation>%1 (%2 sur %3 dans %4)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>No sound</source>
        <translation>Pas de son</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Reconnexion…</translation>
    </message>
    <message>
        <source>Buffering %1 %</source>
        <translation>Mise en mémoire tampon %1 %</translation>
    </message>
</context>
<context>
    <name>OpenDialog</name>
    <message>
        <source>All Supported Types</source>
        <translation>Tous les types pris en charge</translation>
    </message>
    <message>
        <source>Wave Files</source>
        <translation>Fichiers Wave</translation>
    </message>
    <message>
        <source>SND Files</source>
        <translation>Fichiers SND</translation>
    </message>
    <message>
        <source>MPEG Audio</source>
        <translation>Audio MPEG</translation>
    </message>
</context>
<context>
    <name>PlaybackController</name>
    <message>
        <source>The song could not be played, so playback has stopped.</source>
        <translation>Le morceau n&apos;a pas pu être lu, la lecture s&apos;est donc arrêtée.</translation>
    </message>
    <message numerus="yes">
        <source>%n songs in a row could not be played, so playback has stopped.</source>
        <translation>
            <numerusform>%n morceau n&apos;a pas pu être lu, la lecture s&apos;est donc arrêtée.</numerusform>
            <numerusform>%n morceaux de suite n&apos;ont pas pu être lus, la lecture s&apos;est donc arrêtée.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlaylistActions</name>
    <message>
        <source>Move Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Move to Top</source>
        <translation>Placer en tête</translation>
    </message>
    <message>
        <source>Move to End</source>
        <translation>Placer à la fin</translation>
    </message>
    <message>
        <source>Playlist menu</source>
        <translation>Menu de la liste de lecture</translation>
    </message>
    <message>
        <source>Files %1%</source>
        <translation>Fichiers %1 %</translation>
    </message>
</context>
<context>
    <name>PlaylistArranger</name>
    <message>
        <source>another program changed the playlist since it was read. It is shown as it is now; nothing was changed.</source>
        <translation>un autre programme a modifié la liste de lecture depuis sa lecture. Elle est affichée telle qu’elle est maintenant ; rien n’a été modifié.</translation>
    </message>
</context>
<context>
    <name>PlaylistContextMenu</name>
    <message>
        <source>Playlist menu</source>
        <translation>Menu de la liste de lecture</translation>
    </message>
    <message>
        <source>Jump to Song…</source>
        <translation>Aller au morceau…</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Trier par</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artiste</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Track Number</source>
        <translation>Numéro de piste</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nom de fichier</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Reverse Order</source>
        <translation>Inverser l’ordre</translation>
    </message>
    <message>
        <source>Shuffle List</source>
        <translation>Mélanger la liste</translation>
    </message>
    <message>
        <source>Remove Duplicates</source>
        <translation>Supprimer les doublons</translation>
    </message>
    <message>
        <source>Remove Missing Files</source>
        <translation>Supprimer les fichiers manquants</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
</context>
<context>
    <name>PlaylistEditor</name>
    <message>
        <source>The song was not added to the playlist. %1</source>
        <translation>Le morceau n&apos;a pas été ajouté à la liste de lecture. %1</translation>
    </message>
    <message>
        <source>The entry was not deleted. %1</source>
        <translation>L&apos;entrée n&apos;a pas été supprimée. %1</translation>
    </message>
    <message>
        <source>The playlist was not cleared. %1</source>
        <translation>La liste de lecture n&apos;a pas été vidée. %1</translation>
    </message>
    <message>
        <source>%1: the name is too long for a file, so it was not added.</source>
        <translation>%1 : le nom est trop long pour un fichier, il n&apos;a donc pas été ajouté.</translation>
    </message>
    <message>
        <source>%1 was not found, so it was not added.</source>
        <translation>%1 est introuvable, il n&apos;a donc pas été ajouté.</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n song file(s) were not added: their names hold a line break.</source>
        <translation>
            <numerusform>%1 : %n fichier de musique n&apos;a pas été ajouté : son nom contient un saut de ligne.</numerusform>
            <numerusform>%1 : %n fichiers de musique n&apos;ont pas été ajoutés : leurs noms contiennent un saut de ligne.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is not a song file, so it was not added.</source>
        <translation>%1 n&apos;est pas un fichier de musique, il n&apos;a donc pas été ajouté.</translation>
    </message>
    <message numerus="yes">
        <source>(and %n more that could not be added)</source>
        <translation>
            <numerusform>(et %n autre qui n&apos;a pas pu être ajouté)</numerusform>
            <numerusform>(et %n autres qui n&apos;ont pas pu être ajoutés)</numerusform>
        </translation>
    </message>
    <message>
        <source>1 song file in the folder was not added: its name holds a line break, which the playlist cannot keep.</source>
        <translation>1 fichier de musique du dossier n&apos;a pas été ajouté : son nom contient un saut de ligne, que la liste de lecture ne peut pas conserver.</translation>
    </message>
    <message numerus="yes">
        <source>%n song files in the folder were not added: their names hold a line break, which the playlist cannot keep.</source>
        <translation>
            <numerusform>%n fichier de musique du dossier n&apos;a pas été ajouté : son nom contient un saut de ligne, que la liste de lecture ne peut pas conserver.</numerusform>
            <numerusform>%n fichiers de musique du dossier n&apos;ont pas été ajoutés : leurs noms contiennent un saut de ligne, que la liste de lecture ne peut pas conserver.</numerusform>
        </translation>
    </message>
    <message>
        <source>The station was not added to the playlist. %1</source>
        <translation>La station n&apos;a pas été ajoutée à la liste de lecture. %1</translation>
    </message>
    <message>
        <source>%1 in %2 is neither a song file nor a station, so it was not added.</source>
        <translation>%1 dans %2 n&apos;est ni un fichier de musique ni une station, il n&apos;a donc pas été ajouté.</translation>
    </message>
    <message>
        <source>%1 lists more than the playlist can hold; the rest was not added.</source>
        <translation>%1 contient plus d&apos;entrées que la liste de lecture ne peut en contenir ; le reste n&apos;a pas été ajouté.</translation>
    </message>
</context>
<context>
    <name>PlaylistHistory</name>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ajouter un dossier</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Dépôt</translation>
    </message>
    <message>
        <source>Add Songs</source>
        <translation>Ajouter des morceaux</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Sort by Title</source>
        <translation>Trier par titre</translation>
    </message>
    <message>
        <source>Sort by Artist</source>
        <translation>Trier par artiste</translation>
    </message>
    <message>
        <source>Sort by Album</source>
        <translation>Trier par album</translation>
    </message>
    <message>
        <source>Sort by Track Number</source>
        <translation>Trier par numéro de piste</translation>
    </message>
    <message>
        <source>Sort by File Name</source>
        <translation>Trier par nom de fichier</translation>
    </message>
    <message>
        <source>Sort by Path</source>
        <translation>Trier par chemin</translation>
    </message>
    <message>
        <source>Reverse Order</source>
        <translation>Inverser l’ordre</translation>
    </message>
    <message>
        <source>Shuffle List</source>
        <translation>Mélanger la liste</translation>
    </message>
    <message>
        <source>Remove Duplicates</source>
        <translation>Supprimer les doublons</translation>
    </message>
    <message>
        <source>Remove Missing Files</source>
        <translation>Supprimer les fichiers manquants</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Annuler : %1</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Rétablir : %1</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>another program changed the playlist since, so &quot;%1&quot; would undo its change too. Nothing was changed.</source>
        <translation>un autre programme a modifié la liste de lecture depuis, « %1 » annulerait donc aussi sa modification. Rien n’a été modifié.</translation>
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
        <translation>ce n&apos;est pas un fichier ordinaire.</translation>
    </message>
    <message>
        <source>another program is changing this playlist.</source>
        <translation>un autre programme modifie cette liste de lecture.</translation>
    </message>
    <message>
        <source>is too large to be a playlist.</source>
        <translation>trop volumineux pour une liste de lecture.</translation>
    </message>
    <message>
        <source>line %1 is longer than any file name.</source>
        <translation>la ligne %1 est plus longue que tout nom de fichier.</translation>
    </message>
    <message>
        <source>cannot be replaced: %1</source>
        <translation>ne peut pas être remplacé : %1</translation>
    </message>
    <message>
        <source>The file name holds a line break and cannot be kept in the playlist.</source>
        <translation>Le nom du fichier contient un saut de ligne et ne peut pas être conservé dans la liste de lecture.</translation>
    </message>
    <message>
        <source>the playlist file is gone.</source>
        <translation>le fichier de la liste de lecture a disparu.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message numerus="yes">
        <source>

(and %n more)</source>
        <translation>
            <numerusform>

(et %n autre)</numerusform>
            <numerusform>

(et %n autres)</numerusform>
        </translation>
    </message>
    <message>
        <source>There is no folder this user can write the playlist to.</source>
        <translation>Aucun dossier ne permet à cet utilisateur d&apos;écrire la liste de lecture.</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>The desktop&apos;s default</source>
        <translation>Celle du bureau par défaut</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Volume sonore</translation>
    </message>
    <message>
        <source>Album in order, track at random</source>
        <translation>Album dans l’ordre, piste au hasard</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Piste</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>&amp;Mode:</source>
        <translation>&amp;Mode :</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>&amp;Preamp:</source>
        <translation>&amp;Préampli :</translation>
    </message>
    <message>
        <source>Measure songs &amp;without gain tags</source>
        <translation>Mesurer les morceaux &amp;sans étiquette de gain</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>En lecture</translation>
    </message>
    <message>
        <source>&amp;Resume at start:</source>
        <translation>&amp;Reprise au démarrage :</translation>
    </message>
    <message>
        <source>Sound &amp;output:</source>
        <translation>S&amp;ortie sonore :</translation>
    </message>
    <message>
        <source>Show an icon in the &amp;tray</source>
        <translation>Afficher une icône dans la zone de &amp;notification</translation>
    </message>
    <message>
        <source>&amp;Hide in the tray when the window is closed</source>
        <translation>&amp;Cacher dans la zone de notification à la fermeture</translation>
    </message>
    <message>
        <source>&amp;Notify when a song starts</source>
        <translation>&amp;Avertir quand un morceau commence</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>%1 (not there now)</source>
        <translation>%1 (absente pour l’instant)</translation>
    </message>
</context>
<context>
    <name>SongFile</name>
    <message>
        <source>The file cannot be played.</source>
        <translation>Le fichier ne peut pas être lu.</translation>
    </message>
    <message>
        <source>This is not an audio file.</source>
        <translation>Ce n&apos;est pas un fichier audio.</translation>
    </message>
    <message>
        <source>The file was not found.</source>
        <translation>Le fichier est introuvable.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Le fichier est illisible.</translation>
    </message>
    <message>
        <source>No General MIDI sound bank is installed (for example the package timgm6mb-soundfont).</source>
        <translation>Aucune banque de sons General MIDI n&apos;est installée (par exemple le paquet timgm6mb-soundfont).</translation>
    </message>
    <message>
        <source>No sound output is available.</source>
        <translation>Aucune sortie son n&apos;est disponible.</translation>
    </message>
    <message>
        <source>No decoder for this audio format is installed.</source>
        <translation>Aucun décodeur n&apos;est installé pour ce format audio.</translation>
    </message>
    <message>
        <source>The file is damaged or not an audio file.</source>
        <translation>Le fichier est endommagé ou n&apos;est pas un fichier audio.</translation>
    </message>
</context>
<context>
    <name>StreamUrl</name>
    <message>
        <source>Type or paste the address of a station, such as http://radio.example:8000/live.</source>
        <translation>Saisissez ou collez l&apos;adresse d&apos;une station, par exemple http://radio.example:8000/live.</translation>
    </message>
    <message>
        <source>The address is too long to be a station&apos;s.</source>
        <translation>L&apos;adresse est trop longue pour être celle d&apos;une station.</translation>
    </message>
    <message>
        <source>%1 cannot be added: only http, https, icy and icyx addresses can be.</source>
        <translation>%1 ne peut pas être ajouté : seules les adresses http, https, icy et icyx peuvent l&apos;être.</translation>
    </message>
    <message>
        <source>%1 cannot be added: an address holds no blank or control character.</source>
        <translation>%1 ne peut pas être ajouté : une adresse ne contient ni espace ni caractère de contrôle.</translation>
    </message>
    <message>
        <source>%1 is not a valid address.</source>
        <translation>%1 n&apos;est pas une adresse valide.</translation>
    </message>
    <message>
        <source>%1 names no station: it has no host.</source>
        <translation>%1 ne désigne aucune station : il n&apos;a pas d&apos;hôte.</translation>
    </message>
    <message>
        <source>%1 is a playlist on the network, which is not fetched: save it and add the file.</source>
        <translation>%1 est une liste de lecture sur le réseau, qui n&apos;est pas téléchargée : enregistrez-la et ajoutez le fichier.</translation>
    </message>
</context>
<context>
    <name>SystemInfoLauncher</name>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Les informations système ne sont pas disponibles pour le moment</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Lecture</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêt</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>&amp;Hide the window</source>
        <translation>&amp;Cacher la fenêtre</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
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
        <translation>A&amp;fficher la fenêtre</translation>
    </message>
</context>
<context>
    <name>ResumeStarter</name>
    <message>
        <source>%1 is gone, so nothing is resumed.</source>
        <translation>%1 n’existe plus, donc rien ne reprend.</translation>
    </message>
    <message>
        <source>Not played: the last run ended as %1 began.</source>
        <translation>Non lu : la dernière session s’est arrêtée au début de %1.</translation>
    </message>
</context>
<context>
    <name>StreamFailure</name>
    <message>
        <source>the station does not answer</source>
        <translation>la station ne répond pas</translation>
    </message>
    <message>
        <source>no server of that name is known</source>
        <translation>aucun serveur de ce nom n’est connu</translation>
    </message>
    <message>
        <source>the station refuses the connection</source>
        <translation>la station refuse la connexion</translation>
    </message>
    <message>
        <source>the station is not there (HTTP %1)</source>
        <translation>la station n’existe pas à cette adresse (HTTP %1)</translation>
    </message>
    <message>
        <source>the station refuses access (HTTP %1)</source>
        <translation>la station refuse l’accès (HTTP %1)</translation>
    </message>
    <message>
        <source>the station answers with an error (HTTP %1)</source>
        <translation>la station répond par une erreur (HTTP %1)</translation>
    </message>
    <message>
        <source>the station redirects more than %1 times</source>
        <translation>la station redirige plus de %1 fois</translation>
    </message>
    <message>
        <source>the station redirects to an address that is not http or https</source>
        <translation>la station redirige vers une adresse qui n’est ni http ni https</translation>
    </message>
    <message>
        <source>the station&apos;s certificate is not valid</source>
        <translation>le certificat de la station n’est pas valide</translation>
    </message>
    <message>
        <source>the station sends nothing the player can play</source>
        <translation>la station n’envoie rien que le lecteur puisse lire</translation>
    </message>
    <message>
        <source>the station did not come back</source>
        <translation>la station n’est pas revenue</translation>
    </message>
    <message>
        <source>the secure connection to the station fails (its certificate may not be valid)</source>
        <translation>la connexion sécurisée à la station échoue (son certificat n’est peut-être pas valide)</translation>
    </message>
    <message>
        <source>the station&apos;s answer cannot be read</source>
        <translation>la réponse de la station est illisible</translation>
    </message>
</context>
</TS>

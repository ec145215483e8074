<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AboutWindow</name>
    <message>
        <source>About %1</source>
        <translation>Acerca de %1</translation>
    </message>
    <message>
        <source>This is the music player that can be used to run mp3 or wav files. This is an demonstration software and if any problem  occurs it does not  matter and we are not resposponsible for any thing .</source>
        <translation>Este reproductor de música reproduce archivos mp3 o wav. Es un programa de demostración: si surge algún problema, no importa, y no nos hacemos responsables de nada.</translation>
    </message>
    <message>
        <source>Warning: Music Player is made by Tidewater Audio and comes as it is, without any warranty. You may use and share it for personal, non-commercial purposes only.</source>
        <translation>Aviso: Reproductor de música es de Tidewater Audio y se ofrece tal cual, sin garantía alguna. Úselo y compártalo solo con fines personales y no comerciales.</translation>
    </message>
    <message>
        <source>Music Player 1.5 by Tidewater Audio</source>
        <translation>Reproductor de música 1.5, Tidewater Audio</translation>
    </message>
    <message>
        <source>Version 1.5 Reg.</source>
        <translation>Versión 1.5 reg.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>Info. del &amp;sistema</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Créditos</translation>
    </message>
</context>
<context>
    <name>AddLocationCommand</name>
    <message>
        <source>Add &amp;Location…</source>
        <translation>Añadir &amp;dirección…</translation>
    </message>
</context>
<context>
    <name>AppTitle</name>
    <message>
        <source>Music Player</source>
        <translation>Reproductor de música</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>A music player with one playlist, kept in songs.ini.</source>
        <translation>Un reproductor de música con una lista de reproducción, guardada en songs.ini.</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Muestra la ayuda sobre las opciones de la línea de órdenes.</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Muestra la ayuda, incluidas las opciones propias de Qt.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Muestra la versión.</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2
Pruebe «%1 --help».
</translation>
    </message>
    <message>
        <source>Songs and stations (http, https, icy) to add and play (the first), and folders whose songs to add.</source>
        <translation>Canciones y emisoras (http, https, icy) que añadir (la primera se reproduce) y carpetas cuyas canciones añadir.</translation>
    </message>
    <message>
        <source>[file, folder or URL...]</source>
        <translation>[archivo, carpeta o URL...]</translation>
    </message>
</context>
<context>
    <name>Credits</name>
    <message>
        <source>...[ Software Eng ]</source>
        <translation>...[ Ing. software ]</translation>
    </message>
    <message>
        <source>Developed By</source>
        <translation>Desarrollado por</translation>
    </message>
</context>
<context>
    <name>DesktopIntegration</name>
    <message>
        <source>%1 is gone: playing on the desktop&apos;s default</source>
        <translation>%1 ya no está: se reproduce en la salida predeterminada del escritorio</translation>
    </message>
</context>
<context>
    <name>FolderList</name>
    <message>
        <source>Folders</source>
        <translation>Carpetas</translation>
    </message>
</context>
<context>
    <name>FolderScan</name>
    <message>
        <source>The folder %1 cannot be read: %2</source>
        <translation>No se puede leer la carpeta %1: %2</translation>
    </message>
</context>
<context>
    <name>FolderWindow</name>
    <message>
        <source>Select folder to add all songs in that folder</source>
        <translation>Elija una carpeta para añadir todas sus canciones</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Elegir carpeta</translation>
    </message>
    <message>
        <source>Select Drive</source>
        <translation>Elegir unidad</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Unidad</translation>
    </message>
    <message>
        <source>Folder path</source>
        <translation>Ruta de la carpeta</translation>
    </message>
    <message>
        <source>The drive %1 cannot be read.</source>
        <translation>No se puede leer la unidad %1.</translation>
    </message>
</context>
<context>
    <name>ForeignList</name>
    <message>
        <source>The playlist %1 cannot be read.</source>
        <translation>No se puede leer la lista de reproducción %1.</translation>
    </message>
    <message>
        <source>The playlist %1 lists no songs.</source>
        <translation>La lista de reproducción %1 no contiene canciones.</translation>
    </message>
</context>
<context>
    <name>GstEngine</name>
    <message>
        <source>The audio system (GStreamer playbin) is not available.</source>
        <translation>El sistema de audio (GStreamer playbin) no está disponible.</translation>
    </message>
</context>
<context>
    <name>JumpToSongWindow</name>
    <message>
        <source>Jump to Song</source>
        <translation>Saltar a canción</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Words of the song</source>
        <translation>Palabras de la canción</translation>
    </message>
    <message>
        <source>Matching songs</source>
        <translation>Canciones que coinciden</translation>
    </message>
    <message>
        <source>No song matches.</source>
        <translation>Ninguna canción coincide.</translation>
    </message>
</context>
<context>
    <name>ListPlayer</name>
    <message>
        <source>Cannot play %1: %2</source>
        <translation>No se puede reproducir %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n songs in a row of %1 could not be played.</source>
        <translation>
            <numerusform>No se pudo reproducir %n canción de %1.</numerusform>
            <numerusform>No se pudieron reproducir %n canciones seguidas de %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LocationWindow</name>
    <message>
        <source>Add Location</source>
        <translation>Añadir dirección</translation>
    </message>
    <message>
        <source>&amp;Address of the station (http, https, icy):</source>
        <translation>&amp;Dirección de la emisora (http, https, icy):</translation>
    </message>
    <message>
        <source>Station address</source>
        <translation>Dirección de la emisora</translation>
    </message>
</context>
<context>
    <name>M3u</name>
    <message>
        <source>The playlist %1 lists itself.</source>
        <translation>La lista de reproducción %1 se incluye a sí misma.</translation>
    </message>
    <message>
        <source>The playlist %1 forms a loop with %2.</source>
        <translation>La lista de reproducción %1 forma un bucle con %2.</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read.</source>
        <translation>No se puede leer la lista de reproducción %1.</translation>
    </message>
    <message>
        <source>The playlist %1 lists no songs.</source>
        <translation>La lista de reproducción %1 no contiene canciones.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Show Playlist</source>
        <translation>Mostrar lista</translation>
    </message>
    <message>
        <source>Close Playlist</source>
        <translation>Cerrar lista</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Más</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Lista de reproducción</translation>
    </message>
    <message>
        <source>Now playing</source>
        <translation>Reproduciendo ahora</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Abrir</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Eliminar</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vaciar lista</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Detener</translation>
    </message>
    <message>
        <source>&amp;Repeat</source>
        <translation>&amp;Repetir</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Opciones</translation>
    </message>
    <message>
        <source>&amp;Intro Play</source>
        <translation>Modo &amp;intro</translation>
    </message>
    <message>
        <source>&amp;Random Play</source>
        <translation>Reproducción &amp;aleatoria</translation>
    </message>
    <message>
        <source>About&amp;Us</source>
        <translation>Acerca &amp;de</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>About Player</source>
        <translation>Acerca del reproductor</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>No se puede leer la lista de reproducción %1: %2</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Preferencias…</translation>
    </message>
</context>
<context>
    <name>Marquee</name>
    <message>
        <source>Playing Song Title:</source>
        <translation>Reproduciendo la canción:</translation>
    </message>
</context>
<context>
    <name>MediaPanel</name>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Posición</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>Media player</source>
        <translation>Reproductor multimedia</translation>
    </message>
    <message>
        <source>Space plays or pauses, Left and Right seek, Up and Down set the volume</source>
        <translation>Espacio reproduce o pausa, Izquierda y Derecha avanzan o retroceden, Arriba y Abajo ajustan el volumen</translation>
    </message>
    <message>
        <source>in percent</source>
        <translation>en porcentaje</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tiempo</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Detenido</translation>
    </message>
    <message>
        <source>No sound output: playing silently</source>
        <translation>Sin salida de sonido: reproducción en silencio</translation>
    </message>
    <message>
        <source>%1 (%2 of %3 in %4)</source>
        <translation>%1 (%2 de %3 en %4)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>No sound</source>
        <translation>Sin sonido</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Sonando</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pausa</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Reconectando…</translation>
    </message>
    <message>
        <source>Buffering %1 %</source>
        <translation>Almacenando en búfer %1 %</translation>
    </message>
</context>
<context>
    <name>OpenDialog</name>
    <message>
        <source>All Supported Types</source>
        <translation>Todos los tipos admitidos</translation>
    </message>
    <message>
        <source>Wave Files</source>
        <translation>Archivos Wave</translation>
    </message>
    <message>
        <source>SND Files</source>
        <translation>Archivos SND</translation>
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
        <translation>No se pudo reproducir la canción, así que la reproducción se ha detenido.</translation>
    </message>
    <message numerus="yes">
        <source>%n songs in a row could not be played, so playback has stopped.</source>
        <translation>
            <numerusform>No se pudo reproducir %n canción, así que la reproducción se ha detenido.</numerusform>
            <numerusform>No se pudieron reproducir %n canciones seguidas, así que la reproducción se ha detenido.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlaylistActions</name>
    <message>
        <source>Move Up</source>
        <translation>Subir</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Bajar</translation>
    </message>
    <message>
        <source>Move to Top</source>
        <translation>Mover al principio</translation>
    </message>
    <message>
        <source>Move to End</source>
        <translation>Mover al final</translation>
    </message>
    <message>
        <source>Playlist menu</source>
        <translation>Menú de la lista de reproducción</translation>
    </message>
    <message>
        <source>Files %1%</source>
        <translation>Archivos %1 %</translation>
    </message>
</context>
<context>
    <name>PlaylistArranger</name>
    <message>
        <source>another program changed the playlist since it was read. It is shown as it is now; nothing was changed.</source>
        <translation>otro programa ha cambiado la lista de reproducción desde que se leyó. Se muestra tal como está ahora; no se ha cambiado nada.</translation>
    </message>
</context>
<context>
    <name>PlaylistContextMenu</name>
    <message>
        <source>Playlist menu</source>
        <translation>Menú de la lista de reproducción</translation>
    </message>
    <message>
        <source>Jump to Song…</source>
        <translation>Saltar a canción…</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Ordenar por</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>Track Number</source>
        <translation>Número de pista</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nombre de archivo</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Reverse Order</source>
        <translation>Invertir el orden</translation>
    </message>
    <message>
        <source>Shuffle List</source>
        <translation>Mezclar la lista</translation>
    </message>
    <message>
        <source>Remove Duplicates</source>
        <translation>Quitar duplicados</translation>
    </message>
    <message>
        <source>Remove Missing Files</source>
        <translation>Quitar archivos que faltan</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
</context>
<context>
    <name>PlaylistEditor</name>
    <message>
        <source>The song was not added to the playlist. %1</source>
        <translation>La canción no se añadió a la lista de reproducción. %1</translation>
    </message>
    <message>
        <source>The entry was not deleted. %1</source>
        <translation>La entrada no se eliminó. %1</translation>
    </message>
    <message>
        <source>The playlist was not cleared. %1</source>
        <translation>La lista de reproducción no se vació. %1</translation>
    </message>
    <message>
        <source>%1: the name is too long for a file, so it was not added.</source>
        <translation>%1: el nombre es demasiado largo para un archivo, así que no se añadió.</translation>
    </message>
    <message>
        <source>%1 was not found, so it was not added.</source>
        <translation>No se encontró %1, así que no se añadió.</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n song file(s) were not added: their names hold a line break.</source>
        <translation>
            <numerusform>%1: no se añadió %n archivo de canción: su nombre contiene un salto de línea.</numerusform>
            <numerusform>%1: no se añadieron %n archivos de canción: sus nombres contienen un salto de línea.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is not a song file, so it was not added.</source>
        <translation>%1 no es un archivo de canción, así que no se añadió.</translation>
    </message>
    <message numerus="yes">
        <source>(and %n more that could not be added)</source>
        <translation>
            <numerusform>(y %n más que no se pudo añadir)</numerusform>
            <numerusform>(y %n más que no se pudieron añadir)</numerusform>
        </translation>
    </message>
    <message>
        <source>1 song file in the folder was not added: its name holds a line break, which the playlist cannot keep.</source>
        <translation>No se añadió 1 archivo de canción de la carpeta: su nombre contiene un salto de línea, que la lista de reproducción no puede guardar.</translation>
    </message>
    <message numerus="yes">
        <source>%n song files in the folder were not added: their names hold a line break, which the playlist cannot keep.</source>
        <translation>
            <numerusform>No se añadió %n archivo de canción de la carpeta: su nombre contiene un salto de línea, que la lista de reproducción no puede guardar.</numerusform>
            <numerusform>No se añadieron %n archivos de canción de la carpeta: sus nombres contienen un salto de línea, que la lista de reproducción no puede guardar.</numerusform>
        </translation>
    </message>
    <message>
        <source>The station was not added to the playlist. %1</source>
        <translation>La emisora no se añadió a la lista de reproducción. %1</translation>
    </message>
    <message>
        <source>%1 in %2 is neither a song file nor a station, so it was not added.</source>
        <translation>%1 en %2 no es un archivo de canción ni una emisora, así que no se añadió.</translation>
    </message>
    <message>
        <source>%1 lists more than the playlist can hold; the rest was not added.</source>
        <translation>%1 contiene más de lo que cabe en la lista de reproducción; el resto no se añadió.</translation>
    </message>
</context>
<context>
    <name>PlaylistHistory</name>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Añadir carpeta</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vaciar lista</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Soltar</translation>
    </message>
    <message>
        <source>Add Songs</source>
        <translation>Añadir canciones</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Mover</translation>
    </message>
    <message>
        <source>Sort by Title</source>
        <translation>Ordenar por título</translation>
    </message>
    <message>
        <source>Sort by Artist</source>
        <translation>Ordenar por artista</translation>
    </message>
    <message>
        <source>Sort by Album</source>
        <translation>Ordenar por álbum</translation>
    </message>
    <message>
        <source>Sort by Track Number</source>
        <translation>Ordenar por número de pista</translation>
    </message>
    <message>
        <source>Sort by File Name</source>
        <translation>Ordenar por nombre de archivo</translation>
    </message>
    <message>
        <source>Sort by Path</source>
        <translation>Ordenar por ruta</translation>
    </message>
    <message>
        <source>Reverse Order</source>
        <translation>Invertir el orden</translation>
    </message>
    <message>
        <source>Shuffle List</source>
        <translation>Mezclar la lista</translation>
    </message>
    <message>
        <source>Remove Duplicates</source>
        <translation>Quitar duplicados</translation>
    </message>
    <message>
        <source>Remove Missing Files</source>
        <translation>Quitar archivos que faltan</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Deshacer %1</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Rehacer %1</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>another program changed the playlist since, so &quot;%1&quot; would undo its change too. Nothing was changed.</source>
        <translation>otro programa ha cambiado la lista de reproducción desde entonces, así que «%1» desharía también su cambio. No se ha cambiado nada.</translation>
    </message>
</context>
<context>
    <name>PlaylistSorter</name>
    <message>
        <source>Tags %1%</source>
        <translation>Etiq. %1 %</translation>
    </message>
</context>
<context>
    <name>PlaylistStore</name>
    <message>
        <source>is not a plain file.</source>
        <translation>no es un archivo normal.</translation>
    </message>
    <message>
        <source>another program is changing this playlist.</source>
        <translation>otro programa está modificando esta lista de reproducción.</translation>
    </message>
    <message>
        <source>is too large to be a playlist.</source>
        <translation>es demasiado grande para ser una lista de reproducción.</translation>
    </message>
    <message>
        <source>line %1 is longer than any file name.</source>
        <translation>la línea %1 es más larga que cualquier nombre de archivo.</translation>
    </message>
    <message>
        <source>cannot be replaced: %1</source>
        <translation>no se puede reemplazar: %1</translation>
    </message>
    <message>
        <source>The file name holds a line break and cannot be kept in the playlist.</source>
        <translation>El nombre del archivo contiene un salto de línea y no se puede guardar en la lista de reproducción.</translation>
    </message>
    <message>
        <source>the playlist file is gone.</source>
        <translation>el archivo de la lista de reproducción ya no existe.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message numerus="yes">
        <source>

(and %n more)</source>
        <translation>
            <numerusform>

(y %n más)</numerusform>
            <numerusform>

(y %n más)</numerusform>
        </translation>
    </message>
    <message>
        <source>There is no folder this user can write the playlist to.</source>
        <translation>No hay ninguna carpeta en la que este usuario pueda escribir la lista de reproducción.</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Settings</source>
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>The desktop&apos;s default</source>
        <translation>La predeterminada del escritorio</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Sonoridad</translation>
    </message>
    <message>
        <source>Album in order, track at random</source>
        <translation>Álbum en orden, pista al azar</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Pista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>&amp;Mode:</source>
        <translation>&amp;Modo:</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>&amp;Preamp:</source>
        <translation>&amp;Preamplificación:</translation>
    </message>
    <message>
        <source>Measure songs &amp;without gain tags</source>
        <translation>Medir canciones &amp;sin etiquetas de ganancia</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pausa</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Reproduciendo</translation>
    </message>
    <message>
        <source>&amp;Resume at start:</source>
        <translation>&amp;Reanudar al iniciar:</translation>
    </message>
    <message>
        <source>Sound &amp;output:</source>
        <translation>Salida de s&amp;onido:</translation>
    </message>
    <message>
        <source>Show an icon in the &amp;tray</source>
        <translation>Mostrar un icono en la &amp;bandeja</translation>
    </message>
    <message>
        <source>&amp;Hide in the tray when the window is closed</source>
        <translation>O&amp;cultar en la bandeja al cerrar la ventana</translation>
    </message>
    <message>
        <source>&amp;Notify when a song starts</source>
        <translation>&amp;Notificar cuando empieza una canción</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>C&amp;errar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>%1 (not there now)</source>
        <translation>%1 (no disponible ahora)</translation>
    </message>
</context>
<context>
    <name>SongFile</name>
    <message>
        <source>The file cannot be played.</source>
        <translation>No se puede reproducir el archivo.</translation>
    </message>
    <message>
        <source>This is not an audio file.</source>
        <translation>No es un archivo de audio.</translation>
    </message>
    <message>
        <source>The file was not found.</source>
        <translation>No se encontró el archivo.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>No se puede leer el archivo.</translation>
    </message>
    <message>
        <source>No General MIDI sound bank is installed (for example the package timgm6mb-soundfont).</source>
        <translation>No hay ningún banco de sonidos General MIDI instalado (por ejemplo, el paquete timgm6mb-soundfont).</translation>
    </message>
    <message>
        <source>No sound output is available.</source>
        <translation>No hay ninguna salida de sonido disponible.</translation>
    </message>
    <message>
        <source>No decoder for this audio format is installed.</source>
        <translation>No hay ningún decodificador instalado para este formato de audio.</translation>
    </message>
    <message>
        <source>The file is damaged or not an audio file.</source>
        <translation>El archivo está dañado o no es un archivo de audio.</translation>
    </message>
</context>
<context>
    <name>StreamUrl</name>
    <message>
        <source>Type or paste the address of a station, such as http://radio.example:8000/live.</source>
        <translation>Escriba o pegue la dirección de una emisora, por ejemplo http://radio.example:8000/live.</translation>
    </message>
    <message>
        <source>The address is too long to be a station&apos;s.</source>
        <translation>La dirección es demasiado larga para ser la de una emisora.</translation>
    </message>
    <message>
        <source>%1 cannot be added: only http, https, icy and icyx addresses can be.</source>
        <translation>No se puede añadir %1: solo se pueden añadir direcciones http, https, icy e icyx.</translation>
    </message>
    <message>
        <source>%1 cannot be added: an address holds no blank or control character.</source>
        <translation>No se puede añadir %1: una dirección no contiene espacios ni caracteres de control.</translation>
    </message>
    <message>
        <source>%1 is not a valid address.</source>
        <translation>%1 no es una dirección válida.</translation>
    </message>
    <message>
        <source>%1 names no station: it has no host.</source>
        <translation>%1 no indica ninguna emisora: no tiene host.</translation>
    </message>
    <message>
        <source>%1 is a playlist on the network, which is not fetched: save it and add the file.</source>
        <translation>%1 es una lista de reproducción en la red, que no se descarga: guárdela y añada el archivo.</translation>
    </message>
</context>
<context>
    <name>SystemInfoLauncher</name>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>La información del sistema no está disponible en este momento</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Reproducir</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Detener</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Siguiente</translation>
    </message>
    <message>
        <source>&amp;Hide the window</source>
        <translation>&amp;Ocultar la ventana</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Sa&amp;lir</translation>
    </message>
    <message>
        <source>%1 – %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausa</translation>
    </message>
    <message>
        <source>S&amp;how the window</source>
        <translation>&amp;Mostrar la ventana</translation>
    </message>
</context>
<context>
    <name>ResumeStarter</name>
    <message>
        <source>%1 is gone, so nothing is resumed.</source>
        <translation>%1 ya no existe, así que no se reanuda nada.</translation>
    </message>
    <message>
        <source>Not played: the last run ended as %1 began.</source>
        <translation>No se reproduce: la última sesión terminó al empezar %1.</translation>
    </message>
</context>
<context>
    <name>StreamFailure</name>
    <message>
        <source>the station does not answer</source>
        <translation>la emisora no responde</translation>
    </message>
    <message>
        <source>no server of that name is known</source>
        <translation>no se conoce ningún servidor con ese nombre</translation>
    </message>
    <message>
        <source>the station refuses the connection</source>
        <translation>la emisora rechaza la conexión</translation>
    </message>
    <message>
        <source>the station is not there (HTTP %1)</source>
        <translation>la emisora no está ahí (HTTP %1)</translation>
    </message>
    <message>
        <source>the station refuses access (HTTP %1)</source>
        <translation>la emisora niega el acceso (HTTP %1)</translation>
    </message>
    <message>
        <source>the station answers with an error (HTTP %1)</source>
        <translation>la emisora responde con un error (HTTP %1)</translation>
    </message>
    <message>
        <source>the station redirects more than %1 times</source>
        <translation>la emisora redirige más de %1 veces</translation>
    </message>
    <message>
        <source>the station redirects to an address that is not http or https</source>
        <translation>la emisora redirige a una dirección que no es http ni https</translation>
    </message>
    <message>
        <source>the station&apos;s certificate is not valid</source>
        <translation>el certificado de la emisora no es válido</translation>
    </message>
    <message>
        <source>the station sends nothing the player can play</source>
        <translation>la emisora no envía nada que el reproductor pueda reproducir</translation>
    </message>
    <message>
        <source>the station did not come back</source>
        <translation>la emisora no ha vuelto</translation>
    </message>
    <message>
        <source>the secure connection to the station fails (its certificate may not be valid)</source>
        <translation>la conexión segura con la emisora falla (puede que su certificado no sea válido)</translation>
    </message>
    <message>
        <source>the station&apos;s answer cannot be read</source>
        <translation>la respuesta de la emisora no se puede leer</translation>
    </message>
</context>
</TS>

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program playing a radio station of the script's own on 127.0.0.1:

  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 bench/radio.py [--build DIR] [--shots DIR] [plays|outage|silent]

Each case in a home of its own (soundserver.py's: its own PulseAudio null
sink recorded from its monitor at 10 ms of latency, its own session bus,
openbox), songs.ini holding the station's URL first. The station sends an
endless 44.1 kHz tone at 3 kHz with ICY metadata, 64 KiB of it at once (as
Icecast's burst-size), then in real time.

plays: click the first entry, Return: how long until the tone is heard;
PlaybackStatus; then two StreamTitle changes, each timed to xesam:title.
outage: plays; 3 s in, the station goes (connections cut, port closed) and
comes back 3 s later: how long after its return the tone is heard again,
with no key pressed.
openuri: MPRIS OpenUri of the station's URL: it is added to songs.ini and heard.
fileredirect: the station redirects to a file: URL naming a FIFO of the
script's own, then a WAV: the player says so, never opens the FIFO (a
writer that opens it without waiting would get through) and plays the WAV.
silent: a host that accepts and says nothing, then a WAV: PlaybackStatus
read every 50 ms throughout (slowest read), what the player says of the
station, and how long until the WAV is heard.

--shots DIR: screenshots of the window as it plays and as it reconnects.
Needs what soundserver.py needs, and xdotool, xwd and ImageMagick's convert for --shots.
"""
import argparse
import array
import math
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import soundserver  # noqa: E402
from soundserver import Home, get, RATE  # noqa: E402
from mprisflood import StatusReader, call  # noqa: E402
from gi.repository import GLib  # noqa: E402

RADIO_HZ = 3000
soundserver.SONGS['radio'] = RADIO_HZ  # what heard() tells the station's tone by
META_INTERVAL = 8192
BURST_BYTES = 65536


class Station:
    """An endless WAV over HTTP with ICY metadata; /silent accepts and says nothing."""

    def __init__(self):
        self.title = b'Black Box Artist - First Title'
        self.port = None
        self.generation = 0
        self.listener = None
        self.file_target = b'/nonexistent'
        self.start()

    def start(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(('127.0.0.1', self.port or 0))
        self.port = self.listener.getsockname()[1]
        self.listener.listen(8)
        threading.Thread(target=self.accept, args=(self.listener,), daemon=True).start()

    def stop(self):
        """Connections cut, port closed: a try is refused until start()."""
        self.generation += 1
        try:
            self.listener.shutdown(socket.SHUT_RDWR)  # wakes the accept() of its thread
        except OSError:
            pass
        self.listener.close()

    def url(self, path):
        return b'http://127.0.0.1:%d%s' % (self.port, path)

    def accept(self, listener):
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn, self.generation), daemon=True).start()

    def serve(self, conn, generation):
        try:
            request = b''
            while b'\r\n\r\n' not in request:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                request += chunk
            path = request.split(b' ')[1]
            icy = b'icy-metadata: 1' in request.lower()
            if path.startswith(b'/to-file'):
                conn.sendall(b'HTTP/1.0 302 Found\r\nLocation: file://%s\r\n\r\n' % self.file_target)
                return
            if path == b'/silent':
                while generation == self.generation:
                    time.sleep(0.1)
                return
            head = b'HTTP/1.0 200 OK\r\nContent-Type: audio/x-wav\r\nicy-name: Black Box Radio\r\n'
            if icy:
                head += b'icy-metaint: %d\r\n' % META_INTERVAL
            conn.sendall(head + b'\r\n')
            header = b'RIFF' + struct.pack('<I', 0xfffffff0) + b'WAVEfmt ' + \
                struct.pack('<IHHIIHH', 16, 1, 1, RATE, RATE * 2, 2, 16) + b'data' + struct.pack('<I', 0xffffffcc)
            until_meta = META_INTERVAL
            sent_title = None
            sample = 0
            start = time.monotonic()
            pending = header
            while generation == self.generation:
                due = int((time.monotonic() - start) * RATE) + BURST_BYTES // 2
                if due > sample:
                    samples = array.array('h', (int(8000 * math.sin(2 * math.pi * RADIO_HZ * (sample + i) / RATE))
                                                for i in range(due - sample)))
                    sample = due
                    pending += samples.tobytes()
                out = b''
                while icy and len(pending) >= until_meta:
                    out += pending[:until_meta]
                    pending = pending[until_meta:]
                    until_meta = META_INTERVAL
                    if self.title != sent_title:
                        text = b"StreamTitle='" + self.title + b"';"
                        text += b'\0' * (-len(text) % 16)
                        out += bytes([len(text) // 16]) + text
                        sent_title = self.title
                    else:
                        out += b'\0'
                if not icy or pending:
                    take = pending if not icy else pending[:until_meta]
                    out += take
                    if icy:
                        until_meta -= len(take)
                    pending = pending[len(take):]
                conn.sendall(out)
                time.sleep(0.02)
        except OSError:
            pass
        finally:
            conn.close()


def press_return(home):
    window = None
    for _ in range(200):
        found = subprocess.run(['xdotool', 'search', '--pid', str(home.player.pid), '--name', 'Music Player'],
                               capture_output=True, text=True, env=home.env).stdout.split()
        if found:
            window = found[-1]
            break
        time.sleep(0.05)
    if not window:
        raise RuntimeError('the player showed no window')
    subprocess.run(['xdotool', 'windowactivate', '--sync', window], env=home.env, capture_output=True)
    geometry = dict(kv.split('=') for kv in subprocess.run(
        ['xdotool', 'getwindowgeometry', '--shell', window], capture_output=True, text=True, env=home.env).stdout.split())
    # Into the list, below its rows; Home selects the first entry, whatever the fonts make of its place.
    subprocess.run(['xdotool', 'mousemove', str(int(geometry['X']) + 40),
                    str(int(geometry['Y']) + int(geometry['HEIGHT']) - 80), 'click', '1'], env=home.env, check=True)
    time.sleep(0.3)
    subprocess.run(['xdotool', 'key', 'Home'], env=home.env, check=True)
    time.sleep(0.3)
    subprocess.run(['xdotool', 'key', 'Return'], env=home.env, check=True)


def shot(home, shots, name):
    if not shots:
        return
    os.makedirs(shots, exist_ok=True)
    xwd = subprocess.run(['xwd', '-root', '-silent'], env=home.env, capture_output=True).stdout
    subprocess.run(['/usr/bin/convert' if os.path.exists('/usr/bin/convert') else 'convert', 'xwd:-', os.path.join(shots, name + '.png')], input=xwd, env=home.env)


def metadata_title(home):
    return str(get(home.control, 'Metadata').get('xesam:title', ''))


def wait_title(home, title, timeout=5.0):
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if metadata_title(home) == title:
            return time.monotonic() - start
        time.sleep(0.02)
    return None


def plays(build, shots):
    station = Station()
    home = Home(build, [], entries=[station.url(b'/radio')])
    try:
        time.sleep(1.0)
        mark = home.recorder.mark()
        press_return(home)
        heard = home.recorder.wait_for_sound(mark, 10, 'radio')
        status = get(home.control, 'PlaybackStatus')
        first = wait_title(home, 'First Title')
        station.title = b'Black Box Artist - Second Title'
        second = wait_title(home, 'Second Title')
        station.title = b'Another Artist - Third Title'
        third = wait_title(home, 'Third Title')
        artist = get(home.control, 'Metadata').get('xesam:artist', [])
        album = get(home.control, 'Metadata').get('xesam:album', '')
        time.sleep(1.0)
        shot(home, shots, 'radio-playing')
    finally:
        alive = home.close()
        station.stop()
    print('plays: Return to the tone heard: %s' % ('%.2f s' % heard[0] if heard else 'not within 10 s'))
    print('plays: PlaybackStatus %s' % status)
    print('plays: xesam:title after each change: %s' % ', '.join('%.2f s' % t if t is not None else 'never'
                                                               for t in (first, second, third)))
    print('plays: xesam:artist %s, xesam:album %s' % (list(artist), album))
    print('plays: alive at the end: %s' % ('yes' if alive else 'no'))
    return alive and heard is not None and heard[0] <= 1.0 and status == 'Playing' and \
        all(t is not None and t <= 2.0 for t in (second, third))


def outage(build, shots):
    station = Station()
    home = Home(build, [], entries=[station.url(b'/radio')])
    try:
        time.sleep(1.0)
        press_return(home)
        heard = home.recorder.wait_for_sound(0, 10, 'radio')
        time.sleep(3.0)
        station.stop()
        time.sleep(2.0)
        shot(home, shots, 'radio-reconnecting')
        status_during = get(home.control, 'PlaybackStatus')
        time.sleep(1.0)
        mark = home.recorder.mark()
        station.start()
        back = home.recorder.wait_for_sound(mark, 40, 'radio')
        status = get(home.control, 'PlaybackStatus')
    finally:
        alive = home.close()
        station.stop()
    print('outage: first heard: %s' % ('yes' if heard else 'no'))
    print('outage: PlaybackStatus while the station is gone: %s' % status_during)
    print('outage: heard again after the station is back: %s' % ('%.2f s' % back[0] if back else 'not within 40 s'))
    print('outage: PlaybackStatus %s; alive at the end: %s' % (status, 'yes' if alive else 'no'))
    return alive and heard is not None and back is not None and back[0] <= 8.0


def silent(build, shots):
    station = Station()
    log = os.path.join(HERE, '.radio-silent.log')
    if os.path.exists(log):
        os.remove(log)
    os.environ['SOUNDSERVER_LOG'] = log
    home = Home(build, [('first', 20.0)], entries=[station.url(b'/silent')])
    del os.environ['SOUNDSERVER_LOG']
    try:
        time.sleep(1.0)
        reader = StatusReader(home.address)
        reader.start()
        start = time.monotonic()
        press_return(home)
        heard = home.recorder.wait_for_sound(0, 30, 'first')
        waited = time.monotonic() - start
        shot(home, shots, 'radio-silent-then-wav')
        reader.stopping.set()
        reader.join()
    finally:
        alive = home.close()
        station.stop()
    with open(log, errors='replace') as f:
        said = [line.strip() for line in f if 'cannot open' in line]
    os.remove(log)
    times = reader.times
    print('silent: PlaybackStatus reads: %d, slowest %.1f ms, over 250 ms: %d, failed: %d'
          % (len(times), max(times), sum(1 for t in times if t > 250), reader.failures))
    print('silent: said: %s' % (said[0].split(' ', 1)[1] if said else 'nothing'))
    print('silent: the WAV heard %s after Return' % ('%.2f s' % waited if heard else 'never'))
    print('silent: alive at the end: %s' % ('yes' if alive else 'no'))
    return alive and heard is not None and max(times) <= 250 and any('does not answer' in s for s in said)


def openuri(build, shots):
    station = Station()
    home = Home(build, [('first', 20.0)])
    url = station.url(b'/by-openuri')
    try:
        time.sleep(1.0)
        mark = home.recorder.mark()
        call(home.control, 'OpenUri', GLib.Variant('(s)', (url.decode(),)))
        heard = home.recorder.wait_for_sound(mark, 10, 'radio')
        status = get(home.control, 'PlaybackStatus')
        playing = str(get(home.control, 'Metadata').get('xesam:url', ''))
        with open(os.path.join(home.work, 'app', 'songs.ini'), 'rb') as f:
            lines = f.read().splitlines()
    finally:
        alive = home.close()
        station.stop()
    print('openuri: songs.ini ends with the station: %s' % ('yes' if lines and lines[-1] == url else 'no (%r)' % lines[-1:]))
    print('openuri: heard %s; PlaybackStatus %s; xesam:url %s' % ('%.2f s' % heard[0] if heard else 'never', status, playing))
    print('openuri: alive at the end: %s' % ('yes' if alive else 'no'))
    return alive and lines and lines[-1] == url and heard is not None and status == 'Playing' and playing == url.decode()


def fileredirect(build, shots):
    station = Station()
    work = tempfile.mkdtemp(prefix='radio-fifo-')
    fifo = os.path.join(work, 'secret.wav')
    os.mkfifo(fifo)
    station.file_target = os.fsencode(fifo)
    log = os.path.join(HERE, '.radio-redirect.log')
    if os.path.exists(log):
        os.remove(log)
    os.environ['SOUNDSERVER_LOG'] = log
    home = Home(build, [('first', 20.0)], entries=[station.url(b'/to-file')])
    del os.environ['SOUNDSERVER_LOG']
    opened = []
    done = threading.Event()

    def watch():
        while not done.is_set():
            try:
                os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
                opened.append(True)  # a reader had it open
            except OSError:
                pass
            time.sleep(0.01)
    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    try:
        time.sleep(1.0)
        press_return(home)
        heard = home.recorder.wait_for_sound(0, 25, 'first')
    finally:
        done.set()
        watcher.join()
        alive = home.close()
        station.stop()
    with open(log, errors='replace') as f:
        said = [line.strip() for line in f if 'cannot open' in line or 'Cannot play' in line]
    os.remove(log)
    shutil.rmtree(work)
    print('fileredirect: the FIFO opened by the player: %s' % ('yes' if opened else 'no'))
    print('fileredirect: said: %s' % (said[0].split(' ', 1)[1] if said else 'nothing'))
    print('fileredirect: the WAV heard: %s; alive at the end: %s' % ('yes' if heard else 'no', 'yes' if alive else 'no'))
    return alive and not opened and heard is not None and any('redirects' in s for s in said)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default='build')
    parser.add_argument('--shots')
    parser.add_argument('cases', nargs='*', default=['plays', 'outage', 'silent', 'openuri', 'fileredirect'])
    args = parser.parse_args()
    ok = True
    for case in args.cases:
        ok = {'plays': plays, 'outage': outage, 'silent': silent, 'openuri': openuri,
               'fileredirect': fileredirect}[case](args.build, args.shots) and ok
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program when its sound server stops answering or dies:

  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 bench/soundserver.py [--build DIR] [stopped|killed]

Each case in a home of its own, through a PulseAudio null sink of its own,
recorded from its monitor at 10 ms of latency. Every song is a tone whose
pitch steps up each second, so the recording tells which song is heard and
from where in it.

stopped: a song plays; the server is stopped (SIGSTOP) and Next is sent.
For 10 s PlaybackStatus is read every 50 ms; then SIGCONT. Prints the
slowest read, how many took over 250 ms, and how long after SIGCONT the
next song is heard.

killed: a 20 s song plays; 2 s in, the server is killed (SIGKILL) and
started again. Prints how long until the song is heard on the new server,
which song and where in it, against where it was.

SOUNDSERVER_LOG=FILE: the engine's log goes there.

Needs Debian's python3-gi (run it with /usr/bin/python3), pulseaudio,
pulseaudio-utils, gstreamer1.0-pulseaudio, dbus; openbox when present.
"""
import argparse
import array
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

import gi

gi.require_version('Gio', '2.0')
from gi.repository import GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from peerbench import own_bus  # noqa: E402
from mprisflood import PLAYER, StatusReader, call, connect  # noqa: E402

SLOW_MS = 250
RATE = 44100
STEP_HZ = 40  # each second of a song a step higher
SONGS = {'first': 400, 'second': 1500}  # the pitch each starts at


def stepped_tone(path, seconds, base):
    samples = array.array('h')
    phase = 0.0
    for i in range(int(seconds * RATE)):
        phase += 2 * math.pi * (base + STEP_HZ * (i // RATE)) / RATE
        samples.append(int(8000 * math.sin(phase)))
    with open(path, 'wb') as f:
        data = samples.tobytes()
        f.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' +
                struct.pack('<IHHIIHH', 16, 1, 1, RATE, RATE * 2, 2, 16) + b'data' + struct.pack('<I', len(data)) + data)


def heard(window):
    """The song and the second of it a 100 ms window of the recording holds, or None for silence."""
    if max((abs(s) for s in window), default=0) < 1000:
        return None
    crossings = sum(1 for a, b in zip(window, window[1:]) if (a < 0) != (b < 0))
    hz = crossings * RATE / (2 * len(window))
    for name, base in sorted(SONGS.items(), key=lambda item: -item[1]):
        if hz >= base - STEP_HZ / 2:
            return name, int(round((hz - base) / STEP_HZ))
    return 'other', 0


class Recorder:
    """parec of a null sink's monitor, raw 16-bit mono, read as it comes."""

    def __init__(self, env, sink='rec'):
        self.samples = array.array('h')
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(['parec', '-d', sink + '.monitor', '--latency-msec=10', '--format=s16le',
                                      '--rate=%d' % RATE, '--channels=1', '--raw'], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        while True:
            chunk = self.proc.stdout.read(882 * 2)
            if not chunk:
                return
            part = array.array('h')
            part.frombytes(chunk[:len(chunk) // 2 * 2])
            with self.lock:
                self.samples.extend(part)

    def mark(self):
        with self.lock:
            return len(self.samples)

    def loud_since(self, since):
        """Whether any 100 ms since sample `since` holds one of the songs."""
        with self.lock:
            part = self.samples[since:]
        return any(heard(part[i:i + RATE // 10]) for i in range(0, max(0, len(part) - RATE // 10), RATE // 20))

    def wait_for_sound(self, since, timeout, song=None):
        """(seconds waited, what is heard) once sound (of song, when given) comes after sample since, or None."""
        start = time.monotonic()
        at = since
        while time.monotonic() - start < timeout:
            with self.lock:
                window = self.samples[at:at + RATE // 10]
            if len(window) < RATE // 10:
                time.sleep(0.02)
                continue
            what = heard(window)
            if what and (song is None or what[0] == song):
                return time.monotonic() - start, what
            at += RATE // 20
        return None

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait()


def get(bus, prop, timeout=5000):
    return call(bus, 'Get', GLib.Variant('(ss)', (PLAYER, prop)), interface='org.freedesktop.DBus.Properties',
                timeout=timeout).unpack()[0]


class Home:
    """A home, a sound server, a session bus, a window manager and the program, of their own."""

    def __init__(self, build, songs, settings_text='', entries=()):
        self.work = tempfile.mkdtemp(prefix='soundserver-')
        env = dict(os.environ, HOME=os.path.join(self.work, 'home'), XDG_RUNTIME_DIR=os.path.join(self.work, 'run'))
        env['XDG_CONFIG_HOME'] = os.path.join(env['HOME'], '.config')
        env['XDG_CACHE_HOME'] = os.path.join(env['HOME'], '.cache')
        for folder in (env['HOME'], env['XDG_RUNTIME_DIR']):
            os.makedirs(folder, mode=0o700)
        # A server that is gone is not started again behind the probe's back.
        client = os.path.join(self.work, 'client.conf')
        with open(client, 'w') as conf:
            conf.write('autospawn = no\n')
        env['PULSE_CLIENTCONFIG'] = client
        self.env = env
        if settings_text:
            os.makedirs(env['XDG_CONFIG_HOME'] + '/musicplayer')
            with open(env['XDG_CONFIG_HOME'] + '/musicplayer/musicplayer.conf', 'w') as settings:
                settings.write(settings_text)
        self.program = os.path.join(self.work, 'app', 'musicplayer')
        os.makedirs(os.path.dirname(self.program))
        shutil.copy(os.path.join(os.path.abspath(build), 'musicplayer'), self.program)
        with open(os.path.join(self.work, 'app', 'songs.ini'), 'wb') as playlist:
            for entry in entries:  # lines of the caller's own, before the songs
                playlist.write(entry + b'\r\n')
            for name, seconds in songs:
                song = os.path.join(self.work, name + '.wav')
                stepped_tone(song, seconds, SONGS[name])
                playlist.write(os.fsencode(song) + b'\r\n')
        self.server = None
        self.recorder = None
        self.start_server()
        self.address, self.bus_pid = own_bus()
        env['DBUS_SESSION_BUS_ADDRESS'] = self.address
        self.wm = subprocess.Popen(['openbox'], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL) if shutil.which('openbox') else None
        log = os.environ.get('SOUNDSERVER_LOG')
        self.player = subprocess.Popen([self.program], cwd=os.path.dirname(self.program),
                                       env=dict(env, QT_LOGGING_RULES=os.environ.get('SOUNDSERVER_LOG_RULES', 'musicplayer.engine.info=true'),
                                                QT_MESSAGE_PATTERN='%{time process} %{message}') if log else env,
                                       stdout=subprocess.DEVNULL,
                                       stderr=open(log, 'a') if log else subprocess.DEVNULL)
        self.control = connect(self.address)
        for _ in range(200):
            try:
                get(self.control, 'PlaybackStatus', timeout=500)
                break
            except GLib.Error:
                time.sleep(0.05)

    def start_server(self):
        self.server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                                        '-L', 'module-null-sink sink_name=rec', '-L', 'module-native-protocol-unix'],
                                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(['pactl', 'info'], env=self.env, capture_output=True).returncode == 0:
                subprocess.run(['pactl', 'set-default-sink', 'rec'], env=self.env, capture_output=True)
                break
            time.sleep(0.1)
        if self.recorder:
            self.recorder.close()
        self.recorder = Recorder(self.env)

    def close(self):
        alive = self.player.poll() is None
        try:
            os.kill(self.server.pid, signal.SIGCONT)
        except ProcessLookupError:
            pass
        if alive:
            try:
                call(self.control, 'Quit', interface='org.mpris.MediaPlayer2', timeout=2000)
            except GLib.Error:
                pass
            try:
                self.player.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.player.kill()
                self.player.wait()
        if self.wm:
            self.wm.terminate()
            self.wm.wait()
        self.recorder.close()
        self.server.terminate()
        self.server.wait()
        os.kill(self.bus_pid, signal.SIGTERM)
        shutil.rmtree(self.work, ignore_errors=True)
        return alive


def stopped(build):
    home = Home(build, [('first', 20.0), ('second', 20.0)])
    try:
        call(home.control, 'Play')
        first = home.recorder.wait_for_sound(0, 10)
        time.sleep(2.0)
        reader = StatusReader(home.address)
        reader.start()
        os.kill(home.server.pid, signal.SIGSTOP)
        start = time.monotonic()
        call(home.control, 'Next', timeout=10000)
        next_ms = (time.monotonic() - start) * 1000
        time.sleep(10.0)
        reader.stopping.set()
        reader.join()
        status = get(home.control, 'PlaybackStatus')
        mark = home.recorder.mark()
        os.kill(home.server.pid, signal.SIGCONT)
        back = home.recorder.wait_for_sound(mark, 15, 'second')
        stale = home.recorder.wait_for_sound(mark, 0.5)
    finally:
        alive = home.close()
    times = reader.times
    print('stopped: first sound %s' % (str(first[1]) if first else 'never'))
    print('stopped: Next answered in %.0f ms' % next_ms)
    print('stopped: PlaybackStatus reads in 10 s: %d, slowest %.1f ms, over %d ms: %d, failed: %d; then %s'
          % (len(times), max(times), SLOW_MS, sum(1 for t in times if t > SLOW_MS), reader.failures, status))
    print('stopped: the next song heard after SIGCONT: %s' % ('%.2f s, second %d of it' % (back[0], back[1][1])
                                                             if back else 'not within 15 s'))
    print('stopped: first heard after SIGCONT: %s' % ('%s song, second %d' % stale[1] if stale else 'nothing'))
    print('stopped: alive at the end: %s' % ('yes' if alive else 'no'))
    return alive and max(times) <= SLOW_MS and back is not None and back[0] <= 6 and back[1][0] == 'second'


def killed(build):
    home = Home(build, [('first', 20.0), ('second', 20.0)])
    try:
        call(home.control, 'Play')
        first = home.recorder.wait_for_sound(0, 10)
        time.sleep(2.0)
        before = get(home.control, 'Position') / 1e6
        home.server.kill()
        home.server.wait()
        killed_at = time.monotonic()
        time.sleep(1.0)
        status = get(home.control, 'PlaybackStatus')
        home.start_server()
        restarted = time.monotonic() - killed_at
        back = home.recorder.wait_for_sound(0, 15)
        after = get(home.control, 'Position') / 1e6
        since_kill = time.monotonic() - killed_at
        title = get(home.control, 'Metadata').get('xesam:url', '')
    finally:
        alive = home.close()
    print('killed: first sound %s; position at the kill %.2f s' % (str(first[1]) if first else 'never', before))
    print('killed: %s 1 s after the kill; server up again %.2f s after it' % (status, restarted))
    print('killed: heard on the new server: %s' % ('%.2f s after it was up, %s song, second %d' % (back[0], *back[1])
                                                   if back else 'not within 15 s'))
    print('killed: position %.2f s, %.2f s after the kill; playing %s' % (after, since_kill, os.path.basename(title)))
    print('killed: alive at the end: %s' % ('yes' if alive else 'no'))
    return alive and back is not None and back[1][0] == 'first' and abs(back[1][1] - (before + since_kill)) <= 3


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default='build')
    parser.add_argument('cases', nargs='*', default=['stopped', 'killed'])
    args = parser.parse_args()
    ok = True
    for case in args.cases:
        ok = {'stopped': stopped, 'killed': killed}[case](args.build) and ok
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())

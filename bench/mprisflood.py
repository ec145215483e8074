#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program under the desktop's media controls at their worst:

  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 bench/mprisflood.py [--build DIR] [--rounds N] [--flood N]

A playlist of short WAVs plays into a PulseAudio null sink of its own. One
client sends Next, then PlayPause a moment later, for N rounds; then a flood
of Player calls on one connection, as fast as they go. Meanwhile a second
client reads PlaybackStatus every 50 ms. At the end Quit. Prints the slowest
answer to PlaybackStatus and how many took over 250 ms, how long Quit took
to end the program, and how many times GStreamer opened /proc/self/fd/N for
an N that was no song the player held open then (bench/songfdwatch.c,
preloaded).

Needs Debian's python3-gi (run it with /usr/bin/python3), pulseaudio,
pulseaudio-utils, gstreamer1.0-pulseaudio, dbus and a C compiler.
"""
import argparse
import os
import random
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
from gi.repository import Gio, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from peerbench import own_bus  # noqa: E402

NAME = 'org.mpris.MediaPlayer2.musicplayer'
PATH = '/org/mpris/MediaPlayer2'
PLAYER = 'org.mpris.MediaPlayer2.Player'
SLOW_MS = 250


def tone_wav(path, seconds, frequency, rate=44100):
    frames = int(seconds * rate)
    data = b''.join(struct.pack('<h', int(8000 * __import__('math').sin(2 * 3.141592653589793 * frequency * i / rate)))
                    for i in range(frames))
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' +
                struct.pack('<IHHIIHH', 16, 1, 1, rate, rate * 2, 2, 16) + b'data' + struct.pack('<I', len(data)) + data)


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def call(bus, method, args=None, interface=PLAYER, timeout=5000):
    return bus.call_sync(NAME, PATH, interface, method, args, None, Gio.DBusCallFlags.NONE, timeout, None)


class StatusReader(threading.Thread):
    """Reads PlaybackStatus every 50 ms on a connection of its own."""

    def __init__(self, address):
        super().__init__(daemon=True)
        self.bus = connect(address)
        self.times = []
        self.failures = 0
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.is_set():
            start = time.monotonic()
            try:
                call(self.bus, 'Get', GLib.Variant('(ss)', (PLAYER, 'PlaybackStatus')),
                     interface='org.freedesktop.DBus.Properties', timeout=10000)
            except GLib.Error:
                self.failures += 1
            self.times.append((time.monotonic() - start) * 1000)
            time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default='build')
    parser.add_argument('--rounds', type=int, default=100)
    parser.add_argument('--flood', type=int, default=3000)
    parser.add_argument('--seed', type=int, default=1)
    args = parser.parse_args()
    random.seed(args.seed)
    work = tempfile.mkdtemp(prefix='mprisflood-')
    env = dict(os.environ, HOME=os.path.join(work, 'home'), XDG_RUNTIME_DIR=os.path.join(work, 'run'))
    env['XDG_CONFIG_HOME'] = os.path.join(env['HOME'], '.config')
    env['XDG_CACHE_HOME'] = os.path.join(env['HOME'], '.cache')
    for folder in (env['HOME'], env['XDG_RUNTIME_DIR']):
        os.makedirs(folder, mode=0o700)
    shim = os.path.join(work, 'songfdwatch.so')
    subprocess.run(['cc', '-shared', '-fPIC', '-O2', '-o', shim, os.path.join(HERE, 'songfdwatch.c'), '-ldl',
                    '-lpthread'], check=True)
    log = os.path.join(work, 'stale.log')
    program = os.path.join(work, 'app', 'musicplayer')
    os.makedirs(os.path.dirname(program))
    shutil.copy(os.path.join(os.path.abspath(args.build), 'musicplayer'), program)
    # Its song worker, found beside it.
    worker = os.path.join(os.path.abspath(args.build), 'musicplayer-songworker')
    if os.path.exists(worker):
        shutil.copy(worker, os.path.dirname(program))
    with open(os.path.join(work, 'app', 'songs.ini'), 'wb') as playlist:
        for i in range(12):
            song = os.path.join(work, 'song%02d.wav' % i)
            tone_wav(song, 2.0 + 0.25 * i, 300 + 40 * i)
            playlist.write(os.fsencode(song) + b'\r\n')
    server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                               '-L', 'module-null-sink sink_name=rec', '-L', 'module-native-protocol-unix'],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    address, bus_pid = own_bus()
    env['DBUS_SESSION_BUS_ADDRESS'] = address
    player = None
    try:
        for _ in range(100):
            if subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        player = subprocess.Popen([program], cwd=os.path.dirname(program),
                                  env=dict(env, LD_PRELOAD=shim, SONGFDWATCH_LOG=log),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        control = connect(address)
        for _ in range(200):
            try:
                call(control, 'Get', GLib.Variant('(ss)', (PLAYER, 'PlaybackStatus')),
                     interface='org.freedesktop.DBus.Properties', timeout=500)
                break
            except GLib.Error:
                time.sleep(0.05)
        reader = StatusReader(address)
        reader.start()
        call(control, 'Play')
        time.sleep(1.0)
        for _ in range(args.rounds):
            call(control, 'Next')
            time.sleep(random.uniform(0, 0.7))
            call(control, random.choice(['PlayPause', 'Pause']))
            time.sleep(random.uniform(0, 0.2))
        rounds_done = len(reader.times)
        # The flood: every call sent before any answer is read.
        pending = [0]
        loop = GLib.MainLoop()

        def answered(source, result):
            try:
                source.call_finish(result)
            except GLib.Error:
                pass
            pending[0] -= 1
            if pending[0] == 0:
                loop.quit()

        methods = ['Next', 'PlayPause', 'Play', 'Pause', 'Previous']
        for i in range(args.flood):
            pending[0] += 1
            control.call(NAME, PATH, PLAYER, methods[i % len(methods)], None, None, Gio.DBusCallFlags.NONE, 60000,
                         None, answered)
        GLib.timeout_add_seconds(120, loop.quit)
        loop.run()
        time.sleep(2.0)
        reader.stopping.set()
        reader.join()
        alive = player.poll() is None
        start = time.monotonic()
        try:
            call(control, 'Quit', interface='org.mpris.MediaPlayer2', timeout=2000)
        except GLib.Error:
            pass
        try:
            player.wait(timeout=10)
            quit_ms = (time.monotonic() - start) * 1000
        except subprocess.TimeoutExpired:
            quit_ms = None
    finally:
        if player and player.poll() is None:
            player.kill()
            player.wait()
        server.terminate()
        server.wait()
        os.kill(bus_pid, signal.SIGTERM)
    # The song worker gets its songs as descriptors handed over: only the player's own opens count.
    lines = open(log).read().splitlines() if os.path.exists(log) else []
    stale = [line for line in lines if line.split()[1] == str(player.pid)]
    shutil.rmtree(work, ignore_errors=True)
    times = reader.times
    print('alive after the rounds and the flood: %s' % ('yes' if alive else 'no'))
    print('PlaybackStatus reads: %d (%d during the rounds), slowest %.1f ms, over %d ms: %d, failed: %d'
          % (len(times), rounds_done, max(times), SLOW_MS, sum(1 for t in times if t > SLOW_MS), reader.failures))
    print('Quit to the end of the program: %s' % ('%.0f ms' % quit_ms if quit_ms is not None else 'not within 10 s'))
    print('opens of a /proc/self/fd/N that was no open song: %d' % len(stale))
    for line in stale[:10]:
        print('  ' + line)
    ok = alive and max(times) <= SLOW_MS and quit_ms is not None and quit_ms <= 1000 and not stale
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())

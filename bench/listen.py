#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a listener hears of the real program, recorded from a PulseAudio null
sink of its own, and what the recording says:

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/listen.py record [--build DIR]
      [--seconds S] [--starts N] [--set SECTION/KEY=VALUE ...] [--home DIR] OUT.wav SONG...
  python3 bench/listen.py levels REC.wav SECONDS...
  python3 bench/listen.py joins REC.wav
  python3 bench/listen.py compare A.wav B.wav

record: the songs become the playlist of a copy of the program in a folder
of its own; Return on the first entry (a click, then the key, as a user
does) plays them in order, and the null sink's monitor is recorded at 10 ms
of latency (44.1 kHz mono, 16-bit) for S seconds from the first sound.
--starts N runs the program N times in one home first (each played for S
seconds, only the last recorded), as a measure a first start makes is kept
for the next; --home keeps that home in a folder given. --set writes
musicplayer.conf. levels: the RMS level of each song, given the length of
each, from the first sound on (the middle 60 % of each). joins: every
silence over 1 ms after the first sound, and the largest step between two
samples beside the median of the steps. compare: whether two recordings
hold the same samples, each stretch of sound between silences aligned with
its own.

Needs pulseaudio, pulseaudio-utils, gstreamer1.0-pulseaudio, xdotool, dbus.
"""
import argparse
import array
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peerbench import own_bus, start_sound_server, window_of  # noqa: E402

RATE = 44100
SILENCE = 40  # a sample this close to zero is silence


def read_wav(path):
    with wave.open(path, 'rb') as w:
        samples = array.array('h')
        samples.frombytes(w.readframes(w.getnframes()))
    return samples


def first_sound(samples):
    for i, s in enumerate(samples):
        if abs(s) > SILENCE:
            return i
    return len(samples)


def last_sound(samples):
    for i in range(len(samples) - 1, -1, -1):
        if abs(samples[i]) > SILENCE:
            return i
    return -1


def write_settings(home, settings):
    sections = {}
    for item in settings:
        key, value = item.split('=', 1)
        section, name = key.split('/', 1)
        sections.setdefault(section, []).append((name, value))
    folder = os.path.join(home, '.config', 'musicplayer')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'musicplayer.conf'), 'w') as conf:
        for section, items in sections.items():
            conf.write('[%s]\n' % section)
            for name, value in items:
                conf.write('%s=%s\n' % (name, value))


def play_once(program, env, seconds, out):
    address, bus = own_bus()
    env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
    raw = out + '.raw' if out else None
    recorder = None
    if raw:
        recorder = subprocess.Popen(['parec', '-d', 'rec.monitor', '--latency-msec=10', '--format=s16le',
                                     '--rate=%d' % RATE, '--channels=1', '--raw'],
                                    env=env, stdout=open(raw, 'wb'), stderr=subprocess.DEVNULL)
    player = subprocess.Popen([program], cwd=os.path.dirname(program), env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = window_of(player.pid, 'Music Player')
        if not window:
            raise RuntimeError('the player showed no window')
        time.sleep(1.0)
        geometry = dict(kv.split('=') for kv in subprocess.run(
            ['xdotool', 'getwindowgeometry', '--shell', window], capture_output=True, text=True, env=env).stdout.split())
        subprocess.run(['xdotool', 'mousemove', str(int(geometry['X']) + 40), str(int(geometry['Y']) + 110),
                        'click', '1'], env=env, check=True)
        time.sleep(0.3)
        subprocess.run(['xdotool', 'key', 'Return'], env=env, check=True)
        time.sleep(seconds + 2.0)
        if player.poll() is not None:
            raise RuntimeError('the player ended (%d)' % player.returncode)
    finally:
        player.terminate()
        player.wait()
        if recorder:
            recorder.terminate()
            recorder.wait()
        os.kill(bus, signal.SIGTERM)
    if raw:
        samples = array.array('h')
        with open(raw, 'rb') as f:
            samples.frombytes(f.read())
        os.unlink(raw)
        start = first_sound(samples)
        kept = samples[start:start + int(seconds * RATE)]
        with wave.open(out, 'wb') as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(kept.tobytes())
        print('recorded %.3f s from the first sound into %s' % (len(kept) / RATE, out))


def record(args):
    if not os.environ.get('DISPLAY'):
        sys.exit('listen: needs an X display (run it under xvfb-run)')
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix='listen-')
    home = os.path.abspath(args.home) if args.home else os.path.join(work, 'home')
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(work, 'run'),
               XDG_CONFIG_HOME=os.path.join(home, '.config'), XDG_CACHE_HOME=os.path.join(home, '.cache'))
    for name in [n for n in env if n.startswith('GST_')]:
        del env[name]
    os.makedirs(home, mode=0o700, exist_ok=True)
    os.makedirs(env['XDG_RUNTIME_DIR'], mode=0o700)
    if args.set:
        write_settings(home, args.set)
    program = os.path.join(work, 'app', 'musicplayer')
    os.makedirs(os.path.dirname(program))
    shutil.copy(os.path.join(build, 'musicplayer'), program)
    # Its song worker, found beside it.
    if os.path.exists(os.path.join(build, 'musicplayer-songworker')):
        shutil.copy(os.path.join(build, 'musicplayer-songworker'), os.path.dirname(program))
    with open(os.path.join(work, 'app', 'songs.ini'), 'wb') as playlist:
        for song in args.songs:
            playlist.write(os.fsencode(os.path.abspath(song)) + b'\r\n')
    wm = subprocess.Popen(['openbox'], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL) if shutil.which('openbox') else None
    server = None
    try:
        server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                                   '-L', 'module-null-sink sink_name=rec', '-L', 'module-native-protocol-unix'],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        subprocess.run(['pactl', 'set-default-sink', 'rec'], env=env, capture_output=True)
        for _ in range(args.starts - 1):
            play_once(program, env, args.seconds, None)
        play_once(program, env, args.seconds, os.path.abspath(args.out))
    finally:
        if server:
            server.terminate()
            server.wait()
        if wm:
            wm.terminate()
        shutil.rmtree(work, ignore_errors=True)


def rms_db(samples):
    if not samples:
        return float('-inf')
    return 10 * math.log10(sum(s * s for s in samples) / len(samples) / 32768.0 ** 2)


def levels(args):
    samples = read_wav(args.recording)
    at = first_sound(samples)
    for k, seconds in enumerate(args.seconds):
        length = int(seconds * RATE)
        middle = samples[at + length // 5:at + length - length // 5]
        print('song %d: %.2f dB' % (k + 1, rms_db(middle)))
        at += length


def joins(args):
    samples = read_wav(args.recording)
    start, end = first_sound(samples), last_sound(samples)
    run = 0
    silences = 0
    for i in range(start, end + 1):
        if abs(samples[i]) <= SILENCE:
            run += 1
            continue
        if run > RATE // 1000:
            silences += 1
            print('silence of %.2f ms at %.3f s' % (run * 1000 / RATE, (i - run - start) / RATE))
        run = 0
    steps = sorted(abs(samples[i + 1] - samples[i]) for i in range(start, end))
    largest = max(range(start, end), key=lambda i: abs(samples[i + 1] - samples[i]))
    print('silences over 1 ms: %d' % silences)
    print('largest step: %d at %.3f s; the signal\'s own (99.9th percentile): %d'
          % (steps[-1], (largest - start) / RATE, steps[int(len(steps) * 0.999)]))


def segments(samples):
    """The stretches of sound between silences over 1 ms."""
    found, start, run = [], None, 0
    for i, s in enumerate(samples):
        if abs(s) <= SILENCE:
            run += 1
            if start is not None and run > RATE // 1000:
                found.append(samples[start:i - run + 1])
                start = None
            continue
        if start is None:
            start = i
        run = 0
    if start is not None:
        found.append(samples[start:last_sound(samples) + 1])
    return found


SHIFT = 64


def mismatch(x, y, shift, length=2000):
    x, y = (x[shift:], y) if shift >= 0 else (x, y[-shift:])
    return sum(1 for i in range(min(length, len(x), len(y))) if x[i] != y[i])


def compare(args):
    # The silences a sound server puts between streams vary from run to run:
    # each stretch of sound is compared with its own.
    a, b = segments(read_wav(args.a)), segments(read_wav(args.b))
    print('%d and %d stretches of sound' % (len(a), len(b)))
    same = len(a) == len(b)
    for k, (x, y) in enumerate(zip(a, b)):
        # Where a stream starts, the server may cut a few samples more or less.
        shift = min(range(-SHIFT, SHIFT + 1), key=lambda d: mismatch(x, y, d))
        if shift > 0:
            x = x[shift:]
        elif shift < 0:
            y = y[-shift:]
        n = min(len(x), len(y))
        differ = sum(1 for i in range(n) if x[i] != y[i])
        largest = max((abs(x[i] - y[i]) for i in range(n)), default=0)
        print('stretch %d: %d and %d samples, aligned by %d; of the first %d, %d differ, the largest difference %d'
              % (k + 1, len(x), len(y), shift, n, differ, largest))
        same = same and differ == 0
    return 0 if same else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    verbs = parser.add_subparsers(dest='verb', required=True)
    r = verbs.add_parser('record')
    r.add_argument('--build', default='build')
    r.add_argument('--seconds', type=float, default=10)
    r.add_argument('--starts', type=int, default=1)
    r.add_argument('--set', action='append')
    r.add_argument('--home')
    r.add_argument('out')
    r.add_argument('songs', nargs='+')
    lv = verbs.add_parser('levels')
    lv.add_argument('recording')
    lv.add_argument('seconds', nargs='+', type=float)
    j = verbs.add_parser('joins')
    j.add_argument('recording')
    c = verbs.add_parser('compare')
    c.add_argument('a')
    c.add_argument('b')
    args = parser.parse_args()
    sys.exit({'record': record, 'levels': levels, 'joins': joins, 'compare': compare}[args.verb](args) or 0)


if __name__ == '__main__':
    main()

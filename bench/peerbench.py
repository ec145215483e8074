#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up and playing costs of the real program, measured from outside,
with Audacious beside it when it is installed, in interleaved rounds:

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/peerbench.py [--rounds N] [--song MP3] [BUILD]

BUILD is the build folder (default: build). Each launch has a session bus of
its own; all of them play into one PulseAudio null sink of the bench's own,
and openbox manages the windows when it is installed. A first launch of
each, not counted, makes the caches a first start makes. Prints the median
of the rounds for each figure, as "player figure: value unit":

  map               exec to the first window mapped (bench/mapwait)
  quiet             exec to the first moment from which the program uses
                    under 3 % of a core for a whole second
  first_sound       Return on the first entry, a second after the window
                    shows, to the new PulseAudio stream appearing
  first_sound_cold  the same with no GStreamer registry and no plugin set of
                    the player's own (the first start after an install); the
                    registry is rebuilt in the second before Return
  exec_to_stream    (Audacious, started with -p SONG) exec to its stream
  rss, pss          resident and proportional memory 2 s into the MP3
                    (/proc/PID/smaps_rollup)
  worker_rss, worker_pss  the same of its song workers together (workers: how many)
  wakeups           voluntary context switches a second, all threads, over
                    the 5 s after that
  cpu_playing       % of a core over those 5 s, the player and its workers

Needs pulseaudio, pulseaudio-utils, gstreamer1.0-pulseaudio, xdotool and
dbus; Audacious is measured when `audacious` is on PATH.
"""
import argparse
import glob
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def own_bus():
    out = subprocess.run(['dbus-daemon', '--session', '--fork', '--print-address=1', '--print-pid=1'],
                         capture_output=True, text=True, check=True).stdout.split()
    return out[0], int(out[1])


def memory(pid):
    figures = {}
    with open('/proc/%d/smaps_rollup' % pid) as f:
        for line in f:
            m = re.match(r'(Rss|Pss):\s+(\d+) kB', line)
            if m:
                figures[m.group(1).lower()] = int(m.group(2)) / 1024
    return figures


def switches(pid):
    total = 0
    for status in glob.glob('/proc/%d/task/*/status' % pid):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith('voluntary_ctxt_switches:'):
                        total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return total


class StreamWatch:
    """PulseAudio's events, read as they come: when the next stream appears."""

    def __init__(self, env):
        self.proc = subprocess.Popen(['pactl', 'subscribe'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     bufsize=1, env=env)
        time.sleep(0.2)

    def next_stream(self, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            line = self.proc.stdout.readline()
            if "'new' on sink-input" in line:
                return time.monotonic()
        return None

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def children(pid):
    found = []
    for listed in glob.glob('/proc/%d/task/*/children' % pid):
        try:
            with open(listed) as f:
                found += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return found


def cpu_seconds(pid):
    try:
        with open('/proc/%d/stat' % pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
    except OSError:
        return 0.0


def playing_costs(pid, figures):
    time.sleep(2.0)
    figures.update(memory(pid))
    # The player's song workers, when it has them.
    workers = children(pid)
    for name in ('rss', 'pss'):
        figures['worker_' + name] = sum(memory(w).get(name, 0) for w in workers)
    figures['workers'] = len(workers)
    before = switches(pid)
    cpu_before = cpu_seconds(pid) + sum(cpu_seconds(w) for w in workers)
    time.sleep(5.0)
    figures['wakeups'] = (switches(pid) - before) / 5.0
    figures['cpu_playing'] = (cpu_seconds(pid) + sum(cpu_seconds(w) for w in workers) - cpu_before) / 5.0 * 100


def window_of(pid, name, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = subprocess.run(['xdotool', 'search', '--pid', str(pid), '--name', name],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.05)
    return None


def run_player(program, env, fresh_registry, work):
    """The player from a folder of its own with the song as its one entry."""
    figures = {}
    address, bus = own_bus()
    env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
    if fresh_registry:
        # As after an install: neither GStreamer's registry nor the player's plugin set.
        for made in ('gstreamer-1.0', os.path.join('musicplayer', 'gstreamer')):
            shutil.rmtree(os.path.join(env['XDG_CACHE_HOME'], made), ignore_errors=True)
    watch = StreamWatch(env)
    keys = subprocess.Popen(['xdotool', '-'], stdin=subprocess.PIPE, text=True, env=env, stderr=subprocess.DEVNULL)
    p = subprocess.Popen([program], cwd=os.path.dirname(program), env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = window_of(p.pid, 'Music Player')
        if not window:
            raise RuntimeError('the player showed no window')
        time.sleep(1.0)
        geometry = dict(kv.split('=') for kv in subprocess.run(
            ['xdotool', 'getwindowgeometry', '--shell', window], capture_output=True, text=True).stdout.split())
        keys.stdin.write('mousemove %d %d click 1\n' % (int(geometry['X']) + 40, int(geometry['Y']) + 110))
        keys.stdin.flush()
        time.sleep(0.3)
        keys.stdin.write('key Return\n')
        keys.stdin.flush()
        enter = time.monotonic()
        appeared = watch.next_stream()
        if appeared is None:
            raise RuntimeError('no sound stream appeared')
        figures['first_sound_cold' if fresh_registry else 'first_sound'] = (appeared - enter) * 1000
        if not fresh_registry:
            playing_costs(p.pid, figures)
    finally:
        p.terminate()
        p.wait()
        keys.stdin.close()
        keys.wait()
        watch.close()
        os.kill(bus, signal.SIGTERM)
    return figures


def run_audacious(song, env):
    figures = {}
    address, bus = own_bus()
    env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
    watch = StreamWatch(env)
    start = time.monotonic()
    p = subprocess.Popen(['audacious', '-p', song], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        appeared = watch.next_stream()
        if appeared is None:
            raise RuntimeError('Audacious played nothing')
        figures['exec_to_stream'] = (appeared - start) * 1000
        playing_costs(p.pid, figures)
    finally:
        p.terminate()
        p.wait()
        watch.close()
        os.kill(bus, signal.SIGTERM)
    return figures


def start_figures(mapwait, command, env):
    address, bus = own_bus()
    try:
        out = subprocess.run([mapwait, '--quiet'] + command, capture_output=True, text=True,
                             env=dict(env, DBUS_SESSION_BUS_ADDRESS=address), timeout=60).stdout
    finally:
        os.kill(bus, signal.SIGTERM)
    figures = {}
    for name in ('map', 'quiet'):
        m = re.search(r'^%s: ([\d.]+) ms' % name, out, re.M)
        if m:
            figures[name] = float(m.group(1))
    return figures


def start_sound_server(env):
    server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                               '-L', 'module-null-sink sink_name=bench', '-L', 'module-native-protocol-unix'],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0:
            subprocess.run(['pactl', 'set-default-sink', 'bench'], env=env, capture_output=True)
            return server
        time.sleep(0.1)
    server.terminate()
    raise RuntimeError('PulseAudio did not start')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('build', nargs='?', default='build')
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--song', help='the MP3 to play (default: the test tone twelve times over, 36 s)')
    args = parser.parse_args()
    if not os.environ.get('DISPLAY'):
        sys.exit('peerbench: needs an X display (run it under xvfb-run)')
    for tool in ('pulseaudio', 'pactl', 'xdotool', 'dbus-daemon'):
        if not shutil.which(tool):
            sys.exit('peerbench: needs %s' % tool)
    build = os.path.abspath(args.build)
    mapwait = os.path.join(build, 'bench', 'mapwait')
    work = tempfile.mkdtemp(prefix='peerbench-')
    env = dict(os.environ, HOME=os.path.join(work, 'home'), XDG_RUNTIME_DIR=os.path.join(work, 'run'),
               XDG_CONFIG_HOME=os.path.join(work, 'home', '.config'), XDG_CACHE_HOME=os.path.join(work, 'home', '.cache'))
    for folder in (env['HOME'], env['XDG_RUNTIME_DIR']):
        os.makedirs(folder, mode=0o700)
    # The program keeps its playlist beside itself: a folder of its own.
    program = os.path.join(work, 'app', 'musicplayer')
    os.makedirs(os.path.dirname(program))
    shutil.copy(os.path.join(build, 'musicplayer'), program)
    worker = os.path.join(build, 'musicplayer-songworker')
    if os.path.exists(worker):
        shutil.copy(worker, os.path.dirname(program))
    song = args.song
    if not song:
        song = os.path.join(work, 'tone36.mp3')
        with open(os.path.join(HERE, '..', 'tests', 'fixtures', 'tone.mp3'), 'rb') as tone, open(song, 'wb') as out:
            out.write(tone.read() * 12)
    with open(os.path.join(work, 'app', 'songs.ini'), 'wb') as playlist:
        playlist.write(os.fsencode(os.path.abspath(song)) + b'\r\n')
    wm = subprocess.Popen(['openbox'], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL) if shutil.which('openbox') else None
    server = start_sound_server(env)
    audacious = shutil.which('audacious') is not None
    results = {'musicplayer': {}, 'audacious': {}}

    def keep(who, figures):
        for name, value in figures.items():
            results[who].setdefault(name, []).append(value)

    try:
        # Once each, not counted: the registries and caches a first start makes.
        start_figures(mapwait, [program], env)
        run_player(program, env, False, work)
        if audacious:
            start_figures(mapwait, ['audacious'], env)
            run_audacious(os.path.abspath(song), env)
        for _ in range(args.rounds):
            keep('musicplayer', start_figures(mapwait, [program], env))
            keep('musicplayer', run_player(program, env, False, work))
            keep('musicplayer', run_player(program, env, True, work))
            # Not counted: the start after that makes the plugin set's registry.
            start_figures(mapwait, [program], env)
            if audacious:
                keep('audacious', start_figures(mapwait, ['audacious'], env))
                keep('audacious', run_audacious(os.path.abspath(song), env))
    finally:
        server.terminate()
        if wm:
            wm.terminate()
        shutil.rmtree(work, ignore_errors=True)
    units = {'rss': 'MiB', 'pss': 'MiB', 'worker_rss': 'MiB', 'worker_pss': 'MiB', 'workers': '', 'wakeups': '/s',
             'cpu_playing': '%'}
    for who, figures in results.items():
        for name in ('map', 'quiet', 'first_sound', 'first_sound_cold', 'exec_to_stream', 'rss', 'pss', 'worker_rss',
                     'worker_pss', 'workers', 'wakeups', 'cpu_playing'):
            if name in figures:
                print('%s %s: %.1f %s' % (who, name, statistics.median(figures[name]), units.get(name, 'ms')))


if __name__ == '__main__':
    main()

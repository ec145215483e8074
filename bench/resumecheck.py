#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whether the real program goes on where it was after a kill -9:

  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 bench/resumecheck.py [--build DIR] [--shot FILE.png]

With [Playback] Resume=paused in its musicplayer.conf, on a playlist of four
60-s tones played into a PulseAudio null sink of its own, under openbox and
a session bus of its own, read through MPRIS:
1. entry 3 is started (a click on the list, Down, Down, Return), sought to
   0:20, and the player killed with SIGKILL 12 s later;
2. the next start shows entry 3 paused at 0:20 to 0:32 (Position), with
   nothing heard; Play plays it on from there (a screenshot is taken first);
3. entry 3's file rewritten, the next start shows it paused at 0:00, and
   Next starts entry 4, as it follows the entry selected;
4. Previous starts entry 3 again and the player is killed at once: the next
   start stays stopped (the song is not played) with entry 3 selected, and
   the panel says why (a second screenshot);
5. Previous starts entry 3 and SIGTERM ends the player at once: that is a
   clean end, so the next start resumes entry 3, paused;
6. Play, and Exit (Ctrl+Y) two seconds in: the next start resumes entry 3
   paused where it was at the Exit;
7. with Resume=playing, the next start plays entry 3 on from there.
Prints each check and exits non-zero when one fails.

Needs Debian's python3-gi (run it with /usr/bin/python3), openbox, xdotool,
pulseaudio, pulseaudio-utils, gstreamer1.0-pulseaudio, dbus, x11-apps and
netpbm (for the screenshot).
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

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from peerbench import own_bus, window_of  # noqa: E402

NAME = 'org.mpris.MediaPlayer2.musicplayer'
PATH = '/org/mpris/MediaPlayer2'
PLAYER = 'org.mpris.MediaPlayer2.Player'
PROPS = 'org.freedesktop.DBus.Properties'
RATE = 44100
SONG_SECONDS = 60

failures = []


def check(what, ok, detail=''):
    print('%s: %s%s' % ('ok' if ok else 'FAILED', what, (' (%s)' % detail) if detail else ''))
    if not ok:
        failures.append(what)
    return ok


def tone_wav(path, seconds, frequency):
    # One period repeated: 44100 / frequency samples, a whole number.
    period = RATE // frequency
    one = array.array('h', (int(8000 * math.sin(2 * math.pi * i / period)) for i in range(period)))
    data = (one * (seconds * RATE // period)).tobytes()
    header = (b'RIFF' + (36 + len(data)).to_bytes(4, 'little') + b'WAVEfmt ' + (16).to_bytes(4, 'little') +
              (1).to_bytes(2, 'little') + (1).to_bytes(2, 'little') + RATE.to_bytes(4, 'little') +
              (RATE * 2).to_bytes(4, 'little') + (2).to_bytes(2, 'little') + (16).to_bytes(2, 'little') +
              b'data' + len(data).to_bytes(4, 'little'))
    with open(path, 'wb') as f:
        f.write(header + data)


class Run:
    """One start of the player, with its window and an MPRIS connection."""

    def __init__(self, program, env):
        self.env = env
        self.player = subprocess.Popen([program], cwd=os.path.dirname(program), env=env,
                                       stdout=subprocess.DEVNULL, stderr=open(env['RESUME_LOG'], 'a'))
        self.window = window_of(self.player.pid, 'Music Player', timeout=20)
        if not self.window:
            raise RuntimeError('the player showed no window')
        self.bus = Gio.DBusConnection.new_for_address_sync(
            env['DBUS_SESSION_BUS_ADDRESS'],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.wait_for(lambda: self.has_name(), 20, 'MPRIS name')

    def has_name(self):
        reply = self.bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                                   'NameHasOwner', GLib.Variant('(s)', (NAME,)), None, Gio.DBusCallFlags.NONE,
                                   5000, None)
        return reply.unpack()[0]

    def get(self, prop):
        return self.bus.call_sync(NAME, PATH, PROPS, 'Get', GLib.Variant('(ss)', (PLAYER, prop)), None,
                                  Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]

    def call(self, method, args=None):
        return self.bus.call_sync(NAME, PATH, PLAYER, method, args, None, Gio.DBusCallFlags.NONE, 5000, None)

    def status(self):
        return self.get('PlaybackStatus')

    def position_s(self):
        return self.get('Position') / 1e6

    def url(self):
        return self.get('Metadata').get('xesam:url', '')

    def wait_for(self, condition, seconds, what):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                if condition():
                    return True
            except GLib.Error:
                pass
            time.sleep(0.1)
        raise RuntimeError('waited %d s for %s' % (seconds, what))

    def xdotool(self, *args):
        subprocess.run(['xdotool'] + list(args), env=self.env, check=True)

    def start_entry(self, number):
        geometry = dict(kv.split('=') for kv in subprocess.run(
            ['xdotool', 'getwindowgeometry', '--shell', self.window], capture_output=True, text=True,
            env=self.env).stdout.split())
        self.xdotool('mousemove', str(int(geometry['X']) + 40), str(int(geometry['Y']) + 110), 'click', '1')
        time.sleep(0.3)
        for _ in range(number - 1):
            self.xdotool('key', 'Down')
        self.xdotool('key', 'Return')

    def kill(self):
        os.kill(self.player.pid, signal.SIGKILL)
        self.player.wait()


def screenshot(env, out):
    xwd = subprocess.run(['xwd', '-root', '-silent'], env=env, capture_output=True, check=True).stdout
    pnm = subprocess.run(['xwdtopnm'], input=xwd, capture_output=True, check=True).stdout
    with open(out, 'wb') as f:
        f.write(subprocess.run(['pnmtopng'], input=pnm, capture_output=True, check=True).stdout)
    print('screenshot: %s' % out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default='build')
    parser.add_argument('--shot', default='resumed.png', help='the screenshot after the resumed start')
    parser.add_argument('--guard-shot', default='guarded.png', help='the screenshot after the start that stays stopped')
    args = parser.parse_args()
    if not os.environ.get('DISPLAY'):
        sys.exit('resumecheck: needs an X display (run it under xvfb-run)')
    work = tempfile.mkdtemp(prefix='resumecheck-')
    home = os.path.join(work, 'home')
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(work, 'run'),
               XDG_CONFIG_HOME=os.path.join(home, '.config'), XDG_CACHE_HOME=os.path.join(home, '.cache'),
               XDG_STATE_HOME=os.path.join(home, '.local', 'state'), RESUME_LOG=os.path.join(work, 'player.log'),
               QT_LOGGING_RULES='musicplayer.resume.info=true;musicplayer.engine.info=true')
    for name in [n for n in env if n.startswith('GST_')]:
        del env[name]
    for folder in (home, env['XDG_RUNTIME_DIR']):
        os.makedirs(folder, mode=0o700)
    os.makedirs(os.path.join(env['XDG_CONFIG_HOME'], 'musicplayer'))
    with open(os.path.join(env['XDG_CONFIG_HOME'], 'musicplayer', 'musicplayer.conf'), 'w') as conf:
        conf.write('[Playback]\nResume=paused\n')
    program = os.path.join(work, 'app', 'musicplayer')
    os.makedirs(os.path.dirname(program))
    build = os.path.abspath(args.build)
    shutil.copy(os.path.join(build, 'musicplayer'), program)
    if os.path.exists(os.path.join(build, 'musicplayer-songworker')):
        shutil.copy(os.path.join(build, 'musicplayer-songworker'), os.path.dirname(program))
    if os.path.isdir(os.path.join(build, 'translations')):
        shutil.copytree(os.path.join(build, 'translations'), os.path.join(work, 'app', 'translations'))
    songs = [os.path.join(work, 'song%d.wav' % n) for n in range(1, 5)]
    for n, song in enumerate(songs):
        tone_wav(song, SONG_SECONDS, 300 + 100 * n)
    with open(os.path.join(work, 'app', 'songs.ini'), 'wb') as playlist:
        for song in songs:
            playlist.write(os.fsencode(song) + b'\r\n')
    state = os.path.join(env['XDG_STATE_HOME'], 'musicplayer', 'resume.state')
    song3 = 'file://' + songs[2]
    song4 = 'file://' + songs[3]

    wm = subprocess.Popen(['openbox'], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                               '-L', 'module-null-sink sink_name=rec', '-L', 'module-native-protocol-unix'],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    address, bus_pid = own_bus()
    env['DBUS_SESSION_BUS_ADDRESS'] = address
    run = None
    try:
        for _ in range(100):
            if subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        subprocess.run(['pactl', 'set-default-sink', 'rec'], env=env, capture_output=True)

        # 1. Entry 3, sought to 0:20, killed 12 s later.
        run = Run(program, env)
        time.sleep(1.0)
        run.start_entry(3)
        run.wait_for(lambda: run.status() == 'Playing' and run.url() == song3, 20, 'entry 3 playing')
        run.wait_for(lambda: run.position_s() > 0.2, 20, 'entry 3 heard')
        track = run.get('Metadata')['mpris:trackid']
        run.call('SetPosition', GLib.Variant('(ox)', (track, 20 * 1000000)))
        run.wait_for(lambda: run.position_s() >= 20, 10, 'the seek to 0:20')
        time.sleep(12)
        before = run.position_s()
        run.kill()
        run = None
        print('killed at %.1f s into entry 3' % before)
        with open(state, 'rb') as f:
            print('state file: ' + f.read().decode('utf-8', 'replace').replace('\n', ' '))

        # 2. Resumed paused at its place; Play goes on from there.
        run = Run(program, env)
        run.wait_for(lambda: run.status() == 'Paused' and run.position_s() > 0, 20, 'the resumed song paused')
        time.sleep(1.5)
        at = run.position_s()
        check('the next start shows entry 3', run.url() == song3, run.url())
        check('paused', run.status() == 'Paused', run.status())
        check('at 0:20 to 0:32', 20 <= at <= 32, '%.2f s' % at)
        check('still there while paused', abs(run.position_s() - at) < 0.01, '%.2f s' % run.position_s())
        screenshot(env, os.path.abspath(args.shot))
        run.call('Play')
        run.wait_for(lambda: run.status() == 'Playing', 10, 'Play')
        run.wait_for(lambda: run.position_s() > at + 0.05, 10, 'the position to move')
        first = run.position_s()
        # The sound server takes its time to start a stream it never played.
        run.wait_for(lambda: run.position_s() >= first + 1.5, 10, 'the position to run')
        moved = run.position_s()
        time.sleep(2.0)
        later = run.position_s()
        check('Play plays on from there', at < first <= at + 1.0 and later - moved >= 1.5,
              '%.2f s, then %.2f s, %.2f s, 2 s later %.2f s' % (at, first, moved, later))
        time.sleep(5.0)  # past the 5-s mark of its opening
        run.kill()
        run = None

        # 3. Entry 3's file rewritten: from 0:00.
        tone_wav(songs[2], SONG_SECONDS, 700)
        run = Run(program, env)
        run.wait_for(lambda: run.status() == 'Paused', 20, 'the resumed song paused')
        time.sleep(1.5)
        check('rewritten: entry 3 again', run.url() == song3, run.url())
        check('rewritten: paused at 0:00', run.status() == 'Paused' and run.position_s() < 0.5,
              '%s %.2f s' % (run.status(), run.position_s()))
        run.call('Next')
        run.wait_for(lambda: run.url() == song4, 10, 'Next')
        check('Next starts entry 4: entry 3 was selected', run.url() == song4, run.url())

        # 4. Killed as entry 3 opens: the next start stays stopped.
        run.call('Previous')
        run.wait_for(lambda: run.url() == song3, 10, 'Previous')
        run.kill()
        run = None
        run = Run(program, env)
        time.sleep(3.0)
        check('killed as a song began: the start stays stopped', run.status() == 'Stopped', run.status())
        screenshot(env, os.path.abspath(args.guard_shot))
        run.call('Next')
        run.wait_for(lambda: run.status() == 'Playing', 10, 'Next')
        check('... on entry 3, selected', run.url() == song4, run.url())
        run.call('Stop')
        run.kill()
        run = None

        # 5. SIGTERM as entry 3 opens: a clean end, so the next start resumes it.
        run = Run(program, env)
        run.call('Previous')
        run.wait_for(lambda: run.url() == song3 and run.status() == 'Playing', 10, 'Previous')
        run.player.send_signal(signal.SIGTERM)
        code = run.player.wait(timeout=20)
        run = None
        check('SIGTERM ends the program cleanly', code == 0, 'exit %d' % code)
        run = Run(program, env)
        run.wait_for(lambda: run.status() == 'Paused', 20, 'the resumed song paused')
        check('after SIGTERM within 5 s: resumed, not held back', run.url() == song3, run.url())

        # 6. Exit (Ctrl+Y) while it plays: where it was then is kept.
        run.call('Play')
        run.wait_for(lambda: run.position_s() > 2.0, 10, 'two seconds played')
        run.xdotool('windowactivate', '--sync', run.window, 'key', 'ctrl+y')
        code = run.player.wait(timeout=20)
        run = None
        check('Exit ends the program', code == 0, 'exit %d' % code)
        run = Run(program, env)
        run.wait_for(lambda: run.status() == 'Paused' and run.position_s() > 0, 20, 'the resumed song paused')
        at = run.position_s()
        check('after Exit: resumed where it was then', run.url() == song3 and 2.0 <= at <= 4.0,
              '%s at %.2f s' % (run.url(), at))
        time.sleep(7.0)  # a resumed opening is an opening: past its 5-s mark
        run.kill()
        run = None

        # 7. Resume=playing: the same place, playing.
        with open(os.path.join(env['XDG_CONFIG_HOME'], 'musicplayer', 'musicplayer.conf'), 'w') as conf:
            conf.write('[Playback]\nResume=playing\n')
        with open(state, 'rb') as f:
            print('state file: ' + f.read().decode('utf-8', 'replace').replace('\n', ' '))
        run = Run(program, env)
        run.wait_for(lambda: run.status() == 'Playing' and run.position_s() > 0, 20, 'the resumed song playing')
        first = run.position_s()
        check('Resume=playing: entry 3 begins where it was', run.url() == song3 and at - 0.1 <= first <= at + 1.5,
              '%s at %.2f s' % (run.url(), first))
        # Once the sound server's new stream runs:
        run.wait_for(lambda: run.position_s() >= first + 1.5, 10, 'the position to move')
        moved = run.position_s()
        time.sleep(2.0)
        later = run.position_s()
        check('... and plays on', later - moved >= 1.5, '%.2f s, 2 s later %.2f s' % (moved, later))
        run.kill()
        run = None
    finally:
        if run:
            run.kill()
        os.kill(bus_pid, signal.SIGTERM)
        server.terminate()
        server.wait()
        wm.terminate()
        wm.wait()
        with open(env['RESUME_LOG'], errors='replace') as log:
            lines = [line.rstrip() for line in log if 'resume' in line or 'answer' in line]
        print('player log (resume):\n  ' + '\n  '.join(lines[-20:]))
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print('%d check(s) failed' % len(failures))
        return 1
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Stations added to the real program from outside, as a user and a desktop do:

  xvfb-run -a -s "-screen 0 1280x1024x24" tests/with-openbox.sh /usr/bin/python3 bench/stationadd.py \
      [--build DIR] [--shots DIR]

Ctrl+L in the main window, a URL typed and Enter: songs.ini holds it. Ctrl+L,
a URL of another scheme and Enter: the window stays, says why, and songs.ini
is as it was; Escape closes it. MPRIS OpenUri of an http URL: songs.ini holds
it. No station answers at these URLs (a closed port on this machine): only
the adding is looked at. With --shots, screenshots of the window, empty and
with its refusal, go there. Prints each result and "ok" or "FAILED"; exits 1
when one failed.

Needs xdotool, dbus, python3-gi (Debian's python3), and xwd and netpbm for
the screenshots.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from peerbench import own_bus  # noqa: E402
from mprisflood import call, connect, tone_wav  # noqa: E402
from gi.repository import GLib  # noqa: E402

TYPED = 'icy://127.0.0.1:9/jazz'
KEPT = b'http://127.0.0.1:9/jazz'
REFUSED = 'ftp://127.0.0.1:9/jazz'
OPENED = 'http://127.0.0.1:9/news'


def wait_for(check, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if check():
            return True
        time.sleep(0.05)
    return False


def key(env, *keys):
    subprocess.run(['xdotool', 'key', '--clearmodifiers', *keys], env=env, check=True)


def shown_window(pid, name, env):
    """The visible window of the program named name, or None."""
    found = subprocess.run(['xdotool', 'search', '--all', '--onlyvisible', '--pid', str(pid), '--name', name],
                           capture_output=True, text=True, env=env).stdout.split()
    return found[0] if found else None


def shot(shots, name, env, window='root'):
    """The screen, or one window by its id (on Xvfb a window over another
    shows black in the screen's picture)."""
    if shots:
        what = ['-root'] if window == 'root' else ['-id', window, '-frame']
        screen = subprocess.run(['xwd', '-silent', *what], env=env, capture_output=True, check=True).stdout
        pnm = subprocess.run(['xwdtopnm'], input=screen, capture_output=True, check=True).stdout
        with open(os.path.join(shots, name), 'wb') as f:
            f.write(subprocess.run(['pnmtopng'], input=pnm, capture_output=True, check=True).stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default=os.path.join(HERE, '..', 'build'))
    parser.add_argument('--shots')
    args = parser.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix='stationadd-')
    env = dict(os.environ, HOME=os.path.join(work, 'home'), XDG_RUNTIME_DIR=os.path.join(work, 'run'))
    env.pop('PULSE_SERVER', None)
    for folder in (env['HOME'], env['XDG_RUNTIME_DIR'], os.path.join(work, 'app')):
        os.makedirs(folder, mode=0o700)
    program = os.path.join(work, 'app', 'musicplayer')
    for name in ('musicplayer', 'musicplayer-songworker'):
        shutil.copy(os.path.join(args.build, name), os.path.dirname(program))
    song = os.path.join(work, 'tone.wav')
    tone_wav(song, 1, 440)
    playlist = os.path.join(work, 'app', 'songs.ini')
    with open(playlist, 'wb') as f:
        f.write(os.fsencode(song) + b'\r\n')
    address, bus = own_bus()
    env['DBUS_SESSION_BUS_ADDRESS'] = address
    player = subprocess.Popen([program], cwd=os.path.dirname(program), env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)

    def lines():
        with open(playlist, 'rb') as f:
            return f.read().split(b'\r\n')[:-1]

    results = {}
    try:
        wait_for(lambda: shown_window(player.pid, 'Music Player', env))
        window = shown_window(player.pid, 'Music Player', env)
        if not window:
            raise RuntimeError('the player showed no window')
        subprocess.run(['xdotool', 'windowactivate', '--sync', window], env=env, check=True)
        time.sleep(0.3)

        key(env, 'ctrl+l')
        results['Ctrl+L opens the window'] = wait_for(lambda: shown_window(player.pid, 'Add Location', env), 5)
        location = shown_window(player.pid, 'Add Location', env)
        if location:
            time.sleep(0.3)
            subprocess.run(['xdotool', 'type', '--delay', '20', TYPED], env=env, check=True)
            time.sleep(0.3)
            shot(args.shots, 'addlocation-screen.png', env)
            shot(args.shots, 'addlocation-typed.png', env, location)
            key(env, 'Return')
            results['typed URL and Enter: songs.ini has it'] = wait_for(lambda: lines()[-1:] == [KEPT])
            results['the window closed'] = wait_for(lambda: not shown_window(player.pid, 'Add Location', env))

            key(env, 'ctrl+l')
            location = wait_for(lambda: shown_window(player.pid, 'Add Location', env), 5) and \
                shown_window(player.pid, 'Add Location', env)
            time.sleep(0.3)
            before = lines()
            subprocess.run(['xdotool', 'type', '--delay', '20', REFUSED], env=env, check=True)
            key(env, 'Return')
            time.sleep(0.5)
            if location:
                shot(args.shots, 'addlocation-refused.png', env, location)
            results['a URL of another scheme: the window stays'] = bool(shown_window(player.pid, 'Add Location', env))
            results['a URL of another scheme: songs.ini as it was'] = lines() == before
            key(env, 'Escape')
            results['Escape closes it'] = wait_for(lambda: not shown_window(player.pid, 'Add Location', env))

        bus_connection = connect(address)
        call(bus_connection, 'OpenUri', GLib.Variant('(s)', (OPENED,)))
        results['MPRIS OpenUri of an http URL: songs.ini has it'] = wait_for(
            lambda: OPENED.encode() in lines())
        results['the player is alive'] = player.poll() is None
        print('songs.ini:', [line.decode(errors='replace') for line in lines()])
    finally:
        if player.poll() is None:
            player.terminate()
            player.wait()
        os.kill(bus, signal.SIGTERM)
        shutil.rmtree(work, ignore_errors=True)
    failed = False
    for what, ok in results.items():
        print('%s: %s' % (what, 'ok' if ok else 'FAILED'))
        failed = failed or not ok
    return 1 if failed or not results else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The list's own commands on the real program, driven as a user drives it:

  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 bench/listblackbox.py [--build DIR] [--shots DIR]

Each scenario starts the program on a playlist of its own, in a home, a
session bus, an accessibility bus, a PulseAudio null sink and an openbox of
its own; xdotool presses the keys; what the window shows is read through
AT-SPI, what plays through MPRIS, and songs.ini from the disk. With
--shots, screenshots of the context menu and of Jump to Song are left there.
Prints one line a check, PASS or FAIL, and exits non-zero when one failed.

Needs Debian's python3-gi, gir1.2-atspi-2.0, at-spi2-core, xdotool,
netpbm, pulseaudio, pulseaudio-utils, gstreamer1.0-pulseaudio, dbus, openbox.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version('Atspi', '2.0')
gi.require_version('Gio', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from mprisflood import call, connect  # noqa: E402
from peerbench import own_bus  # noqa: E402
from soundserver import get, stepped_tone  # noqa: E402

FAILED = []


def check(name, ok, detail=''):
    print('%s: %s%s' % ('PASS' if ok else 'FAIL', name, '' if ok else ' (%s)' % detail), flush=True)
    if not ok:
        FAILED.append(name)


def wait_for(what, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = what()
        if value:
            return value
        time.sleep(0.05)
    return what()


class Session:
    """A home, a sound server, a session and an accessibility bus, openbox and the program on songs."""

    def __init__(self, build):
        self.work = tempfile.mkdtemp(prefix='listblackbox-')
        env = dict(os.environ, HOME=os.path.join(self.work, 'home'), XDG_RUNTIME_DIR=os.path.join(self.work, 'run'))
        env['XDG_CONFIG_HOME'] = os.path.join(env['HOME'], '.config')
        env['XDG_CACHE_HOME'] = os.path.join(env['HOME'], '.cache')
        for folder in (env['HOME'], env['XDG_RUNTIME_DIR']):
            os.makedirs(folder, mode=0o700)
        client = os.path.join(self.work, 'client.conf')
        with open(client, 'w') as conf:
            conf.write('autospawn = no\n')
        env['PULSE_CLIENTCONFIG'] = client
        env['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'
        self.env = env
        self.app_folder = os.path.join(self.work, 'app')
        os.makedirs(self.app_folder)
        self.program = os.path.join(self.app_folder, 'musicplayer')
        shutil.copy(os.path.join(os.path.abspath(build), 'musicplayer'), self.program)
        worker = os.path.join(os.path.abspath(build), 'musicplayer-songworker')
        if os.path.exists(worker):
            shutil.copy(worker, os.path.join(self.app_folder, 'musicplayer-songworker'))
        self.songs_ini = os.path.join(self.app_folder, 'songs.ini')
        self.server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                                        '-L', 'module-null-sink sink_name=rec', '-L', 'module-native-protocol-unix'],
                                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0:
                subprocess.run(['pactl', 'set-default-sink', 'rec'], env=env, capture_output=True)
                break
            time.sleep(0.1)
        self.address, self.bus_pid = own_bus()
        env['DBUS_SESSION_BUS_ADDRESS'] = self.address
        os.environ['DBUS_SESSION_BUS_ADDRESS'] = self.address  # for this script's AT-SPI client
        self.a11y = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        self.wm = subprocess.Popen(['openbox', '--sm-disable'], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        Atspi.init()
        self.control = connect(self.address)
        self.player = None

    def launch(self, songs, seconds=30):
        """The program on a playlist of songs of their own, each a tone of seconds."""
        self.paths = []
        for name in songs:
            song = os.path.join(self.work, name)
            stepped_tone(song, seconds, 400)
            self.paths.append(os.fsencode(song))
        with open(self.songs_ini, 'wb') as playlist:
            playlist.write(b''.join(p + b'\r\n' for p in self.paths))
        self.player = subprocess.Popen([self.program], cwd=self.app_folder, env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=open(os.path.join(self.work, 'player.log'), 'a'))
        for _ in range(200):
            try:
                get(self.control, 'PlaybackStatus', timeout=500)
                break
            except GLib.Error:
                time.sleep(0.05)
        self.window = wait_for(lambda: self.xdotool('search', '--sync', '--onlyvisible', '--name', '^Music Player$'))
        self.window = self.window.split()[0] if self.window else None
        self.xdotool('windowactivate', '--sync', self.window)
        self.app = wait_for(self.find_app)
        wait_for(lambda: self.playlist() is not None and self.playlist().get_child_count() == len(songs))

    def quit(self):
        try:
            call(self.control, 'Quit', interface='org.mpris.MediaPlayer2', timeout=2000)
            self.player.wait(timeout=10)
        except (GLib.Error, subprocess.TimeoutExpired):
            self.player.kill()
            self.player.wait()
        # The next program's name on the bus is not taken while this one's goes.
        time.sleep(0.5)

    def xdotool(self, *args):
        out = subprocess.run(['xdotool'] + list(args), env=self.env, capture_output=True, text=True)
        return out.stdout.strip()

    def keys(self, *keys):
        for key in keys:
            self.xdotool('key', '--clearmodifiers', key)
            time.sleep(0.25)

    def type(self, text):
        self.xdotool('type', '--delay', '60', text)
        time.sleep(0.4)

    def windows(self):
        """The program's windows on show, popups included."""
        return self.xdotool('search', '--all', '--onlyvisible', '--pid', str(self.player.pid), '.*').split()

    def find_app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app and app.get_name() in ('musicplayer', 'Music Player') and app.get_process_id() == self.player.pid:
                return app
        return None

    def find(self, root, name, role=None):
        """The first accessible under root by name (and role)."""
        root.clear_cache()
        stack = [root]
        while stack:
            node = stack.pop()
            try:
                if node.get_name() == name and (role is None or node.get_role_name() == role):
                    return node
                stack.extend(node.get_child_at_index(i) for i in range(node.get_child_count() - 1, -1, -1))
            except GLib.Error:
                continue
        return None

    def playlist(self):
        return self.find(self.app, 'Playlist', 'list')

    def selected_rows(self):
        """The rows of the list the window shows selected, through AT-SPI."""
        rows = []
        view = self.playlist()
        if not view:
            return None
        for i in range(view.get_child_count()):
            item = view.get_child_at_index(i)
            if item and item.get_state_set().contains(Atspi.StateType.SELECTED):
                rows.append(i)
        return rows

    def click_row(self, row, button='1'):
        item = self.playlist().get_child_at_index(row)
        box = item.get_extents(Atspi.CoordType.SCREEN)
        self.xdotool('mousemove', '--sync', str(box.x + box.width // 2), str(box.y + box.height // 2))
        self.xdotool('click', button)
        time.sleep(0.3)

    def lines(self):
        with open(self.songs_ini, 'rb') as f:
            return f.read()

    def metadata_url(self):
        meta = get(self.control, 'Metadata')
        return meta.get('xesam:url', '')

    def status(self):
        return get(self.control, 'PlaybackStatus')

    def shot(self, folder, name):
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        subprocess.run('xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "%s"' % path, shell=True, env=self.env)
        print('shot: %s' % path)

    def close(self):
        for proc in (self.wm, self.a11y, self.server):
            proc.terminate()
            proc.wait()
        os.kill(self.bus_pid, signal.SIGTERM)
        shutil.rmtree(self.work, ignore_errors=True)


def jump_to_song(s, shots):
    s.launch(['Help! - The Beatles.wav', 'Jóga - Björk.wav', 'Yesterday.wav'])
    try:
        s.click_row(2)
        s.keys('ctrl+j')
        jump = wait_for(lambda: s.find(s.app, 'Jump to Song'))
        check('Ctrl+J opens Jump to Song', jump is not None)
        s.type('bjork joga')
        matches = s.find(s.app, 'Matching songs')
        names = [matches.get_child_at_index(i).get_name() for i in range(matches.get_child_count())] if matches else []
        check('"bjork joga" finds "Jóga - Björk"', any('Jóga - Björk' in n for n in names), names)
        s.shot(shots, 'jump-to-song.png')
        s.keys('Return')
        url = wait_for(lambda: 'Bj' in s.metadata_url() and s.metadata_url())
        check('Enter plays it', url.endswith('J%C3%B3ga%20-%20Bj%C3%B6rk.wav') and s.status() == 'Playing',
              '%s %s' % (url, s.status()))
        check('and selects it', wait_for(lambda: s.selected_rows() == [1]), s.selected_rows())
    finally:
        s.quit()


def move_down_twice(s, shots):
    s.launch(['a.wav', 'b.wav', 'c.wav', 'd.wav', 'e.wav'])
    try:
        s.click_row(1)
        s.keys('ctrl+shift+Down', 'ctrl+shift+Down')
        lines = wait_for(lambda: s.lines().split(b'\r\n')[3].endswith(b'/b.wav') and s.lines().split(b'\r\n'))
        check('Ctrl+Shift+Down twice: songs.ini has entry 2 on line 4', bool(lines), s.lines())
        check('and it is still selected', wait_for(lambda: s.selected_rows() == [3]), s.selected_rows())
    finally:
        s.quit()


def drag_to_a_new_place(s, shots):
    s.launch(['a.wav', 'b.wav', 'c.wav', 'd.wav'])
    try:
        view = s.playlist()
        first = view.get_child_at_index(0).get_extents(Atspi.CoordType.SCREEN)
        third = view.get_child_at_index(2).get_extents(Atspi.CoordType.SCREEN)
        x = first.x + first.width // 3
        s.xdotool('mousemove', '--sync', str(x), str(first.y + first.height // 2))
        s.xdotool('mousedown', '1')
        for y in range(first.y + first.height // 2, third.y + third.height * 3 // 4 + 1, 3):
            s.xdotool('mousemove', '--sync', str(x), str(y))
            time.sleep(0.02)
        time.sleep(0.3)
        s.xdotool('mouseup', '1')
        names = wait_for(lambda: [os.path.basename(p) for p in s.lines().split(b'\r\n') if p] == [b'b.wav', b'c.wav',
                                                                                                     b'a.wav', b'd.wav'])
        check('dragging entry 1 below entry 3 puts it there', names, s.lines())
        check('and it is still selected', wait_for(lambda: s.selected_rows() == [2]), s.selected_rows())
    finally:
        s.quit()


def undo_after_another_program(s, shots):
    s.launch(['a.wav', 'b.wav', 'c.wav'])
    try:
        s.click_row(0)
        s.keys('Delete')
        wait_for(lambda: b'/a.wav' not in s.lines())
        other = s.lines() + b'/elsewhere/x.wav\r\n'
        with open(s.songs_ini, 'wb') as f:
            f.write(other)
        s.keys('alt+BackSpace')
        box = wait_for(lambda: s.find(s.app, 'OK', 'push button'))
        check('Undo over another program\'s change says so in a message', box is not None)
        s.shot(shots, 'undo-refused.png')
        check('and changes nothing', s.lines() == other, s.lines())
        s.keys('Return')
    finally:
        s.quit()


def sort_by_file_name(s, shots):
    s.launch(['t10.wav', 't2.wav', 't1.wav'])
    try:
        s.click_row(0)
        shown = len(s.windows())
        s.keys('shift+F10')
        # Qt does not show a popup menu to AT-SPI: a window of the program's is mapped.
        menu = wait_for(lambda: len(s.windows()) > shown)
        check('Shift+F10 opens the context menu', menu)
        s.keys('Escape')
        wait_for(lambda: len(s.windows()) == shown)
        s.keys('Menu')
        check('the Menu key opens it', wait_for(lambda: len(s.windows()) > shown))
        s.keys('Escape')
        wait_for(lambda: len(s.windows()) == shown)
        s.click_row(0, button='3')
        check('a right click opens it', wait_for(lambda: len(s.windows()) > shown))
        s.keys('Escape')
        wait_for(lambda: len(s.windows()) == shown)
        s.keys('shift+F10')
        wait_for(lambda: len(s.windows()) > shown)
        s.shot(shots, 'context-menu.png')
        s.keys('Down', 'Down', 'Down', 'Right')  # Jump to Song…, Add Location…, Sort by, into it
        time.sleep(0.3)
        s.shot(shots, 'sort-by-menu.png')
        s.keys('Down', 'Down', 'Down', 'Down', 'Return')  # Title … File Name
        names = wait_for(lambda: [os.path.basename(p) for p in s.lines().split(b'\r\n') if p] == [b't1.wav', b't2.wav',
                                                                                                     b't10.wav'])
        check('Sort by File Name: songs.ini reads t1 t2 t10', names, s.lines())
    finally:
        s.quit()


def sort_by_title_reads_tags(s, shots):
    # Tags not known yet: read in the song worker first, how far it has come
    # shown in the panel's state line (see the shots).
    s.launch(['s%04d.wav' % i for i in range(6000, 0, -1)], seconds=0.05)
    try:
        s.click_row(0)
        s.keys('shift+F10', 'Down', 'Down', 'Down', 'Right', 'Return')  # Sort by Title
        for n in range(3):
            s.shot(shots, 'sort-progress-%d.png' % n)
        names = wait_for(lambda: [os.path.basename(p) for p in s.lines().split(b'\r\n') if p][:3] == [
            b's0001.wav', b's0002.wav', b's0003.wav'], 120)
        check('Sort by Title, tags read first: songs.ini in title order', names)
        check('and the entry selected stays selected', wait_for(lambda: s.selected_rows() == [5999]), s.selected_rows())
    finally:
        s.quit()


def delete_and_undo(s, shots):
    s.launch(['a.wav', 'b.wav', 'c.wav', 'd.wav'])
    try:
        before = s.lines()
        s.click_row(1)
        s.keys('Delete')
        deleted = wait_for(lambda: s.lines() != before and s.lines())
        check('Delete removes the entry', deleted and b'/b.wav' not in deleted, deleted)
        s.keys('alt+BackSpace')
        check('Alt+Backspace: songs.ini byte for byte as before', wait_for(lambda: s.lines() == before), s.lines())
        s.keys('shift+alt+BackSpace')
        check('Shift+Alt+Backspace: deleted again', wait_for(lambda: s.lines() == deleted), s.lines())
        s.keys('ctrl+c')
        check('Clear List removes songs.ini', wait_for(lambda: not os.path.exists(s.songs_ini)))
        s.keys('alt+BackSpace')
        check('Undo: the whole list back', wait_for(lambda: os.path.exists(s.songs_ini) and s.lines() == deleted),
              os.path.exists(s.songs_ini))
        view = s.playlist()
        check('and shown', view is not None and view.get_child_count() == 3, view and view.get_child_count())
    finally:
        s.quit()


def playing_goes_on(s, shots):
    s.launch(['a.wav', 'b.wav', 'c.wav', 'd.wav', 'e.wav'], seconds=60)
    try:
        s.click_row(1)
        s.keys('Return')
        url = wait_for(lambda: s.status() == 'Playing' and s.metadata_url())
        check('Enter plays entry 2', bool(url) and url.endswith('/b.wav'), url)
        seen = set()

        def watch(seconds):
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                seen.add((s.status(), s.metadata_url()))
                time.sleep(0.05)

        s.keys('ctrl+shift+Down')
        watch(1)
        check('the move moves', s.lines().split(b'\r\n')[2] == s.paths[1], s.lines())
        s.keys('shift+F10', 'Down', 'Down', 'Down', 'Right', 'Down', 'Down', 'Down', 'Down', 'Down',
               'Return')  # Sort by Path
        watch(1)
        check('Sort by Path sorts', s.lines() == b''.join(p + b'\r\n' for p in sorted(s.paths)), s.lines())
        s.keys('alt+BackSpace')
        watch(1)
        s.keys('alt+BackSpace')
        watch(1)
        check('through move, sort and Undo: Playing, the same xesam:url', seen == {('Playing', url)}, seen)
        check('and the list is as it was', s.lines() == b''.join(p + b'\r\n' for p in s.paths), s.lines())
    finally:
        s.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default=os.path.join(HERE, '..', 'build'))
    parser.add_argument('--shots', default='')
    parser.add_argument('--only', default='', help='one scenario, by its function name')
    args = parser.parse_args()
    session = Session(args.build)
    try:
        for scenario in (jump_to_song, move_down_twice, drag_to_a_new_place, sort_by_file_name,
                         sort_by_title_reads_tags, delete_and_undo, undo_after_another_program, playing_goes_on):
            if not args.only or scenario.__name__ == args.only:
                scenario(session, args.shots)
    finally:
        session.close()
    print('%d failed' % len(FAILED))
    return 1 if FAILED else 0


if __name__ == '__main__':
    sys.exit(main())

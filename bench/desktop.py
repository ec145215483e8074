#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on a desktop of its own: the settings window, the tray,
notifications and the sound output.

  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 bench/desktop.py [--build DIR] [--shots DIR]

Each case in a home of its own, with a private session bus, openbox, and
PulseAudio with two null sinks ("First", the default, and "Second"),
driven with xdotool and read through MPRIS:

settings: Ctrl+, opens the Settings window, whose controls AT-SPI reads
  by name (where at-spi2-core is there); Alt+R and Down set Resume at
  start to paused: musicplayer.conf says Resume=paused. Closed, and then
  the main window closed with no tray: the program ends.
tray: a StatusNotifierWatcher and a notification server of this script's
  own on the bus. The player registers its item; its menu (com.canonical.
  dbusmenu) has Next, whose click starts the next song; with Notify on and
  the window minimised, two song starts give two Notify calls, the second
  replacing the first. With CloseToTray on, closing the window hides it and
  the song goes on; the menu's Exit ends the program.
output: a song plays on First; Sound output set to Second in the window:
  heard on Second and no more on First; Second unloaded while it plays:
  heard on First again, within 2 s, and the panel says so (read through
  AT-SPI); Second loaded again: the next song
  plays on it.
start: Output=Second in the file before the start: the first song plays
  on Second and not on First.

Prints one line per check and exits non-zero when one fails. Needs
Debian's python3-gi (run it with /usr/bin/python3), pulseaudio,
pulseaudio-utils, gstreamer1.0-pulseaudio, dbus, xdotool, openbox; with
--shots, x11-apps and netpbm for the screenshots.
"""
import argparse
import os
import shutil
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
from mprisflood import PLAYER, call, connect  # noqa: E402
import soundserver  # noqa: E402
from soundserver import stepped_tone  # noqa: E402

SONGS = {'first': 400, 'second': 1500}
failures = []


def check(name, ok, detail=''):
    print('%-60s %s%s' % (name, 'ok' if ok else 'FAILED', ' (%s)' % detail if detail else ''))
    if not ok:
        failures.append(name)


def wait_until(test, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(step)
    return test()


class Recorder(soundserver.Recorder):
    """parec of one null sink's monitor."""

    def first_sound_after(self, since, timeout):
        """Seconds from now until sound comes after sample `since`, or None."""
        found = self.wait_for_sound(since, timeout)
        return found[0] if found else None


WATCHER_XML = '''<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>'''
NOTIFICATIONS_XML = '''<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>'''


class DesktopServices:
    """A tray's watcher and a notification server on the bus, on a GLib loop of their own."""

    def __init__(self, address):
        self.items = []
        self.notes = []  # (replaces_id, summary, body, hints, id given)
        self.context = GLib.MainContext.new()
        self.loop = GLib.MainLoop.new(self.context, False)
        ready = threading.Event()

        def run():
            self.context.push_thread_default()
            self.bus = connect(address)
            watcher = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
            notes = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML).interfaces[0]
            self.bus.register_object('/StatusNotifierWatcher', watcher, self.on_watcher_call, self.on_watcher_get,
                                     None)
            self.bus.register_object('/org/freedesktop/Notifications', notes, self.on_notes_call, None, None)
            for name in ('org.kde.StatusNotifierWatcher', 'org.freedesktop.Notifications'):
                self.bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                                   'RequestName', GLib.Variant('(su)', (name, 4)), None, Gio.DBusCallFlags.NONE,
                                   5000, None)
            ready.set()
            self.loop.run()

        threading.Thread(target=run, daemon=True).start()
        ready.wait(10)

    def on_watcher_call(self, bus, sender, path, interface, method, args, invocation):
        if method == 'RegisterStatusNotifierItem':
            service = args.unpack()[0]
            # As Plasma's watcher: a path alone names the sender's object.
            self.items.append((sender, service) if service.startswith('/') else (service, '/StatusNotifierItem'))
        invocation.return_value(None)

    def on_watcher_get(self, bus, sender, path, interface, name):
        if name == 'IsStatusNotifierHostRegistered':
            return GLib.Variant('b', True)
        if name == 'ProtocolVersion':
            return GLib.Variant('i', 0)
        return GLib.Variant('as', [s for s, _ in self.items])

    def on_notes_call(self, bus, sender, path, interface, method, args, invocation):
        if method == 'Notify':
            app, replaces, icon, summary, body, actions, hints, timeout = args.unpack()
            given = replaces or 1000 + len(self.notes)
            self.notes.append((replaces, summary, body, hints, given))
            invocation.return_value(GLib.Variant('(u)', (given,)))
        elif method == 'GetCapabilities':
            invocation.return_value(GLib.Variant('(as)', (['body'],)))
        else:
            invocation.return_value(GLib.Variant('(ssss)', ('test', 'test', '1', '1.2')))

    def close(self):
        self.loop.quit()


class Desktop:
    """A home, a sound server with two outputs, a session bus, openbox and the program."""

    def __init__(self, build, settings_text='', services=False, accessible=False):
        self.work = tempfile.mkdtemp(prefix='desktop-')
        env = dict(os.environ, HOME=os.path.join(self.work, 'home'), XDG_RUNTIME_DIR=os.path.join(self.work, 'run'))
        env['XDG_CONFIG_HOME'] = os.path.join(env['HOME'], '.config')
        env['XDG_CACHE_HOME'] = os.path.join(env['HOME'], '.cache')
        env.pop('QT_QPA_PLATFORM', None)
        if accessible:
            env['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'
        for folder in (env['HOME'], env['XDG_RUNTIME_DIR']):
            os.makedirs(folder, mode=0o700)
        client = os.path.join(self.work, 'client.conf')
        with open(client, 'w') as conf:
            conf.write('autospawn = no\n')
        env['PULSE_CLIENTCONFIG'] = client
        self.env = env
        self.conf = env['XDG_CONFIG_HOME'] + '/musicplayer/musicplayer.conf'
        os.makedirs(os.path.dirname(self.conf))
        if settings_text:
            with open(self.conf, 'w') as settings:
                settings.write(settings_text)
        self.program = os.path.join(self.work, 'app', 'musicplayer')
        os.makedirs(os.path.dirname(self.program))
        shutil.copy(os.path.join(os.path.abspath(build), 'musicplayer'), self.program)
        shutil.copytree(os.path.join(os.path.abspath(build), 'translations'),
                        os.path.join(self.work, 'app', 'translations'))
        with open(os.path.join(self.work, 'app', 'songs.ini'), 'wb') as playlist:
            for name in ('first', 'second', 'first'):
                song = os.path.join(self.work, name + '.wav')
                if not os.path.exists(song):
                    stepped_tone(song, 12, SONGS[name])
                playlist.write(os.fsencode(song) + b'\r\n')
        self.server = subprocess.Popen(
            ['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
             '-L', 'module-null-sink sink_name=one sink_properties=device.description=First',
             '-L', 'module-null-sink sink_name=two sink_properties=device.description=Second',
             '-L', 'module-native-protocol-unix'], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0, 10)
        subprocess.run(['pactl', 'set-default-sink', 'one'], env=env, capture_output=True)
        self.recorders = {sink: Recorder(env, sink) for sink in ('one', 'two')}
        self.address, self.bus_pid = own_bus()
        env['DBUS_SESSION_BUS_ADDRESS'] = self.address
        self.services = DesktopServices(self.address) if services else None
        self.wm = subprocess.Popen(['openbox', '--sm-disable'], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        self.player = subprocess.Popen([self.program], cwd=os.path.dirname(self.program), env=env,
                                       stdout=subprocess.DEVNULL, stderr=open(self.work + '/player.log', 'w'))
        self.control = connect(self.address)
        wait_until(self.answers, 10)
        self.window = self.find_window('^Music Player$')

    def answers(self):
        try:
            self.property('PlaybackStatus')
            return True
        except GLib.Error:
            return False

    def property(self, name):
        return call(self.control, 'Get', GLib.Variant('(ss)', (PLAYER, name)),
                    interface='org.freedesktop.DBus.Properties', timeout=2000).unpack()[0]

    def playing_url(self):
        try:
            return self.property('Metadata').get('xesam:url', '')
        except GLib.Error:
            return ''

    def xdotool(self, *args):
        return subprocess.run(['xdotool', *args], env=self.env, capture_output=True, text=True).stdout.split()

    def find_window(self, name, timeout=10):
        found = wait_until(lambda: self.xdotool('search', '--onlyvisible', '--name', name), timeout)
        return found[0] if found else None

    def key(self, window, *keys):
        self.xdotool('windowactivate', '--sync', window)
        self.xdotool('key', '--clearmodifiers', *keys)

    def settings_text(self):
        try:
            with open(self.conf) as f:
                return f.read()
        except OSError:
            return ''

    def shot(self, folder, name):
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        subprocess.run('xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > %s' %
                       os.path.join(folder, name + '.png'), shell=True, env=self.env)

    def close(self):
        if self.player.poll() is None:
            self.player.kill()
            self.player.wait()
        if self.services:
            self.services.close()
        for recorder in self.recorders.values():
            recorder.close()
        for proc in (self.wm, self.server):
            proc.terminate()
            proc.wait()
        os.kill(self.bus_pid, 15)
        shutil.rmtree(self.work, ignore_errors=True)


def atspi_controls(d, frame_name, everything=False):
    """(role, name) of every control (and label, with everything) under the program's frame of that name, read
    through AT-SPI; None without it."""
    try:
        address = d.control.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None, None,
                                      Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        a11y = connect(address)
    except GLib.Error:
        return None

    def ask(name, path, method, args=None, interface='org.a11y.atspi.Accessible'):
        return a11y.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 5000,
                              None).unpack()[0]

    def prop(name, path, what):
        return ask(name, path, 'Get', GLib.Variant('(ss)', ('org.a11y.atspi.Accessible', what)),
                   interface='org.freedesktop.DBus.Properties')

    def walk(name, path, depth=0):
        yield name, path
        if depth < 12:
            for child in ask(name, path, 'GetChildren'):
                yield from walk(child[0], child[1], depth + 1)

    def find():
        for app, path in ask('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root', 'GetChildren'):
            try:
                if prop(app, path, 'Name') != 'musicplayer':
                    continue
                for child in ask(app, path, 'GetChildren'):
                    if prop(child[0], child[1], 'Name') == frame_name:
                        return child
            except GLib.Error:
                continue
        return None

    frame = wait_until(find, 5, step=0.2)
    if not frame:
        return None
    labelled_by = 2  # ATSPI_RELATION_LABELLED_BY

    def label(name, path):
        # Qt names a combo box by its text on Linux, and by the label that names it as a relation.
        for kind, targets in ask(name, path, 'GetRelationSet'):
            if kind == labelled_by and targets:
                return prop(targets[0][0], targets[0][1], 'Name')
        return ''

    controls = []
    for name, path in walk(*frame):
        role = ask(name, path, 'GetRoleName')
        if role == 'combo box':
            controls.append((role, label(name, path)))
        elif role in ('check box', 'spin box', 'push button') or (everything and role == 'label'):
            controls.append((role, prop(name, path, 'Name')))
    return controls


def settings_case(build, shots):
    d = Desktop(build, accessible=True)
    try:
        d.key(d.window, 'ctrl+comma')
        window = d.find_window('^Settings$', 5)
        check('settings: Ctrl+, opens the Settings window', window is not None)
        if not window:
            return
        d.shot(shots, 'settings')
        controls = atspi_controls(d, 'Settings')
        if controls is None:
            print('settings: AT-SPI is not there; tst_settingswindow reads the names through QAccessible')
        else:
            check('settings: AT-SPI reads a name for each of its 9 controls',
                  len(controls) == 9 and all(name for _, name in controls),
                  '; '.join('%s "%s"' % c for c in controls))
        d.key(window, 'alt+r')
        d.xdotool('key', 'Down')
        check('settings: Resume at start set to paused writes Resume=paused',
              wait_until(lambda: 'Resume=paused' in d.settings_text(), 5), d.settings_text().strip().replace('\n', ' '))
        d.key(window, 'Escape')
        wait_until(lambda: not d.xdotool('search', '--onlyvisible', '--name', '^Settings$'), 5)
        # No tray: the title bar's close ends the program, as it always did.
        d.key(d.window, 'alt+F4')
        check('settings: without a tray closing the window ends the program',
              wait_until(lambda: d.player.poll() is not None, 10), 'exit %s' % d.player.poll())
    finally:
        d.close()


def dbusmenu_items(bus, service, path):
    layout = bus.call_sync(service, path, 'com.canonical.dbusmenu', 'GetLayout',
                           GLib.Variant('(iias)', (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None).unpack()
    items = {}

    def walk(node):
        ident, props, children = node
        if 'label' in props:
            items[props['label'].replace('_', '')] = ident
        for child in children:
            walk(child)
    walk(layout[1])
    return items


def tray_case(build, shots):
    d = Desktop(build, '[Desktop]\nNotify=true\n', services=True)
    try:
        check('tray: the player registers its item with the watcher', wait_until(lambda: d.services.items, 10),
              str(d.services.items))
        if not d.services.items:
            return
        service, item_path = d.services.items[0]
        bus = connect(d.address)
        menu = bus.call_sync(service, item_path, 'org.freedesktop.DBus.Properties', 'Get',
                             GLib.Variant('(ss)', ('org.kde.StatusNotifierItem', 'Menu')), None,
                             Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        items = dbusmenu_items(bus, service, menu)
        check('tray: its menu holds Play, Stop, Next, Hide the window, Exit',
              all(any(label in key for key in items) for label in ('Play', 'Stop', 'Next', 'Hide the window', 'Exit')),
              ', '.join(items))
        # Not the active window: notifications are wanted.
        d.xdotool('windowminimize', '--sync', d.window)
        call(d.control, 'Play')
        first = wait_until(d.playing_url, 5)
        wait_until(lambda: len(d.services.notes) >= 1, 5)
        next_id = next((ident for label, ident in items.items() if 'Next' in label), None)
        bus.call_sync(service, menu, 'com.canonical.dbusmenu', 'Event',
                      GLib.Variant('(isvu)', (next_id, 'clicked', GLib.Variant('i', 0), 0)), None,
                      Gio.DBusCallFlags.NONE, 5000, None)
        second = wait_until(lambda: d.playing_url() not in ('', first) and d.playing_url(), 5)
        check("tray: the menu's Next starts the next song", bool(second),
              '%s -> %s' % (os.path.basename(first or ''), os.path.basename(second or '')))
        wait_until(lambda: len(d.services.notes) >= 2, 5)
        notes = d.services.notes
        check('notify: two song starts give two Notify calls', len(notes) == 2,
              '; '.join('%s replaces %d' % (n[1], n[0]) for n in notes))
        if len(notes) == 2:
            check('notify: the second replaces the first', notes[0][0] == 0 and notes[1][0] == notes[0][4],
                  'ids %d, %d' % (notes[0][4], notes[1][0]))
    finally:
        d.close()
    # Closing to the tray: the window hides and the song goes on; the menu's Exit ends the program.
    d = Desktop(build, '[Desktop]\nCloseToTray=true\n', services=True)
    try:
        wait_until(lambda: d.services.items, 10)
        service, item_path = d.services.items[0]
        bus = connect(d.address)
        menu = bus.call_sync(service, item_path, 'org.freedesktop.DBus.Properties', 'Get',
                             GLib.Variant('(ss)', ('org.kde.StatusNotifierItem', 'Menu')), None,
                             Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        call(d.control, 'Play')
        wait_until(lambda: d.property('PlaybackStatus') == 'Playing', 5)
        d.key(d.window, 'alt+F4')
        hidden = wait_until(lambda: not d.xdotool('search', '--onlyvisible', '--name', '^Music Player$'), 5)
        time.sleep(0.5)
        check('tray: with CloseToTray, closing hides the window and the song goes on',
              hidden and d.player.poll() is None and d.property('PlaybackStatus') == 'Playing')
        exit_id = next(ident for label, ident in dbusmenu_items(bus, service, menu).items() if 'Exit' in label)
        bus.call_sync(service, menu, 'com.canonical.dbusmenu', 'Event',
                      GLib.Variant('(isvu)', (exit_id, 'clicked', GLib.Variant('i', 0), 0)), None,
                      Gio.DBusCallFlags.NONE, 5000, None)
        check("tray: the menu's Exit ends the program", wait_until(lambda: d.player.poll() is not None, 5),
              'exit %s' % d.player.poll())
    finally:
        d.close()


def output_case(build, shots):
    d = Desktop(build, accessible=True)
    one, two = d.recorders['one'], d.recorders['two']
    try:
        call(d.control, 'Play')
        start = one.mark()
        check('output: the default output plays on First', one.first_sound_after(start, 5) is not None)
        d.key(d.window, 'ctrl+comma')
        window = d.find_window('^Settings$', 5)
        d.key(window, 'alt+o')
        d.xdotool('key', 's')  # "Second", by its first letter
        d.shot(shots, 'output')
        written = wait_until(lambda: 'Output=Second' in d.settings_text(), 5)
        check('output: choosing Second writes Output=Second', written)
        at_two = two.mark()
        moved = two.first_sound_after(at_two, 5)
        check('output: heard on Second at once', moved is not None, '%.2f s' % moved if moved else 'never')
        time.sleep(0.5)
        since = one.mark()
        time.sleep(1.5)
        check('output: and no more on First', not one.loud_since(since))
        modules = subprocess.run(['pactl', 'list', 'short', 'modules'], env=d.env, capture_output=True,
                                 text=True).stdout
        second = next(line.split()[0] for line in modules.splitlines() if 'sink_name=two' in line)
        back = one.mark()
        subprocess.run(['pactl', 'unload-module', second], env=d.env, check=True)
        gone = time.monotonic()
        heard_at = one.first_sound_after(back, 5)
        check('output: Second unloaded while playing: heard on First within 2 s',
              heard_at is not None and heard_at < 2, '%.2f s' % heard_at if heard_at is not None else 'never')
        check('output: the player goes on', d.property('PlaybackStatus') == 'Playing' and d.player.poll() is None,
              '%.1f s after' % (time.monotonic() - gone))
        labels = wait_until(lambda: [n for _, n in atspi_controls(d, 'Music Player', True) or [] if 'Second' in n], 3)
        check('output: the panel says once that Second is gone', len(labels or []) == 1, '; '.join(labels or []))
        # Back: the song that plays stays where it is; the next one plays there.
        subprocess.run(['pactl', 'load-module', 'module-null-sink', 'sink_name=two',
                        'sink_properties=device.description=Second'], env=d.env, capture_output=True, check=True)
        d.recorders['two'] = two = Recorder(d.env, 'two')
        time.sleep(1)
        call(d.control, 'Next')
        again = two.first_sound_after(two.mark(), 5)
        check('output: Second back: the next song plays on it', again is not None,
              '%.2f s' % again if again is not None else 'never')
    finally:
        d.close()


def chosen_at_start_case(build, shots):
    d = Desktop(build, '[Playback]\nOutput=Second\n')
    one, two = d.recorders['one'], d.recorders['two']
    try:
        start_one, start_two = one.mark(), two.mark()
        call(d.control, 'Play')
        at = two.first_sound_after(start_two, 5)
        time.sleep(1)
        check('output: Output=Second in the file: the first song plays on Second, not First',
              at is not None and not one.loud_since(start_one), '%.2f s' % at if at is not None else 'never')
    finally:
        d.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default='build')
    parser.add_argument('--shots', default='')
    parser.add_argument('cases', nargs='*', default=['settings', 'tray', 'output', 'start'])
    args = parser.parse_args()
    for tool in ('pulseaudio', 'pactl', 'parec', 'xdotool', 'dbus-daemon', 'openbox'):
        if not shutil.which(tool):
            sys.exit('desktop.py: needs %s' % tool)
    cases = {'settings': settings_case, 'tray': tray_case, 'output': output_case, 'start': chosen_at_start_case}
    for name in args.cases:
        cases[name](args.build, args.shots)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()

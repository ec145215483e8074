#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Songs made to crash or hold the player, played by the real program, each
case in a home of its own, into a PulseAudio null sink:

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/hostilesongs.py [--build DIR]

apefooter: a 3 s MP3 with an APEv2 footer that claims a 4 GB tag (GStreamer
1.22's tag demuxer aborts on it) first in the playlist, a WAV second: the
player is alive 8 s after its start; Return on the MP3: alive 5 s later,
and the WAV plays. padding: a FLAC with 64 MB of empty metadata blocks
first: Return, and every read of MPRIS PlaybackStatus (every 50 ms, on a
connection of its own) answers within 250 ms for 10 s. Prints each figure
and "ok" or "FAILED" for each case; exits 1 when one failed.

Needs pulseaudio, pulseaudio-utils, gstreamer1.0-pulseaudio, the GStreamer
LAME encoder, xdotool, dbus and python3-gi (Debian's python3); openbox gives
the window the keyboard when it is installed.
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
from peerbench import own_bus, window_of  # noqa: E402
from mprisflood import PLAYER, SLOW_MS, StatusReader, call, connect, tone_wav  # noqa: E402
from gi.repository import GLib  # noqa: E402


def ape_footer_mp3(path, work):
    plain = os.path.join(work, 'plain.mp3')
    subprocess.run(['gst-launch-1.0', '-q', 'audiotestsrc', 'num-buffers=130', '!', 'audioconvert', '!',
                    'lamemp3enc', '!', 'filesink', 'location=' + plain], check=True)
    footer = b'APETAGEX' + (2000).to_bytes(4, 'little') + (0xFFFFFFFF).to_bytes(4, 'little') + bytes(4) + \
        (0x80000000).to_bytes(4, 'little') + bytes(8)
    with open(plain, 'rb') as f, open(path, 'wb') as out:
        out.write(f.read() + footer)


def padded_flac(path, work):
    plain = os.path.join(work, 'plain.flac')
    subprocess.run(['gst-launch-1.0', '-q', 'audiotestsrc', 'num-buffers=100', '!', 'audioconvert', '!', 'flacenc',
                    '!', 'filesink', 'location=' + plain], check=True)
    with open(plain, 'rb') as f:
        data = f.read()
    info = bytearray(data[:42])
    info[4] &= 0x7f
    with open(path, 'wb') as out:
        out.write(bytes(info))
        out.write(bytes([1, 0, 0, 0]) * ((64 << 20) // 4))
        out.write(data[42:])


def start(build, work, songs):
    env = dict(os.environ, HOME=os.path.join(work, 'home'), XDG_RUNTIME_DIR=os.path.join(work, 'run'))
    env['XDG_CONFIG_HOME'] = os.path.join(env['HOME'], '.config')
    env['XDG_CACHE_HOME'] = os.path.join(env['HOME'], '.cache')
    for folder in (env['HOME'], env['XDG_RUNTIME_DIR']):
        os.makedirs(folder, mode=0o700)
    program = os.path.join(work, 'app', 'musicplayer')
    os.makedirs(os.path.dirname(program))
    for name in ('musicplayer', 'musicplayer-songworker'):
        shutil.copy(os.path.join(build, name), os.path.dirname(program))
    with open(os.path.join(work, 'app', 'songs.ini'), 'wb') as playlist:
        for song in songs:
            playlist.write(os.fsencode(song) + b'\r\n')
    server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                               '-L', 'module-null-sink sink_name=rec', '-L', 'module-native-protocol-unix'],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0:
            break
        time.sleep(0.1)
    address, bus = own_bus()
    env['DBUS_SESSION_BUS_ADDRESS'] = address
    log = os.environ.get('HOSTILESONGS_LOG')
    player = subprocess.Popen([program], cwd=os.path.dirname(program), env=env, stdout=subprocess.DEVNULL,
                              stderr=open(log, 'ab') if log else subprocess.DEVNULL)
    return env, address, server, bus, player


def press_return(player, env):
    window = window_of(player.pid, 'Music Player')
    if not window:
        raise RuntimeError('the player showed no window')
    geometry = dict(kv.split('=') for kv in subprocess.run(
        ['xdotool', 'getwindowgeometry', '--shell', window], capture_output=True, text=True, env=env).stdout.split())
    subprocess.run(['xdotool', 'mousemove', str(int(geometry['X']) + 40), str(int(geometry['Y']) + 110), 'click', '1'],
                   env=env, check=True)
    time.sleep(0.3)
    subprocess.run(['xdotool', 'key', 'Return'], env=env, check=True)


def playing(address):
    bus = connect(address)
    status = call(bus, 'Get', GLib.Variant('(ss)', (PLAYER, 'PlaybackStatus')),
                  interface='org.freedesktop.DBus.Properties').unpack()[0]
    metadata = call(bus, 'Get', GLib.Variant('(ss)', (PLAYER, 'Metadata')),
                    interface='org.freedesktop.DBus.Properties').unpack()[0]
    return status, metadata.get('xesam:url', '')


def stop(server, bus, player):
    if player.poll() is None:
        player.terminate()
        player.wait()
    server.terminate()
    server.wait()
    os.kill(bus, signal.SIGTERM)


def ape_case(build, work):
    mp3 = os.path.join(work, 'apefooter.mp3')
    wav = os.path.join(work, 'second.wav')
    ape_footer_mp3(mp3, work)
    tone_wav(wav, 20, 440)
    env, address, server, bus, player = start(build, work, [mp3, wav])
    try:
        time.sleep(8)
        alive_start = player.poll() is None
        print('apefooter alive_8s_after_start:', alive_start)
        if not alive_start:
            return False
        press_return(player, env)
        time.sleep(5)
        alive = player.poll() is None
        status, url = playing(address) if alive else ('', '')
        print('apefooter alive_5s_after_return:', alive)
        print('apefooter then:', status, url)
        return alive and status == 'Playing' and url.endswith('second.wav')
    finally:
        stop(server, bus, player)


def padding_case(build, work):
    flac = os.path.join(work, 'padding.flac')
    wav = os.path.join(work, 'second.wav')
    padded_flac(flac, work)
    tone_wav(wav, 20, 440)
    env, address, server, bus, player = start(build, work, [flac, wav])
    try:
        window_of(player.pid, 'Music Player')
        time.sleep(1)
        reader = StatusReader(address)
        reader.start()
        press_return(player, env)
        time.sleep(10)
        reader.stopping.set()
        reader.join()
        alive = player.poll() is None
        slowest = max(reader.times) if reader.times else float('inf')
        status, url = playing(address) if alive else ('', '')
        print('padding reads: %d, slowest: %.1f ms, failed: %d' % (len(reader.times), slowest, reader.failures))
        print('padding then:', status, url)
        return alive and slowest < SLOW_MS and reader.failures == 0
    finally:
        stop(server, bus, player)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default='build')
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    # A window manager gives the window the keyboard, as a desktop does.
    wm = subprocess.Popen(['openbox'], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL) if shutil.which('openbox') else None
    failed = False
    for name, case in (('apefooter', ape_case), ('padding', padding_case)):
        work = tempfile.mkdtemp(prefix='hostilesongs-')
        try:
            ok = case(build, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        print(name, 'ok' if ok else 'FAILED')
        failed = failed or not ok
    if wm:
        wm.terminate()
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()

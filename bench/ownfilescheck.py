#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's own files made hostile, each case in a home of its own, on the real
# program under X with a PulseAudio null sink:
#   xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/ownfilescheck.py [BUILD]
import array, hashlib, math, os, shutil, signal, subprocess, sys, tempfile, time, wave
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peerbench import own_bus, window_of

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
RATE = 44100

def tone(path, seconds):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(RATE)
        w.writeframes(array.array('h', (int(8000 * math.sin(2 * math.pi * 440 * i / RATE)) for i in range(int(seconds * RATE)))).tobytes())

def tree(folder):
    out = []
    for root, dirs, files in os.walk(folder):
        for n in sorted(dirs + files):
            p = os.path.join(root, n)
            st = os.lstat(p)
            data = open(p, 'rb').read() if os.path.isfile(p) and not os.path.islink(p) else b''
            out.append((p, st.st_mode, hashlib.sha1(data).hexdigest()))
    return sorted(out)

def run_case(name, plant, songs_of, check, starts=1):
    work = tempfile.mkdtemp(prefix='ownbb-')
    home = os.path.join(work, 'home')
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(work, 'run'),
               XDG_CONFIG_HOME=os.path.join(home, '.config'), XDG_CACHE_HOME=os.path.join(home, '.cache'))
    for k in [k for k in env if k.startswith('GST_')]:
        del env[k]
    os.makedirs(home, 0o700); os.makedirs(env['XDG_RUNTIME_DIR'], 0o700)
    program = os.path.join(work, 'app', 'musicplayer')
    os.makedirs(os.path.dirname(program))
    shutil.copy(os.path.join(BUILD, 'musicplayer'), program)
    music = os.path.join(work, 'music'); os.makedirs(music)
    songs = songs_of(music)
    with open(os.path.join(work, 'app', 'songs.ini'), 'wb') as f:
        for s in songs:
            f.write(os.fsencode(s) + b'\r\n')
    ctx = plant(home, work)
    wm = subprocess.Popen(['openbox'], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                               '-L', 'module-null-sink sink_name=rec', '-L', 'module-native-protocol-unix'],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ok = True
    try:
        for _ in range(100):
            if subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        subprocess.run(['pactl', 'set-default-sink', 'rec'], env=env, capture_output=True)
        for start in range(starts):
            ok = one_start(name, program, env, work, ctx, check) and ok
    finally:
        server.terminate(); server.wait(); wm.terminate(); wm.wait()
    if 'after' in ctx:
        ok = ctx['after']() and ok
    print('%s: %s' % (name, 'PASS' if ok else 'FAIL'))
    shutil.rmtree(work, ignore_errors=True)
    return ok

def one_start(name, program, env, work, ctx, check):
    address, bus = own_bus()
    env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
    raw = os.path.join(work, 'rec.raw')
    rec = subprocess.Popen(['parec', '-d', 'rec.monitor', '--latency-msec=10', '--format=s16le', '--rate=%d' % RATE,
                            '--channels=1', '--raw'], env=env, stdout=open(raw, 'wb'), stderr=subprocess.DEVNULL)
    log = open(os.path.join(work, 'player.log'), 'ab')
    player = subprocess.Popen([program], cwd=os.path.dirname(program), env=env, stdout=log, stderr=log)
    ok = True
    try:
        window = window_of(player.pid, 'Music Player', timeout=10)
        if not window:
            print('  no window'); return False
        time.sleep(1.0)
        g = dict(kv.split('=') for kv in subprocess.run(['xdotool', 'getwindowgeometry', '--shell', window],
                 capture_output=True, text=True, env=env).stdout.split())
        subprocess.run(['xdotool', 'mousemove', str(int(g['X']) + 40), str(int(g['Y']) + 110), 'click', '1'], env=env)
        time.sleep(0.3)
        before = os.path.getsize(raw)
        subprocess.run(['xdotool', 'key', 'Return'], env=env, check=True)
        pressed = time.monotonic(); loud_at = None
        while time.monotonic() - pressed < 4.0:
            chunk = array.array('h'); b = open(raw, 'rb').read(); chunk.frombytes(b[:len(b) - len(b) % 2])
            if loud_at is None and any(abs(x) > 40 for x in chunk[-4410:]):
                loud_at = time.monotonic() - pressed
            time.sleep(0.05)
        print('  sound in the recording %s s after Return (wall clock, 50 ms steps)' % ('never' if loud_at is None else '%.2f' % loud_at))
        allb = open(raw, 'rb').read()
        pre = array.array('h'); pre.frombytes(allb[:before - before % 2])
        print('  before Return: %.2f s recorded, %d loud samples' % (len(pre) / RATE, sum(1 for x in pre if abs(x) > 40)))
        samples = array.array('h'); samples.frombytes(allb[before - before % 2:])
        first = next((i for i, s in enumerate(samples) if abs(s) > 40), None)
        heard = None if first is None else first / RATE
        print('  first sound %s s after Return' % ('never' if heard is None else '%.2f' % heard))
        ok = check(env, loud_at) and player.poll() is None
    finally:
        player.terminate(); player.wait(); rec.terminate(); rec.wait(); os.kill(bus, signal.SIGTERM)
    return ok

def heard_within(limit):
    return lambda env, heard: heard is not None and heard < limit

def song(music):
    p = os.path.join(music, 'song.wav'); tone(p, 6); return [p]

def conf_fifo(home, work):
    d = os.path.join(home, '.config', 'musicplayer'); os.makedirs(d); os.mkfifo(os.path.join(d, 'musicplayer.conf'))
    return {}

def cache_fifo(home, work):
    d = os.path.join(home, '.cache', 'musicplayer'); os.makedirs(d); os.mkfifo(os.path.join(d, 'loudness'))
    return {}

def links(home, work):
    user = os.path.join(work, 'user'); os.makedirs(os.path.join(user, 'sub'))
    open(os.path.join(user, 'precious.txt'), 'w').write('mine\n')
    open(os.path.join(user, 'sub', 'deep.txt'), 'w').write('deeper\n')
    c = os.path.join(home, '.cache', 'musicplayer'); os.makedirs(c)
    os.symlink(user, os.path.join(c, 'covers'))
    os.symlink(os.path.join(user, 'precious.txt'), os.path.join(c, 'loudness'))
    os.symlink(user, os.path.join(c, 'loudness.lock'))
    os.symlink(user, os.path.join(c, 'plugins-zzzzzz'))
    os.symlink(os.path.join(user, 'new.jpg'), os.path.join(c, 'dangling.jpg'))
    d = os.path.join(home, '.config', 'musicplayer'); os.makedirs(d)
    os.symlink(os.path.join(user, 'precious.txt'), os.path.join(d, 'musicplayer.conf'))
    before = tree(user)
    def after():
        same = tree(user) == before
        if not same:
            print('  the user\'s folder changed:', tree(user))
        return same
    return {'after': after}

def cover_device(music):
    p = os.path.join(music, 'song.wav'); tone(p, 6)
    os.symlink('/dev/zero', os.path.join(music, 'cover.jpg'))
    return [p]

def no_art(env, heard):
    out = subprocess.run(['gdbus', 'call', '--session', '--dest', 'org.mpris.MediaPlayer2.musicplayer',
                          '--object-path', '/org/mpris/MediaPlayer2', '--method', 'org.freedesktop.DBus.Properties.Get',
                          'org.mpris.MediaPlayer2.Player', 'Metadata'], env=env, capture_output=True, text=True).stdout
    print('  Metadata:', out.strip()[:300])
    return heard is not None and 'xesam:url' in out and 'artUrl' not in out

results = [
    run_case('control: a plain home', lambda h, w: {}, song, heard_within(3)),
    run_case('musicplayer.conf a FIFO: the window shows and Return plays', conf_fifo, song, heard_within(3)),
    run_case('the loudness cache a FIFO: Return plays within 3 s', cache_fifo, song, heard_within(3)),
    run_case('links to a folder of the user\'s in the cache folders: two starts, untouched', links, song,
             heard_within(3), starts=2),
    run_case('cover.jpg beside the song a link to /dev/zero: no mpris:artUrl', lambda h, w: {}, cover_device, no_art),
]
sys.exit(0 if all(results) else 1)

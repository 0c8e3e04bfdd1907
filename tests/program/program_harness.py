"""Runs the built program as a process, as a fitter would, and watches it through its test probe
(FULMORA_TEST_PROBE, see src/program/App_probe.cpp; only the probed build fulmora_probed carries it): a
private program folder with a copy of the program, its own single-instance folder, the controller
simulator's pseudo-terminal in the port list. Used by test_program.py and by scripts/bench-startup.
Python standard library only."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.join(os.path.dirname(HERE), 'peers')
# The probe's answer for a tree element the connected firmware lacks.
ABSENT = 'absent'


class ProgramFolder:
    """A temporary program folder (also the working folder): a copy of the program, its translation
    catalogues, an optional Fulmora.ini, and a private folder for the single-instance name."""

    def __init__(self, binary, ini=None):
        self.path = tempfile.mkdtemp(prefix='fulmora-run-')
        self.program = self.add_program(binary, 'fulmora')
        locale = os.path.join(os.path.dirname(os.path.abspath(binary)), 'locale')
        if os.path.isdir(locale):
            os.symlink(locale, os.path.join(self.path, 'locale'))
        self.runtime = os.path.join(self.path, 'run')
        os.mkdir(self.runtime, 0o700)
        if ini:
            with open(os.path.join(self.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
                f.write('[Config]\n')
                for key, value in ini.items():
                    f.write('%s=%s\n' % (key, value))
        self.runs = 0

    def add_program(self, binary, name):
        """Copies a program into the folder under `name`; the program folder is the executable's own."""
        program = os.path.join(self.path, name)
        shutil.copy2(binary, program)
        return program

    def cleanup(self):
        # FULMORA_KEEP_RUN_FOLDERS keeps each run's folder (controller log, probe, stderr) to look into.
        if not os.environ.get('FULMORA_KEEP_RUN_FOLDERS'):
            shutil.rmtree(self.path, ignore_errors=True)


class Program:
    """One run of the program in a ProgramFolder. The probe file is read as the program appends to it."""

    def __init__(self, folder, ports=(), platform='offscreen', display=None, program=None):
        folder.runs += 1
        self.folder = folder
        self.probe = os.path.join(folder.path, 'probe-%d.txt' % folder.runs)
        self.stderr_path = os.path.join(folder.path, 'stderr-%d.txt' % folder.runs)
        env = {k: v for k, v in os.environ.items() if k not in ('LANG', 'LANGUAGE', 'LC_MESSAGES', 'DISPLAY')}
        env.update({
            'LC_ALL': 'C',
            'QT_QPA_PLATFORM': platform,
            'XDG_RUNTIME_DIR': folder.runtime,
            'FULMORA_EXTRA_PORTS': ':'.join(ports),
            'FULMORA_TEST_PROBE': self.probe,
        })
        if display:
            env['DISPLAY'] = display
        self.labels = {}         # label name ("Name" of the main window, "Window.Name" of a watched one) -> text
        self.controls = {}       # "Window.Name" -> the latest state (dict) of a watched window's control or label
        self.messages = []       # the texts of the message boxes shown so far
        self.modal = ''          # object name of the modal dialog open now, '' when none
        self.active = ''         # object name of the active top-level window, '' when none
        self.seen = []           # every probe line so far
        self._offset = 0
        self._stderr = open(self.stderr_path, 'wb')
        self.started_at = time.monotonic()
        self.proc = subprocess.Popen([program or folder.program], cwd=folder.path, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=self._stderr)

    # ---- reading the probe ----

    def poll(self):
        """Reads what the probe appended; answers the new lines."""
        try:
            with open(self.probe, 'rb') as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return []
        end = data.rfind(b'\n') + 1
        self._offset += end
        lines = data[:end].decode('utf-8', 'replace').splitlines()
        for line in lines:
            self.seen.append(line)
            if line.startswith('label '):
                name, _, text = line[6:].partition('=')
                self.labels[name] = text
            elif line.startswith('control '):
                name, _, state = line[8:].partition('=')
                self.controls[name] = json.loads(state)
            elif line.startswith('message '):
                self.messages.append(line[8:].replace('\\n', '\n'))
            elif line.startswith('modal'):
                self.modal = line[6:]
            elif line.startswith('active'):
                self.active = line[7:]
        return lines

    def wait_for(self, condition, what, timeout=20.0):
        """Waits until condition() holds; fails with what the probe showed so far."""
        deadline = time.monotonic() + timeout
        while True:
            self.poll()
            result = condition()
            if result:
                return result
            if self.proc.poll() is not None:
                raise AssertionError('program ended (%s) while waiting for %s; stderr: %s'
                                     % (self.proc.returncode, what, self.stderr_text()))
            if time.monotonic() > deadline:
                # A reconnection stops what a window was doing; say how many there were.
                reads = sum(1 for line in self.seen
                            if line.startswith('label StatusLL=') and line.endswith('Loading data... 100%'))
                raise AssertionError('no %s within %.0f s; %d configuration reads; last probe lines: %s'
                                     % (what, timeout, reads, self.seen[-15:]))
            time.sleep(0.02)

    def key_until(self, name, condition, what, timeout=15.0):
        """Types the key again until condition() holds: a window shown by a key becomes active a
        little later than the probe can tell, and a key typed before that goes elsewhere."""
        def typed():
            self.key(name)
            try:
                return self.wait_for(condition, what, timeout=1)
            except AssertionError:
                return None

        return self.wait_for(typed, what, timeout)

    def wait_shown(self, timeout=20.0):
        """The moment the main window first painted, in time.monotonic() seconds."""
        line = self.wait_for(lambda: next((l for l in self.seen if l.startswith('shown ')), None),
                             'main window shown', timeout)
        return int(line.split()[1]) / 1000.0

    def wait_active(self, window, timeout=20.0):
        """Waits until the named top-level window is active: a window shown by a key becomes active
        a little later, and a key typed before that goes elsewhere."""
        self.wait_for(lambda: self.active == window, '%s active' % window, timeout)

    def wait_label(self, name, pattern, timeout=20.0):
        """Waits until label `name` shows a text matching the regular expression; answers the text."""
        regex = re.compile(pattern)
        return self.wait_for(lambda: (self.labels.get(name) if regex.search(self.labels.get(name, '')) else None),
                             '%s matching %r' % (name, pattern), timeout)

    def label_history(self, name):
        return [l[len('label ') + len(name) + 1:] for l in self.seen if l.startswith('label %s=' % name)]

    # ---- commands ----

    def send(self, command):
        self.proc.stdin.write((command + '\n').encode('utf-8'))
        self.proc.stdin.flush()

    def key(self, name):
        self.send('key ' + name)

    def ask(self, question, timeout=5.0):
        """Sends a question ("tree <path>", "cell <grid> <row> <column>") and answers the rest of
        the probe's answer line: "=" and the value, or a blank and a word ("refused", "absent")."""
        before = len(self.seen)
        self.send(question)
        line = self.wait_for(lambda: next((l for l in self.seen[before:]
                                           if l.startswith(question) and l[len(question):][:1] in ('=', ' ')), None),
                             'the answer to ' + question, timeout)
        return line[len(question):]

    def tree(self, path, timeout=5.0):
        """The element's bytes as the program's tree holds them (host order); None when the probe
        refuses the element, ABSENT when the connected firmware lacks it."""
        answer = self.ask('tree ' + path, timeout)
        if answer == ' refused':
            return None
        if answer == ' absent':
            return ABSENT
        return bytes.fromhex(answer[1:])

    def cell(self, grid, row, column, timeout=5.0):
        """The text that the grid "Window.Name" shows in the cell; None when there is no such cell."""
        answer = self.ask('cell %s %d %d' % (grid, row, column), timeout)
        return None if answer == ' absent' else answer[1:]

    def cut(self, window, timeout=10.0):
        """The texts of the window's shown controls that are not wholly seen, one dict each ("name",
        "text", "need", "room", and "over" for a control lying over the text); None when there is
        no such window."""
        answer = self.ask('cut ' + window, timeout)
        return None if answer == ' absent' else json.loads(answer[1:])

    def watch(self, window):
        """Reports the labels and controls of the named top-level window from now on."""
        self.send('watch ' + window)

    def pick(self, control, item):
        """Chooses `item` in the drop-down list "Window.Name" as a user does."""
        self.send('pick %s %s' % (control, item))

    def click(self, control, button='left'):
        """Presses and releases the left (or 'right') mouse button on the middle of the control
        "Window.Name"."""
        self.send('click %s right' % control if button == 'right' else 'click ' + control)

    def focus(self, control):
        """Gives the control "Window.Name" the keyboard focus."""
        self.send('focus ' + control)

    def wait_control(self, name, condition, what, timeout=20.0):
        """Waits until condition(state) holds for the control "Window.Name"; answers its state."""
        return self.wait_for(lambda: (self.controls[name] if name in self.controls and condition(self.controls[name])
                                      else None), '%s %s' % (name, what), timeout)

    def control(self, name, timeout=20.0):
        """Answers the state of the control "Window.Name" once the probe has reported it: one pass of the
        probe's reports can be read half, so a control waited for can come before its neighbours."""
        return self.wait_control(name, lambda s: True, 'reported', timeout)

    def fresh_screenshot(self, file, window=None):
        """Saves a new screenshot over any old one; answers the file's first eight bytes (a PNG's
        signature when it worked)."""
        if os.path.exists(file):
            os.remove(file)
        self.screenshot(file, window)
        with open(file, 'rb') as f:
            return f.read(8)

    def screenshot(self, file, window=None, timeout=10.0):
        before = len(self.seen)
        self.send('shot %s %s' % (file, window) if window else 'shot ' + file)
        self.wait_for(lambda: any(l == 'shot ' + file for l in self.seen[before:]), 'screenshot', timeout)

    # ---- ending ----

    def wait_exit(self, timeout=10.0):
        try:
            return self.proc.wait(timeout=timeout)
        finally:
            self.poll()

    def stderr_text(self):
        self._stderr.flush()
        with open(self.stderr_path, 'rb') as f:
            return f.read().decode('utf-8', 'replace')[-2000:]

    def close(self):
        """Test clean-up only: a run that is still going at the end of a failed test is killed."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        self._stderr.close()


class Simulator:
    """The controller simulator on a pseudo-terminal, taking console commands while it runs."""

    def __init__(self, *args):
        self.proc = subprocess.Popen([sys.executable, os.path.join(PEERS, 'controller_sim.py'), '--commands', *args],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.path = self.proc.stdout.readline().strip()
        if not self.path.startswith('/dev/'):
            self.stop()
            raise RuntimeError('the simulator gave no pseudo-terminal: %r' % self.path)

    def set(self, path, value):
        self.command('set %s=%s' % (path, value))

    def command(self, line):
        """A console line: 'set PATH=VALUE', 'late COUNT MS', 'twice [COUNT]', 'stray [PATH]'."""
        self.proc.stdin.write(line + '\n')
        self.proc.stdin.flush()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass


def folder_with_simulator(test, binary, *sim_args):
    """A program folder whose Fulmora.ini connects through a new controller simulator, which logs
    to controller.log in it; both are cleaned up with the test. Answers (folder, simulator, log)."""
    folder = ProgramFolder(binary)
    test.addCleanup(folder.cleanup)
    log = os.path.join(folder.path, 'controller.log')
    # A kept run folder is looked into for timing: each request's time goes into the log then.
    times = ('--log-times',) if os.environ.get('FULMORA_KEEP_RUN_FOLDERS') else ()
    sim = Simulator(*sim_args, '--log', log, *times)
    test.addCleanup(sim.stop)
    with open(os.path.join(folder.path, 'Fulmora.ini'), 'w', encoding='utf-8') as f:
        f.write('[Config]\nEcuInterface=%s\nObdInterface=No OBD\n' % sim.path)
    return folder, sim, log


def start_connected(test, folder, sim, version_text, **program_args):
    """Starts the program in `folder` with the simulator's port as its only port and returns once the
    controller's version (a pattern) shows, that is once the connection is up. Closed with the test."""
    program = Program(folder, ports=[sim.path], **program_args)
    test.addCleanup(program.close)
    program.wait_shown()
    program.wait_label('EcuVersionLL', version_text, timeout=60)
    return program


# The controller's identification, the first request of every connection attempt.
IDENTIFICATION = re.compile(r'^read \S+ \S+ controller\.softwareVer ', re.M)


def reconnect(program, sim, log):
    """Makes the link fail with one reply held back, once more should the link ride it out; answers
    where the new identification stands in the simulator's log. The configuration read follows it."""
    mark = len(read_text(log))

    def failed():
        sim.command('late 1 300')
        try:
            return program.wait_for(lambda: IDENTIFICATION.search(read_text(log)[mark:]), 'an identification',
                                    timeout=5)
        except AssertionError:
            return None

    return mark + program.wait_for(failed, 'a new identification', timeout=30).start()


def written(element, data):
    """The pattern of the simulator log's line for a write of `data` (hex) to `element`."""
    return re.compile(r'^write \S+ \S+ %s %s -> ' % (re.escape(element), data), re.MULTILINE)


def read_text(path):
    """The text of a file a peer writes, such as the simulator's --log; '' while it does not exist."""
    try:
        with open(path, encoding='utf-8') as f:
            return f.read()
    except FileNotFoundError:
        return ''


PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'


def xvfb_for(test, width=1280, height=1024):
    """A private X server for one test, stopped at its clean-up; skips the test without Xvfb."""
    server = Xvfb.start(width, height)
    if server is None:
        test.skipTest('Xvfb is not installed (scripts/setup installs it)')
    test.addCleanup(server.stop)
    return server


class Xvfb:
    """A private X server for one run; None from start() when Xvfb is not installed."""

    @staticmethod
    def start(width=1280, height=1024):
        if not shutil.which('Xvfb'):
            return None
        read_end, write_end = os.pipe()
        proc = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', '%dx%dx24' % (width, height),
                                 '-nolisten', 'tcp'], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            proc.kill()
            proc.wait()
            return None
        server = Xvfb()
        server.proc = proc
        server.display = ':' + number
        return server

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

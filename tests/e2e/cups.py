"""A private CUPS server for tests: its own configuration, spool and socket,
one queue "capture" as the default destination (or, given
default_destination=False, no default at all), whose backend (a small script
of ours) keeps each job's bytes in a file.

    with Cups() as cups, Quorvel(binary, lp="cups", env=cups.client_env()) as q:
        ...
        jobs = cups.wait_for_jobs(1)

The server listens on a Unix socket in its own directory only, so any number
of these run side by side with each other and with a system CUPS. As root
(as in CI) cupsd runs its backends as root when they are mode 0700, which
ours is; as another user it runs them as that user. Nothing is installed or
changed outside the directory.
"""

import os
import shutil
import subprocess
import tempfile
import time

from harness import poll_until, read_file, write_script

SYSTEM_CUPS = "/usr/lib/cups"
CUPSD = "/usr/sbin/cupsd"

CUPSD_CONF = """\
Listen {dir}/cups.sock
LogLevel warn
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
"""

CUPS_FILES_CONF = """\
ServerRoot {dir}/etc
ServerBin {dir}/lib
RequestRoot {dir}/spool
TempDir {dir}/tmp
StateDir {dir}/state
CacheDir {dir}/cache
ErrorLog {dir}/log/error_log
AccessLog {dir}/log/access_log
PageLog {dir}/log/page_log
FileDevice No
Printcap {dir}/printcap
"""

# Called without arguments it describes itself (as cupsd's device scan asks);
# otherwise: job-id user title copies options [file], the bytes on stdin
# when no file is given. A job appears whole (renamed once written).
CAPTURE_BACKEND = """#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Test capture"'
  exit 0
fi
job="{dir}/jobs/job-$(printf %06d "$1")"
/bin/cat "${{6:--}}" > "$job.part" && /bin/mv "$job.part" "$job.bin"
"""


class Cups:
    def __init__(self, default_destination=True):
        self.dir = None
        self.process = None
        self.default_destination = default_destination

    def path(self, name):
        return os.path.join(self.dir, name)

    def __enter__(self):
        if not os.access(CUPSD, os.X_OK):
            raise RuntimeError(f"{CUPSD} is missing: install cups-daemon (scripts/setup)")
        self.dir = tempfile.mkdtemp(prefix="quorvel-cups-")
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None:
            log = read_file(self.path("log/error_log"))
            if log:
                print("--- cupsd error_log ---\n" + log)
        self._stop()
        return False

    def _start(self):
        for name in ("etc", "lib", "lib/backend", "lib/filter", "spool", "tmp", "state",
                     "cache", "log", "jobs"):
            os.makedirs(self.path(name))
        for name in ("daemon", "notifier"):
            source = os.path.join(SYSTEM_CUPS, name)
            if os.path.isdir(source):
                os.symlink(source, self.path(f"lib/{name}"))
        backend = self.path("lib/backend/capture")
        write_script(backend, CAPTURE_BACKEND.format(dir=self.dir))
        os.chmod(backend, 0o700)  # cupsd runs a 0700 backend as its owner
        with open(self.path("etc/cupsd.conf"), "w") as f:
            f.write(CUPSD_CONF.format(dir=self.dir))
        with open(self.path("etc/cups-files.conf"), "w") as f:
            f.write(CUPS_FILES_CONF.format(dir=self.dir))

        self.process = subprocess.Popen(
            [CUPSD, "-f", "-c", self.path("etc/cupsd.conf"), "-s", self.path("etc/cups-files.conf")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def running():
            if self.process.poll() is not None:
                raise RuntimeError("cupsd ended at start: "
                                   + self.process.stderr.read().decode(errors="replace")
                                   + read_file(self.path("log/error_log")))
            answer = self._client(["lpstat", "-r"], check=False).stdout
            return answer.strip() == b"scheduler is running"

        poll_until(running, 20, lambda: "cupsd did not start: " + read_file(self.path("log/error_log")))
        # No -E (on a local socket it asks for encryption): enable and accept
        # with their own commands.
        self._client(["lpadmin", "-p", "capture", "-v", f"capture:{self.dir}"])
        self._client(["cupsenable", "capture"])
        self._client(["cupsaccept", "capture"])
        if self.default_destination:
            self._client(["lpadmin", "-d", "capture"])

    def _stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process is not None and self.process.stderr:
            self.process.stderr.close()
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)

    def client_env(self):
        """The environment that points lp (and lpstat, lpadmin) at this server."""
        return {"CUPS_SERVER": self.path("cups.sock")}

    def _client(self, arguments, check=True):
        env = {"PATH": "/usr/bin:/usr/sbin:/bin", "HOME": self.dir, **self.client_env()}
        result = subprocess.run(arguments, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(arguments)} failed: {result.stderr.decode(errors='replace')}")
        return result

    def jobs(self):
        """The bytes of every job the queue has printed, oldest first."""
        names = sorted(name for name in os.listdir(self.path("jobs")) if name.endswith(".bin"))
        return [read_file(self.path(f"jobs/{name}"), "rb") for name in names]

    def wait_for_jobs(self, count, timeout=30):
        """Waits until `count` jobs have come through the backend; returns them."""
        poll_until(lambda: len(self.jobs()) >= count, timeout,
                   lambda: f"{len(self.jobs())} of {count} jobs printed; queue: "
                           + self._client(["lpstat", "-o", "-p"], check=False).stdout.decode()
                           + read_file(self.path("log/error_log")))
        return self.jobs()


if __name__ == "__main__":
    # A quick look by hand: print a line through lp and show what arrived.
    with Cups() as cups:
        subprocess.run(["lp", "-s", "-t", "QUORVEL"], input=b"hello\r\n",
                       env={**os.environ, **cups.client_env()}, check=True)
        print(cups.wait_for_jobs(1))

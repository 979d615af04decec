"""Running the Windows edition's .exe files under Debian's Wine, in a Wine
prefix of their own inside the Windows build folder. Wine's start-up (the
prefix made by wineboot, some 15 to 60 s the first time) happens once in
prepare(), before anything a test waits for.

Wine's server and its own processes (services, explorer) are started there
once and kept until finish(): started by a test's run instead, they would
hold on to that run's output pipes and write their own messages into it."""
import os
import subprocess


def environment(windows_dir):
    # mscoree and mshtml off: no offer to install Mono or Gecko.
    return {"WINEPREFIX": os.path.join(os.path.abspath(windows_dir), "wine"), "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml="}


def _run(command, env):
    subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600, check=False)


def prepare(windows_dir, extra_env=None):
    """Makes (or updates) the prefix under a Wine server that stays until
    finish(). A server left from an earlier run (with another DISPLAY) is
    ended first."""
    env = {**os.environ, **environment(windows_dir), **(extra_env or {})}
    _run(["wineserver", "--kill"], env)
    _run(["wineserver", "--persistent"], env)
    subprocess.run(["wineboot", "--init"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600, check=True)


def finish(windows_dir):
    _run(["wineserver", "--kill"], {**os.environ, **environment(windows_dir)})


def command(windows_dir, program):
    return ["wine", os.path.join(os.path.abspath(windows_dir), program, program + ".exe")]

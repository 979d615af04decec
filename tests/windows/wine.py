"""Running the Windows edition's .exe files under Debian's Wine, in a Wine
prefix of their own inside the Windows build folder. Wine's start-up (the
prefix made by wineboot, some 30 to 60 s the first time) happens once in
prepare(), before anything a test waits for."""
import os
import subprocess


def environment(windows_dir):
    # mscoree and mshtml off: no offer to install Mono or Gecko.
    return {"WINEPREFIX": os.path.join(os.path.abspath(windows_dir), "wine"), "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml="}


def prepare(windows_dir, extra_env=None):
    """Makes (or updates) the prefix and waits until Wine's server is idle.
    A server left from an earlier run (with another DISPLAY) is ended first."""
    env = {**os.environ, **environment(windows_dir), **(extra_env or {})}
    subprocess.run(["wineserver", "--kill"], env=env, capture_output=True, timeout=600)
    subprocess.run(["wineboot", "--init"], env=env, check=True, capture_output=True, timeout=600)
    subprocess.run(["wineserver", "--wait"], env=env, check=True, capture_output=True, timeout=600)


def command(windows_dir, program):
    return ["wine", os.path.join(os.path.abspath(windows_dir), program, program + ".exe")]

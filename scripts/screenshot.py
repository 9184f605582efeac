#!/usr/bin/python3
"""Makes docs/screenshot.png: the real program's main window on an X server of
its own, signed in as a guest in a throwaway home, showing the help notebook's
first page. It runs the program's own start sequence and screens through the
test build's driver (build/tests/app/shelldriver), which tells where the
screens' items are; the clicks are real X events (xdotool).

    scripts/screenshot.py [OUTPUT.png]
"""
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("PENNARO_BUILD_DIR", os.path.join(ROOT, "build"))
DRIVER = os.path.join(BUILD, "tests", "app", "shelldriver")


def start_display():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1400x960x24", "-nolisten", "tcp"],
        pass_fds=(write_end,))
    os.close(write_end)
    number = os.read(read_end, 16).decode().strip()
    os.close(read_end)
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + number


class Driver:
    def __init__(self, env, output):
        self.env = env
        self.process = subprocess.Popen([DRIVER, output], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.wait_for("started")

    def wait_for(self, prefix):
        for line in self.process.stdout:
            if line.startswith(prefix):
                return line[len(prefix):].strip()
        sys.exit("the driver ended before saying " + prefix)

    def ask(self, question):
        self.process.stdin.write(question + "\n")
        return self.wait_for(question.split(" ")[0] + " ")

    def where(self, name, seconds=30):
        """The item's centre once it is shown and has kept still."""
        last = None
        deadline = time.time() + seconds
        while time.time() < deadline:
            answer = self.ask("find " + name)
            at = answer[len(name) + 4:] if answer.startswith(name + " at ") else None
            if at and at == last:
                return at.split()
            last = at
            time.sleep(0.3)
        sys.exit("never shown: " + name)

    def click(self, name):
        x, y = self.where(name)
        window = self.ask("window")
        subprocess.run(["xdotool", "mousemove", "--window", window, x, y, "click", "1"],
                       env=self.env, check=True)


def main():
    output = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "screenshot.png"))
    if not os.access(DRIVER, os.X_OK):
        sys.exit("build the tests first (./scripts/build.sh): " + DRIVER)
    server, display = start_display()
    try:
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=home,
                       XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                       XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run")
            os.makedirs(home + "/run", mode=0o700)
            driver = Driver(env, output)
            driver.click("login_guest_button")
            driver.where("main_window_view")
            driver.where("edit_markdown")
            time.sleep(2)  # pictures, formulas and the panels' slide settle
            if driver.ask("screenshot") != "saved":
                sys.exit("the window could not be captured")
            driver.click("base_window_close")
            driver.process.wait(30)
    finally:
        server.terminate()
        server.wait()
    print(output)


if __name__ == "__main__":
    main()

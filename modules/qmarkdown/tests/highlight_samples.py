#!/usr/bin/env python3
"""Lists real source files of the code languages the highlighter knows, taken
from Debian packages the project installs (found with dpkg -L): one line per
file, "language<TAB>path". A language whose file is missing is left out.

    highlight_samples.py
"""
import glob
import subprocess
import sys

# (language as a code frame names it, package, path suffix)
SAMPLES = [
    ("c", "libsqlite3-dev", "/sqlite3.h"),
    ("cpp", "qtbase5-dev", "/QtCore/qstring.h"),
    ("python", "libpython3.11-minimal", "/textwrap.py"),
    ("sh", "xvfb", "/xvfb-run"),
    ("cmake", "qtbase5-dev", "/Qt5Core/Qt5CoreConfig.cmake"),
    ("qml", "qml-module-qttest", "/QtTest/TestCase.qml"),
    ("js", "qml-module-qttest", "/QtTest/testlogger.js"),
    ("json", "fonts-font-awesome", "/font-awesome/package.json"),
    ("css", "libgoogle-perftools-dev", "/designstyle.css"),
    ("make", "python3", "/python3/python.mk"),
    ("html", "libgoogle-perftools-dev", "/cpuprofile.html"),
    ("xml", "fontconfig-config", "/fonts/fonts.conf"),
]


def package_files(package):
    try:
        out = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True, check=False)
    except OSError:
        return []
    return out.stdout.splitlines()


def main():
    for language, package, suffix in SAMPLES:
        files = [f for f in package_files(package) if f.endswith(suffix)]
        if not files and language == "python":
            # The standard library's package is named after its version.
            files = sorted(glob.glob("/usr/lib/python3*/textwrap.py"))
        if files:
            print(f"{language}\t{files[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Builds the compiled core zentrova._core with the project's CMake and
puts it into the wheel beside the package. The build folder is the
project's build/wheel, outside the sources; ZENTROVA_CMAKE_ARGS adds
arguments to its configuration."""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
BUILD = ROOT / "build" / "wheel"


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Zentrova VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        cmake = BUILD / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(cmake), "-DCMAKE_BUILD_TYPE=Release",
                     "-DZENTROVA_PYTHON=ON", "-DZENTROVA_TESTS=OFF", "-DZENTROVA_WINDOW=OFF",
                     "-DZENTROVA_INSTALL=OFF", f"-DPython_EXECUTABLE={sys.executable}"]
        configure += shlex.split(os.environ.get("ZENTROVA_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        jobs = os.environ.get("ZENTROVA_JOBS", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(cmake), "--target", "zentrova_python", "-j", jobs], check=True)
        built = next((cmake / "python" / "zentrova").glob("_core*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


BUILD.mkdir(parents=True, exist_ok=True)
setup(
    version=version(),
    ext_modules=[Extension("zentrova._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(BUILD / "setuptools")}, "egg_info": {"egg_base": str(BUILD)}},
)

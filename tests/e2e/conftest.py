"""Fixtures shared by the end-to-end tests: one Wine session for the run, and
the Windows programs under test, which scripts/build makes."""
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))

import winehelp  # noqa: E402


@pytest.fixture(scope="session")
def wine():
    missing = [p for p in (winehelp.STANDIN, winehelp.PLUGIN, winehelp.SENDER) if not p.exists()]
    if missing:
        pytest.fail("not built: " + ", ".join(map(str, missing)) + " (run scripts/build win64)")
    session = winehelp.WineSession()
    try:
        yield session.start()
    finally:
        session.close()


@pytest.fixture
def standin_folder(tmp_path):
    """A fresh folder for one stand-in run."""
    return tmp_path / "tvtest"

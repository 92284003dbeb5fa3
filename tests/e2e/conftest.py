"""Fixtures shared by the end-to-end tests: one Wine session for the run, and
the Windows programs under test, which scripts/build makes. A module that
serves the phone gets its PC (`site`), Quorvane on the module's PORT (`host`)
and TVTest stand-ins for it (`viewers`), each for the module's length; a
module that needs another PC overrides `site`."""
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))

import winehelp  # noqa: E402
from quorvane import Site, serving, viewer_slots  # noqa: E402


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


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    return Site(tmp_path_factory.mktemp("pc"))


@pytest.fixture(scope="module")
def host(request, wine, site):
    yield from serving(wine, site, request.module.PORT)


@pytest.fixture(scope="module")
def viewers(wine, host, site, tmp_path_factory):
    yield from viewer_slots(wine, host, site, tmp_path_factory.mktemp("viewers"))

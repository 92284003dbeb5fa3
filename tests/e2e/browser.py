"""Debian's headless Chromium as a phone: a 360 x 740 viewport with touch,
a mobile user agent, taps as touch pointer actions, screenshots kept as test
artefacts (build/e2e-results/browser, or $QV_BROWSER_ARTEFACTS)."""
import os
import shutil
import tempfile
from pathlib import Path

import pytest

from winehelp import REPO_ROOT, wait_until

CHROMIUM = Path("/usr/bin/chromium")
CHROMEDRIVER = Path("/usr/bin/chromedriver")
ARTEFACTS = Path(os.environ.get("QV_BROWSER_ARTEFACTS") or REPO_ROOT / "build" / "e2e-results" / "browser")
PORTRAIT = (360, 740)
LANDSCAPE = (740, 360)
PIXEL_RATIO = 2
USER_AGENT = ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/156.0.0.0 Mobile Safari/537.36")
# Names that the browser resolves to loopback, as a rebinding attacker's would.
REBOUND_NAME = "rebind.example"
OTHER_SITE = "other-site.example"


def require_browser():
    try:
        import selenium  # noqa: F401
    except ImportError:
        pytest.fail("python3-selenium is not installed (run scripts/setup)")
    missing = [str(p) for p in (CHROMIUM, CHROMEDRIVER) if not p.exists()]
    if missing:
        pytest.fail("not installed: " + ", ".join(missing) + " (run scripts/setup)")


class Phone:
    """One browser; every wait is bounded."""

    def __init__(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        require_browser()
        self.profile = tempfile.mkdtemp(prefix="qv-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = str(CHROMIUM)
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--disable-dev-shm-usage", "--lang=ja", f"--user-data-dir={self.profile}",
                    f"--host-resolver-rules=MAP {REBOUND_NAME} 127.0.0.1, MAP {OTHER_SITE} 127.0.0.1"):
            options.add_argument(arg)
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": PORTRAIT[0], "height": PORTRAIT[1], "pixelRatio": PIXEL_RATIO,
                              "touch": True},
            "userAgent": USER_AGENT})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        try:
            self.driver = webdriver.Chrome(service=Service(str(CHROMEDRIVER)), options=options)
        except BaseException:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.driver.set_page_load_timeout(30)
        self.driver.set_script_timeout(30)

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def orient(self, size):
        """Portrait or landscape, as the phone turns: after the page has loaded, since a
        navigation puts the phone back upright."""
        width, height = size
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": PIXEL_RATIO, "mobile": True,
            "screenOrientation": {"type": "portraitPrimary" if height > width else "landscapePrimary",
                                  "angle": 0 if height > width else 90}})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def before_each_page(self, script):
        """Runs the script in every page opened from now on, before the page's own; returns
        what forget_script() takes to stop that."""
        return self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})["identifier"]

    def forget_script(self, identifier):
        self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": identifier})

    def open(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        """A script whose last argument is the callback to call with the result."""
        return self.driver.execute_async_script(script, *args)

    def find(self, css):
        return self.driver.find_element("css selector", css)

    def find_all(self, css):
        return self.driver.find_elements("css selector", css)

    def wait_for(self, css, timeout=20, visible=True):
        def shown():
            found = self.find_all(css)
            return next((e for e in found if not visible or e.is_displayed()), None)
        return wait_until(shown, timeout, f"{css} on the page", interval=0.1)

    def text_of(self, css):
        return self.find(css).text

    def tap(self, element):
        """A finger's tap in the middle of the element."""
        self._touch(element, [(0, 0)])

    def drag(self, element, from_fraction, to_fraction, steps=8):
        """A finger that lands at from_fraction of the element's width, slides to to_fraction, lifts."""
        width = element.rect["width"]
        fractions = [from_fraction + (to_fraction - from_fraction) * i / steps for i in range(steps + 1)]
        self._touch(element, [((f - 0.5) * width, 0) for f in fractions])

    def _touch(self, element, points):
        from selenium.webdriver.common.actions import interaction
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        self.js("arguments[0].scrollIntoView({block: 'center'})", element)
        finger = PointerInput(interaction.POINTER_TOUCH, "finger")
        actions = ActionBuilder(self.driver, mouse=finger)
        x, y = points[0]
        actions.pointer_action.move_to(element, int(x), int(y)).pointer_down()
        for x, y in points[1:]:
            actions.pointer_action.pause(0.03).move_to(element, int(x), int(y))
        actions.pointer_action.pointer_up()
        actions.perform()

    def screenshot(self, name):
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        path = ARTEFACTS / f"{name}.png"
        self.driver.save_screenshot(str(path))
        return path

    def console_errors(self):
        return [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]


@pytest.fixture(scope="module")
def phone(host):
    """One browser for the module, on the module's host."""
    phone = Phone()
    try:
        yield phone
    finally:
        phone.close()

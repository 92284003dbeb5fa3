"""What the tests know of Halvexa: Quorvane's command codes, the controller's
buttons, and how the stand-in's journal shows the plug-in's answers."""
import re
from pathlib import Path

from winehelp import windows_path

PROTOCOL_HEADER = Path(__file__).resolve().parents[2] / "src" / "protocol" / "HalvexaProtocol.h"


def protocol_values(header=PROTOCOL_HEADER):
    """The names and values of the host <-> plug-in protocol, read from the one
    header that both sides compile, so the tests can never drift from it."""
    text = header.read_text(encoding="utf-8")
    values = {name: int(value, 0) for name, value in
              re.findall(r"^\s*(CMD_\w+|TVTPLAY_\w+)\s*=\s*(\w+),", text, re.M)}
    values.update({name: int(value, 0) for name, value in
                   re.findall(r"constexpr size_t (\w+) = (\w+);", text)})
    values.update(re.findall(r'#define HALVEXA_(\w+_NAME) "([^"]*)"', text))
    return values


PROTOCOL = protocol_values()
CMD_BUTTON_DOWN = PROTOCOL["CMD_BUTTON_DOWN"]
CMD_CLOSE = PROTOCOL["CMD_CLOSE"]
CMD_SET_DRIVER = PROTOCOL["CMD_SET_DRIVER"]
CMD_GET_DRIVER_PATH = PROTOCOL["CMD_GET_DRIVER_PATH"]
CMD_SET_CHANNEL = PROTOCOL["CMD_SET_CHANNEL"]
CMD_SET_VOLUME = PROTOCOL["CMD_SET_VOLUME"]
CMD_GET_STATE = PROTOCOL["CMD_GET_STATE"]
MESSAGE_NAME = PROTOCOL["MESSAGE_NAME"]
TVTPLAY_MESSAGE_NAME = PROTOCOL["TVTPLAY_MESSAGE_NAME"]
TVTPLAY_GET_DURATION = PROTOCOL["TVTPLAY_GET_DURATION"]
TVTPLAY_SEEK = PROTOCOL["TVTPLAY_SEEK"]
TVTPLAY_GET_POSITION = PROTOCOL["TVTPLAY_GET_POSITION"]
# Every command code and one unknown code on either side.
ALL_CODES = range(min(v for k, v in PROTOCOL.items() if k.startswith("CMD_")) - 1,
                  max(v for k, v in PROTOCOL.items() if k.startswith("CMD_")) + 2)


def expected_buttons():
    commands = {i: f"Channel{i + 1}" for i in range(12)}
    commands.update({30: "Fullscreen", 31: "Mute"})
    return [{"name": f"ボタン{i + 1}", "command": commands.get(i)} for i in range(32)]


def driver_path(standin, name):
    return windows_path(standin.folder) + "\\" + name


def handled(standin, since, code):
    """The stand-in's record of the "Halvexa" message with this code."""
    return standin.wait_for("registered_message", since,
                            where=lambda e: e["name"] == MESSAGE_NAME and e["wparam"] == code)

"""What the tests know of Halvexa: Quorvane's command codes, the controller's
buttons, and how the stand-in's journal shows the plug-in's answers."""
from winehelp import windows_path

CMD_BUTTON_DOWN, CMD_CLOSE, CMD_SET_DRIVER, CMD_GET_DRIVER_PATH, CMD_SET_CHANNEL, CMD_SET_VOLUME = range(1, 7)
ALL_CODES = range(0, 8)


def expected_buttons():
    commands = {i: f"Channel{i + 1}" for i in range(12)}
    commands.update({30: "Fullscreen", 31: "Mute"})
    return [{"name": f"ボタン{i + 1}", "command": commands.get(i)} for i in range(32)]


def driver_path(standin, name):
    return windows_path(standin.folder) + "\\" + name


def handled(standin, since, code):
    """The stand-in's record of the "Halvexa" message with this code."""
    return standin.wait_for("registered_message", since,
                            where=lambda e: e["name"] == "Halvexa" and e["wparam"] == code)

# SPDX-License-Identifier: MIT
"""Walks the running window's accessible tree through AT-SPI: every button,
field, menu item and dock must have a name in words; reads the manual that
F1 opens, follows F6 to the console and reads the descriptions of the names
completion offers; then types 2+3 and Enter, reads 5 back from the console
through the Text interface, and expects the console to have announced the
new text."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

CHECKED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_MENU, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST,
    pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME,
}


def in_words(name):
    """A name a screen reader can say: a word of two letters or more, or
    digits (the keypad's digits are named as digits)."""
    name = (name or "").strip()
    if name.isdigit():
        return True
    letters = 0
    for c in name:
        letters = letters + 1 if c.isalpha() else 0
        if letters >= 2:
            return True
    return False


def find_application(part):
    for _ in range(200):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and part in (app.name or "").lower():
                return app
        time.sleep(0.1)
    return None


def walk(node, path, found):
    if node is None:
        return
    role = node.getRole()
    here = f"{path}/{node.getRoleName()}[{node.name!r}]"
    found.append((node, here))
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), here, found)


def unnamed(app):
    """Every checked object of the application without a name in words."""
    nodes = []
    walk(app, "", nodes)
    return nodes, [path for node, path in nodes if node.getRole() in CHECKED_ROLES and not in_words(node.name)]


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "100", *names], check=True)
    time.sleep(0.8)


def focus_main():
    """Gives the keyboard back to the calculator's window (there is no
    window manager to do it when another window closes)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^MainWindow$"],
                           capture_output=True, text=True).stdout.split()
    if found:
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], check=False)
    time.sleep(0.5)


def everything(app):
    found = []
    for i in range(app.childCount):
        walk(app.getChildAtIndex(i), "", found)
    return [node for node, _ in found]


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, text.characterCount)


def focused(app):
    for node in everything(app):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def keyboard_paths(app):
    """The manual, the panes and the completion descriptions, over the bus."""
    failures = []
    keys("F1")
    manuals = [n for n in everything(app) if n.name == "Manual" and "sine of an angle in radians" in text_of(n)]
    if not manuals:
        failures.append("manual")
        print("F1 opened no manual that reads the entry of sin")
    keys("Escape")
    focus_main()
    keys("F6")
    node = focused(app)
    if node is None or node.name != "Results":
        failures.append("F6")
        print("F6 did not move the keyboard to the console:", node.name if node else None)
    keys("shift+F6")
    subprocess.run(["xdotool", "type", "--delay", "50", "si"], check=True)
    time.sleep(1)
    # The list is a popup window, which the bus does not walk: the line
    # says what is offered.
    line = next((n for n in everything(app) if n.name == "Expression"), None)
    said = line.description if line is not None else ""
    if "sin: sine of an angle in radians" not in said:
        failures.append("completion")
        print("the input line does not say what the name offered is:", repr(said))
    keys("Escape", "Escape")
    return failures


def main():
    app = find_application("brantel")
    if app is None:
        print("accessibility check: the window never registered on the accessibility bus")
        return 1
    nodes, failures = unnamed(app)
    # The Variables panel, and the welcome dialog opened from the Help menu
    # with the keyboard alone.
    keys("F9")
    failures += unnamed(app)[1]
    keys("F9", "alt+e", "Right", "Right", "Down", "Return")
    dialog, dialog_failures = unnamed(app)
    failures += dialog_failures
    if not any(node.name == "Welcome to Brantel Calc" for node, _ in dialog):
        failures.append("welcome dialog")
        print("the welcome dialog did not open from the keyboard")
    keys("Escape")
    for path in sorted(set(failures)):
        print("no name in words:", path)
    focus_main()
    failures += keyboard_paths(app)

    console = next((n for n, _ in nodes if n.getRole() == pyatspi.ROLE_TEXT and n.name == "Results"), None)
    if console is None:
        print("no console named Results")
        return 1
    inserted = []

    def on_insert(event):
        if event.source == console or event.source.name == "Results":
            inserted.append(str(event.any_data))

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    subprocess.run(["xdotool", "type", "--delay", "20", "2+3"], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    GLib.timeout_add(3000, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    text = console.queryText()
    shown = text.getText(0, text.characterCount)
    lines = [line.strip() for line in shown.replace("\u2029", "\n").replace("\u2028", "\n").split("\n")]
    if "5" not in lines:
        failures.append("console")
        print("the console does not read 5:", repr(shown))
    if not any("5" in piece for piece in inserted):
        failures.append("announcement")
        print("no text-inserted event with the result; events:", inserted)
    print("announced:", inserted)
    print(f"accessibility check: {len(nodes)} objects, {len(set(failures))} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

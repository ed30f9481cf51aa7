#!/usr/bin/env python3
"""Reads the running program through the AT-SPI accessibility bus, as a screen
reader does: for every control in tab order its role, its name and its state
(enabled, focused, checked), and how they change after real key presses
(xdotool); the spin fields' values, the lists' key bindings, the extents of
the radio buttons, the events a tick and a focused list send, the About
dialog's link. Prints one line per step and a closing count; exits 1 with a
FAILED line that names the step."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

passed = 0


def fail(step, detail):
    print(f"FAILED: {step}: {detail}", flush=True)
    sys.exit(1)


def ok(step):
    global passed
    passed += 1
    print(f"ok: {step}", flush=True)


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def has(acc, state):
    return acc.getState().contains(state)


def describe(acc):
    if acc is None:
        return "nothing"
    states = [pyatspi.stateToString(s) for s in acc.getState().getStates()
              if s in (pyatspi.STATE_FOCUSED, pyatspi.STATE_CHECKED, pyatspi.STATE_ENABLED)]
    return f"{acc.getRoleName()} {acc.name!r} {states}"


def pump():
    """Delivers the accessibility events that have arrived."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def poll(step, probe, seconds=30):
    """Calls probe until it gives a true value; fails the step on time-out with
    what probe last saw (probe gives (value, what it saw)). The time-out is a
    guard against a hang, not a pace: a busy machine may be ten times slower."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        value, seen = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            fail(step, seen)
        time.sleep(0.1)


def application():
    def probe():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "sortena":
                return app, ""
        return None, "no application named sortena on the accessibility bus"
    return poll("the program on the accessibility bus", probe, 60)


def find(app, role, name):
    for acc in walk(app):
        if acc.getRoleName() == role and acc.name == name:
            return acc
    fail("find a control", f"no {role} named {name!r}")


def focused_control(app):
    """The one control with the keyboard focus. A list marks its current item
    (a list item, or a check box in the class list) focused as well; items
    don't count."""
    found = [acc for acc in walk(app)
             if has(acc, pyatspi.STATE_FOCUSED) and acc.getRoleName() != "list item"
             and not (acc.parent is not None and acc.parent.getRoleName() == "list")]
    return found[0] if len(found) == 1 else None, found


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def expect_focus(app, step, role, name):
    def probe():
        acc, found = focused_control(app)
        right = acc is not None and acc.getRoleName() == role and acc.name == name
        return (acc if right else None), "focused: " + ", ".join(describe(a) for a in found)
    return poll(step, probe)


def expect_state(step, acc, state, wanted=True):
    poll(step, lambda: (has(acc, state) == wanted, describe(acc)))


heard = []


def listen(event):
    heard.append((event.type, event.source.getRoleName(), event.source.name, event.detail1))


def expect_event(step, kind, role, name, detail):
    def probe():
        wanted = (kind, role, name, detail)
        return wanted in heard, f"heard {heard[-6:]}"
    poll(step, probe)


def key_bindings(acc):
    action = acc.queryAction()
    return [action.getKeyBinding(i) for i in range(action.nActions)]


def main():
    app = application()
    pyatspi.Registry.registerEventListener(listen, "object:state-changed:checked",
                                           "object:state-changed:focused")

    window = app.getChildAtIndex(0)
    if window.getRoleName() != "frame" or window.name != "ソルテナ":
        fail("the main window", describe(window))
    ok("the main window is a frame named ソルテナ")

    # Tab order with the settings of a first start: fixed length chosen, so
    # the range's fields are disabled and its radio button is no tab stop.
    order = [
        ("list", "生成されたパスワードの一覧"),
        ("text", "選択されたパスワード:"),
        ("list", "パスワードに使う文字:"),
        ("text", "パスワードに含めない文字:"),
        ("radio button", "固定"),
        ("spin button", "固定"),
        ("spin button", "出力件数"),
        ("push button", "バージョン情報"),
        ("push button", "パスワードの生成"),
        ("push button", "閉じる"),
        ("list", "生成されたパスワードの一覧"),
    ]
    for index, (role, name) in enumerate(order):
        if index > 0:
            keys("Tab")
        acc = expect_focus(app, f"tab stop {index}", role, name)
        if not has(acc, pyatspi.STATE_ENABLED):
            fail(f"tab stop {index}", f"{describe(acc)} is not enabled")
    ok("Tab visits every control in order, each with its role and name, enabled and focused")

    fixed = find(app, "radio button", "固定")
    ranged = find(app, "radio button", "範囲を指定")
    if not has(fixed, pyatspi.STATE_CHECKED) or has(ranged, pyatspi.STATE_CHECKED):
        fail("length kind at start", f"{describe(fixed)}; {describe(ranged)}")
    for name in ("範囲を指定（最小）", "範囲を指定（最大）"):
        if has(find(app, "spin button", name), pyatspi.STATE_ENABLED):
            fail("range fields at start", f"{name} is enabled")
    for name in ("クリップボードにコピー", "出力結果を保存"):
        if has(find(app, "push button", name), pyatspi.STATE_ENABLED):
            fail("buttons at start", f"{name} is enabled")
    ok("the length kind is checked, the range fields and the list's buttons disabled")

    spins = {"固定": (8, 8, 128), "範囲を指定（最小）": (8, 8, 128),
             "範囲を指定（最大）": (128, 8, 128), "出力件数": (50, 1, 50000)}
    for name, wanted in spins.items():
        field = find(app, "spin button", name)
        arrows = sorted((c.getRoleName(), c.name) for c in walk(field) if c is not field)
        if arrows != [("push button", "増やす"), ("push button", "減らす")]:
            fail("spin arrows", f"{name} has {arrows}")
        value = field.queryValue()
        seen = (value.currentValue, value.minimumValue, value.maximumValue)
        if seen != wanted:
            fail("spin values", f"{name} reads {seen}, not {wanted}")
    fixed_length = find(app, "spin button", "固定")
    fixed_length.queryValue().currentValue = 500
    poll("a value set by a screen reader", lambda: (
        fixed_length.queryValue().currentValue == 128
        and fixed_length.queryText().getText(0, -1) == "128",
        f"{fixed_length.queryValue().currentValue} {fixed_length.queryText().getText(0, -1)!r}"))
    fixed_length.queryValue().currentValue = 8
    ok("every spin field has its value, minimum and maximum, and a value set is clamped; "
       "its arrow buttons are named 増やす and 減らす")

    for role, name, binding in (("list", "生成されたパスワードの一覧", "Alt+P"),
                                ("list", "パスワードに使う文字:", "Alt+C"),
                                ("push button", "クリップボードにコピー", "Ctrl+C"),
                                ("push button", "出力結果を保存", "Ctrl+S"),
                                ("push button", "似通った文字", "Ctrl+L")):
        bindings = key_bindings(find(app, role, name))
        if binding not in bindings:
            fail("key bindings", f"{name} has {bindings}")
    selected_field = find(app, "text", "選択されたパスワード:")
    if not has(selected_field, pyatspi.STATE_READ_ONLY) or has(selected_field, pyatspi.STATE_EDITABLE):
        fail("the selected-password field", describe(selected_field) + " " + str(
            [pyatspi.stateToString(s) for s in selected_field.getState().getStates()]))
    for name in ("固定", "範囲を指定"):
        extents = find(app, "radio button", name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if (extents.width, extents.height) != (113, 17):
            fail("radio extents", f"{name} is {extents.width} x {extents.height}")
    ok("the lists' key bindings are Alt+P and Alt+C, the speed buttons' Ctrl+C, Ctrl+S and "
       "Ctrl+L, the selected-password field is read-only, "
       "the radio buttons' extents are the area that takes clicks")

    keys("alt+c")
    expect_focus(app, "Alt+C", "list", "パスワードに使う文字:")
    expect_event("Alt+C announces the focused class", "object:state-changed:focused",
                 "check box", "アルファベット（小文字）", 1)
    lower = find(app, "check box", "アルファベット（小文字）")
    expect_state("the first class before its tick", lower, pyatspi.STATE_CHECKED, False)
    keys("space")
    expect_state("space on the first class", lower, pyatspi.STATE_CHECKED)
    expect_event("the tick is heard", "object:state-changed:checked",
                 "check box", "アルファベット（小文字）", 1)
    ok("Alt+C announces the focused class; space ticks it and the tick is heard")

    keys("alt+l")
    expect_focus(app, "Alt+L", "radio button", "固定")
    keys("Down")
    expect_focus(app, "Down on the length kind", "radio button", "範囲を指定")
    expect_state("Down on the length kind", ranged, pyatspi.STATE_CHECKED)
    expect_state("Down on the length kind", fixed, pyatspi.STATE_CHECKED, False)
    expect_state("range field enabled", find(app, "spin button", "範囲を指定（最小）"), pyatspi.STATE_ENABLED)
    expect_state("fixed field disabled", find(app, "spin button", "固定"), pyatspi.STATE_ENABLED, False)
    ok("Alt+L, Down: the range is checked and focused, its fields enabled, the fixed one not")

    keys("Return")
    passwords = find(app, "list", "生成されたパスワードの一覧")
    poll("Enter generates", lambda: (passwords.childCount == 50, f"{passwords.childCount} entries"))
    expect_state("save enabled", find(app, "push button", "出力結果を保存"), pyatspi.STATE_ENABLED)
    ok("Enter fills the list with 50 entries and enables saving")

    keys("alt+p", "Down")
    expect_focus(app, "Alt+P", "list", "生成されたパスワードの一覧")
    first = passwords.getChildAtIndex(0)
    expect_state("the first Down selects the first entry", first, pyatspi.STATE_SELECTED)
    selected = find(app, "text", "選択されたパスワード:")
    poll("the selected password", lambda: (
        selected.queryText().getText(0, -1) == first.name,
        f"field {selected.queryText().getText(0, -1)!r}, entry {first.name!r}"))
    expect_state("copy enabled", find(app, "push button", "クリップボードにコピー"),
                 pyatspi.STATE_ENABLED)
    ok("Alt+P, Down: the first entry is selected, shown in the field, and Copy is enabled")

    keys("alt+a")
    def about_dialog():
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and child.name == "バージョン情報":
                return child, ""
        return None, "no About dialog"
    dialog = poll("Alt+A opens the About dialog", about_dialog)
    link = find(dialog, "link", "作者のサイトにアクセス")
    action = link.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("the About dialog's link", f"actions {names}")
    keys("Escape")
    ok("the About dialog's link is a link that can be pressed")

    print(f"a11y: {passed} passed, 0 failed", flush=True)


main()

#!/usr/bin/python3
"""Makes ENGINE the ibus daemon's engine, then waits until it composes:
TYPED sent to an input context of our own must show PREEDIT as the text
being composed. Once it has, the engine runs, and ibus hands it on to the
next input context that takes the focus. Exits 0 once the engine composed,
1 with a line saying what it showed instead when SECONDS have passed.
Usage: ibus_ready.py ENGINE TYPED PREEDIT SECONDS (IBUS_ADDRESS names the
daemon)."""

import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, IBus  # noqa: E402


def main():
    engine, typed, expected, seconds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    IBus.init()
    bus = IBus.Bus()
    if not bus.is_connected():
        print("the ibus daemon cannot be reached")
        return 1
    if not bus.set_global_engine(engine):
        print(f"ibus could not make {engine} its engine")
        return 1
    context = bus.create_input_context("sortena-test")
    context.set_capabilities(IBus.Capabilite.PREEDIT_TEXT | IBus.Capabilite.FOCUS)
    loop = GLib.MainLoop()
    shown = []

    def on_preedit(_context, text, _cursor, _visible):
        shown.append(text.get_text())
        if shown[-1] == expected:
            loop.quit()

    context.connect("update-preedit-text", on_preedit)
    context.focus_in()
    for key in typed:
        context.process_key_event(ord(key), 0, 0)
    GLib.timeout_add_seconds(seconds, loop.quit)
    loop.run()
    # What was composed is thrown away; the engine keeps its mode.
    context.reset()
    context.focus_out()
    context.destroy()
    if not shown or shown[-1] != expected:
        print(f"{typed} sent to {engine} showed {shown}, not {expected}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

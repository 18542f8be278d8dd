"""Prints, as JSON, the accessible tree that a screen reader reads of one running application.

usage: accessible_tree.py PID [--text]

Finds, among the applications registered on the accessibility bus (AT-SPI), the one whose
process is PID and prints {"application": TREE} where TREE is {"name", "role", "children"}
down through the embedded web page; {"application": null, "seen": [...]} when no such
application is registered (yet), with the names and process ids of those that are. With --text
each node also carries "text", what its text interface holds (a paragraph's words, an entry's
value). Needs
Debian's python3-gi and gir1.2-atspi-2.0.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Bounds on the walk, so that a page that grows without end cannot hold the caller.
MAX_DEPTH = 60
MAX_NODES = 5000
# Milliseconds a single bus call may take (the second figure: while an application starts).
CALL_TIMEOUT_MS = 2000


def describe(node, depth, budget, with_text):
    budget[0] -= 1
    try:
        entry = {"name": node.get_name() or "", "role": node.get_role_name() or "", "children": []}
    except GLib.Error:
        # A part whose process has gone (a web process that ended): nothing under it to read.
        return {"name": "", "role": "gone", "children": []}
    if with_text:
        text = node.get_text_iface()
        if text is not None:
            try:
                entry["text"] = text.get_text(0, -1) or ""
            except GLib.Error:
                pass
    if depth >= MAX_DEPTH:
        return entry
    try:
        count = node.get_child_count()
    except GLib.Error:
        count = 0
    for index in range(count):
        if budget[0] <= 0:
            break
        try:
            child = node.get_child_at_index(index)
        except GLib.Error:
            continue  # a node that went away while we walked
        if child is not None:
            entry["children"].append(describe(child, depth + 1, budget, with_text))
    return entry


def registered_applications():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None:
            continue
        try:
            yield application, application.get_process_id()
        except GLib.Error:
            continue  # an application that ended since the registry listed it


def main():
    pid = int(sys.argv[1])
    Atspi.init()
    Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    seen = []
    for application, process_id in registered_applications():
        if process_id == pid:
            tree = describe(application, 0, [MAX_NODES], "--text" in sys.argv[2:])
            print(json.dumps({"application": tree}, ensure_ascii=False))
            return 0
        seen.append({"name": application.get_name(), "pid": process_id})
    print(json.dumps({"application": None, "seen": seen}, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())

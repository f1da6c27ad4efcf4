#!/usr/bin/python3
"""Reads and works a running program's controls through the accessibility bus, as a screen
reader does (AT-SPI, Debian's python3-pyatspi; run it with /usr/bin/python3).

  atspi_probe.py tree PID                  one JSON object a line for every object shown
  atspi_probe.py act PID ROLE NAME ACTION  does the named action of the first object shown
                                           with that role and name; prints "done" or fails

A line of `tree`: role, name, description, states (the ones a listener hears: checked,
selected, focusable, focused, busy, checkable), actions, depth, and the name of the nearest
ancestor with a name (`group`), of the "labelled by" relation (`labelledBy`).
"""
import json
import sys

import pyatspi

HEARD_STATES = {
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_BUSY: "busy",
    pyatspi.STATE_CHECKABLE: "checkable",
}


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    names = []
    for i in range(action.nActions):
        if action.getName(i) not in names:
            names.append(action.getName(i))
    return names


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


def walk(node, depth, group, out):
    node.clearCache()
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING) and depth > 1:
        return
    row = {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "states": sorted(v for k, v in HEARD_STATES.items() if states.contains(k)),
        "actions": actions(node),
        "depth": depth,
        "group": group,
        "labelledBy": labelled_by(node),
    }
    out.append((row, node))
    inner = node.name or group
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, inner, out)


def shown(pid):
    app = application(pid)
    if app is None:
        sys.exit("no application with process %d on the accessibility bus" % pid)
    out = []
    walk(app, 0, "", out)
    return out


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "tree":
        for row, _ in shown(int(sys.argv[2])):
            print(json.dumps(row, ensure_ascii=False))
        return
    if len(sys.argv) == 6 and sys.argv[1] == "act":
        _, _, pid, role, name, wanted = sys.argv
        for row, node in shown(int(pid)):
            if row["role"] == role and row["name"] == name:
                names = row["actions"]
                if wanted not in names:
                    sys.exit("%s %r has no action %r (has %r)" % (role, name, wanted, names))
                action = node.queryAction()
                every = [action.getName(i) for i in range(action.nActions)]
                if not action.doAction(every.index(wanted)):
                    sys.exit("the action was refused")
                print("done")
                return
        sys.exit("no %s named %r is shown" % (role, name))
    sys.exit(__doc__)


if __name__ == "__main__":
    main()

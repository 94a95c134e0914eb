# SPDX-License-Identifier: MIT
"""The Zelvora window as a screen reader sees it through AT-SPI: its controls by role and name,
its texts by where they stand, and the events it sends.

Import this only after the session's buses are in the environment (AccessibilityBus's
client_environment): pyatspi connects when it is first imported.
"""

import pyatspi
from gi.repository import Atspi, GLib

from game_window import BOTTOM, WINDOW_CONTROLS
from xsession import E2EError, wait_for

# The window's texts in the order in which a screen reader meets them (the window's own, then
# the bottom panel's), each with where it stands in the client area (left, top, width, height).
# AT-SPI gives an empty text no name to find it by; its place tells which it is.
WINDOW_TEXTS = {name: WINDOW_CONTROLS[name] for name in ("LChosenA", "LChosenB")}
BOTTOM_TEXTS = {
    "LAHits": (8, 40, 153, 13),
    "LPlaying": (8, 8, 161, 13),
    "LBet": (488, 8, 33, 17),
    "Lwon": (64, 88, 113, 17),
    "Lhit": (8, 24, 161, 13),
    "LWinLoss": (177, 72, 136, 33),
    "Lwon2": (8, 88, 57, 17),
    "LBHits": (8, 56, 153, 13),
    "LCHits": (8, 72, 153, 13),
    "Label1": (368, 64, 89, 13),
}

DESCRIPTION_CHANGED = "object:property-change:accessible-description"
NAME_CHANGED = "object:property-change:accessible-name"
TEXT_CHANGED = "object:text-changed"
FOCUSED = "object:state-changed:focused"
VALUE_CHANGED = "object:property-change:accessible-value"


def check(condition, message):
    if not condition:
        raise E2EError(message)


def children(obj):
    return [c for c in (obj.getChildAtIndex(i) for i in range(obj.childCount)) if c is not None]


def walk(obj):
    yield obj
    for child in children(obj):
        yield from walk(child)


def broken_links(root):
    """Every object below root that its parent does not list at its own index, as a screen
    reader finds them when it follows the focus up to the window: such an object it takes for
    a dead one. One line for each."""
    found = []
    for obj in walk(root):
        if obj == root:
            continue
        index = obj.getIndexInParent()
        parent = obj.parent
        if index < 0 or parent is None or parent.getChildAtIndex(index) != obj:
            found.append(
                f"the {obj.getRoleName()} {obj.name!r} in the "
                f"{parent.getRoleName() if parent else 'nothing'} is at index {index}"
            )
    return found


def states(obj):
    return set(obj.getState().getStates())


def showing(obj):
    return pyatspi.STATE_SHOWING in states(obj)


def sensitive(obj):
    return pyatspi.STATE_SENSITIVE in states(obj)


def checked(obj):
    return pyatspi.STATE_CHECKED in states(obj)


def text_of(obj):
    """The text through the Text interface, which a static text must have."""
    try:
        text = obj.queryText()
    except NotImplementedError:
        raise E2EError(f"the {obj.getRoleName()} {obj.name!r} has no text interface") from None
    return text.getText(0, -1)


def press(obj):
    """Presses a control through its action named Press, as a screen reader's activate does."""
    try:
        action = obj.queryAction()
    except NotImplementedError:
        raise E2EError(f"the {obj.getRoleName()} {obj.name!r} has no actions") from None
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"the {obj.getRoleName()} {obj.name!r} offers {names}, no Press")
    check(action.doAction(names.index("Press")), f"pressing {obj.name!r} was refused")


class Events:
    """Records AT-SPI events as they arrive; the listener only notes them, so nothing talks to
    the game from inside the bus's dispatch."""

    def __init__(self, *kinds):
        self.log = []
        pyatspi.Registry.registerEventListener(self._note, *kinds)

    def _note(self, event):
        self.log.append((event.type, event.source, event.detail1, event.detail2, event.any_data))

    @staticmethod
    def pump():
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_for(self, what, probe, timeout):
        """wait_for, with the bus's events taken in between the probes."""

        def pumped():
            self.pump()
            return probe()

        return wait_for(what, pumped, timeout)

    def since(self, mark, kind=None, source=None):
        return [
            e
            for e in self.log[mark:]
            if (kind is None or e[0].startswith(kind)) and (source is None or e[1] is source)
        ]


class AccessibleWindow:
    """Finds the game's application and window on the accessibility bus and its controls in
    them, by role and name as a screen reader presents them."""

    def __init__(self, pid, timeout=30):
        desktop = pyatspi.Registry.getDesktop(0)

        def find_app():
            for app in children(desktop):
                try:
                    if app.get_process_id() == pid:
                        return app
                except Exception:
                    continue
            return None

        self.app = wait_for("the game on the accessibility bus", find_app, timeout, 0.1)
        frames = [c for c in children(self.app) if c.getRole() == pyatspi.ROLE_FRAME]
        check([f.name for f in frames] == ["Zelvora"], f"the game's frames: {frames}")
        self.frame = frames[0]
        self.client = children(self.frame)[0]
        self.menu_bar = self.one(lambda o: o.getRole() == pyatspi.ROLE_MENU_BAR, "the menu bar")

    def all(self, predicate, under=None):
        return [o for o in walk(under or self.frame) if predicate(o)]

    def one(self, predicate, what, under=None):
        found = self.all(predicate, under)
        check(len(found) == 1, f"{len(found)} objects are {what}, not one")
        return found[0]

    def control(self, role, name, under=None):
        return self.one(
            lambda o: o.getRole() == role and o.name == name,
            f"a {Atspi.role_get_name(role)} named {name!r}",
            under,
        )

    def button(self, name):
        return self.control(pyatspi.ROLE_PUSH_BUTTON, name)

    def board(self):
        """The panel of 80 cells, led by its caption, and the cells by number."""
        panel = self.one(
            lambda o: o.getRole() == pyatspi.ROLE_PANEL and o.childCount == 81,
            "a panel of a caption and 80 cells",
        )
        kids = children(panel)
        caption, cells = kids[0], kids[1:]
        check(
            caption.getRole() == pyatspi.ROLE_LABEL,
            f"the board's first child is a {caption.getRoleName()}, not its caption",
        )
        check(
            [c.getRole() for c in cells] == [pyatspi.ROLE_PUSH_BUTTON] * 80,
            "the board's cells are not all push buttons",
        )
        check(
            [c.name for c in cells] == [str(n) for n in range(1, 81)],
            f"the cells are named {[c.name for c in cells]}",
        )
        return caption, {n: cells[n - 1] for n in range(1, 81)}

    def texts(self):
        """The static texts by design name: in order among their parent's children, and each
        that shows standing at its place."""
        bottom = self.one(
            lambda o: o.getRole() == pyatspi.ROLE_PANEL
            and any(c.name == "Play" for c in children(o)),
            "the bottom panel",
        )
        ox, oy, _, _ = self.extents(self.client)
        found = {}
        for parent, table, (dx, dy) in (
            (self.client, WINDOW_TEXTS, (0, 0)),
            (bottom, BOTTOM_TEXTS, BOTTOM),
        ):
            labels = [c for c in children(parent) if c.getRole() == pyatspi.ROLE_LABEL]
            check(
                len(labels) == len(table),
                f"{len(labels)} static texts, not {len(table)}, in {parent.getRoleName()}",
            )
            for (name, (left, top, width, height)), label in zip(table.items(), labels):
                if showing(label):
                    x, y, w, h = self.extents(label)
                    place = (x - ox - dx, y - oy - dy, w, h)
                    check(
                        place == (left, top, width, height),
                        f"the text that should be {name} stands at {place}",
                    )
                found[name] = label
        return found

    @staticmethod
    def extents(obj):
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def alerts(self):
        """The message boxes that are up. One that is closing may vanish between the
        listing and the question about its role: it counts as gone."""
        found = []
        for child in children(self.app):
            try:
                if child.getRole() == pyatspi.ROLE_ALERT:
                    found.append(child)
            except GLib.Error:
                continue
        return found

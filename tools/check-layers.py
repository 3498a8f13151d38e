#!/usr/bin/env python3
"""Checks that every include in src/ runs down the layers, never up or across.

A folder holds the core of its subsystem; its windows are in its ui/ subfolder. The layers,
from the bottom up: each may include itself and the layers below it, nothing else. They are
built as three libraries, which the linker holds to the same order: the core, the services
that serve pages beside it, and the windows.
"""
import pathlib
import re
import sys

LAYERS = [
    # The core, free of widgets.
    "base",
    "store",
    "callpoints",
    "intake",
    "station",
    "central",
    "monitor",
    "settings",
    "displays",
    "reports",
    "demo",
    # The services (corvalo_services): the web view and the site's hub.
    "webview",
    "hub",
    # The windows (corvalo_ui), on top of the core and the services.
    "controls/ui",
    "intake/ui",
    "monitor/ui",
    "settings/ui",
    "displays/ui",
    "reports/ui",
    "callpoints/ui",
    "shell/ui",
    # The program itself.
    "shell",
]
GENERATED = {"base/version.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer of a path relative to src/: its folder, with ui/ kept apart."""
    folder = path.parent.as_posix()
    return folder if folder in LAYERS else None


def main(src):
    src = pathlib.Path(src).resolve()
    rank = {name: i for i, name in enumerate(LAYERS)}
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        own = file.relative_to(src)
        own_layer = layer_of(own)
        if own_layer is None:
            faults.append(f"{own}: in no layer; add its folder to {pathlib.Path(__file__).name}")
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            beside = own.parent / name
            if (src / beside).exists():
                target = beside
            elif (src / name).exists() or name in GENERATED:
                target = pathlib.Path(name)
            else:
                continue  # not the program's own: a tool's or a generated moc file
            target_layer = layer_of(target)
            if target_layer == own_layer:
                continue
            if target_layer is None or rank[target_layer] > rank[own_layer]:
                faults.append(
                    f"src/{own}:{number}: includes {target.as_posix()}, "
                    f"but {target_layer} is not below {own_layer}"
                )
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "src"))

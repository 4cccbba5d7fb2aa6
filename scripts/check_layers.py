#!/usr/bin/env python3
"""Fails when a core file includes from a layer above its own.

The core's layers, lowest first: Base, System, Math, Object, Package, Script.
A file's layer is its folder (core/Inc/<Layer>/ or core/Src/<Layer>/); the
umbrella header core/Inc/Core.h stands above them all.
"""
import os
import re
import sys

LAYERS = ["Base", "System", "Math", "Object", "Package", "Script"]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of_include(path):
    # "core/<Layer>/X.h" (public) or "<Layer>/X.h" (private, from core/Src).
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "core" and parts[1] in RANK:
        return parts[1]
    if path == "core/Core.h":
        return "Core.h"
    if len(parts) >= 2 and parts[0] in RANK:
        return parts[0]
    return None


def main(root):
    problems = []
    for top in ("Inc", "Src"):
        for layer in LAYERS:
            folder = os.path.join(root, "core", top, layer)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                with open(path, encoding="latin-1") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = layer_of_include(m.group(1))
                        if target == "Core.h" or (target and RANK[target] > RANK[layer]):
                            problems.append("%s:%d: %s layer includes %s" % (
                                os.path.relpath(path, root), number, layer, m.group(1)))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))

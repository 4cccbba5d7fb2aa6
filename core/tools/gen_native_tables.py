#!/usr/bin/env python3
"""Turns core/data/NativeRegistrations.tsv and core/data/StaticClassTable.tsv into
the C++ arrays behind NativeTables.h. Refuses (exit 1) tables that break the
rules the loaders rely on, so a bad edit of a data file fails the build instead
of the program.

usage: gen_native_tables.py NativeRegistrations.tsv StaticClassTable.tsv Out.cpp
"""
import sys

MAX_NATIVE_INDEX = 4096
PACKAGES = ("Engine", "Tessera", "TesseraGameplay", "TesseraAI", "TesseraMenus",
            "WinDrv", "Window", "D3DDrv", "AuroAudio")
# Classes of the core package that native classes of the modules derive from
# or live within; they register with the core itself, not through this table.
CORE_ROOTS = ("UObject", "USubsystem", "UFactory", "UCommandlet")
# The module column names the folder (library) whose code defines the row.
MODULES = ("core", "windows", "Engine", "d3d", "game", "ai", "gameplay", "physics", "sound",
           "audio", "ui", "replication", "netbridge", "online", "menus")


def fail(msg):
    sys.stderr.write("gen_native_tables: %s\n" % msg)
    sys.exit(1)


def read_rows(path, columns):
    rows = []
    with open(path, encoding="latin-1") as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != columns:
                fail("%s:%d: %d columns, expected %d" % (path, no, len(cells), columns))
            rows.append((no, cells))
    return rows


def is_ident(text):
    return text != "" and (text.replace("_", "a").isalnum() and text.isascii())


def cstr(text):
    if text == "":
        return "nullptr"
    if '"' in text or "\\" in text or not text.isascii():
        fail("unsupported character in %r" % text)
    return '"%s"' % text


def check_module(where, module):
    if module and module not in MODULES:
        fail(where + ": unknown module %r" % module)
    return module


def load_natives(path):
    out, seen_index, seen_name = [], {}, {}
    for no, (index, cls, native, module, group) in read_rows(path, 5):
        where = "%s:%d" % (path, no)
        try:
            idx = int(index)
        except ValueError:
            fail(where + ": the index must be an integer")
        check_module(where, module)
        if idx != -1 and not 0 <= idx < MAX_NATIVE_INDEX:
            fail(where + ": index %d outside -1 and 0..%d" % (idx, MAX_NATIVE_INDEX - 1))
        if idx >= 0:
            if idx in seen_index:
                fail(where + ": index %d already registered on line %d" % (idx, seen_index[idx]))
            seen_index[idx] = no
        if native:
            if not is_ident(native) or not native.startswith("exec"):
                fail(where + ": bad native name %r" % native)
            if not is_ident(cls):
                fail(where + ": a named registration needs its class")
            key = (cls, native)
            if key in seen_name:
                fail(where + ": %s::%s already registered on line %d" % (cls, native, seen_name[key]))
            seen_name[key] = no
        elif idx < 0:
            fail(where + ": a registration without an index needs a name")
        if cls and not is_ident(cls):
            fail(where + ": bad class name %r" % cls)
        out.append((idx, cls, native, module, group))
    return out


def load_classes(path):
    out, names = [], {}
    for no, (name, package, super_, within, module) in read_rows(path, 5):
        where = "%s:%d" % (path, no)
        if not is_ident(name) or name[0] not in "AU":
            fail(where + ": bad class name %r" % name)
        if name in names:
            fail(where + ": %s already listed on line %d" % (name, names[name]))
        if package not in PACKAGES:
            fail(where + ": unknown package %r" % package)
        if super_ and not is_ident(super_):
            fail(where + ": bad super class %r" % super_)
        if not is_ident(within):
            fail(where + ": every class needs a within class")
        check_module(where, module)
        names[name] = no
        out.append((name, package, super_, within, module))
    known = set(names) | set(CORE_ROOTS)
    supers = {c[0]: c[2] for c in out}
    for name, _, super_, within, _ in out:
        if super_ and super_ not in known:
            fail("%s: super class %s is neither listed nor a core class" % (name, super_))
        if within not in known:
            fail("%s: within class %s is neither listed nor a core class" % (name, within))
        seen, cur = set(), name
        while cur in supers and supers[cur]:
            if cur in seen:
                fail("%s: super class chain loops" % name)
            seen.add(cur)
            cur = supers[cur]
    return out


def main(argv):
    if len(argv) != 4:
        fail("usage: gen_native_tables.py NativeRegistrations.tsv StaticClassTable.tsv Out.cpp")
    natives = load_natives(argv[1])
    classes = load_classes(argv[2])
    by_index = sorted((r[0], pos) for pos, r in enumerate(natives) if r[0] >= 0)
    lines = [
        "// Generated by core/tools/gen_native_tables.py from core/data/*.tsv. Do not edit.",
        '#include "core/Object/NativeTables.h"',
        '#include "core/Package/StaticClassRegistry.h"',
        "",
        "extern const FNativeRegistrationRow GNativeRegistrationRows[] = {",
    ]
    for idx, cls, native, module, group in natives:
        lines.append("\t{ %d, %s, %s, %s, %s }," % (idx, cstr(cls), cstr(native), cstr(module), cstr(group)))
    lines += ["};", "extern const INT GNativeRegistrationRowCount = %d;" % len(natives), ""]
    lines.append("extern const INT GNativeRegistrationsByIndex[] = {")
    lines += ["\t%d, // %d" % (pos, idx) for idx, pos in by_index]
    lines += ["};", "extern const INT GNativeRegistrationIndexedCount = %d;" % len(by_index), ""]
    lines.append("extern const FStaticClassRow GStaticClassRows[] = {")
    for name, package, super_, within, module in classes:
        lines.append("\t{ %s, %s, %s, %s, %s }," % (cstr(name), cstr(package), cstr(super_), cstr(within), cstr(module)))
    lines += ["};", "extern const INT GStaticClassRowCount = %d;" % len(classes), ""]
    # One placeholder handler per registration row, so that the handler knows
    # which native it stands for without any state of its own.
    for pos in range(len(natives)):
        lines.append("static void GhPlaceholderNative%d(UObject* Self, FScriptFrame& Stack, void* Result) "
                     "{ appRunNativePlaceholder(%d, Self, Stack, Result); }" % (pos, pos))
    lines.append("FNativeHandler GNativePlaceholderHandlers[] = {")
    lines += ["	&GhPlaceholderNative%d," % pos for pos in range(len(natives))]
    lines += ["};", ""]
    # One lazy accessor per static class row.
    for pos in range(len(classes)):
        lines.append("static UClass* GhStaticClassAccessor%d() { return appGetStaticClassAt(%d); }" % (pos, pos))
    lines.append("FStaticClassAccessor GStaticClassAccessors[] = {")
    lines += ["	&GhStaticClassAccessor%d, // %s" % (pos, classes[pos][0]) for pos in range(len(classes))]
    lines += ["};", ""]
    text = "\n".join(lines)
    try:
        with open(argv[3], encoding="latin-1") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(argv[3], "w", encoding="latin-1") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

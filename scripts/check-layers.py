#!/usr/bin/env python3
"""Checks the house of layers: every #include and every CMake link of the program's
folders goes to the same folder or to a lower layer, and neither graph has a cycle.

Usage: scripts/check-layers.py   (exits 1 and names each offending edge)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# What each folder may include or link besides itself. The platform's subfolders may use
# one another, as long as they form no cycle; the folders below app/ see no platform.
PLATFORM = {"platform/softgpu", "platform/imaging", "platform/desktop", "platform/factory"}
PROGRAM = {"form", "setup", "bump", "scene"}
ALLOWED = {
    "common": set(),
    "gfx": {"common"},
    **{folder: {"common", "gfx"} | PLATFORM for folder in PLATFORM},
    "form": {"common", "gfx"},
    "setup": {"common", "gfx", "form"},
    "bump": {"common", "gfx", "form"},
    "scene": {"common", "gfx", "form"},
    "app": {"common", "gfx", "form"} | PROGRAM | PLATFORM,
}
# Only these folders may include SDL.
SDL_FOLDERS = ("platform/", "tools/")
SOURCE_SUFFIXES = {".h", ".cpp"}


def folder_of(relative_path):
    """The layer folder a file or an include path belongs to, or None outside them."""
    parts = pathlib.PurePosixPath(relative_path).parts
    if len(parts) >= 2 and parts[0] == "platform":
        return "platform/" + parts[1]
    return parts[0] if parts and parts[0] in ALLOWED else None


def include_edges():
    """(from folder, to folder, file) for every quoted include between layer folders."""
    edges = []
    sdl_outside = []
    for path in sorted(ROOT.rglob("*")):
        relative = path.relative_to(ROOT).as_posix()
        if path.suffix not in SOURCE_SUFFIXES or relative.startswith(("build", ".git")):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        if re.search(r'^\s*#\s*include\s*[<"]SDL', text, re.MULTILINE) and not relative.startswith(SDL_FOLDERS):
            sdl_outside.append(relative)
        source = folder_of(relative)
        if source is None:
            continue
        for included in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.MULTILINE):
            target = folder_of(included)
            if target is None and "/" in included:
                target = included.split("/")[0]
            if target is not None and target != source:
                edges.append((source, target, relative))
    return edges, sdl_outside


def link_edges():
    """(from folder, to folder, CMakeLists) for every link between the layers' libraries."""
    owner = {}
    links = []
    for folder in ALLOWED:
        cmake = ROOT / folder / "CMakeLists.txt"
        if not cmake.exists():
            continue
        text = re.sub(r"#.*", "", cmake.read_text(encoding="utf-8"))
        for name in re.findall(r"add_(?:library|executable)\(\s*([\w-]+)", text):
            owner[name] = folder
        # A call spans lines but holds no parenthesis of its own ($<LINK_GROUP:...> ends in >).
        for call in re.findall(r"target_link_libraries\(([^)]*)\)", text):
            target, *names = re.findall(r"[\w:-]+", call.replace("$<LINK_GROUP:RESCAN,", " "))
            links += [(target, name, cmake.relative_to(ROOT).as_posix()) for name in names]
    return [(owner[t], owner[n], where) for t, n, where in links if t in owner and n in owner and owner[t] != owner[n]]


def cycle_in(edges):
    """One cycle of folders as a list, or None."""
    graph = {}
    for source, target, _ in edges:
        graph.setdefault(source, set()).add(target)
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for following in sorted(graph.get(node, ())):
            if state.get(following) == "open":
                return trail[trail.index(following):] + [following]
            if following not in state:
                found = visit(following, trail + [following])
                if found:
                    return found
        state[node] = "done"
        return None

    for start in sorted(graph):
        if start not in state:
            found = visit(start, [start])
            if found:
                return found
    return None


def main():
    faults = []
    includes, sdl_outside = include_edges()
    links = link_edges()
    for kind, edges in (("include", includes), ("link", links)):
        for source, target, where in edges:
            if target not in ALLOWED.get(source, set()):
                faults.append(f"{where}: {source}/ may not {kind} {target}/")
        cycle = cycle_in(edges)
        if cycle:
            faults.append(f"{kind} cycle: " + " -> ".join(cycle))
    faults += [f"{where}: only platform/ and tools/ include SDL" for where in sdl_outside]
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print(f"layers hold: {len(includes)} includes and {len(links)} links between folders, all downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())

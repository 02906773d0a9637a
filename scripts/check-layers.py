#!/usr/bin/env python3
"""Checks the house of layers: every #include and every CMake link of the program's
folders goes to the same folder or to a lower layer, neither graph has a cycle, and no
library's code needs a symbol that only a library above it, or one it does not link,
defines (read from the built archives with nm, whatever the CMake files declare). A
link group ($<LINK_GROUP:...>) anywhere fails the check: it hides links that run the
wrong way.

Usage: scripts/check-layers.py [BUILD-DIRECTORY]   (default: build; exits 1 and names
each offending edge; the symbol check needs the program's libraries built there)
"""
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# What each folder may include or link besides itself. The platform's subfolders may use
# one another, as long as they form no cycle; the program's folders see no platform.
# The desktops' folders, one per window system, and what the native ones share below them.
DESKTOPS = {"platform/desktop/sdl", "platform/desktop/x11", "platform/desktop/wayland", "platform/desktop/display",
            "platform/desktop/browser", "platform/desktop/headless",
            "platform/desktop/win32"}
PLATFORM = {"platform/present", "platform/process", "platform/softgpu", "platform/imaging", "platform/desktop",
            "platform/direct3d8", "platform/factory"} | DESKTOPS
PROCEDURES = {"bump", "scene"}
ALLOWED = {
    "common": set(),
    "gfx": {"common"},
    **{folder: {"common", "gfx"} | PLATFORM for folder in PLATFORM},
    "form": {"common", "gfx"},
    **{folder: {"common", "gfx", "form"} for folder in PROCEDURES},
    "setup": {"common", "gfx", "form"} | PROCEDURES,
    "app": {"common", "gfx", "form", "setup"} | PROCEDURES | PLATFORM,
}
# The window systems' own headers, each with the only folders that may include it: SDL in
# the SDL desktop and the folders it hands its window to (and the tools), Xlib and xcb in
# the X11 folder, libwayland and the protocols made for it in the Wayland folder (the
# tools, tests and benchmarks may use anything), Emscripten in the browser's desktop and
# the web page's entry; Windows' own and Direct3D 8's in the Windows desktop and the
# adapter over the system's Direct3D 8 (and Windows' in the files that ask it where the
# executable lies and for the console's end events, in the capture tool's files of its
# names, output files and command line on Windows, and in the tests of the Windows program).
CONFINED_HEADERS = {
    "SDL": (r"SDL", ("platform/desktop/sdl/", "platform/desktop/x11/", "platform/desktop/wayland/", "tools/")),
    "Xlib or xcb": (r"(X11|xcb)/", ("platform/desktop/x11/", "tools/", "tests/", "bench/")),
    "Wayland": (r"(wayland-|[\w-]+-client-protocol\.h)", ("platform/desktop/wayland/", "tools/", "tests/", "bench/")),
    "Emscripten": (r"emscripten", ("platform/desktop/browser/", "app/BrowserMain.cpp")),
    "Windows": (r"windows(x)?\.h", ("platform/desktop/win32/", "platform/direct3d8/",
                                     "platform/process/ExecutablePathWindows.cpp",
                                     "platform/process/EndSignalsWindows.cpp", "tools/capture/FileIdentityWindows.cpp",
                                     "tools/capture/OutputFileWindows.cpp", "tools/capture/ToolArgumentsWindows.cpp",
                                     "tests/windows/")),
    "Direct3D 8": (r"d3d8", ("platform/direct3d8/",)),
}
SOURCE_SUFFIXES = {".h", ".cpp"}
# nm's letters for a symbol an object needs from elsewhere; a weak one (w, v) may stay
# unresolved and so binds nothing.
UNDEFINED = "U"
WEAK_UNDEFINED = {"w", "v"}


def folder_of(relative_path):
    """The layer folder a file or an include path belongs to, or None outside them."""
    parts = pathlib.PurePosixPath(relative_path).parts
    if len(parts) >= 4 and "/".join(parts[:3]) in DESKTOPS:
        return "/".join(parts[:3])
    if len(parts) >= 2 and parts[0] == "platform":
        return "platform/" + parts[1]
    return parts[0] if parts and parts[0] in ALLOWED else None


def outside_build(path):
    relative = path.relative_to(ROOT).as_posix()
    return not relative.startswith(("build", ".git"))


def include_edges():
    """(from folder, to folder, file) for every quoted include between layer folders."""
    edges = []
    confined_outside = []
    for path in sorted(ROOT.rglob("*")):
        relative = path.relative_to(ROOT).as_posix()
        if path.suffix not in SOURCE_SUFFIXES or not outside_build(path):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for library, (prefix, folders) in CONFINED_HEADERS.items():
            if re.search(rf'^\s*#\s*include\s*[<"]{prefix}', text, re.MULTILINE) and not relative.startswith(folders):
                confined_outside.append((relative, library, folders))
        source = folder_of(relative)
        if source is None:
            continue
        for included in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.MULTILINE):
            target = folder_of(included)
            if target is None and "/" in included:
                target = included.split("/")[0]
            if target is not None and target != source:
                edges.append((source, target, relative))
    return edges, confined_outside


def cmake_text(cmake):
    return re.sub(r"#.*", "", cmake.read_text(encoding="utf-8"))


def link_groups():
    """Every CMake file of the tree that uses a link group."""
    return [
        cmake.relative_to(ROOT).as_posix()
        for cmake in sorted(ROOT.rglob("CMakeLists.txt"))
        if outside_build(cmake) and "LINK_GROUP" in cmake_text(cmake)
    ]


def cmake_libraries():
    """The layer folders' targets: {target: (folder, CMakeLists)} and {target: [linked names]}."""
    owner = {}
    links = {}
    for folder in ALLOWED:
        cmake = ROOT / folder / "CMakeLists.txt"
        if not cmake.exists():
            continue
        text = cmake_text(cmake)
        where = cmake.relative_to(ROOT).as_posix()
        for name in re.findall(r"add_(?:library|executable)\(\s*([\w-]+)", text):
            owner[name] = (folder, where)
        for call in re.findall(r"target_link_libraries\(([^)]*)\)", text):
            target, *names = re.findall(r"[\w:-]+", call)
            links.setdefault(target, []).extend(names)
    return owner, links


def link_edges(owner, links):
    """(from folder, to folder, CMakeLists) for every link between the layers' libraries."""
    return [
        (owner[target][0], owner[name][0], owner[target][1])
        for target, names in links.items()
        for name in names
        if target in owner and name in owner and owner[target][0] != owner[name][0]
    ]


def linked_closure(target, links):
    """Every library that linking `target` brings in, itself included."""
    seen = {target}
    pending = [target]
    while pending:
        for name in links.get(pending.pop(), []):
            if name not in seen:
                seen.add(name)
                pending.append(name)
    return seen


def archive_symbols(archive, nm="nm"):
    """(defined, needed) symbol names of a static library, mangled, as the nm given reads
    them (the system's reads native objects only; Emscripten's emnm WebAssembly's)."""
    listing = subprocess.run([nm, "-g", "-P", str(archive)], check=True, capture_output=True, text=True).stdout
    defined, needed = set(), set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 2 or len(fields[1]) != 1:
            continue  # a member's name ("frmMain.cpp.o:") or a blank line
        name, kind = fields[0], fields[1]
        if kind == UNDEFINED:
            needed.add(name)
        elif kind not in WEAK_UNDEFINED:
            defined.add(name)
    return defined, needed - defined


def demangled(names):
    text = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
    return text.splitlines()


def static_libraries(owner):
    """The layer folders' static libraries, whose archives hold their code; a stale
    archive of what is now a header library or gone is not one of them."""
    return sorted(
        target
        for target, (folder, _) in owner.items()
        if re.search(rf"add_library\(\s*{re.escape(target)}\s+STATIC", cmake_text(ROOT / folder / "CMakeLists.txt"))
    )


def symbol_edges(build, owner, links):
    """(edges, faults, missing): the folder-to-folder needs read from the archives, the
    needs no allowed and linked library meets, and the libraries built neither in `build`
    nor in its web build (`web/` inside it, where the build puts the page's), which holds
    the libraries only WebAssembly builds."""
    symbols = {}
    missing = []
    web_nm = shutil.which("emnm")
    for target in static_libraries(owner):
        archive = build / owner[target][0] / f"lib{target}.a"
        web_archive = build / "web" / owner[target][0] / f"lib{target}.a"
        if archive.exists():
            symbols[target] = archive_symbols(archive)
        elif web_archive.exists() and web_nm:
            symbols[target] = archive_symbols(web_archive, web_nm)
        else:
            missing.append(target)
    definers = {}
    for target, (defined, _) in symbols.items():
        for name in defined:
            definers.setdefault(name, set()).add(target)

    edges, faults = set(), []
    for target, (_, needed) in sorted(symbols.items()):
        folder = owner[target][0]
        closure = linked_closure(target, links)
        wrong = {}
        for name in sorted(needed):
            found = definers.get(name, set()) - {target}
            if not found:
                continue  # the standard library's, SDL's or the system's
            edges |= {(folder, owner[other][0]) for other in found if owner[other][0] != folder}
            if any(owner[other][0] in ALLOWED[folder] | {folder} and other in closure for other in found):
                continue
            wrong.setdefault(name, sorted(found))
        if wrong:
            for name, shown in zip(wrong, demangled(list(wrong))):
                where = ", ".join(f"{owner[other][0]}/ ({other}{'' if other in closure else ', not linked'})"
                                  for other in wrong[name])
                faults.append(f"lib{target}.a: {folder}/ needs {shown} from {where}")
    return sorted(edges), faults, missing


def cycle_in(edges):
    """One cycle of folders as a list, or None."""
    graph = {}
    for source, target, *_ in edges:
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
    if sys.argv[1:2] == ["--help"]:
        print(__doc__.strip())
        return 0
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
    faults = []
    includes, confined_outside = include_edges()
    owner, links = cmake_libraries()
    cmake_links = link_edges(owner, links)
    for kind, edges in (("include", includes), ("link", cmake_links)):
        for source, target, where in edges:
            if target not in ALLOWED.get(source, set()):
                faults.append(f"{where}: {source}/ may not {kind} {target}/")
        cycle = cycle_in(edges)
        if cycle:
            faults.append(f"{kind} cycle: " + " -> ".join(cycle))
    faults += [f"{where}: only {' and '.join(folders)} include {library}" for where, library, folders in confined_outside]
    faults += [f"{where}: a link group hides which way the links run; link what the code calls" for where in link_groups()]

    needs, symbol_faults, missing = symbol_edges(build, owner, links)
    faults += symbol_faults
    cycle = cycle_in(needs)
    if cycle:
        faults.append("symbol cycle: " + " -> ".join(cycle))
    if set(missing) == set(static_libraries(owner)):
        faults.append(f"{build}: none of the program's libraries is built here; build first "
                      f"(cmake --build {build}) or name the build folder")

    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print(f"layers hold: {len(includes)} includes, {len(cmake_links)} links and {len(needs)} symbol needs "
          f"between folders, all downward, no link group")
    if missing:
        print(f"not built in {build} or {build / 'web'}, so not read: " + ", ".join(missing))
    return 0


if __name__ == "__main__":
    sys.exit(main())

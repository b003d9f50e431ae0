#!/usr/bin/python3
"""DXF export check: every page of the given packages is written by `orvanta-probe dxf-out` (plain and with
--full), each file is read and audited with ezdxf, which must report neither errors nor repairs, and the file's
entities are compared, kind by kind, with the page's objects that the probe lists.

usage: dxf_export_audit.py PROBE PACKAGE...
       dxf_export_audit.py --files FILE.dxf...   (the audit alone)
Exit status 0 when every file passes, 1 with one line per fault otherwise."""
import collections
import subprocess
import sys
import tempfile
from pathlib import Path

import ezdxf

# Object kinds and the entities each of them becomes at least once.
SHAPES = ["objPnt", "objLine", "objCrve", "objRect", "objRRct", "objOval", "objArc", "objPoly", "objFree",
          "objPath", "objForm"]
OUTLINES = {"POINT", "LINE", "CIRCLE", "ARC", "ELLIPSE", "SOLID", "LWPOLYLINE", "POLYLINE"}


def parse_pages(output):
    pages = {}
    for line in output.splitlines():
        words = line.split()
        if len(words) >= 2 and words[0] == "page":
            pages[int(words[1])] = {k: int(v) for k, v in (w.split("=") for w in words[2:])}
    return pages


def check_file(path, objects, full):
    faults = []
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for error in auditor.errors:
        faults.append(f"audit error: {error.message}")
    for fix in auditor.fixes:
        faults.append(f"audit repair: {fix.message}")
    if doc.dxfversion != "AC1015":
        faults.append(f"version {doc.dxfversion}")
    if doc.header.get("$DWGCODEPAGE") != "ANSI_1252":
        faults.append("code page is not ANSI_1252")
    entities = collections.Counter(e.dxftype() for e in doc.modelspace())
    inserts = collections.Counter(e.dxf.name[:4] for e in doc.modelspace().query("INSERT"))
    if inserts["SYM_"] != objects.get("insert", 0):
        faults.append(f"{inserts['SYM_']} symbol INSERTs for {objects.get('insert', 0)} placed drawings")
    if inserts["EXT_"] > objects.get("objLogo", 0):
        faults.append(f"{inserts['EXT_']} logo INSERTs for {objects.get('objLogo', 0)} logos")
    shapes = sum(objects.get(k, 0) for k in SHAPES)
    outlines = sum(entities[k] for k in OUTLINES)
    if outlines < shapes:
        faults.append(f"{outlines} outline entities for {shapes} shapes")
    if entities["LINE"] < objects.get("objLine", 0):
        faults.append(f"{entities['LINE']} LINEs for {objects.get('objLine', 0)} lines")
    if entities["CIRCLE"] < objects.get("objPnt", 0):
        faults.append(f"{entities['CIRCLE']} CIRCLEs for {objects.get('objPnt', 0)} points")
    texts = entities["TEXT"] + sum(len(e.attribs) for e in doc.modelspace().query("INSERT"))
    if objects.get("objText", 0) and texts == 0:
        faults.append("no TEXT for the page's texts")
    if not full and entities["HATCH"]:
        faults.append("HATCH written without the full mode")
    if not full and any(len(e.attribs) for e in doc.modelspace().query("INSERT")):
        faults.append("ATTRIB written without the full mode")
    # Every name an entity refers to is defined.
    for e in doc.modelspace():
        if e.dxf.hasattr("linetype") and e.dxf.linetype not in doc.linetypes:
            faults.append(f"{e.dxftype()} refers to the undefined line type {e.dxf.linetype}")
        if e.dxf.layer not in doc.layers:
            faults.append(f"{e.dxftype()} on the undefined layer {e.dxf.layer}")
        if e.dxftype() == "TEXT" and e.dxf.style not in doc.styles:
            faults.append(f"TEXT in the undefined style {e.dxf.style}")
    return faults


def audit_files(paths):
    faults = []
    for path in paths:
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        faults += [f"{path}: audit error: {e.message}" for e in auditor.errors]
        faults += [f"{path}: audit repair: {f.message}" for f in auditor.fixes]
    for fault in faults:
        print(fault)
    print(f"{len(paths)} files audited, {len(faults)} faults")
    return 1 if faults or not paths else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "--files":
        return audit_files(argv[2:])
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    probe, packages = argv[1], argv[2:]
    faults, files = [], 0
    with tempfile.TemporaryDirectory() as tmp:
        for n, package in enumerate(packages):
            for full in (False, True):
                out = Path(tmp) / f"{n}{'-full' if full else ''}"
                args = [probe, "dxf-out", package, str(out)] + (["--full"] if full else [])
                run = subprocess.run(args, capture_output=True, text=True)
                if run.returncode != 0:
                    faults.append(f"{package}: probe failed: {run.stderr.strip()}")
                    continue
                for page, objects in parse_pages(run.stdout).items():
                    path = out / f"{page}.dxf"
                    files += 1
                    for fault in check_file(str(path), objects, full):
                        faults.append(f"{package} page {page}{' (full)' if full else ''}: {fault}")
    for fault in faults:
        print(fault)
    print(f"{files} files audited, {len(faults)} faults")
    return 1 if faults or files == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

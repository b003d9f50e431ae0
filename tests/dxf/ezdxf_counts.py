# Entity counts of DXF files as ezdxf reads them, for the DXF import's corpus test: one line per file and kind,
# "path<TAB>kind<TAB>entities-section-count<TAB>blocks-count", or "path<TAB>!refused<TAB>reason" when ezdxf cannot
# read the file even with its recovery reader.
import sys
from collections import Counter

import ezdxf
from ezdxf import recover


def read(path):
    try:
        return ezdxf.readfile(path)
    except Exception:
        doc, _auditor = recover.readfile(path)
        return doc


for path in sys.argv[1:]:
    try:
        doc = read(path)
    except Exception as error:  # what ezdxf refuses is reported, not counted
        print(f"{path}\t!refused\t{type(error).__name__}")
        continue
    def kinds(entities):
        # The attributes of an INSERT follow it in the file: they count as entities of their own.
        for e in entities:
            yield e.dxftype()
            if e.dxftype() == "INSERT":
                for _attrib in e.attribs:
                    yield "ATTRIB"

    page = Counter(kinds(doc.modelspace()))
    page.update(kinds(doc.layouts.active_layout()))
    blocks = Counter()
    for block in doc.blocks:
        name = block.name.lower()
        if name in ("*model_space", "*paper_space"):
            continue
        blocks.update(kinds(block))
    for kind in sorted(set(page) | set(blocks)):
        print(f"{path}\t{kind}\t{page[kind]}\t{blocks[kind]}")

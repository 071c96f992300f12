"""What the series generators share: reading a TAB-separated table and writing the
generated C++ source in the repository's format.

A table file holds blank lines, comment lines starting with "#", one header line that
names the columns, and then one row per line.
"""
import pathlib
import shutil
import subprocess
import sys


def read_rows(source, columns, on_comment=None):
    """Yields (line number, fields) for every row of `source` (a pathlib.Path) after
    its header. Exits with a message naming the line when the header is not `columns`
    or a row has another number of fields. Comment lines go to `on_comment`, if given.
    """
    header = None
    for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip():
            continue
        if line.startswith("#"):
            if on_comment:
                on_comment(line)
            continue
        fields = line.split("\t")
        if header is None:
            header = fields
            if header != columns:
                sys.exit(f"{source.name}:{number}: unexpected header {header}")
            continue
        if len(fields) != len(columns):
            sys.exit(f"{source.name}:{number}: {len(fields)} fields, want {len(columns)}")
        yield number, fields


def write_source(target, text):
    """Replaces `target` (a .cpp pathlib.Path) with `text`, formatted by clang-format
    when it is installed, so that regenerating an unchanged table changes nothing."""
    repo = pathlib.Path(__file__).resolve().parents[3]
    tmp = target.with_suffix(".cpp.tmp")
    tmp.write_text(text, encoding="utf-8")
    clang_format = shutil.which("clang-format")
    if clang_format:
        subprocess.run([clang_format, "-i", "--style=file:" + str(repo / ".clang-format"),
                        str(tmp)], check=True)
    tmp.replace(target)

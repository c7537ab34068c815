"""The table of reports, man/reports.tsv, as the tests read it: the reports
(checkpoint, message, meaning, the key of a fix), a blank line, then the
fixes (key, text), each fix's text once (man/reports.md)."""


def parts(path):
    """([(checkpoint, message, meaning, key)], {key: text}) of the table."""
    with open(path, encoding="utf-8") as table:
        lines = table.read().split("\n")
    if lines[0] != "checkpoint\tmessage\tmeaning\tfix":
        raise ValueError(path + ": the first line is not the header checkpoint, message, meaning, fix")
    blank = lines.index("")
    if lines[blank + 1:blank + 2] != ["fix\ttext"]:
        raise ValueError(path + ": no table of fixes after the blank line")
    rows = [tuple(line.split("\t")) for line in lines[1:blank]]
    fixes = dict(line.split("\t", 1) for line in lines[blank + 2:] if line)
    return rows, fixes


def reports(path):
    """[(checkpoint, message, meaning, fix text)] in the table's order."""
    rows, fixes = parts(path)
    return [(checkpoint, message, meaning, fixes[key]) for checkpoint, message, meaning, key in rows]

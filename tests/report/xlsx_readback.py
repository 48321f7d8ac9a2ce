#!/usr/bin/env python3
"""Opens the report's workbook with LibreOffice and checks it says what the report's text and JSON say.

Usage: xlsx_readback.py XLSX JSON TEXT WORK_DIR SHEET... [--map=PNG] [--euro]

LibreOffice (soffice, headless) converts every sheet to CSV with the cells' values rather than
their shown text; the sheets must be the ones named, in that order (ranking, regions, profile and,
with --map, the map). Every number read back must be the very number the text table shows (an
amount in whole lire, a share to four places), so that the net yields LibreOffice holds sum to the
text's total; names and records are the JSON's, text cells whatever they start with, never
formulas; the map sheet holds the PNG given. With --euro the amounts are euros to the cent, as the
text writes them ("1.234,56"), the JSON says EUR and the amounts' cells have a euro format. Prints
"ok", the total of the net yields, and the names read back, one a line; on a disagreement says
where and exits 1.
"""
import csv
import glob
import json
import os
import signal
import subprocess
import sys
import zipfile
from decimal import Decimal

EMPTY_SLOT = "(vuoto)"


def fail(message):
    sys.stderr.write("xlsx_readback: " + message + "\n")
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def same(read, wanted):
    """A cell's value against the text's number: none for an empty cell."""
    if wanted is None:
        return read == ""
    return read != "" and Decimal(read) == wanted


def shown_number(text):
    """A number as the text writes it: lire and shares with a dot, euros with a comma for the cents
    and dots between the thousands, after the sign in sentences."""
    text = text.rstrip(".").replace("\u20ac ", "")
    if "," in text:
        text = text.replace(".", "").replace(",", ".")
    return Decimal(text)


def text_tables(path):
    """The text report's numbers: the ranking's net yield, difference and share, and each region's
    four bounds (none where the account wins nowhere), by rank; and the profile's four numbers."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    def after(prefix):
        line = next(l for l in lines if l.startswith(prefix))
        return line[len(prefix):]
    counted = after("Il confronto conta le centinaia intere").split(": ", 1)[1].split(" operazioni, giacenza ")
    profile = [Decimal(after("Quante operazioni farai mediamente sul c/c? ")),
               shown_number(after("Quale sar\u00e0 la giacenza media probabile? ")),
               Decimal(counted[0]), shown_number(counted[1].replace("L. ", ""))]
    at = lines.index(next(l for l in lines if l.startswith("Pos. N. Banca")))
    ranking = []
    for line in lines[at + 1:]:
        if not line:
            break
        ranking.append([shown_number(n) for n in line.split()[-3:]])
    at = lines.index(next(l for l in lines if l.startswith("N. Banca ")))
    regions = []
    for line in lines[at + 1:at + 1 + len(ranking)]:
        regions.append(None if line.endswith(" in nessuno scenario") else [shown_number(n) for n in line.split()[-4:]])
    return ranking, regions, profile


def convert(xlsx, work):
    profile = os.path.abspath(os.path.join(work, "profile"))
    out = os.path.abspath(os.path.join(work, "sheets"))
    # Fields 44 (a comma) and 34 (a quote), UTF-8 (76), cells' values rather than as shown (the
    # ninth token), every sheet (-1).
    options = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
    # A session of its own, so that a conversion that hangs goes with everything it started.
    run = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + profile, "--headless",
                            "--convert-to", options, "--outdir", out, os.path.abspath(xlsx)],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        said = run.communicate(timeout=240)[0]
    except subprocess.TimeoutExpired:
        os.killpg(run.pid, signal.SIGKILL)
        fail("soffice did not finish")
    expect(run.returncode == 0, "soffice failed: " + said)
    stem = os.path.splitext(os.path.basename(xlsx))[0]
    sheets = {}
    for path in glob.glob(os.path.join(out, stem + "-*.csv")):
        with open(path, newline="", encoding="utf-8") as f:
            sheets[os.path.basename(path)[len(stem) + 1:-4]] = list(csv.reader(f))
    return sheets, said


def main():
    euro = "--euro" in sys.argv[1:]
    args = [a for a in sys.argv[1:] if not a.startswith("--map=") and a != "--euro"]
    maps = [a[len("--map="):] for a in sys.argv[1:] if a.startswith("--map=")]
    xlsx, json_path, text_path, work = args[:4]
    names = args[4:]
    shown_ranking, shown_regions, shown_profile = text_tables(text_path)
    with open(json_path, encoding="utf-8") as f:
        report = json.load(f, parse_float=Decimal, parse_int=Decimal)
    sheets, said = convert(xlsx, work)
    # LibreOffice says each sheet it writes, in the workbook's order.
    order = [line.split("Writing sheet ", 1)[1].split(" -> ")[0] for line in said.splitlines()
             if line.startswith("Writing sheet ")]
    expect(order == names, "sheets %r, wanted %r" % (order, names))

    accounts = report["accounts"]
    ranking, regions, profile = sheets[names[0]], sheets[names[1]], sheets[names[2]]
    expect(len(ranking) == len(accounts) + 1 and len(regions) == len(accounts) + 1,
           "%d and %d rows for %d accounts" % (len(ranking), len(regions), len(accounts)))
    read_names = []
    for i, account in enumerate(accounts):
        where = "account %d" % (i + 1)
        row, region = ranking[i + 1], regions[i + 1]
        bank = EMPTY_SLOT if account["empty_slot"] else account["bank"]
        record = "" if account["record"] is None else str(account["record"])
        for r in (row, region):
            expect(r[:4] == [str(account["rank"]), record, bank, account["account"]],
                   where + ": %r, JSON %r" % (r[:4], [account["rank"], record, bank, account["account"]]))
        read_names.append(row[2])
        shown = shown_ranking[i]
        bounds = shown_regions[i] or [None] * 4
        for cell, wanted, key in ((row[4], shown[0], "net yield"), (row[5], shown[1], "difference"),
                                  (row[6], shown[2], "share"), (region[4], bounds[0], "balance from"),
                                  (region[5], bounds[1], "balance to"), (region[6], bounds[2], "operations from"),
                                  (region[7], bounds[3], "operations to")):
            expect(same(cell, wanted), where + ": %s %r, the text %s" % (key, cell, wanted))
    # What a spreadsheet sums is what the table says.
    total = sum(Decimal(row[4]) for row in ranking[1:])
    expect(total == sum(shown[0] for shown in shown_ranking),
           "the net yields sum to %s, the text's to %s" % (total, sum(s[0] for s in shown_ranking)))
    read = [profile[1][1], profile[2][1], profile[1][2], profile[2][2]]
    expect(all(same(r, w) for r, w in zip(read, shown_profile)), "profile %r, the text %r" % (read, shown_profile))

    expect(report.get("currency") == ("EUR" if euro else None), "currency %r" % report.get("currency"))

    with zipfile.ZipFile(xlsx) as book:
        # The amounts' number format: whole lire after "L. ", or euros with cents after the sign.
        styles = book.read("xl/styles.xml").decode("utf-8")
        wanted = '"\u20ac "#,##0.00' if euro else '"L. "#,##0'
        expect(wanted.replace('"', "&quot;") in styles or wanted in styles, "no number format %s" % wanted)
        # No cell of any sheet is a formula: every name is a text cell.
        for member in book.namelist():
            if member.startswith("xl/worksheets/sheet"):
                expect(b"<f>" not in book.read(member), member + " holds a formula")
        media = [m for m in book.namelist() if m.startswith("xl/media/")]
        if maps:
            expect(len(names) == 4, "a map without its sheet")
            with open(maps[0], "rb") as f:
                expect(len(media) == 1 and book.read(media[0]) == f.read(), "the map sheet's picture %r" % media)
        else:
            expect(not media and len(names) == 3, "a picture without a map: %r" % media)
    print("ok")
    print(total)
    for name in read_names:
        print(name)


if __name__ == "__main__":
    main()

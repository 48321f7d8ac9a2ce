#!/usr/bin/env python3
"""Opens the report's workbook with LibreOffice and checks it says what the report's JSON says.

Usage: xlsx_readback.py XLSX JSON WORK_DIR SHEET... [--map=PNG] [--euro]

LibreOffice (soffice, headless) converts every sheet to CSV with the cells' values rather than
their shown text; the sheets must be the ones named, in that order (ranking, regions, profile and,
with --map, the map). The numbers read back must equal the JSON's at its decimals; the names are
text cells whatever they start with, never formulas; the map sheet holds the PNG given; with --euro
the JSON says EUR and the amounts' cells have a euro format with cents. Prints
"ok" and the names read back, one a line; on a disagreement says where and exits 1.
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


def near(read, wanted, places):
    """A cell's value against the JSON's text of it, rounded as the JSON rounds it."""
    if wanted is None:
        return read == ""
    return read != "" and abs(Decimal(read) - wanted) <= Decimal(1).scaleb(-places) / 2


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
    xlsx, json_path, work = args[:3]
    names = args[3:]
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
        for cell, key, places in ((row[4], "net_yield", 2), (row[5], "difference_from_best", 2),
                                  (row[6], "share_won_percent", 4), (region[4], "balance_min", 2),
                                  (region[5], "balance_max", 2), (region[6], "operations_min", 0),
                                  (region[7], "operations_max", 0)):
            expect(near(cell, account[key], places), where + ": %s %r, JSON %r" % (key, cell, account[key]))
    asked = report["profile"]
    expect(near(profile[1][1], asked["operations"], 9) and near(profile[1][2], asked["operations_counted"], 0),
           "profile operations %r" % profile[1])
    expect(near(profile[2][1], asked["balance"], 2) and near(profile[2][2], asked["balance_counted"], 2),
           "profile balance %r" % profile[2])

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
    for name in read_names:
        print(name)


if __name__ == "__main__":
    main()

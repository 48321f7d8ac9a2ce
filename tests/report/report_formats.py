#!/usr/bin/env python3
"""Reads a report's three forms with standard readers and checks that they say the same.

Usage: report_formats.py TEXT CSV JSON [VIEW]

The CSV goes through the csv module, the JSON through the json module, the text table through its
fixed columns. VIEW, the JSON of the report for a reader that lays it out itself, must hold the JSON
form, the CSV's cells and the text's sentences. On success prints the profile and then every CSV row, tab-separated, for the caller
to compare with what it computed; on a disagreement says where on standard error and exits 1.
Names that CSV starts with a quote, so that no spreadsheet runs them as formulas, are compared with
the JSON's without it.
"""
import csv
import json
import sys
from decimal import Decimal

HEADER = ["rank", "bank", "account", "net_yield", "difference_from_best", "share_won_percent",
          "balance_min", "balance_max", "operations_min", "operations_max", "record", "empty_slot",
          "operations_asked", "operations_counted", "balance_asked", "balance_counted"]
ACCOUNT_KEYS = HEADER[:12]
PROFILE_KEYS = ["operations", "balance", "operations_counted", "balance_counted"]
# The CSV columns of the profile, as the JSON profile names them.
PROFILE_COLUMNS = {"operations_asked": "operations", "operations_counted": "operations_counted",
                   "balance_asked": "balance", "balance_counted": "balance_counted"}
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")
RANK_HEADER = "Pos. N. Banca        Conto         Resa netta L.  Differenza L.  Vince %"
REGION_HEADER = "N. Banca        Conto                   da            a       da       a"
REGION_TOP = "                                   Giacenza L.               Operaz."
EMPTY_SLOT = "(vuoto)"
NOWHERE = " in nessuno scenario"


def fail(message):
    sys.stderr.write("report_formats: " + message + "\n")
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def number(text):
    """A number the program wrote: free form with a D exponent, or a picture field."""
    return Decimal(text.strip().replace("D", "E"))


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))
    expect(rows and rows[0] == HEADER, "CSV header is %r" % (rows[0] if rows else None))
    for row in rows[1:]:
        expect(len(row) == len(HEADER), "CSV row of %d fields: %r" % (len(row), row))
    return rows[1:]


def pairs_in_order(pairs):
    return pairs  # keep the keys' order to check it


def read_json(path):
    with open(path, encoding="utf-8") as f:
        top = json.load(f, object_pairs_hook=pairs_in_order, parse_float=Decimal, parse_int=Decimal)
    expect([k for k, _ in top] == ["profile", "net_yield_period", "grid", "accounts"],
           "JSON keys %r" % [k for k, _ in top])
    top = dict(top)
    expect([k for k, _ in top["profile"]] == PROFILE_KEYS, "JSON profile keys")
    expect("once" in top["net_yield_period"], "JSON net_yield_period %r" % top["net_yield_period"])
    expect(top["grid"] == [("balance_points", 401), ("operations_points", 251)], "JSON grid %r" % top["grid"])
    accounts = []
    for account in top["accounts"]:
        expect([k for k, _ in account] == ACCOUNT_KEYS, "JSON account keys %r" % [k for k, _ in account])
        accounts.append(dict(account))
    return dict(top["profile"]), accounts


def read_text(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    expect(lines[-1] == "", "the text does not end with a line end")

    def after(header):
        expect(header in lines, "no line %r in the text" % header)
        rows = []
        for line in lines[lines.index(header) + 1:]:
            if not line:
                break
            rows.append(line)
        return rows

    ranking = []
    for line in after(RANK_HEADER):
        ranking.append({"rank": int(line[0:4]), "n": line[5:7].strip(), "bank": line[8:20].rstrip(),
                        "account": line[21:33].rstrip(), "net": number(line[34:48]),
                        "difference": number(line[49:63]), "share": number(line[64:72])})
    regions = []
    for line in after(REGION_HEADER):
        region = {"n": line[0:2].strip(), "bank": line[3:15].rstrip(), "account": line[16:28].rstrip()}
        if line[28:] == NOWHERE:
            region["box"] = None
        else:
            region["box"] = [number(line[29:42]), number(line[43:56]), number(line[57:65]), number(line[66:74])]
        regions.append(region)
    profile = [number(lines[i].rsplit(" ", 1)[1]) for i in (0, 1)]
    counted = [line for line in lines if line.startswith("Il confronto conta le centinaia intere: ")]
    expect(len(counted) == 1, "no single line with the counted profile")
    words = counted[0].split()
    profile += [number(words[6]), number(words[10].rstrip("."))]
    best = [line for line in lines if line.startswith("Il migliore: ")]
    expect(len(best) == 1, "no single line naming the best account")
    best_yield = number(best[0].rsplit("L. ", 1)[1].rstrip("."))
    return profile, ranking, regions, best_yield


def text_sentences(path):
    """The text's paragraphs around its tables, a list of lines each; the sentence before the regions'
    table, which the text breaks to stay within its width, whole."""
    with open(path, encoding="utf-8") as f:
        blocks = f.read().rstrip("\n").split("\n\n")
    paragraphs = []
    for block in blocks:
        lines = block.split("\n")
        for header in (RANK_HEADER, REGION_TOP):
            if header in lines:
                lines = lines[:lines.index(header)]
        if lines and lines[0].startswith("Dove vince ciascuno: "):
            lines = [" ".join(lines)]
        if lines:
            paragraphs.append(lines)
    return paragraphs


def check_view(path, text_path, csv_path, json_path):
    with open(path, encoding="utf-8") as f:
        view = json.load(f, object_pairs_hook=pairs_in_order, parse_float=Decimal, parse_int=Decimal)
    expect([k for k, _ in view] == ["report", "sentences", "table"], "view keys %r" % [k for k, _ in view])
    view = dict(view)
    with open(json_path, encoding="utf-8") as f:
        expect(view["report"] == json.load(f, object_pairs_hook=pairs_in_order, parse_float=Decimal,
                                           parse_int=Decimal), "the view's report is not the JSON form")
    expect(view["sentences"] == text_sentences(text_path),
           "the view's sentences %r, the text's %r" % (view["sentences"], text_sentences(text_path)))
    table = dict(view["table"])
    with open(csv_path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))
    expect(table["fields"] == rows[0] and table["rows"] == rows[1:], "the view's table is not the CSV's")


def decimal_or_none(text):
    return Decimal(text) if text != "" else None


def csv_name(text):
    """A name as JSON holds it: CSV starts one a spreadsheet would run as a formula with a quote."""
    if text.startswith("'") and text[1:].startswith(FORMULA_STARTS):
        return text[1:]
    expect(not text.startswith(FORMULA_STARTS), "CSV name %r would run as a formula" % text)
    return text


def main():
    text_path, csv_path, json_path = sys.argv[1:4]
    if len(sys.argv) > 4:
        check_view(sys.argv[4], text_path, csv_path, json_path)
    rows = read_csv(csv_path)
    profile, accounts = read_json(json_path)
    text_profile, ranking, regions, best_yield = read_text(text_path)

    expect(len(accounts) == len(rows), "%d JSON accounts, %d CSV rows" % (len(accounts), len(rows)))
    expect(len(ranking) == len(rows) and len(regions) == len(rows), "the text has another number of rows")
    # The text gives the asked operations and balance, then the counted ones.
    expect([profile[k] for k in PROFILE_KEYS] == text_profile,
           "profile %r in JSON, %r in the text" % (profile, text_profile))

    for i, (row, account, ranked) in enumerate(zip(rows, accounts, ranking)):
        where = "row %d" % (i + 1)
        expect(int(row[0]) == i + 1 and account["rank"] == i + 1 and ranked["rank"] == i + 1, where + ": rank")
        bank, name = csv_name(row[1]), csv_name(row[2])
        expect(bank == account["bank"] and name == account["account"], where + ": names differ")
        for key, value in zip(HEADER[3:11], row[3:11]):
            expect(decimal_or_none(value) == account[key], where + ": %s %r in CSV, %r in JSON" %
                   (key, value, account[key]))
        empty = account["empty_slot"]
        expect(row[11] == ("true" if empty else "false") and empty == (account["record"] is None),
               where + ": empty_slot %r in CSV, %r in JSON, record %r" % (row[11], empty, account["record"]))
        for column, key in PROFILE_COLUMNS.items():
            expect(Decimal(row[HEADER.index(column)]) == profile[key], where + ": CSV %s" % column)
        # The text: whole lire, truncated names, the same shares and boxes; N. is the record, and a
        # slot past the book is marked.
        expect(ranked["n"] == row[10], where + ": text N. %r, CSV record %r" % (ranked["n"], row[10]))
        shown_bank = EMPTY_SLOT if empty else bank[:12].rstrip()
        expect(ranked["bank"] == shown_bank and ranked["account"] == name[:12].rstrip(), where + ": text names")
        expect(abs(ranked["net"] - Decimal(row[3])) <= Decimal("0.5"), where + ": text net yield")
        expect(abs(ranked["difference"] - Decimal(row[4])) <= Decimal("0.5"), where + ": text difference")
        expect(abs(ranked["share"] - Decimal(row[5])) <= Decimal("0.0001"), where + ": text share")
        region = regions[i]
        expect(region["n"] == ranked["n"] and region["bank"] == ranked["bank"], where + ": text regions' order")
        if row[6] == "":
            expect(all(v == "" for v in row[6:10]) and Decimal(row[5]) == 0, where + ": empty ranges with a share")
            expect(region["box"] is None, where + ": the text gives a box where CSV has none")
        else:
            expect(region["box"] is not None, where + ": the text has no box")
            for shown, value in zip(region["box"], row[6:10]):
                expect(abs(shown - Decimal(value)) <= Decimal("0.5"), where + ": text box %r, CSV %r" %
                       (region["box"], row[6:10]))
    expect(best_yield == ranking[0]["net"], "the best account's line and the table's first row differ")
    expect(abs(sum(Decimal(row[5]) for row in rows) - 100) <= Decimal("0.0001") * len(rows),
           "the shares do not add up to 100")

    print("profile\t" + "\t".join(str(profile[k]) for k in PROFILE_KEYS))
    for row in rows:
        print("\t".join(row))


if __name__ == "__main__":
    main()

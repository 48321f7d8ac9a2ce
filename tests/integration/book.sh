# Sourced by the integration tests: the three-account book they start from.

# Writes it into DRIVE/QUIRVAL/QUIRVAL.NLS as the program writes it (CR LF after every line).
write_book() {
  mkdir -p "$1/QUIRVAL"
  printf '%s\r\n' " 2 " " 2 " " 2 " "" "BANCA UNO" "BANCA DUE" "" "BASE" "ORO" \
    " 1 " " 1 " " 1.5 " " 12 " " 120000 " " 50 " " 1500 " \
    " 2 " " 2 " " 2.25 " " 10.5 " " 240000 " " 150 " " 1000 " \
    " 1 " " 2 " " 1 " " 13.5 " " 60000 " " 80 " " 1200 " >"$1/QUIRVAL/QUIRVAL.NLS"
}

#!/usr/bin/env bash
# Fills each reader's corpus with the files the tests write (and, for the spreadsheet readers, the
# shared samples), then fuzzes the readers at the lowest priority, PARALLEL of them at a time (one
# process each; default 1: the machine is shared), each until it has run RUNS inputs or the seconds
# have passed.
# Usage: [RUNS=n] [PARALLEL=n] [MAX_LEN=bytes] [RSS_LIMIT_MB=n] fuzz/run.sh [seconds per reader,
#        default 300] [readers...]
# Readers: project udisk csv text html xml2003 xls xlsx ods qet eplan (default: all); RUNS defaults to
# 10^7. Each reader's executions and any sanitizer report are printed; logs and crash inputs stay
# in build/fuzz/work. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
runs="${RUNS:-10000000}"
# Memory one input may take (resident and in one allocation): past it is a finding, as a crash is.
rss_limit="${RSS_LIMIT_MB:-512}"
parallel="${PARALLEL:-1}"
shift || true
readers=("$@")
[ ${#readers[@]} -eq 0 ] && readers=(project udisk csv text html xml2003 xls xlsx ods qet eplan)
samples="${QVPRT_SAMPLES:-$PWD/../shared/samples}/spreadsheets"
wirelists="${QVPRT_SAMPLES:-$PWD/../shared/samples}/wirelists"
ecad="${QVPRT_SAMPLES:-$PWD/../shared/samples}/ecad"
cmake --preset debug >/dev/null && cmake --build --preset debug -j2 --target files_tests
cmake --preset fuzz >/dev/null
targets=()
for reader in "${readers[@]}"; do targets+=("fuzz_${reader}_reader"); done
nice -n 19 cmake --build --preset fuzz -j2 --target "${targets[@]}"
work=build/fuzz/work
mkdir -p "$work/corpus-start"
# The safe writer's tests write no file worth keeping, and take their time.
QVPRT_CORPUS_DIR="$PWD/$work/corpus-start" build/debug/tests/files/files_tests \
  --gtest_filter='-SafeWrite.*' >/dev/null
for reader in project udisk csv text html xml2003 xls xlsx ods qet eplan; do mkdir -p "$work/$reader"; done
cp "$work"/corpus-start/*.qvk "$work/project/"
cp "$work"/corpus-start/*.qvu "$work/udisk/"
cp "$work"/corpus-start/*.csv "$samples"/*.csv "$wirelists"/*.csv "$wirelists"/*.tsv \
  "$wirelists"/*.txt "$work/csv/"
# The text target's first byte picks the options: 0 is "find both".
for f in "$work"/csv/*; do
  { printf '\0'; cat "$f"; } >"$work/text/$(basename "$f")"
done
cp "$work"/corpus-start/*.html "$wirelists"/*.htm "$work/html/"
cp "$work"/corpus-start/*.xml "$wirelists"/*.xml "$work/xml2003/"
cp "$work"/corpus-start/*.xls "$samples"/*.xls "$work/xls/"
cp "$work"/corpus-start/*.qet "$ecad"/*.qet "$work/qet/"
cp "$work"/corpus-start/*.eplan.xml "$work/eplan/"
# The zip readers' targets take their XML parts joined by NUL bytes, stored in a zip of their
# own; the packages as they are go in too.
python3 - "$work" "$samples" <<'PY'
import glob, os, sys, zipfile
work, samples = sys.argv[1], sys.argv[2]
def part(z, name):
    try:
        return z.read(name)
    except KeyError:
        return b"<a/>"
for kind, names in (("xlsx", ["_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                              "xl/sharedStrings.xml", "xl/styles.xml", None]),
                    ("ods", ["content.xml", "styles.xml", "settings.xml"])):
    files = glob.glob(f"{samples}/*.{kind}") + glob.glob(f"{work}/corpus-start/*.{kind}")
    for path in files:
        base = os.path.basename(path)
        open(f"{work}/{kind}/{base}", "wb").write(open(path, "rb").read())
        # The tests' damaged packages (a bad CRC-32, say) go in only as they are.
        try:
            with zipfile.ZipFile(path) as z:
                parts = []
                for name in names:
                    if name is None:
                        sheets = sorted(n for n in z.namelist() if n.startswith("xl/worksheets/"))
                        name = "xl/worksheets/sheet1.xml" \
                            if "xl/worksheets/sheet1.xml" in z.namelist() \
                            else (sheets[0] if sheets else "")
                    parts.append(part(z, name).replace(b"\0", b""))
        except (zipfile.BadZipFile, OSError, RuntimeError, NotImplementedError):
            continue
        open(f"{work}/{kind}/{base}.parts", "wb").write(b"\0".join(parts))
PY
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"
# Spreadsheet inputs are kept short: every structure the readers know (quoting, both encodings,
# the 1000-row cap, shared strings, styles, BIFF records) fits in a few KB, while inputs of
# 128 KB spend each run converting a whole sample and run ten times fewer inputs. The test
# samples read the full-size files. Job files keep room for a full 61440-byte block.
max_len() {
  if [ -n "${MAX_LEN:-}" ]; then echo "$MAX_LEN"; return; fi
  case "$1" in
    csv | text) echo 8192 ;;
    html | xml2003 | xls | xlsx | ods | qet | eplan) echo 16384 ;;
    *) echo 131072 ;;
  esac
}
fuzz_one() {
  local reader=$1 unwind=""
  # The suppression for libgsf matches only a stack unwound in full.
  [ "$reader" = xls ] && unwind=":fast_unwind_on_malloc=0"
  # ASan keeps 256 MB of freed memory in quarantine by default, which the RSS limit would count
  # against the reader: a smaller quarantine leaves the limit to what the inputs cost.
  ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=32$unwind" nice -n 19 build/fuzz/fuzz/fuzz_${reader}_reader \
    -runs="$runs" -max_total_time="$seconds" -max_len="$(max_len "$reader")" -print_final_stats=1 \
    -rss_limit_mb="$rss_limit" -malloc_limit_mb="$rss_limit" \
    -artifact_prefix="$work/${reader}-" "$work/$reader" >"$work/${reader}.log" 2>&1 || true
  echo "$reader: $(grep -Eo 'number_of_executed_units: [0-9]+' "$work/${reader}.log" || echo '?')" \
    "$(grep -E '^(==[0-9]+==ERROR|SUMMARY)' "$work/${reader}.log" | head -2 || true)"
}
running=0
for reader in "${readers[@]}"; do
  fuzz_one "$reader" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

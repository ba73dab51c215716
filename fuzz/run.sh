#!/usr/bin/env bash
# Starts each reader from its kept corpus (fuzz/corpus/READER), the files the tests write and, unless
# SAMPLES=0, the shared samples, then fuzzes the readers at the lowest priority, PARALLEL of them at a
# time (one process each; default 1: the machine is shared), each until it has run RUNS inputs or
# the seconds have passed.
# Usage: [RUNS=n] [PARALLEL=n] [MAX_LEN=bytes] [RSS_LIMIT_MB=n] [SAMPLES=0] [KEEP=1]
#        [FUZZ_FLAGS="more libFuzzer flags"] fuzz/run.sh [seconds per reader, default 300] [readers...]
# Readers: project udisk csv text html xml2003 xls xlsx ods qet eplan (default: all); RUNS defaults to
# 10^7. Each reader's executions and any sanitizer report are printed and added to
# build/fuzz/work/runs.tsv; logs and crash inputs stay in build/fuzz/work. Not part of CI.
# KEEP=1 (with SAMPLES=0) merges what the run found into the kept corpus, coverage-minimised and
# with no input past 4 KB: the samples are other people's files and are never copied into the
# repository, so only runs that did not start from them feed it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
runs="${RUNS:-10000000}"
# Memory one input may take (resident and in one allocation): past it is a finding, as a crash is,
# and so is an input that runs for 10 s (-timeout).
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
samples_on="${SAMPLES:-1}"
keep="${KEEP:-0}"
if [ "$keep" = 1 ] && [ "$samples_on" != 0 ]; then
  echo "KEEP=1 needs SAMPLES=0: the kept corpus takes nothing grown from the samples" >&2
  exit 2
fi
# Seeds go in seeds/READER; what a run finds goes in READER (from the samples) or own/READER.
if [ "$samples_on" = 0 ]; then
  samples=/nonexistent wirelists=/nonexistent ecad=/nonexistent
  found=own
else
  found=.
fi
for reader in project udisk csv text html xml2003 xls xlsx ods qet eplan; do
  rm -rf "$work/seeds/$reader"
  mkdir -p "$work/seeds/$reader" "$work/$found/$reader" "fuzz/corpus/$reader"
done
shopt -s nullglob
seeds="$work/seeds"
# Copies the files given into the folder named last; a pattern that matched nothing gives none.
copy_in() {
  if [ "$#" -ge 2 ]; then
    cp "$@"
  fi
}
copy_in "$work"/corpus-start/*.qvk "$seeds/project/"
copy_in "$work"/corpus-start/*.qvu "$seeds/udisk/"
copy_in "$work"/corpus-start/*.csv "$samples"/*.csv "$wirelists"/*.csv "$wirelists"/*.tsv \
  "$wirelists"/*.txt "$seeds/csv/"
# The text target's first byte picks the options: 0 is "find both".
for f in "$seeds"/csv/*; do
  { printf '\0'; cat "$f"; } >"$seeds/text/$(basename "$f")"
done
copy_in "$work"/corpus-start/*.html "$wirelists"/*.htm "$seeds/html/"
copy_in "$work"/corpus-start/*.xml "$wirelists"/*.xml "$seeds/xml2003/"
copy_in "$work"/corpus-start/*.xls "$samples"/*.xls "$seeds/xls/"
copy_in "$work"/corpus-start/*.qet "$ecad"/*.qet "$seeds/qet/"
copy_in "$work"/corpus-start/*.eplan.xml "$seeds/eplan/"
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
        open(f"{work}/seeds/{kind}/{base}", "wb").write(open(path, "rb").read())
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
        open(f"{work}/seeds/{kind}/{base}.parts", "wb").write(b"\0".join(parts))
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
  local reader=$1 unwind="" log="$work/$found/$1.log"
  # The suppression for libgsf matches only a stack unwound in full.
  [ "$reader" = xls ] && unwind=":fast_unwind_on_malloc=0"
  # ASan keeps 256 MB of freed memory in quarantine by default, which the RSS limit would count
  # against the reader: a smaller quarantine leaves the limit to what the inputs cost.
  ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=32$unwind" nice -n 19 build/fuzz/fuzz/fuzz_${reader}_reader \
    -runs="$runs" -max_total_time="$seconds" -max_len="$(max_len "$reader")" -print_final_stats=1 \
    -timeout=10 ${FUZZ_FLAGS:-} \
    -rss_limit_mb="$rss_limit" -malloc_limit_mb="$rss_limit" \
    -artifact_prefix="$work/${reader}-" "$work/$found/$reader" "fuzz/corpus/$reader" \
    "$seeds/$reader" >"$log" 2>&1 || true
  local runs_done finding
  runs_done=$(grep -Eo 'number_of_executed_units: [0-9]+' "$log" | grep -Eo '[0-9]+' || echo 0)
  finding=$(grep -E '^(==[0-9]+==ERROR|SUMMARY)' "$log" | head -2 || true)
  echo "$reader: $runs_done executions ${finding}"
  printf '%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$reader" "$runs_done" \
    "$([ "$samples_on" = 0 ] && echo own || echo samples)" "${finding:-none}" >>"$work/runs.tsv"
  [ "$keep" = 1 ] && keep_corpus "$reader"
  return 0
}
# The kept corpus is merged anew from itself and the run's finds of at most 4 KB, so it keeps only
# inputs that reach code no other does.
keep_corpus() {
  local reader=$1 small="$work/keep-small/$1" merged="$work/keep-merged/$1"
  rm -rf "$small" "$merged"
  mkdir -p "$small" "$merged"
  # Files are named by their content's hash: one found again is the same input.
  find "$work/own/$reader" "fuzz/corpus/$reader" -type f -size -4097c -exec cp -n -t "$small" {} +
  # Edges alone decide, not how often each runs: a few hundred inputs instead of thousands.
  # One process runs them all: the sanitizer's quarantine of freed memory is kept small, as in a
  # run, so that it does not count against the memory limit.
  ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=32" nice -n 19 \
    build/fuzz/fuzz/fuzz_${reader}_reader -merge=1 -use_counters=0 -max_len=4096 \
    -rss_limit_mb="$rss_limit" -malloc_limit_mb="$rss_limit" -artifact_prefix="$work/merge-$reader-" \
    "$merged" "$small" \
    >"$work/own/$reader.merge.log" 2>&1
  # Inputs kept by name are findings: they stay whatever the merge made of them.
  find "fuzz/corpus/$reader" -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' \
    -exec cp -t "$merged" {} +
  rm -rf "fuzz/corpus/$reader"
  mv "$merged" "fuzz/corpus/$reader"
  echo "$reader: kept $(find "fuzz/corpus/$reader" -type f | wc -l) inputs," \
    "$(cat "fuzz/corpus/$reader"/* | wc -c) bytes"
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

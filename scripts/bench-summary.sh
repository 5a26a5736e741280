#!/usr/bin/env bash
# Prints one table of the benchmark results that scripts/bench.sh wrote: for every benchmark
# case, the p95 and the statements per operation at each scale and, with two scales or more, the
# growth of p95 from the first scale to the last (target: at most 1.3x for a 10x history).
#   bench-summary.sh RESULTS_DIR DIAS...     (files RESULTS_DIR/DIAS-BENCHMARK.json)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 RESULTS_DIR DIAS..." >&2; exit 2; }
RESULTS=$1
shift

rotulo() {  # 1000000 -> 1M
  awk -v n="$1" 'BEGIN { if (n % 1000000 == 0) printf "%dM", n / 1000000;
                         else if (n % 1000 == 0) printf "%dk", n / 1000; else printf "%d", n }'
}

linhas=$(mktemp)
trap 'rm -f "$linhas"' EXIT
i=0
cabecalho=""
for dias in "$@"; do
  cabecalho+="$(rotulo "$dias") "
  # In the order the benchmarks ran.
  for arquivo in $(ls -tr "$RESULTS/$dias"-*.json 2>/dev/null); do
    # A benchmark that crashed leaves a cut file: it shows as one failed line.
    jq -r --arg i "$i" '.benchmarks[] | select(.run_type == "iteration") |
        [$i, (.name | sub("/iterations:.*"; "")),
         (if .error_occurred then "failed" else (.p95_ms // "-" | tostring) end),
         (.statements // "-" | tostring)] | @tsv' "$arquivo" >>"$linhas" 2>/dev/null ||
      printf '%s\t%s\tfailed\t-\n' "$i" "$(basename "$arquivo" .json | cut -d- -f2-)" >>"$linhas"
  done
  i=$((i + 1))
done

echo
echo "== summary: p95 in ms and statements per operation, by scale (DIAs)"
awk -F'\t' -v escalas="$cabecalho" '
  BEGIN { n = split(escalas, rot, " ") }
  {
    if (!($2 in visto)) { visto[$2] = 1; ordem[++casos] = $2 }
    p95[$2, $1 + 1] = $3; st[$2, $1 + 1] = $4
  }
  END {
    printf "%-44s", "benchmark"
    for (e = 1; e <= n; e++) printf " %10s", "p95@" rot[e]
    if (n > 1) printf " %8s", "growth"
    for (e = 1; e <= n; e++) printf " %10s", "stmts@" rot[e]
    printf "\n"
    for (c = 1; c <= casos; c++) {
      k = ordem[c]
      printf "%-44s", k
      for (e = 1; e <= n; e++) {
        v = ((k, e) in p95) ? p95[k, e] : "-"
        if (v ~ /^[0-9.eE+-]+$/ && v != "-") printf " %10.2f", v; else printf " %10s", v
      }
      if (n > 1) {
        a = p95[k, 1]; b = p95[k, n]
        if (a ~ /^[0-9.eE+-]+$/ && b ~ /^[0-9.eE+-]+$/ && a + 0 > 0) printf " %7.2fx", b / a
        else printf " %8s", "-"
      }
      for (e = 1; e <= n; e++) {
        v = ((k, e) in st) ? st[k, e] : "-"
        if (v ~ /^[0-9.eE+-]+$/ && v != "-") printf " %10.1f", v; else printf " %10s", v
      }
      printf "\n"
    }
  }' "$linhas"

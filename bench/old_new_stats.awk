# Old/new figures of a bench run: reads lines "way build value" (build "old" or "new", value a number or
# "fail") and prints per way the min and median of each build and the new/old ratios of both.
# Variables: ways (the ways in order, space-separated); scale (each value is divided by it; default 1);
# head, label, unit (the title line's printf format, its first column and what follows "min/med"); row
# (a row's format: way, old min, old median, new min, new median, min ratio, median ratio, runs); width
# (of the first column).
$3 == "fail" { fails[$1 " " $2]++; next }
{ key = $1 " " $2; n[key]++; v[key, n[key]] = $3 / (scale ? scale : 1) }
function stat(key, which,   i, j, t, m) {
  m = n[key]
  for (i = 1; i <= m; i++) s[i] = v[key, i]
  for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
  if (which == "min") return s[1]
  return m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2
}
END {
  printf head, label, "old min/med" unit, "new min/med" unit, "new/old min/med"
  count = split(ways, list, " ")
  for (w = 1; w <= count; w++) {
    o = list[w] " old"; x = list[w] " new"
    if (!n[o] || !n[x]) { printf "%-" width "s no result (failed runs: old %d, new %d)\n", list[w], fails[o], fails[x]; continue }
    printf row, list[w], stat(o, "min"), stat(o, "med"), stat(x, "min"), stat(x, "med"),
           stat(x, "min") / stat(o, "min"), stat(x, "med") / stat(o, "med"), n[x]
  }
}

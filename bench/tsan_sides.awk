# One line per ThreadSanitizer report: the check, then each side of the race (the access
# reported and the earlier one) by its thread and its first two frames in our sources.
# Usage: awk -v check=NAME -f bench/tsan_sides.awk REPORT_FILE...
function flush() { if (n) print check " |" s }
/^WARNING: ThreadSanitizer/ { flush(); n++; s = ""; side = 0 }
/^  (Previous )?(atomic )?([Rr]ead|[Ww]rite|Atomic)/ && n {
  side++; k = 0
  who = $0; sub(/.* by /, "", who); sub(/ \(.*|:$/, "", who); sub(/thread T[0-9]+/, "worker", who)
  s = s (side > 1 ? " <> " : " ") who ":"
}
/^  [A-Z]/ && !/^  (Previous )?(atomic )?([Rr]ead|[Ww]rite|Atomic)/ { k = 9 }
/^    #[0-9]+ / && n && side && k < 2 && $0 ~ /\/src\// {
  line = $0; fn = $0
  sub(/^ *#[0-9]+ /, "", fn); gsub(/\(anonymous namespace\)::/, "", fn); sub(/\(.*/, "", fn)
  sub(/<.*/, "", fn); sub(/^.* /, "", fn); sub(/.*::/, "", fn)
  sub(/.*\/src\//, "", line); sub(/ .*/, "", line); sub(/:[0-9]+$/, "", line)
  s = s " " fn "@" line; k++
}
END { flush() }

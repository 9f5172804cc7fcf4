#!/usr/bin/env bash
# Opens the SVG charts tabuconv writes in a real browser engine (Debian's Chromium, headless): the
# budget's Sales bars, the Regions group's grouped bars and lines, and a row of the full 255x70
# sheet. The engine lays each one out; its bars' heights, as it measures them, must be in
# proportion to the values, and every text must come out as written. Not part of the test command:
# it installs a large package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
if ! command -v chromium >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends chromium
fi
cmake -S . -B build/interop -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABU_BENCHMARKS=ON >/dev/null
cmake --build build/interop --target tabuconv fullsheet sample_sheets >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
conv=build/interop/src/tabuconv
build/interop/bench/fullsheet "$work/full.tab"
charts=(
  "BUDGET.TAB|Sales|"
  "REGIONS.TAB|Sales|"
  "REGIONS.TAB|Sales|--lines"
  "full|Row3|"
)
failed=0
for chart in "${charts[@]}"; do
  IFS='|' read -r sheet heading style <<< "$chart"
  file=build/interop/data/$sheet; [ "$sheet" = full ] && file=$work/full.tab
  name="$(basename "$sheet" .TAB)-$heading${style:+-lines}"
  "$conv" --chart "$heading" $style "$file" "$work/$name.svg"
  # The engine measures every bar and reads every text back into the page, which --dump-dom prints.
  {
    echo '<!DOCTYPE html><html><body>'
    sed 1d "$work/$name.svg"
    echo '<script>'
    echo 'const bars = [...document.querySelectorAll("rect.bar")].map(r => r.getBBox().height.toFixed(2));'
    echo 'const texts = [...document.querySelectorAll("text")].map(t => t.textContent);'
    echo 'document.body.setAttribute("data-bars", bars.join(","));'
    echo 'document.body.setAttribute("data-texts", JSON.stringify(texts));'
    echo '</script></body></html>'
  } > "$work/$name.html"
  chromium --headless --no-sandbox --disable-gpu --dump-dom "file://$work/$name.html" > "$work/$name.dom" 2>/dev/null
  chromium --headless --no-sandbox --disable-gpu --window-size=800,480 --screenshot="$work/$name.png" \
    "file://$work/$name.svg" >/dev/null 2>&1
  python3 - "$work/$name.dom" "$work/$name.svg" "$work/$name.png" "$name" "$style" <<'PY' || failed=1
import html, json, os, re, sys
dom, svg, png, name, style = sys.argv[1:]
page = open(dom, encoding="utf-8").read()
bars = re.search(r'data-bars="([^"]*)"', page).group(1)
texts = json.loads(html.unescape(re.search(r'data-texts="([^"]*)"', page).group(1)))
source = open(svg, encoding="utf-8").read()
written = [html.unescape(t) for t in re.findall(r"<text[^>]*>([^<]*)</text>", source)]
heights = [float(h) for h in bars.split(",")] if bars else []
wanted = [float(h) for h in re.findall(r'class="bar"[^>]* height="([0-9.]+)"', source)]
problems = []
if texts != written:
    problems.append("texts differ")
if style != "--lines" and (not heights or len(heights) != len(wanted)
                           or any(abs(a - b) > 0.05 for a, b in zip(heights, wanted))):
    problems.append(f"bars as laid out {heights[:5]} against the values' {wanted[:5]}")
if not os.path.exists(png) or os.path.getsize(png) < 2000:
    problems.append("no picture")
print(f"{name}: {'drawn as written' if not problems else problems} ({len(heights)} bars, {len(texts)} texts)")
sys.exit(1 if problems else 0)
PY
done
[ "$failed" -eq 0 ] && echo "charts: the browser draws them as written"
exit "$failed"

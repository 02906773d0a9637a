#!/usr/bin/env bash
# On a compositor that offers a viewporter and subsurfaces, the compositor scales the
# frame: the program hands it 640 x 480 frames on a subsurface of its window scaled to the
# fitted rectangle, and after the first damages only what changed. The screen equals the
# capture tool's frame scaled whole within the compositor's filtering (the square where
# it belongs, the bars black), the light's point moves along its circle between two
# screenshots, and a click through the frame ends the program with status 0. The
# program's requests are read from the Wayland library's log (WAYLAND_DEBUG).
# Usage: wayland-compositor-scales.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool import convert compare

start_nested_compositor 1280 800
locate_square
# The fitted rectangle of the 640 x 480 frame on 1280 x 800: 1067 x 800 at (106,0).
fit_width=1067 fit_height=800 fit_x=106 fit_y=0
log="$work_dir/wayland.log"
# Weston draws its pointer where the X pointer is; it goes to a corner, in the bars.
xdotool mousemove 0 0
started_at="$(now_ms)"
start_wayland_program "$log" env WAYLAND_DEBUG=client "$bin_dir/quillmere"
wait_for_frame 20 "$started_at"
first="$work_dir/first.png"
cp "$shot" "$first"
check_frame "$first"

# The frame's surface: the one whose viewport scales it to the fitted rectangle (the
# window's decorations are subsurfaces too, without a viewport).
surface="$(awk -v destination="set_destination($fit_width, $fit_height)" '
  /-> wp_viewporter@[0-9]*\.get_viewport\(/ { match($0, /wp_viewport@[0-9]*/); v = substr($0, RSTART, RLENGTH)
    match($0, /wl_surface@[0-9]*/); of[v] = substr($0, RSTART, RLENGTH) }
  index($0, "-> ") && index($0, destination) { match($0, /wp_viewport@[0-9]*/); v = substr($0, RSTART, RLENGTH)
    if (v in of) { print of[v]; exit } }' "$log")"
[ -n "$surface" ] || fail "no viewport scales the frame to ${fit_width} x ${fit_height}"
grep -q -- "-> wl_subcompositor@[0-9]*\.get_subsurface(new id wl_subsurface@[0-9]*, $surface, " "$log" ||
  fail "the frame's surface $surface is no subsurface"
# The frame the screen shows is about the one of the loop iteration that the commits so
# far count; the light moves a twentieth of a degree a frame, so a few frames either way
# change the square by less than the filtering does.
commits="$(grep -c -- "-> $surface\.commit()" "$log")"

# The screen inside the fitted rectangle against the captured frame scaled to it, over
# the square (the light's point lies outside it, on its circle).
"$bin_dir/quillmere-capture" --frame "$commits" "$work_dir/capture.png"
convert "$work_dir/capture.png" -filter Triangle -resize "${fit_width}x${fit_height}!" "$work_dir/scaled.png"
square_crop="$((square_right - square_left))x$((square_bottom - square_top))"
convert "$first" -crop "${square_crop}+${square_left}+${square_top}" +repage "$work_dir/screen-square.png"
convert "$work_dir/scaled.png" -crop "${square_crop}+$((square_left - fit_x))+$((square_top - fit_y))" +repage \
  "$work_dir/capture-square.png"
# compare ends with 1 where the pictures differ at all; its figure says by how much.
difference="$({ compare -metric RMSE "$work_dir/screen-square.png" "$work_dir/capture-square.png" null: 2>&1 || true; } |
  sed 's/.*(\(.*\)).*/\1/')"
echo "the square against the captured frame $commits scaled: RMSE $difference of full scale"
at_most "$difference" 0.03 || fail "the square differs from the captured frame scaled (RMSE $difference)"

# The light's point: the brightest pixel of the fitted rectangle outside the square (the
# pointer stays in the bars), on its circle of 200 frame pixels around the centre,
# scaled; it moves between two screenshots a second apart.
light_point() {
  convert "$1" -fill black -draw "rectangle $((square_left - 4)),$((square_top - 4)) $((square_right + 4)),$((square_bottom + 4))" \
    -crop "${fit_width}x${fit_height}+${fit_x}+${fit_y}" +repage -colorspace gray "$work_dir/outside.png"
  identify -define identify:locate=maximum -define identify:limit=1 "$work_dir/outside.png" |
    sed -n 's/.* \([0-9]*\),\([0-9]*\)$/\1 \2/p' | tail -n 1 |
    awk -v x="$fit_x" -v y="$fit_y" '{ print $1 + x, $2 + y }'
}
on_circle() {
  awk -v x="$1" -v y="$2" -v cx=$((fit_x + fit_width / 2)) -v cy=$((fit_y + fit_height / 2)) \
    -v r="$(awk -v w=$fit_width 'BEGIN { print 200 * w / 640 }')" \
    'BEGIN { d = sqrt((x - cx) ^ 2 + (y - cy) ^ 2); exit !(d > 0.9 * r && d < 1.1 * r) }'
}
read -r first_x first_y < <(light_point "$first")
sleep 1
second="$work_dir/second.png"
screenshot "$second"
check_frame "$second"
read -r second_x second_y < <(light_point "$second")
echo "the light's point at ($first_x,$first_y), a second later at ($second_x,$second_y)"
on_circle "$first_x" "$first_y" || fail "the light's point ($first_x,$first_y) is not on its circle"
on_circle "$second_x" "$second_y" || fail "the light's point ($second_x,$second_y) is not on its circle"
[ "$first_x $first_y" != "$second_x $second_y" ] || fail "the light's point did not move"

# Damage: the whole buffer at the first frame (and again only where the window changes),
# after that only the changed rectangles.
commits="$(grep -c -- "-> $surface\.commit()" "$log")"
whole="$(grep -c -- "-> $surface\.damage_buffer(0, 0, 640, 480)" "$log" || true)"
partial="$(grep -- "-> $surface\.damage_buffer(" "$log" | grep -c -v "(0, 0, 640, 480)" || true)"
echo "$commits frames: $whole damaged whole, $partial rectangles damaged"
[ "$commits" -ge 30 ] || fail "only $commits frames in two seconds"
[ "$whole" -le 2 ] || fail "$whole frames damaged the whole buffer"
[ "$partial" -ge $((commits - whole)) ] || fail "frames without a changed rectangle damaged"

xdotool mousemove $((screen_width / 2)) $((screen_height / 2)) sleep 0.1 click 1
wait_for_exit 5
[ "$program_status" -eq 0 ] || fail "the click ended the program with status $program_status"
echo "PASS"

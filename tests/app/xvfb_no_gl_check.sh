# Driver for scripts/xvfb-session.sh, run by CTest: the real program on X11 shows its window
# without loading Qt's OpenGL integration (nor the software renderer behind it), unless the
# environment asks for one by name. Qt 6 asks for it only where widgets are drawn through
# OpenGL (QT_WIDGETS_RHI=1, which Qt 5 ignores), so the control asks for that too.
set -eu
loaded() { grep -E "xcbglintegrations|swrast_dri|libGLX_mesa" "/proc/$1/maps" | awk '{print $6}' | sort -u; }
without=$(loaded "$PROGRAM_PID")
echo "loaded by default: ${without:-nothing}"
[ -z "$without" ]

QT_XCB_GL_INTEGRATION=xcb_glx QT_WIDGETS_RHI=1 "$PROGRAM" >/dev/null 2>&1 &
q=$!
trap 'kill -TERM $q 2>/dev/null || true; wait $q 2>/dev/null || true' EXIT
xdotool search --sync --onlyvisible --pid "$q" >/dev/null
asked=$(loaded "$q")
echo "loaded when asked for xcb_glx: ${asked:-nothing}"
echo "$asked" | grep -q xcbglintegrations
